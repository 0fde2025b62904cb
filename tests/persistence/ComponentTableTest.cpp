// An object's component table files each component under its class name, and
// everything that looks a component up by name takes it for that class. A
// table that files one class under another's name, from a damaged map or
// prefab or built in memory, is never believed: the reader puts it right and
// every lookup checks the class of what it finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "MapTestSupport.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "physics/CPhysics.h"
#include "physics/PhysicEngine.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "render/StateDrawing.h"
#include "render/Renderer.h"
#include "script/CScript.h"
#include "script/ScriptMessages.h"

namespace
{

// Two classes whose entries are swapped in the table.
struct Swap
{
  const char* a;
  const char* b;
};

const Swap kSwaps[] = {
    {"CMeshRenderer", "CPhysics"}, {"CScript", "CParticleEmitter"},    {"CParticleRenderer", "CMeshRenderer"},
    {"CTransform", "CCamera"},     {"CFontRenderer", "CMeshRenderer"},  // a font renderer is a kind of mesh renderer
};

// One object, "Liar", holding one component of every class the swaps name.
GameObject* AddLiar(BaseState* state)
{
  GameObject* g = state->mManagedObjects.Create(state, true, "Liar");
  AddWithDefaults<CMeshRenderer>(g);
  AddWithDefaults<CPhysics>(g);
  AddWithDefaults<CScript>(g);
  AddWithDefaults<CParticleEmitter>(g);
  AddWithDefaults<CParticleRenderer>(g);
  AddWithDefaults<CCamera>(g);
  AddWithDefaults<CFontRenderer>(g);
  return g;
}

// An object beside the liar whose table tells the truth: what the lookups
// gather must include its components, so that a lookup that took nothing at
// all does not pass.
GameObject* AddHonest(BaseState* state)
{
  GameObject* g = state->mManagedObjects.Create(state, true, "Honest");
  AddWithDefaults<CMeshRenderer>(g);
  AddWithDefaults<CPhysics>(g);
  AddWithDefaults<CCamera>(g);
  return g;
}

template <class T>
T* HonestPart(BaseState* level)
{
  for (GameObject* g : level->mManagedObjects.Objects())
    if (g->mName == "Honest")
      return static_cast<T*>(g->GetComponentByName(T::ClassName()));
  return nullptr;
}

template <class T>
bool Holds(const std::vector<T*>& list, T* item)
{
  return item && std::find(list.begin(), list.end(), item) != list.end();
}

// A component class as the one-rule test uses it: its name, a new instance,
// and whether ComponentCast takes a component for one.
struct ClassCase
{
  const char* name;
  Component* (*make)();
  bool (*takes)(Component*);
};

template <class T>
ClassCase CaseOf()
{
  return {T::ClassName(), [] { return static_cast<Component*>(new T()); },
          [](Component* c) { return ComponentCast<T>(c) != nullptr; }};
}

void SwapEntries(GameObject* g, const Swap& s)
{
  std::swap(g->mComponentLookupTable.at(s.a), g->mComponentLookupTable.at(s.b));
}

// Every entry holds a component of the class it is filed under.
void ExpectTruthful(GameObject* g)
{
  for (const auto& [name, component] : g->mComponentLookupTable)
    EXPECT_EQ(ComponentRegistry::ClassOf(component), name);
  for (Component* c : g->mComponents)
    EXPECT_EQ(c->myType, ComponentRegistry::ClassOf(c));
}
}  // namespace

class ComponentTableTest : public MapTest
{
protected:
  void SetUp() override
  {
    MapTest::SetUp();
    // What a component is, is known from the classes start-up registers.
    if (ComponentRegistry::count == 0)
      RegisterEngineComponents();
  }
};

