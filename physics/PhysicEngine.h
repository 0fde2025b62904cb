#pragma once
// The physics world: once a frame it advances the active state's bodies by at
// most one fixed step, and it answers ray casts and mouse picks.

#include <cstdint>
#include <vector>

#include "objects/Color.h"
#include "core/ISingleton.h"
#include "objects/Point3.h"
#include "objects/Point4.h"
#include "objects/Vector.h"
#include "objects/Vector4.h"
#include "physics/BroadPhase.h"
#include "physics/CollisionFunctions.h"
#include "physics/CollisionShape.h"
#include "physics/ContactList.h"
#include "platform/dxmath/DirectXMath.h"

class BaseState;
class CPhysics;
class CollisionShape;
class Component;
class GameObject;

class PhysicEngine : public ISingleton
{
public:
  // The fixed step, 1/60 s as the engine stores it.
  static constexpr float kStep = 0.01666666f;

  static PhysicEngine* GetInstance();

  PhysicEngine();  // tests may own an engine of their own
  ~PhysicEngine() override = default;
  PhysicEngine(const PhysicEngine&) = delete;
  PhysicEngine& operator=(const PhysicEngine&) = delete;

  // Called once per frame by the main loop; false when there was no active
  // state or no step this frame.
  bool Update();
  // The frame step with an explicit frame time (seconds); Update passes the
  // frame controller's.
  bool Update(float frameTime);
  // Script: stored and otherwise unused (every step is the fixed step).
  void SetDt(float dt) { mDt = dt; }

  // Script: the object of the box body (oriented box or Box) whose edges the
  // segment start..start + vec meets nearest its start; null when none. A
  // body whose box holds the start is passed over. Circles and polygons are
  // not seen. While debug drawing is on, the segment is queued once a cast as
  // a debug line in `color`.
  GameObject* RayCast(Point3 start, Vector vec, Color color);
  GameObject* RayCastSegment(const Point4& start, const Point4& end, const Color& color);
  // The last object of the top state whose screen quad holds origin + offset.
  GameObject* PickObject(FXMVECTOR origin, FXMVECTOR offset);
  GameObject* PickTestObject(GameObject* object, FXMVECTOR origin, FXMVECTOR offset, float maximumDepth);

  // Steps taken by every engine since the process began. The collision
  // events of a step come while it is the latest, so a receiver that cannot
  // act on one at once tells by it whether a step has passed since.
  static std::uint64_t StepsTaken() { return sStepsTaken; }

  // Takes a body that is going away out of the list of the last step.
  void ForgetBody(CPhysics* body);

  // The steps of Update, public for tests.
  void DetectCollisions();
  bool DispatchCollision(CPhysics* a, CPhysics* b);
  void WriteBackTransforms();

  Vector4 mGravity{0.0f, -30.0f, 0.0f, 0.0f};
  std::vector<CPhysics*> mBodies;
  bool mIsStepping = true;
  float mDt = 0.0f;
  float mAccumulator = 0.0f;
  CollisionFunction mCollisionFunctions[NumberOfShpaes][NumberOfShpaes];
  ContactList mContacts;

  // Contacts the last step made (kept when the list is emptied), and how
  // many of them did not fit.
  int32_t mLastStepContacts = 0;
  int32_t mLastStepDropped = 0;
  // Pair search: false visits every pair (the reference order the broad phase
  // must reproduce; kept for tests and benchmarks).
  bool mUseBroadPhase = true;

private:
  static std::uint64_t sStepsTaken;

  // Whether the pair a, b (a earlier in the list) goes to its shape test.
  bool PairAllowed(CPhysics* a, CPhysics* b, BaseState* state);
  void TestPair(CPhysics* a, CPhysics* b);

  BroadPhase mBroadPhase;
  std::vector<Component*> mComponents;  // the state's list, copied each step into reused space
};
