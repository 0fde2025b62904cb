// The engine interface as scripts see it: every global function group called
// from a script, object and component members, casts, and the registration
// itself (nothing refused, the declaration records complete).
#include <sstream>

#include "ScriptInterfaceTestSupport.h"
#include "TestInput.h"
#include "core/Engine.h"
#include "core/DeferredCallQueue.h"
#include "core/FrameController.h"
#include "objects/CTransform.h"
#include "objects/ScriptHandles.h"
#include "persistence/StateSerializer_Bindor.h"
#include "physics/CPhysics.h"
#include "physics/CollisionData.h"
#include "physics/PhysicEngine.h"
#include "platform/win32/Win32.h"
#include "render/CMeshRenderer.h"
#include "script/CStateMachineController.h"
#include "script/ScriptBindingDecl.h"
#include "script/ScriptExtensions.h"
#include "services/AudioManager.h"
#include "services/CSound.h"
#include "services/InputManager.h"
#include "services/Player.h"

using namespace AngelScript;

namespace
{

using ScriptInterfaceTest = ScriptInterfaceFixture;

// The fixture's message callback keeps only error messages, so an empty `messages` here means no
// registration call reported an error; warnings would not fail this check.
TEST_F(ScriptInterfaceTest, RegistrationIsRefusedNowhere)
{
  EXPECT_TRUE(messages.empty()) << Errors();
  // The records name their bindings in registration order, once each however
  // often the interface is registered.
  ASSERT_FALSE(ScriptBindingDeclList.empty());
  // 49 global functions, 79 methods and 19 properties.
  EXPECT_EQ(ScriptBindingDeclList.size(), 147u);
  // The first and last records pin the order the records were appended in: the music volume setter
  // comes first and the previous-map reload last.
  EXPECT_EQ(ScriptBindingDeclList.front()->mNativeDecl, "static void SetMusicVolume(float volume)");
  EXPECT_EQ(ScriptBindingDeclList.back()->mNativeDecl, "static void ReloadPreviousMap()");
  // The count is read before a second, separate engine gets the full interface; the list is read
  // without any engine, so a registration that appended its records again would grow it past
  // `records`.
  const std::size_t records = ScriptBindingDeclList.size();
  // This engine is created and shut down here, apart from the fixture's `engine`, which TearDown
  // releases.
  asIScriptEngine* second = asCreateScriptEngine();
  RegisterFullScriptAPI(second);
  second->ShutDownAndRelease();
  EXPECT_EQ(ScriptBindingDeclList.size(), records);
}

// GetDeclaration is asked for parameter names but no namespace (and, for methods, no object name);
// looking that text up again must give back the same function, so each printed signature parses to
// the one registered.
TEST_F(ScriptInterfaceTest, EveryRegisteredDeclarationIsUsable)
{
  // Each registered function and method, taken back from the engine, is a
  // declaration the compiler accepts in a function definition of its own.
  int checked = 0;
  for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
  {
    asIScriptFunction* f = engine->GetGlobalFunctionByIndex(i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(engine->GetGlobalFunctionByDecl(f->GetDeclaration(true, false, true)), f) << f->GetDeclaration();
    ++checked;
  }
  for (asUINT t = 0; t < engine->GetObjectTypeCount(); ++t)
  {
    asITypeInfo* type = engine->GetObjectTypeByIndex(t);
    if (type->GetFlags() & asOBJ_TEMPLATE)
      continue;  // the add-ons' templates declare T[]
    for (asUINT m = 0; m < type->GetMethodCount(); ++m)
    {
      asIScriptFunction* f = type->GetMethodByIndex(m);
      EXPECT_EQ(type->GetMethodByDecl(f->GetDeclaration(false, false, true)), f)
          << type->GetName() << "::" << f->GetDeclaration();
      ++checked;
    }
  }
  // `checked` counts every function and method visited, so an engine that listed nothing would not
  // pass the loops unnoticed.
  EXPECT_GT(checked, 100);
}

// Refused builds in its own module and clears `messages`, so the errors these snippets are meant
// to raise never reach the later checks; handles and a Color value still compile.
TEST_F(ScriptInterfaceTest, EngineTypesAreHandlesOnly)
{
  EXPECT_TRUE(Refused("void f() { GameObject g; }"));
  EXPECT_TRUE(Refused("void f() { GameObject@ g = GameObject(); }"));
  EXPECT_TRUE(Refused("void f() { QuarnState s; }"));
  EXPECT_FALSE(Refused("void f() { GameObject@ a; GameObject@ b = a; Color c; c.r = 1; }"));
  EXPECT_EQ(Run("ShapeType t = NumberOfShpaes; result = ConvertIntToString(t);"), "5");
}

// Delta time is set before the rows so the FrameController row reads 0.25, and Hero is created for
// the ObjectHelper rows to find by name.
TEST_F(ScriptInterfaceTest, GlobalFunctionGroups)
{
  FrameController::GetInstance()->mDeltaTime = 0.25f;
  Make("Hero");
  // Run rebuilds its module for each row, so script globals start fresh, but volumes set through
  // the interface persist; the mute rows therefore unmute and reset the music volume, and the
  // sound row shows a muted read of 0 followed by the kept 0.75.
  struct Row
  {
    const char* body;
    const char* out;
  } rows[] = {
      // AudioExt
      {"SetMusicVolume(0.5f); result = ConvertFloatToString(GetMusicVolume());", "0.5"},
      {"SetSoundVolume(0.75f); MuteSound(); result = ConvertFloatToString(GetSoundVolume()); UnmuteSound();"
       "result += ' ' + ConvertFloatToString(GetSoundVolume());",
       "0 0.75"},
      {"MuteMusic(); result = ConvertFloatToString(GetMusicVolume()); UnmuteMusic(); SetMusicVolume(1);", "0"},
      // ObjectHelper
      {"result = GetGameObjectByName('Hero', true).GetName();", "Hero"},
      {"result = (GetGameObjectByName('Nobody', false) is null) ? 'null' : 'found';", "null"},
      // EngineExt
      {"SetResolutionState(3); result = ConvertIntToString(GetResolutionState());", "3"},
      {"result = IsFullScreen() ? 'full' : 'windowed';", "windowed"},
      // FrameController
      {"result = ConvertFloatToString(GetDeltaTime());", "0.25"},
      // Renderer
      {"result = (GetActiveCamera() is null) ? 'none' : 'camera';", "none"},
      // RendererExt: no post-process effect loaded here, so nothing to write to
      {"SetBlueCamBrightness(0.5f); SetRedCamBrightness(2); result = 'ok';", "ok"},
      // ScriptExtensions
      {"result = ConvertIntToString(GetRandomInt(5, 5));", "5"},
      {"float r = GetRandom(); result = (r >= 1 && r <= 2) ? 'in' : 'out';", "in"},
      {"float r = GetRandomFloat(-1, 1); result = (r >= -1 && r <= 1) ? 'in' : 'out';", "in"},
      {"result = ConvertFloatToString(Lerp(0, 10, 2)) + ' ' + ConvertFloatToString(Cerp(2, 6, 0.5f));", "20 4"},
      {"result = ConvertFloatToString(Clamp(5, 10, 0)) + ' ' + ConvertFloatToString(Clamp(20, 10, 0));", "10 0"},
      {"result = ConvertFloatToString(1234567) + ' ' + ConvertIntToString(-42);", "1.23457e+06 -42"},
  };
  // Run gives "<no build>" with a recorded failure when a body does not compile, "exception: "
  // plus the message when it throws, and otherwise the script's `result`.
  for (const Row& row : rows)
    EXPECT_EQ(Run(row.body), row.out) << row.body;
  EXPECT_TRUE(messages.empty()) << Errors();
}

TEST_F(ScriptInterfaceTest, GlobalFunctionsWithEffectsOnTheEngine)
{
  // The whole engine object is copied so the resolution and fullscreen changes made below are put
  // back at the end.
  Engine* e = Engine::GetInstance();
  Engine saved = *e;
  // Windowed is set before the call so the expected results hold whatever fullscreen state earlier
  // tests left.
  e->mIsFullscreen = false;
  EXPECT_EQ(Run("ChangeResolution(1024, 768); result = 'done';"), "done");
  // 1024 / 768 gives the 4:3 aspect ratio.
  EXPECT_FLOAT_EQ(e->mAspectRatio, 4.0f / 3.0f);
  EXPECT_EQ(e->mWidth, 1024u);

  GameObject* victim = Make("Victim");
  Run("Destroy(GetGameObjectByName('Victim', true));");
  // Destroy only sets the flag, read here from the native object, so Victim is still valid to
  // inspect.
  EXPECT_TRUE(victim->mMarkedForDestroy);

  // The queue is emptied first so the message peeked afterwards is the one Exit posted; PM_REMOVE
  // also takes it off the queue so later tests do not see it.
  win32::ClearMessageQueue();
  EXPECT_EQ(Run("Exit(); result = 'returned';"), "returned");  // the frame runs to its end
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  *e = saved;
}

TEST_F(ScriptInterfaceTest, InputFunctionsReadThePlayers)
{
  InjectedInput injected;
  InputManager* input = InputManager::GetInstance();
  // One player, 0, with the action Jump bound to key 32 and gamepad 0.
  std::istringstream config("Player: 0\nJump  Key: 32 Gamepad: 0\n");
  input->LoadFrom(config);
  input->mIsActive = true;
  injected.keys.Press(32);
  input->Update();
  // After the first Update with key 32 down, Jump reads value 1, triggered 1 and not yet held,
  // giving "110".
  EXPECT_EQ(Run("result = ConvertFloatToString(GetValue(0, 'Jump')) + ConvertFloatToString(GetTriggered(0, 'Jump'))"
                "+ ConvertFloatToString(GetHeld(0, 'Jump'));"),
            "110");
  input->Update();
  // A second Update with the key still down turns triggered into held, and the keyboard binding
  // makes player 0 a keyboard user: "1k".
  EXPECT_EQ(Run("result = ConvertFloatToString(GetHeld(0, 'Jump')) + (IsPlayerUsingKeyboard(0) ? 'k' : 'p');"), "1k");
  // Every mouse reading is multiplied by 0, so this only shows the calls compile and run; the
  // result is 0 whatever the mouse did.
  EXPECT_EQ(Run("result = ConvertIntToString(GetMouseX() * 0 + GetMouseDeltaX() * 0 + GetMouseWheelDeltaY() * 0);"),
            "0");
  // The manager is reached through GetInstance and outlives this test, so it is made inactive and
  // its players deleted and nulled for the tests after it.
  input->mIsActive = false;
  for (auto*& player : input->players)
  {
    delete player;
    player = nullptr;
  }
}

// In the CSound row the first check reads 'n', RequireComponentByName adds the component, and a
// second AddComponentByName returns null: "nyn".
TEST_F(ScriptInterfaceTest, ObjectMembers)
{
  GameObject* hero = Make("Hero");
  struct Row
  {
    const char* body;
    const char* out;
  } rows[] = {
      {"GameObject@ g = GetGameObjectByName('Hero', true); g.SetFlag('hot');"
       "result = (g.GetFlag('hot') ? 'y' : 'n'); g.ClearFlag('hot'); result += (g.GetFlag('hot') ? 'y' : 'n');",
       "yn"},
      {"result = GetGameObjectByName('Hero', true).SetName('Hero');", "Hero"},
      {"GameObject@ g = GetGameObjectByName('Hero', true); g.transform.position.x = 3;"
       "result = ConvertFloatToString(g.transform.GetGlobalPosition().x);",
       "3"},
      {"GameObject@ g = GetGameObjectByName('Hero', true); result = (g.HasComponentByName('CSound') ? 'y' : 'n');"
       "g.RequireComponentByName('CSound'); result += (g.HasComponentByName('CSound') ? 'y' : 'n');"
       "result += (g.AddComponentByName('CSound') is null) ? 'n' : 'y';",
       "nyn"},
      {"GameObject@ g = GetGameObjectByName('Hero', true); result = ConvertFloatToString(g.transform.GetUpVector().y);",
       "1"},
      {"GameObject@ g = GetGameObjectByName('Hero', true); Component@ c = g.GetComponentByName('CSound');"
       "result = c.gameObject.GetName() + (c.isEnabled() ? ' on' : ' off'); c.setEnabled(false);",
       "Hero on"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Run(row.body), row.out) << row.body;
  // The script's write to `transform.position.x` reached the native transform, not a copy.
  EXPECT_EQ(hero->transform->position.x, 3.0f);
  EXPECT_EQ(Run("result = ConvertIntToString(GetGameObjectByName('Hero', true).GetID());"),
            std::to_string(hero->GetID()));
  // setEnabled(false) ran after `result` was set, so the row reads "on" while the native flag is
  // now off.
  EXPECT_FALSE(hero->GetComponentByName("CSound")->enabled);
  EXPECT_EQ(Run("Component@ c = GetGameObjectByName('Hero', true).GetComponentByName('CLight'); result = (c is null) ? "
                "'null' : 'c';"),
            "null");
}

// A handle assigned from Component to a derived type is kept only when the component really is
// that type; a CSound read as CCamera, or a null handle, gives null.
TEST_F(ScriptInterfaceTest, CastsAreTypeTested)
{
  GameObject* hero = Make("Hero");
  hero->AddComponentByName("CSound");
  hero->AddComponentByName("CMeshRenderer");
  struct Row
  {
    const char* body;
    const char* out;
  } rows[] = {
      {"CSound@ s = GetGameObjectByName('Hero', true).GetComponentByName('CSound'); result = (s is null) ? 'null' : "
       "'sound';",
       "sound"},
      {"CCamera@ c = GetGameObjectByName('Hero', true).GetComponentByName('CSound'); result = (c is null) ? 'null' : "
       "'camera';",
       "null"},
      {"Component@ none; CSound@ s = none; result = (s is null) ? 'null' : 'sound';", "null"},
      {"CSound@ s = GetGameObjectByName('Hero', true).GetComponentByName('CSound'); Component@ c = s;"
       "result = c.gameObject.GetName() + ((c is s) ? ' same' : ' other');",
       "Hero same"},
      {"CTransform@ t = GetGameObjectByName('Hero', true).GetComponentByName('CTransform');"
       "result = (t is GetGameObjectByName('Hero', true).transform) ? 'transform' : 'other';",
       "transform"},
      {"CMeshRenderer@ m = GetGameObjectByName('Hero', true).GetComponentByName('CMeshRenderer');"
       "Material@ mat = m.GetMaterial(); mat.SetColorAlpha(0.5f); result = ConvertFloatToString(mat.GetColorAlpha());",
       "0.5"},
      {"CSound@ s = GetGameObjectByName('Hero', true).GetComponentByName('CSound'); s.SetIsMusic(true); s.Volume = "
       "0.25f;"
       "result = (s.GetIsPlaying() ? 'playing' : 'quiet');",
       "quiet"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Run(row.body), row.out) << row.body;
  // The static_cast is sound because the first row showed this component cast to CSound@.
  auto* sound = static_cast<CSound*>(hero->GetComponentByName("CSound"));
  EXPECT_TRUE(sound->isMusic);
  EXPECT_EQ(sound->Volume, 0.25f);
  // Calling through an uninitialised handle raises a script exception, which Run reports by its
  // message.
  EXPECT_EQ(Run("CSound@ s; s.Play();"), "exception: Null pointer access");
}

// After Keep, Hero is held twice in `objects` (directly and through its transform's gameObject),
// the sound once and the transform once in `parts`; Keep's locals, the any and the broadcasts
// leave nothing counted once it returns.
TEST_F(ScriptInterfaceTest, HandlesScriptsHoldAreCountedAndLetGo)
{
  // Every way a handle reaches a script (a function's result, a property, a
  // cast either way, an any) counts once per handle held, and nothing stays
  // counted once the script lets go: an object that ends with handles held is
  // kept for them, and only for them.
  GameObject* hero = Make("Hero");
  Component* sound = hero->AddComponentByName("CSound");
  asIScriptModule* module = engine->GetModule("holders", asGM_ALWAYS_CREATE);
  module->AddScriptSection("holders", R"(
    array<GameObject@> objects;
    array<Component@> parts;
    void Keep() {
      GameObject@ h = GetGameObjectByName('Hero', true);
      objects.insertLast(h);
      Component@ t = h.transform;
      objects.insertLast(t.gameObject);
      Component@ c = h.GetComponentByName('CSound');
      CSound@ s = c;
      parts.insertLast(s);
      parts.insertLast(h.GetComponentByName('CTransform'));
      any a; a.store(@h);
      BroadcastMessage(h, 'Nothing');
      BroadcastMessage(h, 'Nothing', any(@h));
      ref@ r = h;
    }
    void Drop() { objects.resize(0); parts.resize(0); }
  )");
  ASSERT_GE(module->Build(), 0) << Errors();
  asIScriptContext* context = engine->CreateContext();
  // Keep and Drop run in order on one context, prepared again for each, so the counts after Drop
  // show that resizing the arrays released every handle.
  for (const char* call : {"Keep", "Drop"})
  {
    context->Prepare(module->GetFunctionByName(call));
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED) << call;
    const bool held = std::string(call) == "Keep";
    EXPECT_EQ(ScriptHandles::Count(hero), held ? 2u : 0u) << call;
    EXPECT_EQ(ScriptHandles::Count(sound), held ? 1u : 0u) << call;
    EXPECT_EQ(ScriptHandles::Count(hero->transform), held ? 1u : 0u) << call;
  }
  context->Release();
}

TEST_F(ScriptInterfaceTest, StateMachineFromScript)
{
  GameObject* hero = Make("Hero");
  auto* machine = static_cast<CStateMachineController*>(hero->AddComponentByName("CStateMachineController"));
  ASSERT_NE(machine, nullptr);
  // AddState('A', true) makes A current; a second A is refused with null, and
  // SetReturnToPreviousState clears A's named next state, leaving "[]".
  EXPECT_EQ(Run("CStateMachineController@ m = GetGameObjectByName('Hero', "
                "true).GetComponentByName('CStateMachineController');"
                "result = (m.GetCurrentState() is null) ? 'none' : 'some';"
                "QuarnState@ a = m.AddState('A', true); a.SetTimeUntilNextState(2); a.SetNextState('B');"
                "m.AddState('B', false); result += ' ' + m.GetCurrentStateName() + ' ' + a.GetNextState();"
                "result += (m.AddState('A', false) is null) ? ' dup' : ' new';"
                "a.SetReturnToPreviousState(); result += ' [' + a.GetNextState() + ']';"),
            "none A B dup []");
  // After half a second of A's two, the state is a quarter through: 0.25, with 0.5 elapsed.
  FrameController::GetInstance()->mDeltaTime = 0.5f;
  machine->Update();
  EXPECT_EQ(Run("CStateMachineController@ m = GetGameObjectByName('Hero', "
                "true).GetComponentByName('CStateMachineController');"
                "result = ConvertFloatToString(m.GetCurrentStatePercentage()) + ' ' + "
                "ConvertFloatToString(m.GetCurrentStateTime());"
                "m.Pause(); m.Resume(); m.SetCurrentState('B'); result += ' ' + m.GetLastStateName() + '>' + "
                "m.GetCurrentState().GetName();"
                "result += ' ' + ConvertFloatToString(m.GetCurrentState().GetTimeUntilNextState());"),
            "0.25 0.5 A>B 3.40282e+38");
}

}  // namespace

namespace
{

TEST_F(ScriptInterfaceTest, PhysicsMembersAndGlobals)
{
  GameObject* body = Make("Body");
  ASSERT_NE(body->AddComponentByName("CPhysics"), nullptr);
  // The inertia getters hand out the value, not a reference.
  EXPECT_EQ(Run("CPhysics@ p = GetGameObjectByName('Body', true).GetComponentByName('CPhysics');"
                "p.SetMass(2); p.SetInertia(4); p.SetFriction(-1); p.mIsJump = true;"
                "result = ConvertFloatToString(p.GetMass()) + ' ' + ConvertFloatToString(p.GetInverseMass()) + ' '"
                "+ ConvertFloatToString(p.GetInertia()) + ' ' + ConvertFloatToString(p.GetInvInertia()) + ' '"
                "+ ConvertFloatToString(p.GetAngVelocity()) + ' ' + ConvertFloatToString(p.GetFriction());"),
            "2 0.5 4 0.25 0 0");
  EXPECT_TRUE(static_cast<CPhysics*>(body->GetComponentByName("CPhysics"))->mIsJump);
  // The physics component cast to CSound@ gives null while the CPhysics@ cast succeeds.
  EXPECT_EQ(Run("CSound@ s = GetGameObjectByName('Body', true).GetComponentByName('CPhysics');"
                "CPhysics@ p = GetGameObjectByName('Body', true).GetComponentByName('CPhysics');"
                "result = ((s is null) ? 'null' : 'sound') + ((p is null) ? ' null' : ' physics');"),
            "null physics");
  // A ray from the origin along x with no colliders in the state hits nothing; SetDt's value is
  // read natively from the physics engine below.
  EXPECT_EQ(Run("SetDt(0.5f); Point3 start; Vector v; v.x = 1; Color c;"
                "GameObject@ hit = RayCast(start, v, c); result = (hit is null) ? 'nothing' : hit.GetName();"),
            "nothing");
  EXPECT_EQ(PhysicEngine::GetInstance()->mDt, 0.5f);
}

TEST_F(ScriptInterfaceTest, MapFunctionsPostTheirWorkForAfterTheFrame)
{
  DeferredCallQueue::Clear();
  struct
  {
    const char* call;
    void (*action)(void*);
  } rows[] = {
      {"LoadMap('Level2.xml');", &StateSerializer_Bindor::DeferredLoadMap},
      {"LoadMapDontUnload('Level2.xml');", &StateSerializer_Bindor::DeferredLoadMapDontUnload},
      {"LoadOnlyMap('Level2.xml');", &StateSerializer_Bindor::DeferredLoadOnlyMap},
  };
  // Each row checks the record at the front of the queue, frees its argument with delete[] and
  // nulls it, then clears the queue so the next row's record is again at the front.
  for (const auto& row : rows)
  {
    Run(row.call);
    ASSERT_FALSE(DeferredCallQueue::IsEmpty()) << row.call;
    DeferredCallRecord* record = DeferredCallQueue::GetQueue().front();
    EXPECT_EQ(record->function, row.action) << row.call;
    EXPECT_STREQ(static_cast<char*>(record->argument), "Level2.xml");
    delete[] static_cast<char*>(record->argument);
    record->argument = nullptr;
    DeferredCallQueue::Clear();
  }
  // These calls take no file name; they only need to run without an error message.
  Run("UnloadMap(); ReloadMap(); ReloadPreviousMap();");
  EXPECT_TRUE(messages.empty()) << Errors();
  DeferredCallQueue::Clear();
}

TEST_F(ScriptInterfaceTest, CollisionRecordCastsAndProperties)
{
  GameObject* other = Make("Other");
  asIScriptModule* module = engine->GetModule("collision", asGM_ALWAYS_CREATE);
  // `result` is the section's only global, which is why index 0 reads it back after the call.
  module->AddScriptSection("collision", R"(
    string result;
    void Hit(CollisionData@ c) {
      IRegisterable@ r = c;
      CollisionData@ back = r;
      Particle@ particle = r;
      result = c.collidedObj.GetName() + ' ' + c.indexA + ' ' + c.normal.y + (c.isA ? ' a' : ' b')
             + ((back is c) ? ' same' : ' other') + ((particle is null) ? ' null' : ' particle');
    })");
  ASSERT_GE(module->Build(), 0) << Errors();
  CollisionData data;
  data.collidedObj = other;
  data.indexA = 3;
  data.normal = Vector(0, -1, 0);
  data.isA = true;
  asIScriptContext* context = engine->CreateContext();
  context->Prepare(module->GetFunctionByName("Hit"));
  // The record lives on the native stack and is handed to the script as its handle argument.
  context->SetArgObject(0, &data);
  ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
  context->Release();
  // The cast to IRegisterable and back gives the same object, the cast to Particle gives null, and
  // normal.y prints as -1.
  EXPECT_EQ(*static_cast<std::string*>(module->GetAddressOfGlobalVar(0)), "Other 3 -1 a same null");
}

}  // namespace
