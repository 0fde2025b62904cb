#pragma once

#include <cstddef>
#include <deque>

#include "core/IRegisterable.h"
#include "objects/Color.h"
#include "objects/Point3.h"
#include "objects/Vector.h"

// One particle of an emitter's pool. Script-visible: an emitter with dynamic
// particles hands each one to its object's scripts after moving it.
class Particle : public IRegisterable
{
public:
  // A pooled particle is a part of its pool (ScriptHandles): a script handle
  // to it holds the whole pool, which outlives the emitter until the last
  // such handle is let go. Null outside a pool. It comes first: a particle
  // cast up to IRegisterable@ finds it right after that part.
  IRegisterable* mScriptWhole = nullptr;
  static constexpr bool kScriptPart = true;
  static std::size_t ScriptWholeAt();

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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline std::size_t Particle::ScriptWholeAt() { return offsetof(Particle, mScriptWhole); }
static_assert(offsetof(Particle, mScriptWhole) == sizeof(IRegisterable), "the whole follows the IRegisterable part");
#pragma GCC diagnostic pop

// An emitter's particles. Owned by its handles (ScriptHandles::AdoptForScripts):
// the emitter holds one, and so does every script handle to one of its
// particles. A deque never moves what it holds as it grows, and the pool
// never shrinks, so a particle's address holds for the store's whole life.
class ParticleStore : public IRegisterable
{
public:
  std::deque<Particle> particles;
};
