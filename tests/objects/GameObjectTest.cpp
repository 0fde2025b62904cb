/*
 * Exercises GameObject inside a StateFixture level reached through state. The tests cover a
 * built-in transform, class-name lookup and adding, requiring and removing components, flags, and
 * which components Update, LateUpdate, collisions and mouse events reach. They also cover deferred
 * destruction, which marks objects and frees them in the flush at the end of Update, and reuse
 * counts that stop stale pointers from marking newer objects. Unmanaged objects, level-less
 * objects and component copying are covered too. SetUp clears the registry and registers only
 * ProbeComponent, OtherProbe and CTransform.
 */
#include <gtest/gtest.h>

#include "ObjectsTestSupport.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"
#include "objects/CollisionData.h"

namespace
{

class GameObjectTest : public StateFixture
{
protected:
  void SetUp() override
  {
    StateFixture::SetUp();
    // The registry is reset after the base SetUp, so only the three classes below can be added by
    // name; TearDown resets it again.
    ComponentRegistry::ResetForTests();
    RegisterComponentClass<ProbeComponent>();
    RegisterComponentClass<OtherProbe>();
    RegisterCTransform();
  }
  void TearDown() override
  {
    StateFixture::TearDown();
    ComponentRegistry::ResetForTests();
  }
};

TEST_F(GameObjectTest, ConstructedObjectsHaveATransformAndConsecutiveIds)
{
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  EXPECT_EQ(b->GetID(), a->GetID() + 1);
  ASSERT_NE(a->transform, nullptr);
  EXPECT_EQ(a->FindComponent("CTransform", false), a->transform);
  EXPECT_EQ(a->transform->gameObject, a);
  // Unlike a bare creator, construction gives the transform its defaults, so scale.x is 1.
  EXPECT_EQ(a->transform->scale.x, 1.0f);  // defaults given

  GameObject readerObject;  // as the map reader builds them
  // The default constructor leaves the largest 32-bit unsigned id, a placeholder name, no
  // transform and slot index -1.
  EXPECT_EQ(readerObject.mID, 4294967295u);
  EXPECT_EQ(readerObject.mName, "UNSETEMPTYGAMEOBJECT");
  EXPECT_EQ(readerObject.transform, nullptr);
  EXPECT_EQ(readerObject.m_slotIndex, -1);
}

TEST_F(GameObjectTest, LookUpAddRequireAndRemoveByClassName)
{
  GameObject* obj = Make("obj");
  EXPECT_FALSE(obj->HasComponentByName("ProbeComponent"));
  // The failed get writes a log line naming both the class and the object.
  EXPECT_EQ(obj->GetComponentByName("ProbeComponent"), nullptr);
  // The line names the class asked for and the object asked.
  EXPECT_EQ(CountLogLinesEndingWith("Could not find component to get: ProbeComponent on object \"obj\""), 1);

  auto* probe = static_cast<ProbeComponent*>(obj->AddComponentByName("ProbeComponent"));
  ASSERT_NE(probe, nullptr);
  // AddComponentByName runs the component's defaults and initialisation once each, then sets
  // myType and the owning object.
  EXPECT_EQ(probe->defaults, 1);
  EXPECT_EQ(probe->initialised, 1);
  EXPECT_EQ(probe->myType, "ProbeComponent");
  EXPECT_EQ(probe->gameObject, obj);
  EXPECT_EQ(obj->GetComponentByName("ProbeComponent"), probe);
  EXPECT_EQ(obj->GetComponent<ProbeComponent>(), probe);
  EXPECT_EQ(obj->RequireComponentByName("ProbeComponent"), probe);  // existing one, nothing new

  Component* other = obj->RequireComponentByName("OtherProbe");  // absent: added
  ASSERT_NE(other, nullptr);
  // The three components are the transform, the probe and the OtherProbe that was just required.
  EXPECT_EQ(obj->mComponents.size(), 3u);

  struct
  {
    const char* name;
    const char* rejection;
  } rejected[] = {
      {"CTransform", "GameObject rejects new component CTransform - No Duplicate Components Allowed"},
      {"ProbeComponent", "GameObject rejects new component ProbeComponent - No Duplicate Components Allowed"},
  };
  // A class already present is refused by name and logged once, and that includes the built-in
  // CTransform.
  for (auto& r : rejected)
  {
    EXPECT_EQ(obj->AddComponentByName(r.name), nullptr) << r.name;
    EXPECT_EQ(CountLogLinesEndingWith(r.rejection), 1) << r.name;
  }
  EXPECT_EQ(obj->AddComponentByName("NoSuchClass"), nullptr);
  EXPECT_EQ(obj->AddComponentByName("probecomponent"), nullptr);  // case matters
  EXPECT_EQ(obj->RequireComponentByName("NoSuchClass"), nullptr);
  EXPECT_EQ(obj->mComponents.size(), 3u);
  // RequireComponentByName logs the same unknown-class line as AddComponentByName, which is why
  // "NoSuchClass" is counted twice.
  EXPECT_EQ(CountLogLinesEndingWith("Unknown component class NoSuchClass - nothing added"), 2);
  EXPECT_EQ(CountLogLinesEndingWith("Unknown component class probecomponent - nothing added"), 1);

  // RemoveComponent detaches the probe without freeing it, so the probe is queued on the level
  // below.
  obj->RemoveComponent(probe);
  EXPECT_FALSE(obj->HasComponentByName("ProbeComponent"));
  EXPECT_EQ(obj->mComponents.size(), 2u);
  // Logging is muted so the expected not-found line is kept out of the history.
  LogMuted = true;
  EXPECT_EQ(obj->GetComponent<ProbeComponent>(), nullptr);
  LogMuted = false;
  state->QueueComponentRemoval(probe);  // removed components are freed by the level
}

TEST_F(GameObjectTest, FlagsSetClearAndQuery)
{
  GameObject* obj = Make("obj");
  obj->SetFlag("hot");
  EXPECT_TRUE(obj->GetFlag("hot"));
  obj->ClearFlag("hot");
  EXPECT_FALSE(obj->GetFlag("hot"));
  obj->ClearFlag("never set");
  // Clearing a flag that was never set adds nothing, and clearing "hot" removed its entry, so
  // mFlags ends up empty.
  EXPECT_TRUE(obj->mFlags.empty());
}

TEST_F(GameObjectTest, UpdateSkipsTransformAndDisabledButLateCollisionAndMouseReachAll)
{
  GameObject* obj = Make("obj");
  auto* on = static_cast<ProbeComponent*>(obj->AddComponentByName("ProbeComponent"));
  auto* off = static_cast<ProbeComponent*>(obj->AddComponentByName("OtherProbe"));
  off->setEnabled(false);
  state->Update();
  state->LateUpdate();
  obj->BroadcastCollision(CollisionData{});
  obj->DispatchMouseEnter(obj);
  // Update skips the disabled component, but LateUpdate, collisions and mouse enter each reach
  // both components once.
  EXPECT_EQ(on->updates, 1);
  EXPECT_EQ(off->updates, 0);
  for (ProbeComponent* p : {on, off})
  {
    EXPECT_EQ(p->lateUpdates, 1);
    EXPECT_EQ(p->collisions, 1);
    EXPECT_EQ(p->mouse, 1);
  }
  state->active = false;  // an inactive level updates nothing
  state->Update();
  EXPECT_EQ(on->updates, 1);
}

TEST_F(GameObjectTest, AddingAComponentDuringUpdateEndsThatObjectsLoop)
{
  GameObject* obj = Make("obj");
  auto* first = static_cast<ProbeComponent*>(obj->AddComponentByName("ProbeComponent"));
  // The component is added only once, on the first Update; later frames find it already present.
  first->onUpdate = [](ProbeComponent* self) {
    if (!self->gameObject->HasComponentByName("OtherProbe"))
      self->gameObject->AddComponentByName("OtherProbe");
  };
  state->Update();
  auto* added = static_cast<ProbeComponent*>(obj->FindComponent("OtherProbe", false));
  ASSERT_NE(added, nullptr);
  // Adding a component during Update ends that object's component loop for the frame, so the new
  // one is first updated on the next frame while the adder runs every frame.
  EXPECT_EQ(added->updates, 0);  // skipped this frame
  state->Update();
  EXPECT_EQ(added->updates, 1);
  EXPECT_EQ(first->updates, 2);
}

TEST_F(GameObjectTest, DestroyMarksAndTheFlushAtTheEndOfUpdateDeletes)
{
  GameObject* keep = Make("keep");
  GameObject* doomed = Make("doomed");
  doomed->AddComponentByName("ProbeComponent");
  int freedBefore = *ProbeComponent::freedCounter();

  // Destroy only marks the object, and a second call in the same frame changes nothing.
  Destroy(doomed);
  Destroy(doomed);  // twice in one frame: still just marked
  EXPECT_TRUE(doomed->mMarkedForDestroy);
  EXPECT_TRUE(state->mManagedObjects.IsLive(doomed));  // usable until the flush
  std::vector<Component*> probes;
  ASSERT_TRUE(state->GetComponentsOfType("ProbeComponent", probes));
  EXPECT_EQ(probes.size(), 1u);

  // The flush at the end of Update frees the object and its components, sets mObjectsRemoved, and
  // drops them from the per-type lists.
  state->Update();
  EXPECT_FALSE(state->mManagedObjects.IsLive(doomed));
  EXPECT_TRUE(state->mManagedObjects.IsLive(keep));
  EXPECT_TRUE(state->mObjectsRemoved);
  EXPECT_EQ(*ProbeComponent::freedCounter(), freedBefore + 1);
  ASSERT_TRUE(state->GetComponentsOfType("ProbeComponent", probes));
  EXPECT_TRUE(probes.empty());
  ASSERT_TRUE(state->GetComponentsOfType("CTransform", probes));
  EXPECT_EQ(probes.size(), 1u);  // only keep's transform

  // Once the storage is released, Destroy logs an error instead of marking, and a null pointer
  // logs a different line.
  Destroy(doomed);  // released storage
  EXPECT_EQ(CountLogLinesEndingWith("ERROR: Freed or Invalid Game Object attempted to be deleted"), 1);
  Destroy(nullptr);
  EXPECT_EQ(CountLogLinesEndingWith("Game object to destroy not found"), 1);
}

// A pointer kept past its object's release, once the slot holds a newer
// object, must not mark that newer object.
TEST_F(GameObjectTest, StalePointerWithItsReuseCountLeavesTheNewerObjectAlone)
{
  GameObject* first = Make("first");
  const uint32_t firstReuse = first->m_reuseCount;
  // Destroy with a reuse count marks the object only while the count matches the one it was taken
  // from.
  Destroy(first, firstReuse);
  EXPECT_TRUE(first->mMarkedForDestroy);
  state->Update();  // released

  GameObject* second = Make("second");
  // The released storage is handed to the next Make, and its reuse count goes up by one.
  ASSERT_EQ(second, first);  // same storage, reused
  ASSERT_EQ(second->m_reuseCount, firstReuse + 1);
  // The stale count no longer matches, so the newer object stays unmarked and an error is logged.
  Destroy(first, firstReuse);
  EXPECT_FALSE(second->mMarkedForDestroy);
  EXPECT_EQ(CountLogLinesEndingWith("ERROR: Freed or Invalid Game Object attempted to be deleted"), 1);
  state->Update();
  EXPECT_TRUE(state->mManagedObjects.IsLive(second));

  Destroy(second, second->m_reuseCount);
  EXPECT_TRUE(second->mMarkedForDestroy);
}

// Counts its live instances, to show what an object keeps or frees.
class CountedProbe : public ProbeComponent
{
public:
  // ClassName supplies the name that the typed AddComponent uses in its duplicate check and its
  // log line, without any registry entry.
  static const char* ClassName() { return "CountedProbe"; }
  CountedProbe() { ++live; }
  ~CountedProbe() override { --live; }
  // Counts constructed minus destroyed instances, so a leak or a double free shows as a wrong
  // total.
  static int live;
};
int CountedProbe::live = 0;

TEST_F(GameObjectTest, TypedAddOfAClassAlreadyPresentKeepsNothing)
{
  GameObject* obj = Make("obj");
  const int before = CountedProbe::live;
  CountedProbe* first = obj->AddComponent<CountedProbe>();
  ASSERT_NE(first, nullptr);
  // The rejected typed add returns null and deletes the instance it created.
  EXPECT_EQ(obj->AddComponent<CountedProbe>(), nullptr);
  EXPECT_EQ(CountedProbe::live, before + 1);  // the rejected one is gone, not leaked
  EXPECT_EQ(obj->GetComponent<CountedProbe>(), first);
  EXPECT_EQ(CountLogLinesEndingWith("GameObject rejects new component CountedProbe - No Duplicate Components Allowed"),
            1);
}

TEST_F(GameObjectTest, ObjectDestroyedByItsOwnComponentDuringUpdateGoesAtTheEndOfThatUpdate)
{
  GameObject* obj = Make("obj");
  auto* probe = static_cast<ProbeComponent*>(obj->AddComponentByName("ProbeComponent"));
  probe->onUpdate = [](ProbeComponent* self) { Destroy(self->gameObject); };
  state->Update();
  // A Destroy issued from inside the object's own update is flushed at the end of that same
  // Update.
  EXPECT_EQ(state->mManagedObjects.Count(), 0u);
}

TEST_F(GameObjectTest, UnmanagedObjectsJoinNextUpdateAndAreDeletedByTheFlush)
{
  // Passing false makes the object unmanaged; it waits in mNewUnmanagedObjects until the next
  // Update adopts it.
  auto* loose = new GameObject("loose", state, false);
  auto* probe = static_cast<ProbeComponent*>(loose->AddComponentByName("ProbeComponent"));
  EXPECT_EQ(state->mNewUnmanagedObjects.size(), 1u);
  state->Update();  // adopted, and updated in this same pass
  EXPECT_EQ(state->mUnmanagedObjects.size(), 1u);
  EXPECT_EQ(probe->updates, 1);

  // Managed objects cannot be removed through the unmanaged path; the call only logs an error.
  state->RemoveUnmanagedObject(Make("managed"));
  EXPECT_EQ(CountLogLinesEndingWith("ERROR: No explicit removal of managed objects!"), 1);

  int freedBefore = *ProbeComponent::freedCounter();
  // Destroy takes an unmanaged object off mUnmanagedObjects at once, and the next Update's flush
  // frees it with its components.
  Destroy(loose);
  EXPECT_TRUE(state->mUnmanagedObjects.empty());
  state->Update();
  EXPECT_EQ(*ProbeComponent::freedCounter(), freedBefore + 1);
  std::vector<Component*> probes;
  ASSERT_TRUE(state->GetComponentsOfType("ProbeComponent", probes));
  EXPECT_TRUE(probes.empty());
}

TEST_F(GameObjectTest, DestroyingAnObjectOutsideAnyLevelFreesItAtOnce)
{
  auto* dormant = new GameObject("dormant", nullptr, false);
  dormant->AddComponentByName("ProbeComponent");
  int freedBefore = *ProbeComponent::freedCounter();
  // With no level, Destroy frees the object and its components at once, and nothing is queued on
  // the level.
  Destroy(dormant);
  EXPECT_EQ(*ProbeComponent::freedCounter(), freedBefore + 1);
  EXPECT_TRUE(state->mComponentRemovalQueue.empty());
}

TEST_F(GameObjectTest, CopyComponentsFromClonesAndNeedsATransform)
{
  GameObject* src = Make("src");
  auto* probe = static_cast<ProbeComponent*>(src->AddComponentByName("ProbeComponent"));
  probe->value = 42;
  src->transform->position = XMFLOAT3(1, 2, 3);

  GameObject dormant;
  // Copying into a default object takes the source's name and clones each component with its
  // values, including a separate transform, but does not initialise the clones.
  dormant.CopyComponentsFrom(src);
  EXPECT_EQ(dormant.mName, "src");
  ASSERT_NE(dormant.transform, nullptr);
  EXPECT_NE(dormant.transform, src->transform);
  EXPECT_EQ(dormant.transform->position.y, 2.0f);
  auto* copy = static_cast<ProbeComponent*>(dormant.FindComponent("ProbeComponent", false));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->value, 42);
  EXPECT_EQ(copy->initialised, 0);  // not initialised by the copy
  // The copies belong to the dormant object, which is not in any level, so they are freed here by
  // hand.
  for (Component* c : dormant.mComponents)
    delete c;
  dormant.mComponents.clear();

