#include "core/Random.h"

unsigned Random::sState = 1;

int Random::Next()
{
  // Linear congruential step; the high bits are the well-mixed ones.
  sState = sState * 1103515245u + 12345u;
  return static_cast<int>((sState >> 16) & 0x7FFFu);
}

float Random::Unit() { return static_cast<float>(Next()) / static_cast<float>(Max); }

void Random::Seed(unsigned seed) { sState = seed; }
