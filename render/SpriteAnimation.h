#pragma once

#include <string>

// What a row does after its last frame.
enum LoopType : int
{
  LoopOnce = 0,      // plays once and stops (any value other than 1, 2, 3)
  LoopRepeat = 1,    // back to frame 0
  LoopPingPong = 2,  // reverses at both ends
  LoopChain = 3,     // frame 0 of the row at nextAnimationIndex
};

// One animation: one row of equally wide frames on a sprite sheet.
class SpriteAnimation
{
public:
  std::string name;
  unsigned rowIndex = 0;  // set by SpriteAnimationSet::RebuildIndices, never stored
  unsigned frameCount = 0;
  float frameWidth = 0.0f;      // texels
  float animationSpeed = 0.0f;  // frames per second
  int loopType = LoopOnce;
  unsigned nextAnimationIndex = 0;  // the row that follows a chained animation
};
