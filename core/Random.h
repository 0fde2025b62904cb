#pragma once

// The engine's own random numbers with the 15-bit range scripts and effects
// were tuned for (0 to 32767). glibc's rand() reaches 2^31 - 1, which would
// break every "rand() / 32767" scaling, so nothing in the engine calls it.
class Random
{
public:
  static constexpr int Max = 32767;

  // Next value in 0..Max.
  static int Next();
  // Next value scaled into [0, 1] by 1 / Max.
  static float Unit();
  // Restarts the sequence; the sequence starts as if seeded with 1.
  static void Seed(unsigned seed);

private:
  static unsigned sState;
};
