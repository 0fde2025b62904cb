void OnStart() { }
void OnUpdate() { LoadMap('Level2.xml\0junk'); }
void OnEnd() { }
