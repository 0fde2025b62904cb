// The object and component references are the main thread's: while a map
// loads on another thread they answer nothing, they answer again once it has
// ended, and a load that starts while one of them reads waits for the read.
#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <thread>

#include "EditorTestSupport.h"
#include "editor/ComponentRef.h"
#include "editor/EditorHooks.h"
#include "editor/ObjectRef.h"
#include "editor/StateReadGuard.h"
#include "render/CLight.h"

namespace
{
class ReferenceThreadsTest : public EditorTest
{};

TEST_F(ReferenceThreadsTest, WhileAMapLoadsElsewhereReferencesAnswerNothing)
{
  GameObject* object = Make("Lamp");
  CLight* light = object->AddComponent<CLight>();
  RunStateFrame();
  const ObjectRef objectRef = ObjectRef::Of(object);
  const ComponentRef lightRef = ComponentRef::Of(light);
  ASSERT_EQ(objectRef.Get(), object);
  ASSERT_EQ(lightRef.Get(), light);
  {
    const MapLoadOnAnotherThread load;
    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_EQ(objectRef.GetInAnyState(), nullptr);
    EXPECT_EQ(lightRef.Get(), nullptr);
    EXPECT_EQ(lightRef.GetInAnyState(), nullptr);
    EXPECT_EQ(ObjectRef::Of(object).Address(), nullptr);
    EXPECT_EQ(ComponentRef::Of(light).Owner().Address(), nullptr);
  }
  EXPECT_EQ(objectRef.Get(), object);
  EXPECT_EQ(lightRef.Get(), light);
  EXPECT_EQ(ComponentRef::Of(light).Get(), light);
}

TEST_F(ReferenceThreadsTest, AReadHoldsOffALoadElsewhereAndGivesWayToARunningOne)
{
  {
    const StateReadGuard read;
    EXPECT_TRUE(read.Held());
    EXPECT_FALSE(FreeForOtherThreads(2));  // a load would wait for the read
    const StateReadGuard nested;
    EXPECT_TRUE(nested.Held());
  }
  EXPECT_TRUE(FreeForOtherThreads(2));
  {
    const MapLoadOnAnotherThread load;
    EXPECT_FALSE(StateReadGuard().Held());
  }
  // The loading thread itself reads: the lock is its own.
  EngineLock::Enter(2);
  EXPECT_TRUE(StateReadGuard().Held());
  EngineLock::Leave(2);
  EXPECT_TRUE(FreeForOtherThreads(2));
}

// A map load started on another thread just after the references have read
// pushes its state: it must find the reads over, never between their check
// and their read. The start is told without ordering anything (a relaxed
// flag), so only the reads' own hold of the lock orders them before the
// push; a check released before the read is a data race the thread sanitizer
// reports on the stack, whatever the timing.
TEST_F(ReferenceThreadsTest, ALoadStartedAfterAReadIsOrderedAfterIt)
{
  GameObject* object = Make("Lamp");
  CLight* light = object->AddComponent<CLight>();
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(object);
  const ObjectRef objectRef = ObjectRef::Of(object);
  const ComponentRef lightRef = ComponentRef::Of(light);
  auto* loaded = new BlankState();    // a map load's new state, built here
  GSM::SetStackChangedHook(nullptr);  // the hook posts, which is the main thread's alone

  std::atomic<bool> start{false};
  std::thread loader([&] {
    while (!start.load(std::memory_order_relaxed))
      std::this_thread::yield();
    EngineLock::Enter(2);
    GSM::GetInstance()->PushState(loaded);
    EngineLock::Leave(2);
  });
  GameObject* readObject = objectRef.Get();
  Component* readLight = lightRef.Get();
  std::list<GameObject*> selected;
  hierarchy->GetSelectedGameObjects(selected);
  start.store(true, std::memory_order_relaxed);
  loader.join();
  GSM::SetStackChangedHook(&OnActiveStateChanged);

  EXPECT_EQ(readObject, object);
  EXPECT_EQ(readLight, light);
  EXPECT_EQ(selected, std::list<GameObject*>{object});
  // The load's state is on top now: the object is live only below it.
  EXPECT_EQ(GSM::GetInstance()->GetTopState(), loaded);
  EXPECT_EQ(objectRef.Get(), nullptr);
  EXPECT_EQ(objectRef.GetInAnyState(), object);
}
}  // namespace