// A map written by the engine's own writer from an object whose table was
// swapped: the reader files each component under its own class again and
// says so in one line naming the object and the classes.
TEST_F(ComponentTableTest, ASwappedTableInAMapIsPutRight)
{
  for (const Swap& s : kSwaps)
  {
    SCOPED_TRACE(std::string(s.a) + " <-> " + s.b);
    ResetLogForTests();
    std::string path;
    {
      MapSource source;
      GameObject* liar = AddLiar(source.state);
      SwapEntries(liar, s);
      path = ScratchFile("swapped.xml", source.Text());
      SwapEntries(liar, s);  // the source level shuts down with a true table
    }
    ASSERT_TRUE(StateSerializer().LoadState(true, path));
    GameObject* loaded = nullptr;
    for (GameObject* g : Top()->mManagedObjects.Objects())
      if (g->mName == "Liar")
        loaded = g;
    ASSERT_NE(loaded, nullptr);
    ExpectTruthful(loaded);
    EXPECT_NE(loaded->GetComponent<CPhysics>(), nullptr);
    EXPECT_NE(loaded->GetComponent<CMeshRenderer>(), nullptr);
    EXPECT_EQ(loaded->mComponentLookupTable.size(), 8u);
    const std::string line = "Archive: object Liar: component table entries of another class dropped (";
    int lines = 0;
    for (const LogRecord& r : GetLogHistory())
      lines += r.line.find(line) != std::string::npos &&
               r.line.find(std::string(s.a) + " filed as " + s.b) != std::string::npos &&
               r.line.find(std::string(s.b) + " filed as " + s.a) != std::string::npos;
    EXPECT_EQ(lines, 1);
    for (BaseState* state : GSM::GetInstance()->mStates)
      for (const auto& [name, list] : state->mPropertyTable)
        for (Component* c : list)
          EXPECT_EQ(ComponentRegistry::ClassOf(c), name);
  }
}

// A stored type name is the class's own once read, whatever the file held, so
// no copy of the component is filed under another class.
TEST_F(ComponentTableTest, AStoredTypeNameOfAnotherClassIsPutRight)
{
  std::string text;
  {
    MapSource source;
    GameObject* g = source.state->mManagedObjects.Create(source.state, true, "Backdrop");
    AddWithDefaults<CBackground>(g);
    text = source.Text();
  }
  // The background keeps the type name its file gives, unless it names
  // another class.
  text = Edit(text, "<myType>CBackground</myType>", "<myType>CPhysics</myType>");
  ASSERT_TRUE(StateSerializer().LoadState(true, ScratchFile("typename.xml", text)));
  GameObject* g = Objects(Top()).at(0);
  ExpectTruthful(g);
  GameObject* copy = g->Duplicate();
  ASSERT_NE(copy, nullptr);
  ExpectTruthful(copy);
  EXPECT_EQ(copy->mComponentLookupTable.count("CPhysics"), 0u);
}

