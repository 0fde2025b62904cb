const int kMaxHealth = kBaseHealth * 2;
const int kBaseHealth = 50;
float seed = 3000000000.0f;
double huge = 1.8e19;
uint fromSeed = uint(seed);
uint64 fromHuge = uint64(huge);
uint folded = uint(4294967040.0f);
int fromNaN = int(sqrt(-0.5f) * 32);
int64 pastTop = int64(2.0 ** 63);
uint64 belowZero = uint64(-(2.0 ** 63) - 2048.0);
int8 small = int8(-1e30f);
uint16 wrapped = uint16(-1.0);
float nearTop = float(2147483647);
double nearTop64 = 9223372036854775807;
int Scale(float f) { return int(f * kMaxHealth) + int(uint(f)); }
