enum Mood { Calm, Angry = 5, Sad = 0x10 }
shared enum Kind { KA, KB }
int Pick(int id, Mood m)
{
  Mood a = Calm, b = Angry;
  Kind k = KB;
  XMFLOAT2 p;
  Color c;
  switch (id)
  {
  case 695425565: return 1;
  case 100: case 101: case 102: return 2;
  case 200: case 201: return 3;
  case -7: return 4;
  case 2000000000: return 5;
  }
  switch (m)
  {
  case Calm: return 6;
  case Sad: return 7;
  }
  int i = 0;
  while (i < 3) { i++; if (i == 1) { continue; } if (a == b) return 8; }
  return int(k);
}
enum Late { Near, Far }