// A level whose tables lie in memory: whatever looks a component up by class
// name, each frame or on a script's call, skips what is not of that class.
TEST_F(ComponentTableTest, LookupsTakeNothingForAClassItIsNot)
{
  struct Site
  {
    const char* name;
    void (*run)(BaseState* level, GameObject* liar);
  };
  const Site sites[] = {
      {"physics gathering",
       [](BaseState* level, GameObject*) {
         PhysicEngine::GetInstance()->Update(1.0f / 60.0f);
         for (CPhysics* body : PhysicEngine::GetInstance()->mBodies)
           EXPECT_EQ(ComponentRegistry::ClassOf(body), "CPhysics");
         EXPECT_TRUE(Holds(PhysicEngine::GetInstance()->mBodies, HonestPart<CPhysics>(level)));
       }},
      {"drawing gathering",
       [](BaseState* level, GameObject*) {
         Renderer* renderer = Renderer::getInstance();
         renderer->mMeshRenderers.clear();
         renderer->mLights.clear();
         renderer->mCameras.clear();
         renderer->mActiveCamera = nullptr;
         GatherRenderersAndLights(*level);
         GatherCameras(*level);
         for (CMeshRenderer* mesh : renderer->mMeshRenderers)
         {
           const std::string own = ComponentRegistry::ClassOf(mesh);
           EXPECT_TRUE(own == "CMeshRenderer" || own == "CFontRenderer") << own;
         }
         for (CCamera* camera : renderer->mCameras)
           EXPECT_EQ(ComponentRegistry::ClassOf(camera), "CCamera");
         EXPECT_TRUE(Holds(renderer->mMeshRenderers, HonestPart<CMeshRenderer>(level)));
         EXPECT_TRUE(Holds(renderer->mCameras, HonestPart<CCamera>(level)));
         renderer->mMeshRenderers.clear();
         renderer->mCameras.clear();
         renderer->mActiveCamera = nullptr;
       }},
      {"particle drawing",
       [](BaseState*, GameObject*) {
         CCamera camera;
         CParticleRenderer::DrawAll(nullptr, &camera);
       }},
      {"texture animation start",
       [](BaseState*, GameObject* liar) {
         auto* animation = new CTextureAnimation();
         liar->AddComponent(animation, false, CTextureAnimation::ClassName());
         animation->SetDefaults();
         animation->Initialize();
         EXPECT_EQ(animation->mMaterial, nullptr);
       }},
      {"typed lookup",
       [](BaseState*, GameObject* liar) {
         EXPECT_EQ(liar->GetComponent<CPhysics>(), nullptr);
         EXPECT_EQ(liar->GetComponent<CScript>(), nullptr);
         EXPECT_EQ(liar->GetComponent<CMeshRenderer>(), nullptr);  // holds the font renderer
       }},
      {"script messages",
       [](BaseState*, GameObject* liar) {
         BroadcastToObject(liar, nullptr, "OnPing");
         BroadcastToAll("OnPing");
         EXPECT_EQ(RequireScriptComponent(liar), nullptr);
       }},
  };
  for (const Site& site : sites)
  {
    SCOPED_TRACE(site.name);
    BaseState* level = PushNamed("lying");
    level->active = true;
    GameObject* liar = AddLiar(level);
    AddHonest(level);
    for (const Swap& s : kSwaps)
      if (std::string(s.a) != "CTransform" && std::string(s.a) != "CParticleRenderer")
        SwapEntries(liar, s);
    std::swap(liar->mComponentLookupTable.at("CParticleRenderer"), liar->mComponentLookupTable.at("CParticleEmitter"));
    std::swap(liar->mComponentLookupTable.at("CCamera"), liar->mComponentLookupTable.at("CTransform"));
    level->RebuildPropertyTable();
    site.run(level, liar);
    // Looked up again: the site may have changed the level.
    for (GameObject* g : level->mManagedObjects.Objects())
    {
      g->mComponentLookupTable.clear();
      for (Component* c : g->mComponents)
        g->mComponentLookupTable[ComponentRegistry::ClassOf(c)] = c;
    }
    level->RebuildPropertyTable();
    ClearStateStack();
  }
}

// Nothing files a component under another registered class at run time.
TEST_F(ComponentTableTest, AddingUnderAnotherClassNameIsRefused)
{
  BaseState* level = PushNamed("level");
  GameObject* g = level->mManagedObjects.Create(level, true, "Holder");
  auto* mesh = new CMeshRenderer();
  EXPECT_EQ(g->AddComponent(mesh, false, "CPhysics"), nullptr);
  EXPECT_EQ(CountLogLinesEndingWith("GameObject Holder rejects a CMeshRenderer filed as CPhysics"), 1);
  EXPECT_EQ(g->mComponentLookupTable.count("CPhysics"), 0u);
  delete mesh;
}

