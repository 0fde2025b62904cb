/*
 * Checks the object factory against the single active BlankState that StateFixture pushes:
 * creating named objects, instantiating by prefab name through replaceable hooks, building
 * components by class name with optional text properties, and cloning managed and free-standing
 * objects. SetUp runs the state fixture first, then empties the component registry and registers
 * only ProbeComponent and CTransform, so each class-name lookup sees just those two. TearDown
 * clears the state stack before emptying the registry again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ObjectsTestSupport.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"
#include "objects/ObjectFactory.h"

namespace
{

class ObjectFactoryTest : public StateFixture
{
protected:
  void SetUp() override
  {
    StateFixture::SetUp();
    // Emptied before registering, so no class registered by an earlier suite can answer a lookup
    // here.
    ComponentRegistry::ResetForTests();
    RegisterComponentClass<ProbeComponent>();
    RegisterCTransform();
  }
  void TearDown() override
  {
    StateFixture::TearDown();
    ComponentRegistry::ResetForTests();
  }
  ObjectFactory* factory = ObjectFactory::GetInstance();
};

TEST_F(ObjectFactoryTest, CreateGameObjectGoesIntoTheActiveState)
{
  // One call must do all of the following: put the object in the state's table, point it back at
  // the state, mark it managed, note it as created this frame and give it a transform.
  GameObject* obj = factory->CreateGameObject("made");
  EXPECT_TRUE(state->mManagedObjects.IsLive(obj));
  EXPECT_EQ(obj->mState, state);
  EXPECT_TRUE(obj->isManaged);
  EXPECT_EQ(obj->GetName(), "made");
  EXPECT_TRUE(state->mObjectsAdded);
  EXPECT_EQ(state->mCreatedThisFrame, (std::vector<GameObject*>{obj}));
  ASSERT_NE(obj->transform, nullptr);
}

TEST_F(ObjectFactoryTest, EveryCreatingOperationNeedsAnActiveState)
{
  GameObject* src = factory->CreateGameObject("src");
  // Removing every state leaves no active one; src is never touched again and is only named below
  // to keep it used.
  ClearStack();  // src is gone with its state
  using Op = void (*)(ObjectFactory*);
  // Captureless lambdas convert to plain function pointers, so one loop can drive all three calls.
  Op ops[] = {
      [](ObjectFactory* f) { f->CreateGameObject("x"); },
      [](ObjectFactory* f) { f->Instantiate("x"); },
      [](ObjectFactory* f) { f->InstantiatePrefab("x"); },
  };
  for (Op op : ops)
  {
    try
    {
      op(factory);
      // Reached only when the call returned instead of throwing.
      ADD_FAILURE() << "no exception";
    }
    catch (const std::exception& e)
    {
      EXPECT_STREQ(e.what(), "No active state");
    }
  }
  // A stack object with no state cannot be cloned either, and the error type is
  // std::runtime_error.
  GameObject loose;
  EXPECT_THROW(factory->CloneGameObject(&loose, nullptr), std::runtime_error);
  (void)src;
}

TEST_F(ObjectFactoryTest, InstantiateWithoutSuchAPrefabGivesABareNamedObject)
{
  GameObject* a = factory->Instantiate("Ghost");
  EXPECT_EQ(a->GetName(), "Ghost");
  // The single component shows that nothing was copied onto the bare object.
  EXPECT_EQ(a->mComponents.size(), 1u);  // only its transform
  EXPECT_TRUE(state->mManagedObjects.IsLive(a));
  // Without the prefab registry's place to say, the line names the prefab.
  EXPECT_EQ(CountLogLinesEndingWith("Could not find Prefab to Instantiate: \"Ghost\""), 1);
  GameObject* b = factory->Instantiate("Ghost");
  // A second miss for the same name still yields a separate object, not the first one again.
  EXPECT_NE(a->GetID(), b->GetID());
}

// A prefab stand-in: a dormant object whose components instances receive.
GameObject* gDormant = nullptr;

TEST_F(ObjectFactoryTest, InstantiatingAPrefabTwiceGivesEqualComponentSets)
{
  GameObject dormant;
  dormant.mName = "Crate";
  dormant.AddTransform();
  auto* probe = new ProbeComponent();
  probe->value = 3;
  dormant.AddComponent(probe, false, "ProbeComponent");
  // The hook lambdas capture nothing, so they reach the dormant object through this global.
  gDormant = &dormant;
  factory->SetPrefabHooks(
      [](const std::string& name) -> Prefab* {
        // Only "Crate" resolves; any other name returns null and takes the missing-prefab path.
        return name == "Crate" ? reinterpret_cast<Prefab*>(gDormant) : nullptr;
      },
      [](Prefab* prefab, GameObject* obj) {
        auto* source = reinterpret_cast<GameObject*>(prefab);
        // Each instance gets copies of the dormant object's components under the dormant object's
        // name.
        ObjectFactory::GetInstance()->CopyObjectInto(*source, obj, source->mName);
      });
  GameObject* a = factory->Instantiate("Crate");
  GameObject* b = factory->Instantiate("Crate");
  // The hooks are cleared before the dormant object's components are freed, so no later call can
  // reach them.
  factory->SetPrefabHooks(nullptr, nullptr);
  for (Component* c : dormant.mComponents)
    delete c;
  dormant.mComponents.clear();

  EXPECT_NE(a->GetID(), b->GetID());
  for (GameObject* obj : {a, b})
  {
    EXPECT_EQ(obj->GetName(), "Crate");
    // Two means the transform plus the copied probe.
    ASSERT_EQ(obj->mComponents.size(), 2u);
    auto* copy = static_cast<ProbeComponent*>(obj->FindComponent("ProbeComponent", false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->value, 3);
    // Each copy is initialised once, not once per instantiation.
    EXPECT_EQ(copy->initialised, 1);
  }
  for (const LogRecord& r : GetLogHistory())
    EXPECT_EQ(r.line.find("Could not find Prefab to Instantiate"), std::string::npos) << r.line;
}

TEST_F(ObjectFactoryTest, CreateComponentIsOnlyConstructed)
{
  auto* probe = static_cast<ProbeComponent*>(factory->CreateComponent("ProbeComponent"));
  ASSERT_NE(probe, nullptr);
  // Zero shows that CreateComponent neither runs SetDefaults nor attaches the component; the
  // caller owns it and deletes it.
  EXPECT_EQ(probe->defaults, 0);
  EXPECT_EQ(probe->gameObject, nullptr);
  delete probe;
  EXPECT_EQ(factory->CreateComponent("Nothing"), nullptr);
}

TEST_F(ObjectFactoryTest, CreateComponentCanCopyPropertiesFromText)
{
  ObjectFactory::PropertyRecord record{"CTransform", {{"scale", "2, 3, 4"}, {"position", "bad"}, {"scale", "9, 9, 9"}}};
  // With true, members are read from the record's text pairs: scale becomes 2,3,4, the later 9,9,9
  // pair is skipped, and "bad" leaves position as it was.
  auto* t = static_cast<CTransform*>(factory->CreateComponent("CTransform", true, record));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->scale.x, 2.0f);  // the first pair that names the member
  EXPECT_EQ(t->scale.z, 4.0f);
  EXPECT_EQ(t->position.x, 0.0f);  // unreadable text leaves the member alone
  delete t;
}

TEST_F(ObjectFactoryTest, CloningKeepsManagedAndFreeStandingApart)
{
  GameObject* src = factory->CreateGameObject("src");
  auto* probe = static_cast<ProbeComponent*>(src->AddComponentByName("ProbeComponent"));
  probe->value = 7;
  src->transform->position = XMFLOAT3(1, 2, 3);

  GameObject* copy = factory->CloneGameObject(src, nullptr);
  EXPECT_TRUE(state->mManagedObjects.IsLive(copy));
  EXPECT_NE(copy->GetID(), src->GetID());
  EXPECT_EQ(copy->GetName(), "src");
  EXPECT_EQ(copy->transform->position.z, 3.0f);
  auto* copiedProbe = static_cast<ProbeComponent*>(copy->FindComponent("ProbeComponent", false));
  ASSERT_NE(copiedProbe, nullptr);
  // The clone has its own probe, with the value copied, initialised once and attached to the
  // clone.
  EXPECT_NE(copiedProbe, probe);
  EXPECT_EQ(copiedProbe->value, 7);
  EXPECT_EQ(copiedProbe->initialised, 1);
  EXPECT_EQ(copiedProbe->gameObject, copy);
  std::vector<Component*> probes;
  ASSERT_TRUE(state->GetComponentsOfType("ProbeComponent", probes));
  // Two probes of that type: the source's and the clone's.
  EXPECT_EQ(probes.size(), 2u);

  // The false flag makes this object free-standing, and its clone stays out of the managed table
  // as well.
  auto* loose = new GameObject("loose", state, false);
  GameObject* looseCopy = factory->CloneGameObject(loose, nullptr);
  EXPECT_FALSE(looseCopy->isManaged);
  EXPECT_FALSE(state->mManagedObjects.IsLive(looseCopy));
  // Both the loose object and its clone are queued as new unmanaged objects.
  EXPECT_EQ(state->mNewUnmanagedObjects.size(), 2u);
}

TEST_F(ObjectFactoryTest, DuplicateLandsInTheSourcesOwnState)
{
  GameObject* src = factory->CreateGameObject("src");
  auto* top = new BlankState();
  GSM::GetInstance()->PushState(top);
  // The new top state does not decide where the duplicate goes; it joins the source's state.
  GameObject* dup = src->Duplicate();
  EXPECT_EQ(dup->mState, state);
  EXPECT_TRUE(state->mManagedObjects.IsLive(dup));
  EXPECT_EQ(top->mManagedObjects.Count(), 0u);
}

}  // namespace
