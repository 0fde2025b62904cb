#pragma once
// What every rendering benchmark reports beside its time, so that a run whose
// draws were skipped cannot pass for a fast one: the draw calls and the
// sprites (or particles) drawn per frame, counted while the timed frames ran,
// and one pixel read back after them. A run that drew fewer sprites than its
// scene holds, or left that pixel at the black every frame clears to, fails:
// it is reported as an error and the program exits with status 1.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace benchcheck
{

// Totals over the timed frames.
struct Tally
{
  uint64_t draws = 0;
  uint64_t sprites = 0;
};

// A pixel read back, 8 bits a channel.
struct Pixel
{
  int r = 0, g = 0, b = 0;
  // Clearly not the black the frames clear to.
  bool Lit() const { return r + g + b > 24; }
  bool Differs(const Pixel& other) const
  {
    return std::abs(r - other.r) + std::abs(g - other.g) + std::abs(b - other.b) > 24;
  }
};

// Set once any run failed its check; the program's exit status.
inline bool gFailed = false;

inline void Fail(benchmark::State& state, const std::string& message)
{
  gFailed = true;
  static std::string kept;  // outlives the call, whatever the library keeps
  kept = message;
  state.SkipWithError(kept.c_str());
}

// Sets the counters "draws" and "sprites" (per frame) and fails the run when
// it drew other than `spritesPerFrame` sprites a frame or the pixel read back
// does not show the drawing (`pixelShowsDrawing`).
inline void Report(benchmark::State& state, const Tally& tally, uint64_t spritesPerFrame, bool pixelShowsDrawing)
{
  const auto frames = static_cast<uint64_t>(state.iterations());
  if (frames == 0)
    return;
  state.counters["draws"] = static_cast<double>(tally.draws) / static_cast<double>(frames);
  state.counters["sprites"] = static_cast<double>(tally.sprites) / static_cast<double>(frames);
  if (tally.sprites != spritesPerFrame * frames)
  {
    char drawn[32];
    std::snprintf(drawn, sizeof drawn, "%.1f", static_cast<double>(tally.sprites) / static_cast<double>(frames));
    Fail(state,
         std::string("drew ") + drawn + " sprites a frame where the scene has " + std::to_string(spritesPerFrame));
  }
  else if (!pixelShowsDrawing)
    Fail(state, "the pixel read back after the last frame shows only the clear colour: nothing was drawn there");
}

}  // namespace benchcheck
