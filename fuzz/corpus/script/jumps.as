// Jumps of every kind, in switches, loops, blocks and a lambda.
funcdef bool Less(int, int);
int price;
string said;

int Step(int state, int x)
{
  string kept = "k";
  switch (state)
  {
  case 0: price = 12; break;
  case 1: { string s = "one"; said = s; break; }
  case 2: return 2;
  case 3:
    for (int i = 0; i < x; i++) { if (i == 2) continue; if (i == 5) break; price += i; }
    break;
  default:
    while (x > 0) { x--; if (x == 3) break; }
    do { x++; } while (x < 2);
  }
  array<int> a = {3, 1, 2};
  a.sort(function(p, q) { if (p == q) return false; return p < q; });
  if (x == 9) return -1;
  return price;
}

void OnStart() { Step(1, 4); }
void OnUpdate() { }
void OnEnd() { }
