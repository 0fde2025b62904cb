void f() { array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<array<int>>>>>>>>>>>>>>>>> x; }
void OnStart() { }
void OnUpdate() { }
void OnEnd() { }