// Filing and looking up follow one rule: a class name holds exactly that
// class. A component is filed under a name exactly when a cast to that name's
// class takes it, whether the cast is of a filed component or not.
TEST_F(ComponentTableTest, FilingAndCastsAgreeOnEveryPairOfClasses)
{
  const ClassCase classes[] = {CaseOf<CMeshRenderer>(),    CaseOf<CFontRenderer>(), CaseOf<CParticleRenderer>(),
                               CaseOf<CParticleEmitter>(), CaseOf<CPhysics>(),      CaseOf<CCamera>(),
                               CaseOf<CScript>(),          CaseOf<CTransform>()};
  for (const ClassCase& made : classes)
    for (const ClassCase& filedAs : classes)
    {
      SCOPED_TRACE(std::string(made.name) + " filed as " + filedAs.name);
      GameObject g;
      Component* c = made.make();
      const bool sameClass = std::string(made.name) == filedAs.name;
      EXPECT_EQ(filedAs.takes(c), sameClass);  // not filed yet
      const bool filed = g.AddComponent(c, false, filedAs.name) != nullptr;
      EXPECT_EQ(filed, sameClass);
      EXPECT_EQ(filedAs.takes(c), sameClass);
      for (Component* owned : g.mComponents)
        delete owned;
      g.mComponents.clear();
      g.mComponentLookupTable.clear();
      if (!filed)
        delete c;
    }
}

// A font renderer moved in memory to the mesh renderer's entry is not taken
// for a mesh renderer by a typed lookup, and its own entry still finds it.
TEST_F(ComponentTableTest, AFontRendererIsNeverTakenForAMeshRenderer)
{
  BaseState* level = PushNamed("level");
  GameObject* g = level->mManagedObjects.Create(level, true, "Text");
  auto* font = AddWithDefaults<CFontRenderer>(g);
  EXPECT_EQ(g->GetComponent<CFontRenderer>(), font);
  g->mComponentLookupTable["CMeshRenderer"] = font;
  EXPECT_EQ(g->GetComponent<CMeshRenderer>(), nullptr);
  EXPECT_EQ(CountLogLinesEndingWith("GameObject has no component of type CMeshRenderer"), 1);
  g->mComponentLookupTable.erase("CMeshRenderer");
}

// A level lists a component only under its own class, so the frame's
// gathering reads the lists without a check: an entry of another class (a
// swapped table rebuilt into the level's lists, a direct listing) is left out
// with a line, and nothing of that class is gathered.
TEST_F(ComponentTableTest, ALevelListsAComponentOnlyUnderItsOwnClass)
{
  BaseState* level = PushNamed("level");
  GameObject* g = level->mManagedObjects.Create(level, true, "Text");
  auto* font = AddWithDefaults<CFontRenderer>(g);
  auto* body = AddWithDefaults<CPhysics>(g);
  level->AddToPropertyTable("CMeshRenderer", font);
  level->AddToPropertyTable("CCamera", body);
  level->AddToPropertyTable("CPhysics", nullptr);
  EXPECT_EQ(CountLogLinesEndingWith("is not listed as CMeshRenderer"), 1);
  EXPECT_EQ(CountLogLinesEndingWith("is not listed as CCamera"), 1);
  std::vector<Component*> listed;
  EXPECT_FALSE(level->GetComponentsOfType("CMeshRenderer", listed) && !listed.empty());
  EXPECT_FALSE(level->GetComponentsOfType("CCamera", listed) && !listed.empty());
  ASSERT_TRUE(level->GetComponentsOfType("CPhysics", listed));
  EXPECT_EQ(listed, std::vector<Component*>{body});
  g->mComponentLookupTable["CMeshRenderer"] = font;
  level->RebuildPropertyTable();
  EXPECT_FALSE(level->GetComponentsOfType("CMeshRenderer", listed) && !listed.empty());
  ASSERT_TRUE(level->GetComponentsOfType("CFontRenderer", listed));
  EXPECT_EQ(listed, std::vector<Component*>{font});
  g->mComponentLookupTable.erase("CMeshRenderer");
}
