#pragma once

#include <deque>
#include <list>

#include "objects/Color.h"
#include "objects/Component.h"
#include "platform/dxmath/DirectXMath.h"
#include "render/Particle.h"

// Emits particles from a fixed pool, at most one a frame, inside a cone around
// the object's +x axis and from a box around its position, and moves them. It
// also keeps a rough area its particles can reach, which the particle
// renderer tests against each camera.
class CParticleEmitter : public Component
{
public:
  static const char* ClassName() { return "CParticleEmitter"; }

  // The pool never holds more than this many particles.
  static constexpr int kMaxPoolSize = 5000;

  // How "OnParticleUpdate" reaches the object's script component: start-up
  // sets the script layer's poster, which queues it on the component's message
  // queue; tests put a recorder in its place. None: no particle is posted.
  using ParticleUpdatePoster = void (*)(Component* script, Particle* particle);
  static void SetParticleUpdatePoster(ParticleUpdatePoster poster);
  static ParticleUpdatePoster GetParticleUpdatePoster();
  // Whether an object is the one selected in the editor, whose particles
  // survive a Refresh (the editor answers under its own lock).
  using SelectedObjectTest = bool (*)(const GameObject*);
  static void SetSelectedObjectTest(SelectedObjectTest test);

  CParticleEmitter();
  ~CParticleEmitter() override;
  CParticleEmitter(const CParticleEmitter&) = delete;
  CParticleEmitter& operator=(const CParticleEmitter&) = delete;

  void Initialize() override;
  void SetDefaults() override;
  void Update() override;
  void Free() override;
  void Draw() override;
  void Refresh() override;
  Component* Clone() override;
  virtual void CopyFrom(const CParticleEmitter& other);

  // The steps of Update, in their order.
  void ResizePool(int count);
  void RecycleDeadParticles();
  void Emit();
  void UpdateParticles();
  void UpdateBounds();

  // Script properties, in this order.
  bool mIsEmitting = true;
  bool mAreParticlesDynamic = false;
  bool mDrawEmissionBox = false;
  bool mDrawBoundingBox = false;
  int mMaxParticles = 500;
  float mEmissionAngle = 45.0f;  // full opening of the cone, degrees
  float mEmitTimer = 0.0f;       // seconds of emission left; 0 emits without end
  float mParticlesPerSecond = 0.0f;
  float mMinSpeed = 1.0f, mMaxSpeed = 3.0f;
  float mMinLifetime = 1.0f, mMaxLifetime = 3.0f;
  float mStartSize = 1.0f, mEndSize = 0.1f;
  float mEBoxWidth = 0.0f, mEBoxHeight = 0.0f;  // half sizes of the emission box
  Color mStartColor{0.0f, 0.0f, 0.0f, 1.0f};
  Color mEndColor{0.0f, 0.0f, 0.0f, 1.0f};
  XMFLOAT3 mAcceleration{0.0f, 0.0f, 0.0f};

  // The reach area, recomputed by every update.
  XMFLOAT3 mReachTopLeft{0.0f, 0.0f, 0.0f};
  XMFLOAT3 mReachTopRight{0.0f, 0.0f, 0.0f};
  XMFLOAT3 mReachBottomRight{0.0f, 0.0f, 0.0f};
  XMFLOAT3 mReachBottomLeft{0.0f, 0.0f, 0.0f};

  int mCurrentParticleCount = 0;
  float mAccumulatedTime = 0.0f;

  // The particles themselves, in a store that scripts may keep past the
  // emitter (ParticleStore): the pointers in the lists, and those handed to
  // scripts, stay valid for as long as anything holds the store.
  ParticleStore* mParticleStore;
  std::deque<Particle>& mParticlePool;
  std::list<Particle*> mLiveParticles;  // oldest first
  std::list<Particle*> mFreeParticles;  // ready for reuse

private:
  void KillAllParticles();

  static ParticleUpdatePoster sParticleUpdatePoster;
  static SelectedObjectTest sSelectedObjectTest;
};

// Registers the class and its editable members with the component registry.
void RegisterCParticleEmitter();
