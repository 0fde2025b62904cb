void OnStart() { }
int Down(int n) { return Down(n + 1) + 1; }
void OnUpdate() { Down(0); }
void OnEnd() { }
