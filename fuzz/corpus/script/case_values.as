int price;
string said;
void OnStart() { }
void OnUpdate()
{
  string held = 'kept';
  switch (price)
  {
  case -10: price = 1; break;
  case -5: price = 2; break;
  case 0x10: price = 3; break;
  case 0b10001: price = 4; break;
  case 0o22: { string s = 'state'; said = s; break; }
  case 0d25: said = "x" + held; break;
  case 99999999999999999999: break;
  case kNone: break;
  default: break;
  }
  for (int i = 0; i < 3; i++) { if (i == 1) continue; while (true) { if (i == 2) break; break; } }
  do { price--; } while (price > 0);
}
void OnEnd() { }
