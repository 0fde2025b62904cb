int a; Color c; QuarnString q;
void OnStart() { c.r = 1; q.FromStr("x"); }
void OnUpdate() { a++; }
void OnEnd() { }
void OnCollisionEnter(CollisionData@+ d) { }
// last line without break