void OnStart() { }
void OnUpdate() { Destroy(gameObject); }
void OnEnd() { gameObject.Duplicate(); Instantiate('Anything'); gameObject.AddComponentByName('CSound'); }
