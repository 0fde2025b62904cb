void OnStart() { }
void OnUpdate() { LoadMap('Hostile.xml'); }
void OnEnd() { LoadMap('Hostile.xml'); }
