#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "LogCapture.h"
#include "PhysicsWorld.h"
#include "physics/ContactList.h"

namespace
{

// A record full of another step's values.
void Spoil(Contact& c, CPhysics* body)
{
  c.bodyA = c.bodyB = body;
  c.penetration = 7;
  c.normal = Vector4(1, 2, 3, 4);
  c.positionA = c.positionB = Point4(5, 5, 5, 5);
  c.incidentIndex = c.referenceIndex = 3;
  c.normalImpulse1 = c.normalImpulse2 = 9;
  c.point1 = c.point2 = c.localPointA1 = c.localPointB1 = c.localPointA2 = c.localPointB2 = Point4(6, 6, 6, 6);
  c.correctionA = c.correctionB = Vector4(8, 8, 8, 8);
  c.edgeClipCase = c.clipCase = 2;
  c.singlePoint = true;
}

void ExpectFresh(const Contact& c)
{
  const Contact fresh;
  EXPECT_EQ(c.bodyA, nullptr);
  EXPECT_EQ(c.bodyB, nullptr);
  EXPECT_EQ(c.penetration, 0.0f);
  EXPECT_EQ(c.incidentIndex, 0);
  EXPECT_EQ(c.referenceIndex, 0);
  EXPECT_EQ(c.normalImpulse1 + c.normalImpulse2, 0.0f);
  EXPECT_EQ(c.edgeClipCase + c.clipCase, 0);
  EXPECT_FALSE(c.singlePoint);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(c.normal[i], fresh.normal[i]);
    EXPECT_EQ(c.positionA[i], fresh.positionA[i]);
    EXPECT_EQ(c.positionB[i], fresh.positionB[i]);
    for (const Point4* p : {&c.point1, &c.point2, &c.localPointA1, &c.localPointB1, &c.localPointA2, &c.localPointB2})
      EXPECT_EQ((*p)[i], fresh.point1[i]);
    EXPECT_EQ(c.correctionA[i], 0.0f);
    EXPECT_EQ(c.correctionB[i], 0.0f);
  }
}

// A record handed out again, in the fixed store or the overflow, carries
// nothing of the step that used it before.
TEST(ContactStore, AppendResetsEveryFieldOfAReusedRecord)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 0);
  ContactList& list = world.engine.mContacts;
  for (int32_t index : {0, ContactList::kCapacity - 1, ContactList::kCapacity, ContactList::kCapacity + 57})
  {
    SCOPED_TRACE(index);
    list.count = 0;
    while (list.count < index)
    {
      ASSERT_NE(list.Append(), nullptr);
      list.Commit();
    }
    Contact* first = list.Append();
    ASSERT_NE(first, nullptr);
    Spoil(*first, body);
    list.Commit();
    list.count = index;  // the next step reaches the same record
    Contact* again = list.Append();
    EXPECT_EQ(again, first);
    ExpectFresh(*again);
  }
}

// The overflow store grows in blocks the first time a step needs them and is
// reused afterwards: records keep their places, nothing more is allocated.
TEST(ContactStore, OverflowIsKeptFromStepToStep)
{
  ContactList list;
  EXPECT_EQ(list.OverflowCapacity(), 0);
  std::vector<Contact*> places;
  for (int step = 0; step < 3; ++step)
  {
    list.count = 0;
    for (int i = 0; i < 450; ++i)
    {
      Contact* c = list.Append();
      ASSERT_NE(c, nullptr);
      c->penetration = static_cast<float>(i);
      list.Commit();
      if (step == 0)
        places.push_back(c);
      else
        EXPECT_EQ(c, places[i]);
    }
    EXPECT_EQ(list.OverflowCapacity(), 2 * ContactList::kCapacity);
    // Records in the order they were appended.
    int expected = 0;
    list.ForEach([&](Contact& c) { EXPECT_EQ(c.penetration, static_cast<float>(expected++)); });
    EXPECT_EQ(expected, 450);
    EXPECT_EQ(&list.At(0), &list.contacts[0]);
    EXPECT_EQ(&list.At(449), places[449]);
  }
}

// Past the hard ceiling a contact is dropped rather than stored.
TEST(ContactStore, CeilingDropsAndCounts)
{
  ContactList list;
  list.count = ContactList::kMaxContacts;
  EXPECT_EQ(list.Append(), nullptr);
  EXPECT_EQ(list.dropped, 1);
  list.count = -1;
  EXPECT_EQ(list.Append(), nullptr);
  EXPECT_EQ(list.dropped, 2);
}

// 230 boxes resting on one ground: every contact of the step is kept and
// solved, in the order the pairs were tested, and nothing is said about
// dropping any.
TEST(ContactStore, StepsBeyondTwoHundredContactsKeepThemAll)
{
  LogCapture log;
  PhysicsWorld world;
  world.AddBody("ground", 0, -0.5f, 600, 1, 0);
  std::vector<CPhysics*> boxes;
  for (int i = 0; i < 230; ++i)
    boxes.push_back(world.AddBody("box", -300.0f + 2.0f * i, 0.45f, 1, 1, 1));
  for (int step = 0; step < 60; ++step)
  {
    world.Step();
    ASSERT_EQ(world.engine.mLastStepContacts, 230);
    ASSERT_EQ(world.engine.mLastStepDropped, 0);
  }
  EXPECT_EQ(world.engine.mContacts.count, 0);
  EXPECT_EQ(log.Count("dropped"), 0) << log.All();
  // Every box rests on the ground, the last ones as well as the first.
  for (CPhysics* box : {boxes.front(), boxes[199], boxes[200], boxes.back()})
    EXPECT_NEAR(box->gameObject->transform->position.y, 0.5f - 0.005f, 0.002f);
}

}  // namespace

// Allocations made while a step runs, counted by the replaced global new.
namespace
{
std::atomic<bool> gCountAllocations{false};
std::atomic<int> gAllocations{0};
}  // namespace

// The replacements hand memory to malloc and take it back with free, a pair
// the compiler cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
  if (gCountAllocations.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{

// Once a scene of more than 200 contacts has run, a step allocates nothing:
// the overflow store, the solver's working space and the pair lists are kept.
TEST(ContactStore, SteadyStepAllocatesNothing)
{
  PhysicsWorld world;
  world.AddBody("ground", 0, -0.5f, 600, 1, 0);
  for (int i = 0; i < 230; ++i)
    world.AddBody("box", -300.0f + 2.0f * i, 0.45f, 1, 1, 1)->SetInertia(1.0f / 6.0f);
  for (int step = 0; step < 30; ++step)
    world.Step();
  gAllocations = 0;
  gCountAllocations = true;
  for (int step = 0; step < 10; ++step)
    world.Step();
  gCountAllocations = false;
  EXPECT_EQ(world.engine.mLastStepContacts, 230);
  EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
