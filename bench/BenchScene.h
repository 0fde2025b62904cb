#pragma once
// The scene the frame benchmarks draw, shared so the engine and the peer
// libraries draw exactly the same thing: N sprites of "Monster.png", tinted
// and alpha-blended, on a grid of 40 x 25 places over the view (further
// sprites stack on the same places), plus one line of text.

#include <cstdlib>
#include <string>

namespace benchscene
{

// The game's window of 800 x 600 around the 16:9 resolution 800 x 450; the
// default orthographic camera shows 16 x 9 units, so a unit is 50 pixels.
constexpr int kWindowWidth = 800, kWindowHeight = 600;
constexpr int kViewTop = (kWindowHeight - 450) / 2;
constexpr float kPixelsPerUnit = 50.0f;

constexpr float kSpriteSize = 0.3f;
// The material tint; the default effect doubles it, so this shows the
// texture at (0.9, 0.8, 1.0) of its colour.
constexpr float kTint[4] = {0.45f, 0.4f, 0.5f, 1.0f};

constexpr const char* kText = "Score: 1234567";
constexpr float kTextX = -7.0f, kTextY = 4.0f, kTextSize = 0.4f;

struct Placement
{
  float x, y, z;
};

inline Placement SpriteAt(int i)
{
  return {-7.0f + static_cast<float>(i % 40) * 0.35f, -4.0f + static_cast<float>((i / 40) % 25) * 0.32f,
          static_cast<float>(i % 7)};
}

// Window pixel of a point of the world (y up) seen by the camera at the origin.
inline float PixelX(float x) { return kWindowWidth / 2.0f + x * kPixelsPerUnit; }
inline float PixelY(float y) { return kViewTop + 225.0f - y * kPixelsPerUnit; }

// Frames drawn before the timed ones: the driver compiles a program variant
// when it first meets it, and some only once a program has been used a few
// frames running. None of that belongs in a frame's cost.
constexpr int kWarmUpFrames = 4;

// The sample game's files are found from the repository root.
inline std::string AssetPath(const char* relative) { return std::string(BRIVEL_SOURCE_DIR) + "/" + relative; }

}  // namespace benchscene
