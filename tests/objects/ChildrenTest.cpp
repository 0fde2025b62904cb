// A child goes with its parent: the flush that deletes a destroyed object
// deletes its children with it, to any depth, and each of them is freed once,
// reading where it stood through its parent while it goes. A child that
// cannot go with it (one of another level) keeps no pointer to it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ObjectsTestSupport.h"
#include "objects/CTransform.h"
#include "objects/ObjectHelper.h"

namespace
{

// What each object's last component saw as it was freed: its own global
// x, read through its transform as a script's OnEnd reads it.
struct Freed
{
  int times = 0;
  float globalX = 0.0f;
};
std::map<std::string, Freed>& FreedLog()
{
  static std::map<std::string, Freed> log;
  return log;
}

class EndProbe : public Component
{
public:
  static const char* ClassName() { return "EndProbe"; }
  void SetDefaults() override {}
  // Its object's transform, kept as a script keeps its own: the object no
  // longer lists it while its level frees it.
  void Initialize() override { mOwn = gameObject->transform; }
  void Update() override {}
  void Free() override
  {
    if (!mOwn)
      return;  // a copy's dormant stage, never started
    Freed& f = FreedLog()[gameObject->mName];
    ++f.times;
    f.globalX = mOwn->GetGlobalPosition().x;
  }
  Component* Clone() override { return new EndProbe(); }

private:
  CTransform* mOwn = nullptr;
};

class ChildrenTest : public StateFixture
{
protected:
  void SetUp() override
  {
    StateFixture::SetUp();
    FreedLog().clear();
  }
  // An object at x under `parent`, in `level`, whose freeing is logged.
  static GameObject* Place(BaseState* level, const std::string& name, float x, GameObject* parent, bool managed = true)
  {
    GameObject* obj = managed ? level->mManagedObjects.Create(level, true, name) : new GameObject(name, level, false);
    obj->transform->position.x = x;
    obj->mParent = parent;
    obj->AddComponent(new EndProbe(), true, EndProbe::ClassName());
    return obj;
  }
  GameObject* Place(const std::string& name, float x, GameObject* parent, bool managed = true)
  {
    return Place(state, name, x, parent, managed);
  }
  // The names of the level's objects, managed and unmanaged.
  std::set<std::string> Names(BaseState* level) const
  {
    std::set<std::string> names;
    for (GameObject* obj : level->mManagedObjects.LiveList())
      names.insert(obj->mName);
    for (GameObject* obj : level->mUnmanagedObjects)
      names.insert(obj->mName);
    for (GameObject* obj : level->mNewUnmanagedObjects)
      names.insert(obj->mName);
    return names;
  }
};

// Shapes of parents and children; each case destroys some objects, flushes
// as the end of a frame does, and says who is left and where each freed
// object stood as it went.
TEST_F(ChildrenTest, ChildrenGoWithTheirParentToAnyDepthAndEachOnce)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> destroyed;   // by name, in this order, before the flush
    std::set<std::string> left;           // after it
    std::map<std::string, float> freedX;  // each freed once, at this global x
  };
  // The level: Enemy (x 2) with Face (x 0) and Visor (Face's duplicate);
  // Boss (x -3) > Arm (4) > Hand (0.5); Crate (x 9) alone; Ghost (x 1), an
  // unmanaged child of Enemy; Shadow (x 1), a managed child of the unmanaged
  // Lamp (x 5); Ring1 and Ring2, each the other's parent (a cycle only C++
  // can make; no probe, as no transform query may follow a cycle).
  const std::set<std::string> all = {"Enemy", "Face",  "Visor", "Boss",   "Arm",   "Hand",
                                     "Crate", "Ghost", "Lamp",  "Shadow", "Ring1", "Ring2"};
  auto without = [&all](std::set<std::string> gone) {
    std::set<std::string> left;
    for (const std::string& name : all)
      if (!gone.count(name))
        left.insert(name);
    return left;
  };
  const Case cases[] = {
      {"a face under an enemy, and its copy",
       {"Enemy"},
       without({"Enemy", "Face", "Visor", "Ghost"}),
       {{"Enemy", 2}, {"Face", 2}, {"Visor", 2}, {"Ghost", 3}}},
      {"a chain of three", {"Boss"}, without({"Boss", "Arm", "Hand"}), {{"Boss", -3}, {"Arm", 1}, {"Hand", 1.5f}}},
      {"a middle link takes only what hangs below it", {"Arm"}, without({"Arm", "Hand"}), {{"Arm", 1}, {"Hand", 1.5f}}},
      {"a child destroyed with its parent",
       {"Hand", "Boss", "Arm"},
       without({"Boss", "Arm", "Hand"}),
       {{"Boss", -3}, {"Arm", 1}, {"Hand", 1.5f}}},
      {"a leaf takes nothing", {"Face"}, without({"Face"}), {{"Face", 2}}},
      {"an unmanaged parent", {"Lamp"}, without({"Lamp", "Shadow"}), {{"Lamp", 5}, {"Shadow", 6}}},
      {"a cycle ends", {"Ring1"}, without({"Ring1", "Ring2"}), {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    StateFixture::TearDown();
    StateFixture::SetUp();
    FreedLog().clear();
    GameObject* enemy = Place("Enemy", 2, nullptr);
    GameObject* visor = Place("Face", 0, enemy)->Duplicate();
    ASSERT_NE(visor, nullptr);
    ASSERT_EQ(visor->mParent, enemy);
    visor->SetName("Visor");
    GameObject* boss = Place("Boss", -3, nullptr);
    Place("Hand", 0.5f, Place("Arm", 4, boss));
    Place("Crate", 9, nullptr);
    Place("Ghost", 1, enemy, false);
    Place("Shadow", 1, Place("Lamp", 5, nullptr, false));
    GameObject* ring1 = Make("Ring1");
    ring1->mParent = Make("Ring2");
    ring1->mParent->mParent = ring1;
    state->Update();  // the unmanaged ones join the level
    for (const std::string& name : c.destroyed)
    {
      GameObject* target = ObjectHelper::GetGameObjectByName(name, false);
      for (GameObject* obj : state->mUnmanagedObjects)
        if (obj->mName == name)
          target = obj;
      ASSERT_NE(target, nullptr) << name;
      Destroy(target);
    }
    state->FlushDeleteQueue();
    EXPECT_EQ(Names(state), c.left);
    std::map<std::string, float> freedX;
    for (const auto& [name, freed] : FreedLog())
    {
      EXPECT_EQ(freed.times, 1) << name;
      freedX[name] = freed.globalX;
    }
    EXPECT_EQ(freedX, c.freedX);
    // A second flush finds nothing more to free.
    state->FlushDeleteQueue();
    EXPECT_EQ(Names(state), c.left);
    for (const auto& [name, freed] : FreedLog())
      EXPECT_EQ(freed.times, 1) << name;
    EXPECT_EQ(CountLogLines("ERROR"), 0);
  }
}

TEST_F(ChildrenTest, AChildDestroyedFirstIsFreedOnceWhenItsParentGoesLater)
{
  GameObject* enemy = Place("Enemy", 2, nullptr);
  GameObject* face = Place("Face", 1, enemy);
  Destroy(face);
  state->FlushDeleteQueue();
  EXPECT_EQ(FreedLog()["Face"].times, 1);
  EXPECT_EQ(FreedLog()["Face"].globalX, 3);
  Destroy(enemy);
  state->FlushDeleteQueue();
  EXPECT_EQ(FreedLog()["Face"].times, 1);
  EXPECT_EQ(FreedLog()["Enemy"].times, 1);
  EXPECT_TRUE(Names(state).empty());
}

// Duplicate copies one object: a copy of a child is a child of the same
// parent, a copy of a parent has no children, so destroying it takes none.
TEST_F(ChildrenTest, ADuplicateIsOneObjectAndKeepsItsSourcesParent)
{
  GameObject* enemy = Place("Enemy", 2, nullptr);
  GameObject* face = Place("Face", 1, enemy);
  GameObject* faceCopy = face->Duplicate();
  GameObject* enemyCopy = enemy->Duplicate();
  ASSERT_NE(faceCopy, nullptr);
  ASSERT_NE(enemyCopy, nullptr);
  faceCopy->SetName("FaceCopy");
  enemyCopy->SetName("EnemyCopy");
  EXPECT_EQ(faceCopy->mParent, enemy);
  EXPECT_EQ(faceCopy->transform->GetGlobalPosition().x, 3.0f);
  EXPECT_EQ(enemyCopy->mParent, nullptr);
  for (GameObject* obj : state->mManagedObjects.LiveList())
    EXPECT_NE(obj->mParent, enemyCopy) << obj->mName;
  EXPECT_EQ(Names(state), (std::set<std::string>{"Enemy", "Face", "FaceCopy", "EnemyCopy"}));

  Destroy(enemyCopy);
  state->FlushDeleteQueue();
  EXPECT_EQ(Names(state), (std::set<std::string>{"Enemy", "Face", "FaceCopy"}));
  EXPECT_EQ(FreedLog().size(), 1u);
  EXPECT_EQ(FreedLog()["EnemyCopy"].times, 1);
}

// Levels below the top are never flushed, so a child there cannot go with a
// parent on another level: it becomes a root, whichever level goes, and
// whether its parent is destroyed or its whole level unloaded.
TEST_F(ChildrenTest, AChildInAnotherLevelBecomesARootWhenItsParentGoes)
{
  enum class Ends
  {
    ParentDestroyed,
    OverlayUnloaded,
    LowerMapUnloaded,
  };
  const struct
  {
    const char* name;
    Ends ends;
    bool childBelow;  // the child in the lower level, its parent in the overlay
  } cases[] = {
      {"parent destroyed in the overlay", Ends::ParentDestroyed, true},
      {"overlay unloaded", Ends::OverlayUnloaded, true},
      {"lower map unloaded while the overlay stays", Ends::LowerMapUnloaded, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    StateFixture::TearDown();
    StateFixture::SetUp();
    FreedLog().clear();
    BaseState* lower = state;
    auto* overlay = new BlankState();
    GSM::GetInstance()->PushState(overlay);
    overlay->active = true;
    BaseState* parentLevel = c.childBelow ? overlay : lower;
    BaseState* childLevel = c.childBelow ? lower : overlay;
    GameObject* parent = Place(parentLevel, "Parent", 2, nullptr);
    GameObject* child = Place(childLevel, "Child", 1, parent);
    GameObject* loose = Place(childLevel, "Loose", 1, parent, false);
    if (c.ends == Ends::ParentDestroyed)
    {
      Destroy(parent);
      parentLevel->FlushDeleteQueue();
    }
    else
      GSM::GetInstance()->RemoveState(parentLevel);
    EXPECT_EQ(child->mParent, nullptr);
    EXPECT_EQ(loose->mParent, nullptr);
    EXPECT_EQ(child->transform->GetGlobalPosition().x, 1.0f);
    EXPECT_EQ(Names(childLevel), (std::set<std::string>{"Child", "Loose"}));
    EXPECT_EQ(FreedLog()["Parent"].times, 1);
    EXPECT_EQ(FreedLog().count("Child"), 0u);
  }
}

// An object that a script's OnEnd destroys while its level frees what went
// this frame goes at the next flush, its components freed before it.
TEST_F(ChildrenTest, AnUnmanagedObjectDestroyedDuringAFlushGoesWithItsComponentsAtTheNext)
{
  class Destroyer : public ProbeComponent
  {
  public:
    GameObject* target = nullptr;
    void Free() override { Destroy(target); }
  };
  GameObject* lamp = Place("Lamp", 5, nullptr, false);
  state->Update();
  GameObject* killer = Place("Killer", 0, nullptr);
  auto* destroyer = new Destroyer();
  destroyer->target = lamp;
  killer->AddComponent(destroyer, true, ProbeComponent::ClassName());
  Destroy(killer);
  state->FlushDeleteQueue();
  EXPECT_EQ(FreedLog()["Killer"].times, 1);
  EXPECT_EQ(FreedLog().count("Lamp"), 0u);
  state->FlushDeleteQueue();
  EXPECT_EQ(FreedLog()["Lamp"].times, 1);
  EXPECT_EQ(FreedLog()["Lamp"].globalX, 5.0f);
  EXPECT_TRUE(Names(state).empty());
}

// What a component saw of another object, found by name, as its own object
// went: the other's global x, or NaN when it was not found or had no
// transform.
class PeerProbe : public Component
{
public:
  static const char* ClassName() { return "PeerProbe"; }
  void SetDefaults() override {}
  void Update() override {}
  void Free() override
  {
    for (const std::string& peer : peers)
    {
      GameObject* obj = ObjectHelper::GetGameObjectByName(peer, false);
      seen[gameObject->mName + " sees " + peer] =
          obj && obj->transform ? obj->transform->GetGlobalPosition().x : std::nanf("");
    }
  }
  Component* Clone() override { return new PeerProbe(); }

  std::vector<std::string> peers;
  static inline std::map<std::string, float> seen;
};

// Every object going in a flush reads, while any of them is freed, as it does
// while it is freed itself: found by name, its transform where it stood,
// whether it goes as a child, a parent or on its own.
TEST_F(ChildrenTest, ObjectsGoingTogetherReadEachOthersTransformsAsTheyStood)
{
  PeerProbe::seen.clear();
  auto watch = [](GameObject* obj, std::vector<std::string> peers) {
    auto* probe = new PeerProbe();
    probe->peers = std::move(peers);
    obj->AddComponent(probe, true, PeerProbe::ClassName());
  };
  GameObject* tank = Place("Tank", 4, nullptr);
  GameObject* turret = Place("Turret", 1, tank);
  Place("Barrel", 0.5f, turret);
  watch(tank, {"Turret", "Barrel"});
  watch(turret, {"Tank"});
  GameObject* rock = Place("Rock", 3, nullptr);
  GameObject* bolt = Place("Bolt", -1, nullptr);
  watch(rock, {"Bolt"});
  Destroy(tank);
  Destroy(rock);
  Destroy(bolt);
  state->FlushDeleteQueue();
  const std::map<std::string, float> expected = {
      {"Tank sees Turret", 5}, {"Tank sees Barrel", 5.5f}, {"Turret sees Tank", 4}, {"Rock sees Bolt", -1}};
  EXPECT_EQ(PeerProbe::seen, expected);
  EXPECT_TRUE(Names(state).empty());
  EXPECT_EQ(CountLogLines("ERROR"), 0);
}

// A living object whose transform was taken off (as the editor removes a
// component) reads null throughout a flush in which another object goes, and
// its living child counts from no parent: what it read before the flush and
// reads after it. Only objects going in the flush read their transform again.
TEST_F(ChildrenTest, ALivingObjectWhoseTransformWasTakenOffReadsNullWhileOthersGo)
{
  PeerProbe::seen.clear();
  // No probe on the lamp: its transform is deleted with the bomb's flush.
  GameObject* lamp = state->mManagedObjects.Create(state, true, "Lamp");
  lamp->transform->position.x = 5;
  GameObject* wick = Place("Wick", 2, lamp);
  GameObject* bomb = Place("Bomb", 0, nullptr);
  auto* probe = new PeerProbe();
  probe->peers = {"Lamp", "Wick"};
  bomb->AddComponent(probe, true, PeerProbe::ClassName());
  CTransform* taken = lamp->transform;
  lamp->RemoveComponent(taken);
  state->QueueComponentRemoval(taken);
  ASSERT_EQ(wick->transform->GetGlobalPosition().x, 2.0f);
  Destroy(bomb);
  state->FlushDeleteQueue();
  EXPECT_TRUE(std::isnan(PeerProbe::seen["Bomb sees Lamp"]));
  EXPECT_EQ(PeerProbe::seen["Bomb sees Wick"], 2.0f);
  ASSERT_EQ(ObjectHelper::GetGameObjectByName("Lamp", false), lamp);
  EXPECT_EQ(lamp->transform, nullptr);
  EXPECT_EQ(wick->transform->GetGlobalPosition().x, 2.0f);
  EXPECT_EQ(Names(state), (std::set<std::string>{"Lamp", "Wick"}));
}

// A component whose Free throws leaves its level's flush as it found it: the
// objects going no longer read the transforms it was freeing.
TEST_F(ChildrenTest, AFreeThatThrowsLeavesNothingOfItsFlushBehind)
{
  class Throwing : public ProbeComponent
  {
    void Free() override { throw std::runtime_error("free failed"); }
  };
  GameObject* obj = Place("Thrower", 0, nullptr);
  const std::vector<Component*> parts = obj->mComponents;
  auto* thrower = new Throwing();
  thrower->myType = "ProbeComponent";
  thrower->gameObject = obj;
  obj->mMarkedForDestroy = true;
  obj->ReleaseComponents();
  state->QueueComponentRemoval(thrower);
  ASSERT_EQ(obj->transform, nullptr);
  EXPECT_THROW(state->RemoveFromPropertyTable(), std::runtime_error);
  EXPECT_EQ(obj->transform, nullptr);
  // The throw left the queue's components undeleted; the object goes with
  // the level.
  for (Component* part : parts)
    delete part;
  delete thrower;
  obj->mMarkedForDestroy = false;
}

}  // namespace
