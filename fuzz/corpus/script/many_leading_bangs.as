void OnStart() { }
void OnUpdate() { string s; for (int i = 0; i < 20000; ++i) s += '!'; Log(s + 'clear'); }
void OnEnd() { }
