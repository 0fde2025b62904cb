/*
 * Steps the top game state's CPhysics bodies at a fixed step. Each frame rebuilds the body list. A
 * step integrates every body, tests the allowed pairs through a table of collision functions
 * indexed by the two shape ids, resolves the contacts gathered in mContacts and writes positions
 * and rotations back to transforms. Pairs come from the broad phase or from every i<j pair. The
 * contact count is cleared after each step.
 */
#include "physics/PhysicEngine.h"

#include <algorithm>
#include <string>

#include "core/FrameController.h"
#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/CollisionShape.h"
#include "physics/ContactSolver.h"

std::uint64_t PhysicEngine::sStepsTaken = 0;

PhysicEngine* PhysicEngine::GetInstance()
{
  // Created on the first call; every later call returns the same object.
  static PhysicEngine* instance = new PhysicEngine;
  return instance;
}

PhysicEngine::PhysicEngine()
{
  // Every slot is nulled first, so an unlisted shape pair dispatches to nothing; the table is
  // ordered by the shapes of a and b, so OBB-circle and circle-OBB need their own entries.
  for (auto& row : mCollisionFunctions)
    for (auto& f : row)
      f = nullptr;
  mCollisionFunctions[IdOBB][IdOBB] = &CollideOBBOBB;
  mCollisionFunctions[IdOBB][IdCircle] = &CollideOBBCircle;
  mCollisionFunctions[IdCircle][IdOBB] = &CollideCircleOBB;
  mCollisionFunctions[IdCircle][IdCircle] = &CollideCircleCircle;
  mCollisionFunctions[IdBox][IdBox] = &CollideBoxBox;
  mCollisionFunctions[IdGeneric][IdGeneric] = &CollideGenericGeneric;
}

bool PhysicEngine::Update() { return Update(FrameController::GetInstance()->GetDeltaTime()); }

bool PhysicEngine::Update(float frameTime)
{
  // Cleared before the state checks, so a missing or inactive state leaves no bodies listed.
  mBodies.clear();
  BaseState* state = GSM::GetInstance()->GetTopState();
  if (!state || !state->active)
    return false;
  if (!state->GetComponentsOfType(CPhysics::ClassName(), mComponents))
    return false;
  mBodies.reserve(mComponents.size());
  for (Component* c : mComponents)
    mBodies.push_back(ListedCast<CPhysics>(c));

  if (mIsStepping)
  {
    mAccumulator += frameTime;
    if (mAccumulator < kStep)
    {
      // No step this frame; the next one steps whatever its length.
      mAccumulator += kStep;
      return false;
    }
    // At most one step runs per call; time beyond kStep stays in the accumulator for later calls.
    mAccumulator -= kStep;
    ++sStepsTaken;
    mDt = frameTime;
    for (CPhysics* body : mBodies)
      body->Integrate();
    DetectCollisions();
    if (mContacts.count != 0)
      ResolveContacts(mContacts);
    WriteBackTransforms();
    mLastStepContacts = mContacts.count;
    mLastStepDropped = mContacts.dropped;
    mContacts.count = 0;
    mContacts.secondPointFirst = !mContacts.secondPointFirst;
  }
  // Cleared every frame, whether or not a step ran.
  for (CPhysics* body : mBodies)
    if (body->mCollisionData)
      body->mCollisionData->mUpdated = false;
  return true;
}

void PhysicEngine::ForgetBody(CPhysics* body)
{
  // Levels end body by body in list order: the search stops at the front.
  auto found = std::find(mBodies.begin(), mBodies.end(), body);
  if (found != mBodies.end())
    mBodies.erase(found);
}

namespace
{
bool IdInTable(int32_t id) { return id >= 0 && id < 10; }

// A collision id outside the table means "not tested"; said once per body.
void CheckCollisionId(CPhysics* body)
{
  if (IdInTable(body->mCollisionID) || body->mBadCollisionIdLogged)
    return;
  body->mBadCollisionIdLogged = true;
  const std::string name = body->gameObject ? body->gameObject->GetName() : std::string("(no object)");
  Log(3, "CPhysics on " + name + ": collision id " + std::to_string(body->mCollisionID) +
             " is outside 0-9; the body is not tested against others");
}
}  // namespace

bool PhysicEngine::PairAllowed(CPhysics* a, CPhysics* b, BaseState* state)
{
  if (a->mIsStatic && b->mIsStatic)
    return false;
  if (!a->mIsCollision || !b->mIsCollision)
    return false;
  // Ids outside 0-9 would index past the 10-by-10 collision table, so such bodies never pair.
  if (!IdInTable(a->mCollisionID) || !IdInTable(b->mCollisionID))
    return false;
  // Without a state no pair is tested; TestPair passes the state of a's object, so its table
  // decides.
  return state && state->collisionTable[a->mCollisionID][b->mCollisionID];
}

void PhysicEngine::TestPair(CPhysics* a, CPhysics* b)
{
  BaseState* state = a->gameObject ? a->gameObject->mState : nullptr;
  if (PairAllowed(a, b, state))
    DispatchCollision(a, b);
}

void PhysicEngine::DetectCollisions()
{
  // Reset each step, so the logged count is this step's alone.
  mContacts.dropped = 0;
  for (CPhysics* body : mBodies)
    if (body->mIsCollision)
      CheckCollisionId(body);
  const size_t n = mBodies.size();
  if (mUseBroadPhase)
  {
    // The broad phase yields index pairs into mBodies.
    for (const auto& [i, j] : mBroadPhase.FindPairs(mBodies))
      TestPair(mBodies[i], mBodies[j]);
  }
  else
  {
    // Every pair is tested once, lower index first: 4 bodies give 6 tests. That order decides
    // whose table is read and which shape is sa.
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j)
        TestPair(mBodies[i], mBodies[j]);
  }
  if (mContacts.dropped > 0)
    Log(2, "PhysicEngine: " + std::to_string(mContacts.dropped) + " contacts past the " +
               std::to_string(ContactList::kMaxContacts) + " a step holds were dropped");
}

bool PhysicEngine::DispatchCollision(CPhysics* a, CPhysics* b)
{
  CollisionShape* sa = a->mCollisionData;
  CollisionShape* sb = b->mCollisionData;
  if (!sa || !sb)
    return false;
  // The id check guards the table lookup.
  if (sa->id < 0 || sa->id >= NumberOfShpaes || sb->id < 0 || sb->id >= NumberOfShpaes)
    return false;
  CollisionFunction f = mCollisionFunctions[sa->id][sb->id];
  if (!f)
    return false;
  return f(sa, a->mPosition, sb, b->mPosition, &mContacts);
}

void PhysicEngine::WriteBackTransforms()
{
  for (CPhysics* body : mBodies)
  {
    // The centre offset is subtracted from mPosition itself before the transform is written.
    body->mPosition[0] -= body->mOffsetCenterX;
    body->mPosition[1] -= body->mOffsetCenterY;
    CTransform* t = body->gameObject ? body->gameObject->transform : nullptr;
    if (!t)
      continue;
    t->position = XMFLOAT3(body->mPosition[0], body->mPosition[1], body->mPosition[2]);
    t->rotation.z = body->mRotation;
  }
}
