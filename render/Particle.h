#pragma once

#include "objects/Color.h"
#include "core/IRegisterable.h"
#include "objects/Point3.h"
#include "objects/Vector.h"

// One particle of an emitter's pool. Script-visible: an emitter with dynamic
// particles hands each one to its object's scripts after moving it.
class Particle : public IRegisterable
{
public:
  Vector mPos{0.0f, 0.0f, 0.0f, 0.0f};
  Vector mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mLifetime = 0.0f;      // seconds left
  float mParticleSize = 0.0f;  // half the side of its quad
  float mDeltaSize = 0.0f;     // size change per second
  Color mColor{0.0f, 0.0f, 0.0f, 1.0f};
  Color mDeltaColor{0.0f, 0.0f, 0.0f, 1.0f};   // colour change per second
  bool mIsAlive = false;                       // on the emitter's live list
  Point3 mCustomData{0.0f, 0.0f, 0.0f, 1.0f};  // free for scripts
};