  GameObject noTransform;
  GameObject empty;
  empty.mComponents.push_back(new ProbeComponent());
  empty.mComponents.back()->myType = "ProbeComponent";
  // Copying from a source without a transform throws; both objects' component lists are then
  // emptied by hand.
  EXPECT_THROW(noTransform.CopyComponentsFrom(&empty), std::exception);
  for (Component* c : noTransform.mComponents)
    delete c;
  for (Component* c : empty.mComponents)
    delete c;
  noTransform.mComponents.clear();
  empty.mComponents.clear();
}

}  // namespace

namespace
{

TEST_F(GameObjectTest, DeletingALiveObjectDirectlyLogsAndTakesItsComponentsAlong)
{
  GameObject* keep = Make("keep");
  GameObject* obj = Make("obj");
  obj->AddComponentByName("ProbeComponent");
  int freedBefore = *ProbeComponent::freedCounter();
  // Deleting a live managed object directly logs an error, frees its components, takes it out of
  // the table and drops its components from the per-type lists.
  delete obj;  // not through the table: logged, never thrown
  EXPECT_EQ(CountLogLinesEndingWith("Cannot explicitly destroy ISlottable"), 1);
  EXPECT_EQ(*ProbeComponent::freedCounter(), freedBefore + 1);
  EXPECT_EQ(state->mManagedObjects.Count(), 1u);
  std::vector<Component*> listed;
  ASSERT_TRUE(state->GetComponentsOfType("ProbeComponent", listed));
  EXPECT_TRUE(listed.empty());
  ASSERT_TRUE(state->GetComponentsOfType("CTransform", listed));
  EXPECT_EQ(listed, (std::vector<Component*>{keep->transform}));
  // The remaining object still updates normally afterwards.
  state->Update();  // the level carries on with what is left
  state->LateUpdate();
  EXPECT_TRUE(state->mManagedObjects.IsLive(keep));
}

}  // namespace
