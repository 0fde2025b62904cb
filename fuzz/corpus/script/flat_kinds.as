funcdef int F();
int Id(F@ f) { return f(); }
int Sum(int x) { int a = (1), b = 2; return x + Id(function() { return 1; }) + Clamp(x, 0, 2); }
class Many { int m; void f() { while (true) { if (m == 0) break; } } }
void OnStart() { }
void OnUpdate() { }
void OnEnd() { }
