// Scripts written the way people write them by mistake: a loop that never
// ends, recursion without a bottom, handles kept past the life of what they
// point to. None of them stops the game or reaches freed memory, and every
// error names the script's own file and line.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "WatchdogLevelTest.h"
#include "TextCount.h"
#include "objects/ObjectFactory.h"
#include "objects/ObjectHelper.h"
#include "objects/ScriptHandles.h"
#include "objects/CollisionData.h"
#include "script/ScriptWatchdog.h"

namespace
{

class ScriptSafetyTest : public WatchdogLevelTest
{
protected:
  GameObject* WithScript(const std::string& name, const std::string& scriptName)
  {
    return MakeWithScript(state, name, scriptName);
  }
  static std::uint32_t Handles(IRegisterable* object) { return ScriptHandles::Count(object); }
};

TEST_F(ScriptSafetyTest, AnEndlessLoopIsStoppedAtItsLineAndTheScriptRunsAgainNextFrame)
{
  WriteScript("Looper.as",
              "int frames;\n"
              "void OnStart() { }\n"
              "void OnEnd() { }\n"
              "void Spin()\n"
              "{\n"
              "  int i = 0;\n"
              "  while (true) { i++; WatchdogTick(); }\n"
              "}\n"
              "void OnUpdate()\n"
              "{\n"
              "  ++frames;\n"
              "  Log('frame ' + frames);\n"
              "  Spin();\n"
              "  Log('never');\n"
              "}\n");
  GameObject* looper = WithScript("Looper", "Looper");
  WriteScript("AfterLooper.as", Callbacks("after"));
  WithScript("After", "AfterLooper");
  state->Update();
  state->Update();
  EXPECT_EQ(CountLogLines("frame 1"), 1);
  EXPECT_EQ(CountLogLines("frame 2"), 1);
  EXPECT_EQ(CountLogLines("never"), 0);
  EXPECT_EQ(CountLogLines("[Looper.as@7] ERROR - void Looper::Spin() in Looper.as ran longer than 200 ms and was "
                          "stopped at line 7"),
            2)
      << ::testing::PrintToString(Messages());
  // The frame went on after each stop, and the script stays attached.
  EXPECT_EQ(CountLogLines("after update"), 2);
  auto* component = static_cast<CScript*>(looper->GetComponentByName("CScript"));
  EXPECT_TRUE(component->scripts[0]->IsActive());
  EXPECT_EQ(component->mContext, nullptr);
  EXPECT_EQ(gExecutingScript, nullptr);
}

// A script calling into another object's script at once: the inner call
// runs nested in the outer one.
void TestCallOnObject(std::string object, std::string method)
{
  if (GameObject* target = ObjectHelper::GetGameObjectByName(object, true))
    static_cast<CScript*>(target->GetComponentByName("CScript"))->SendScriptMessage(method, nullptr);
}

// A stop ends the whole call the engine made: the call that looped, the rest
// of the script that called it, and its second call of the loop. The next
// call runs as usual.
TEST_F(ScriptSafetyTest, AnEndlessLoopInANestedCallEndsTheWholeCall)
{
  static const bool registered = [] {
    ScriptManager::GetInstance()->mEngine->RegisterGlobalFunction("void TestCallOnObject(string, string)",
                                                                  asFUNCTION(TestCallOnObject), asCALL_CDECL);
    return true;
  }();
  (void)registered;
  WriteScript("InnerSpinner.as",
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Spin()\n{\n  while (true) { WatchdogTick(); }\n}\n");
  WriteScript("OuterCaller.as",
              "void OnStart() { }\nvoid OnEnd() { }\nvoid OnUpdate() { }\n"
              "void CallInner()\n{\n  TestCallOnObject('Inner', 'Spin');\n  Log('outer goes on');\n"
              "  TestCallOnObject('Inner', 'Spin');\n}\n"
              "void Later() { Log('outer later'); }\n");
  WithScript("Inner", "InnerSpinner");
  GameObject* outer = WithScript("Outer", "OuterCaller");
  state->Update();
  Send(outer, "CallInner");
  EXPECT_EQ(CountLogLines("ran longer than"), 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("[InnerSpinner.as@6] ERROR - void InnerSpinner::Spin() in InnerSpinner.as ran longer "
                          "than 200 ms and was stopped at line 6"),
            1)
      << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("outer goes on"), 0);
  Send(outer, "Later");
  EXPECT_EQ(CountLogLines("outer later"), 1);
}

TEST_F(ScriptSafetyTest, EndlessRecursionRaisesAScriptException)
{
  // The watchdog's clock stands still here, so only the depth of the call
  // stack can end the recursion, however slowly the machine runs it.
  WriteScript("Recurse.as",
              "void OnStart() { }\n"
              "void OnEnd() { }\n"
              "int Down(int n)\n"
              "{\n"
              "  return Down(n + 1) + 1;\n"
              "}\n"
              "void OnUpdate() { Log('before'); Down(0); Log('after'); }\n");
  WithScript("Recurse", "Recurse");
  ::testing::internal::CaptureStdout();  // each error's call stack, its two ends
  state->Update();
  state->Update();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountLogLines("before"), 2);
  EXPECT_EQ(CountLogLines("after"), 0);
  EXPECT_EQ(CountLogLines("ERROR - exception Stack overflow in Recurse.as at 5"), 2);
}

TEST_F(ScriptSafetyTest, ExceptionsNameTheLineOfTheScriptFileTheyHappenedOn)
{
  // One method per fault, each raising on the line given.
  WriteScript("Faults.as",
              "GameObject@ nobody;\n"                                          // 1
              "array<int> numbers;\n"                                          // 2
              "int zero;\n"                                                    // 3
              "void OnStart() { }\n"                                           // 4
              "void OnUpdate() { }\n"                                          // 5
              "void OnEnd() { }\n"                                             // 6
              "void NullHandle()\n"                                            // 7
              "{\n"                                                            // 8
              "  Log('id ' + nobody.GetID());\n"                               // 9
              "}\n"                                                            // 10
              "void OutOfRange() { numbers.resize(2);\n"                       // 11
              "  numbers[5] = 1; }\n"                                          // 12
              "void DivideByZero() { int x = 4;\n"                             // 13
              "  x = x / zero; }\n"                                            // 14
              "void Member() { CTransform@ t = null; t.position.x = 1; }\n");  // 15
  GameObject* object = WithScript("Faults", "Faults");
  state->Update();
  const struct
  {
    const char* method;
    const char* logged;
  } cases[] = {
      {"NullHandle", "ERROR - exception Null pointer access in Faults.as at 9"},
      {"OutOfRange", "ERROR - exception Index out of bounds in Faults.as at 12"},
      {"DivideByZero", "ERROR - exception Divide by zero in Faults.as at 14"},
      {"Member", "ERROR - exception Null pointer access in Faults.as at 15"},
  };
  for (const auto& c : cases)
  {
    ResetLogForTests();
    ::testing::internal::CaptureStdout();
    Send(object, c.method);
    const std::string stack = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLogLines(c.logged), 1) << c.method << "\n" << ::testing::PrintToString(Messages());
    EXPECT_EQ(stack.rfind("Faults.as:", 0), 0u) << stack;
  }
}

TEST_F(ScriptSafetyTest, HandlesKeptPastTheirObjectRaiseInsteadOfReachingFreedMemory)
{
  WriteScript("Keeper.as",
              "GameObject@ kept;\n"                                                         // 1
              "CTransform@ keptTransform;\n"                                                // 2
              "CStateMachineController@ keptMachine;\n"                                     // 3
              "Component@ keptPart;\n"                                                      // 4
              "void OnStart() { }\n"                                                        // 5
              "void OnUpdate() { }\n"                                                       // 6
              "void OnEnd() { }\n"                                                          // 7
              "void Take()\n"                                                               // 8
              "{\n"                                                                         // 9
              "  @kept = GetGameObjectByName('Target', true);\n"                            // 10
              "  @keptTransform = kept.transform;\n"                                        // 11
              "  @keptMachine = kept.GetComponentByName('CStateMachineController');\n"      // 12
              "  @keptPart = keptMachine;\n"                                                // 13
              "  Log('took ' + kept.GetName() + ' ' + keptPart.gameObject.GetName());\n"    // 14
              "}\n"                                                                         // 15
              "void CallObject() { Log('id ' + kept.GetID()); }\n"                          // 16
              "void CallTransform() { Log('z ' + keptTransform.GetForwardVector().z); }\n"  // 17
              "void WriteTransform() { keptTransform.position.x = 3; Log('wrote'); }\n"     // 18
              "void CallMachine() { keptMachine.Pause(); Log('paused'); }\n"                // 19
              "void ReadOwner() { Log('owner ' + keptPart.gameObject.GetName()); }\n"       // 20
              "void ReachTransform() { Log('x ' + kept.transform.position.x); }\n"          // 21
              "void CastPart() { CStateMachineController@ m = keptPart; Log('cast'); }\n"   // 22
              "void DestroyAgain() { Destroy(kept); }\n"                                    // 23
              "void Drop() { @kept = null; @keptTransform = null; @keptMachine = null; @keptPart = null; }\n");
  GameObject* keeper = WithScript("Keeper", "Keeper");
  GameObject* target = state->mManagedObjects.Create(state, true, "Target");
  Component* machine = target->AddComponentByName("CStateMachineController");
  CTransform* transform = target->transform;
  state->Update();
  Send(keeper, "Take");
  ASSERT_EQ(CountLogLines("took Target Target"), 1);
  EXPECT_EQ(Handles(target), 1u);
  EXPECT_EQ(Handles(transform), 1u);
  EXPECT_EQ(Handles(machine), 2u);  // as itself and as a Component

  const std::size_t keptBefore = ScriptHandles::KeptCount();
  Destroy(target);
  state->Update();  // the level's flush ends the object and its components
  EXPECT_EQ(ScriptHandles::KeptCount(), keptBefore + 3);

  const struct
  {
    const char* method;
    const char* logged;
    const char* neverLogged;
  } uses[] = {
      {"CallObject", "ERROR - exception Object no longer exists in Keeper.as at 16", "id "},
      {"CallTransform", "ERROR - exception Object no longer exists in Keeper.as at 17", "z "},
      // A member written through the handle lands in the storage kept for it.
      {"WriteTransform", "wrote", "exception"},
      {"CallMachine", "ERROR - exception Object no longer exists in Keeper.as at 19", "paused"},
      {"ReadOwner", "ERROR - exception Null pointer access in Keeper.as at 20", "owner "},
      {"ReachTransform", "ERROR - exception Null pointer access in Keeper.as at 21", "x "},
      {"CastPart", "ERROR - exception Object no longer exists in Keeper.as at 22", "cast"},
      {"DestroyAgain", "ERROR: Freed or Invalid Game Object attempted to be deleted", "exception"},
  };
  ::testing::internal::CaptureStdout();
  for (const auto& use : uses)
  {
    ResetLogForTests();
    Send(keeper, use.method);
    EXPECT_EQ(CountLogLines(use.logged), 1) << use.method << "\n" << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines(use.neverLogged), 0) << use.method;
  }
  ::testing::internal::GetCapturedStdout();
  // The keeper's object and script went on working throughout.
  EXPECT_TRUE(static_cast<CScript*>(keeper->GetComponentByName("CScript"))->scripts[0]->IsActive());

  // Letting go frees what was kept.
  Send(keeper, "Drop");
  EXPECT_EQ(ScriptHandles::KeptCount(), keptBefore);
}

TEST_F(ScriptSafetyTest, OnEndStillFindsItsOwnObjectWhenTheObjectIsDestroyed)
{
  WriteScript("Ender.as",
              "void OnStart() { }\nvoid OnUpdate() { }\n"
              "void OnEnd() { Log('end at ' + transform.position.x + ' of ' + gameObject.GetName()); }\n");
  GameObject* ender = WithScript("Ender", "Ender");
  state->Update();
  ender->transform->position.x = 2.0f;
  Destroy(ender);
  state->Update();
  EXPECT_EQ(CountLogLines("end at 2 of Ender"), 1);
  EXPECT_EQ(CountLogLines("exception"), 0);
}

TEST_F(ScriptSafetyTest, AHandleToARemovedComponentRaisesWhileItsObjectLivesOn)
{
  WriteScript("PartKeeper.as",
              "GameObject@ owner;\n"
              "CStateMachineController@ part;\n"
              "void OnStart() { }\n"
              "void OnUpdate() { }\n"
              "void OnEnd() { }\n"
              "void Take() { @owner = GetGameObjectByName('Owner', true);\n"
              "  @part = owner.GetComponentByName('CStateMachineController'); }\n"
              "void UsePart() { part.AddState('Idle', true); Log('added'); }\n"
              "void UseOwner() { Log('still ' + owner.GetName() + ' ' + "
              "owner.HasComponentByName('CStateMachineController')); }\n");
  GameObject* keeper = WithScript("PartKeeper", "PartKeeper");
  GameObject* owner = state->mManagedObjects.Create(state, true, "Owner");
  Component* part = owner->AddComponentByName("CStateMachineController");
  state->Update();
  Send(keeper, "Take");
  EXPECT_EQ(Handles(part), 1u);

  owner->RemoveComponent(part);
  state->QueueComponentRemoval(part);
  state->Update();

  ::testing::internal::CaptureStdout();
  Send(keeper, "UsePart");
  Send(keeper, "UseOwner");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountLogLines("ERROR - exception Object no longer exists in PartKeeper.as at 8"), 1);
  EXPECT_EQ(CountLogLines("added"), 0);
  EXPECT_EQ(CountLogLines("still Owner false"), 1);
}

TEST_F(ScriptSafetyTest, AKeptCollisionRecordStaysReadableAndChecksTheObjectsItNames)
{
  WriteScript("Bumper.as",
              "CollisionData@ last;\n"
              "void OnStart() { }\n"
              "void OnUpdate() { }\n"
              "void OnEnd() { }\n"
              "void OnCollisionEnter(CollisionData@+ data) { @last = data; }\n"
              "void ReadLater() { Log('kept ' + last.indexA + ' ' + last.normal.y + ' ' + (last.isA ? 'a' : 'b')); }\n"
              "void ReachOther() { Log('other ' + last.collidedObj.GetName()); }\n"
              "void Forget() { @last = null; }\n");
  GameObject* bumper = WithScript("Bumper", "Bumper");
  GameObject* other = state->mManagedObjects.Create(state, true, "Other");
  state->Update();

  CollisionData data;
  data.collidedObj = other;
  data.indexA = 3;
  data.normal.y = 1.0f;
  data.isA = true;
  bumper->BroadcastCollision(data);  // the call has returned; the script kept the record
  EXPECT_EQ(Handles(other), 1u);     // the kept record holds what it names
  Send(bumper, "ReadLater");
  Send(bumper, "ReachOther");
  EXPECT_EQ(CountLogLines("kept 3 1 a"), 1);
  EXPECT_EQ(CountLogLines("other Other"), 1);

  Destroy(other);
  state->Update();
  ::testing::internal::CaptureStdout();
  Send(bumper, "ReadLater");
  Send(bumper, "ReachOther");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountLogLines("kept 3 1 a"), 2);
  EXPECT_EQ(CountLogLines("ERROR - exception Object no longer exists in Bumper.as at 7"), 1);

  const std::size_t kept = ScriptHandles::KeptCount();
  Send(bumper, "Forget");  // the record goes, and with it what it kept
  EXPECT_EQ(ScriptHandles::KeptCount(), kept - 1);
}

TEST_F(ScriptSafetyTest, StringsCrossBetweenEngineAndScriptIntact)
{
  // Strings the engine hands back land among a script's other locals and
  // members wherever AngelScript puts them; strings passed by reference are
  // read from there. (The sanitizer suite checks how they are laid out.)
  WriteScript("Strings.as",
              "int before = 1;\n"
              "string kept;\n"
              "QuarnString label;\n"
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Talk()\n"
              "{\n"
              "  int a = 2;\n"
              "  string n = gameObject.GetName();\n"
              "  int8 b = 3;\n"
              "  kept = n + ConvertIntToString(a + b) + gameObject.SetName('Renamed') + ConvertFloatToString(0.5f);\n"
              "  label.FromStr(kept + '!');\n"
              "  CSound@ sound = gameObject.GetComponentByName('CSound');\n"
              "  string file = 'Jump.ogg';\n"
              "  sound.SetSound(file);\n"
              "  Log(kept + ' ' + label.Str() + ' ' + label.Length());\n"
              "}\n");
  GameObject* talker = WithScript("Talker", "Strings");
  talker->AddComponentByName("CSound");
  state->Update();
  Send(talker, "Talk");
  EXPECT_EQ(CountLogLines("Talker5Renamed0.5 Talker5Renamed0.5! 18"), 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(talker->GetName(), "Renamed");
}

TEST_F(ScriptSafetyTest, EveryComponentClassOpensWithItsScriptCounts)
{
  // Kept storage is read at its start: every component class must begin
  // with its IRegisterable part.
  for (const std::string& name : ComponentRegistry::GetNames())
  {
    Component* component = ObjectFactory::GetInstance()->CreateComponent(name);
    ASSERT_NE(component, nullptr) << name;
    EXPECT_EQ(dynamic_cast<void*>(component), static_cast<void*>(static_cast<IRegisterable*>(component))) << name;
    delete component;
  }
}

TEST_F(ScriptSafetyTest, MembersWithoutASavedValueKeepTheirInitialisersSilently)
{
  WriteScript("Initialised.as",
              "int count = 5;\n"
              "float speed = 2.5f;\n"
              "string title = 'hero';\n"
              "array<int> path = {1, 2, 3};\n"
              "void OnStart() { Log('start ' + count + ' ' + speed + ' ' + title + ' ' + path.length()); }\n"
              "void OnUpdate() { }\n"
              "void OnEnd() { }\n");
  WithScript("Initialised", "Initialised");
  state->Update();
  EXPECT_EQ(CountLogLines("start 5 2.5 hero 3"), 1);
  EXPECT_EQ(CountLogLines("not applied"), 0);
}

}  // namespace

namespace
{
// A deep call stack (a stack overflow's is ten thousand levels deep) is
// printed with its line as its two ends and how many levels were left out,
// and a repeat of the same exception at the same line is folded with its line,
// stack and all.
TEST_F(ScriptSafetyTest, AnExceptionsCallStackIsShortAndFoldedWithItsLine)
{
  WriteScript("DeepFault.as",
              "int zero;\n"
              "void OnStart() { }\n"
              "void OnEnd() { }\n"
              "int Down(int n)\n"
              "{\n"
              "  return n == 0 ? 1 / zero : Down(n - 1) + 1;\n"
              "}\n"
              "void OnUpdate() { Down(50); }\n");
  WithScript("DeepFault", "DeepFault");
  ::testing::internal::CaptureStdout();
  for (int frame = 0; frame < 8; ++frame)
    state->Update();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountLogLines("ERROR - exception Divide by zero in DeepFault.as at 6"), 5);
  EXPECT_EQ(CountLogLines("<< Omitted repeat messages >>"), 1);
  // 52 levels: OnUpdate and 51 calls of Down.
  const int ends = static_cast<int>(ScriptManager::kCallStackEndLevels);
  EXPECT_EQ(CountOf(out, "DeepFault.as:int DeepFault::Down(int):6,"), 5 * (2 * ends - 1)) << out;
  EXPECT_EQ(CountOf(out, "DeepFault.as:void DeepFault::OnUpdate():8,"), 5) << out;
  EXPECT_EQ(CountOf(out, "\n... " + std::to_string(52 - 2 * ends) + " more levels left out ...\n"), 5) << out;
  // Per exception: the stack's two ends, the count between them, the line;
  // then the marker.
  EXPECT_EQ(CountOf(out, "\n"), 5 * (2 * ends + 2) + 1) << out;
}

// Two scripts that throw every frame, in turn: each exception is logged as an
// exception, written five times with its stack, then folded; by the close the
// lines and the counts add up to the frames.
TEST_F(ScriptSafetyTest, ScriptsThrowingInTurnEveryFrameAreFoldedAndCounted)
{
  for (const char* name : {"Turret", "Drone"})
    WriteScript(std::string(name) + ".as",
                "int zero;\nvoid OnStart() { }\nvoid OnEnd() { }\nvoid OnUpdate() { int shot = 1 / zero; }\n");
  WithScript("Turret", "Turret");
  WithScript("Drone", "Drone");
  // The log's clock stands still (StandingLogClock.h), however slowly the
  // frames run.
  constexpr int kFrames = 40;
  ::testing::internal::CaptureStdout();
  for (int frame = 0; frame < kFrames; ++frame)
    state->Update();
  TellLogRepeatCounts();
  const std::string out = ::testing::internal::GetCapturedStdout();
  for (const char* name : {"Turret", "Drone"})
  {
    SCOPED_TRACE(name);
    const std::string error = "ERROR - exception Divide by zero in " + std::string(name) + ".as at 4";
    int written = 0;
    for (const LogRecord& record : GetLogHistory())
      if (record.line.ends_with("] " + error))
      {
        ++written;
        EXPECT_EQ(record.level, 4);
      }
    EXPECT_EQ(written, 5);
    EXPECT_EQ(CountOf(out, std::string(name) + ".as:void " + name + "::OnUpdate():4,"), 5) << out;
    EXPECT_EQ(CountLogLines("<< Omitted repeat messages: " + error + " >>"), 1);
    // Told at the 16th and 32nd copy, and the rest at the close.
    EXPECT_EQ(CountLogLines("<< Repeated 11 more times: " + error + " >>"), 1);
    EXPECT_EQ(CountLogLines("<< Repeated 16 more times: " + error + " >>"), 1);
    EXPECT_EQ(CountLogLines("<< Repeated 8 more times: " + error + " >>"), 1);
  }
}

// What a script's OnEnd makes while its level is unloaded, or from its own
// destroyed object, would outlive the flushes that delete the level's objects
// (and a destroyed object could live on in its copies): it is refused with a
// line naming why and the script gets null. The sanitizer build's leak check
// sees that nothing was made behind the refusal.
TEST_F(ScriptSafetyTest, OnEndMakesNothingInALevelGoingAwayOrFromItsDestroyedObject)
{
  struct
  {
    const char* script;
    const char* make;
    const char* whenUnloaded;
    const char* whenDestroyed;  // null: made, in the level that stays
  } cases[] = {
      {"EndDuplicate", "GameObject@ made = gameObject.Duplicate();",
       "Duplicate of Maker refused: its level is being unloaded",
       "Duplicate of Maker refused: the object was destroyed"},
      {"EndAddComponent", "Component@ made = gameObject.AddComponentByName('CSound');",
       "AddComponentByName CSound on Maker refused: its level is being unloaded",
       "AddComponentByName CSound on Maker refused: the object was destroyed"},
      {"EndInstantiate", "GameObject@ made = Instantiate('Anything');",
       "Instantiate Anything refused: the level is being unloaded", nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    WriteScript(std::string(c.script) + ".as", std::string("void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { ") +
                                                   c.make + " Log(made is null ? 'made null' : 'made one'); }\n");
    ResetLogForTests();
    WithScript("Maker", c.script);
    state->Update();
    GSM::GetInstance()->RemoveState(state);
    EXPECT_EQ(CountLogLines(std::string("[") + c.script + ".as@3] " + c.whenUnloaded), 1)
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("made null"), 1);

    state = PushState();
    ResetLogForTests();
    Destroy(WithScript("Maker", c.script));
    state->Update();
    EXPECT_EQ(CountLogLines("made null"), c.whenDestroyed ? 1 : 0);
    if (c.whenDestroyed)
    {
      EXPECT_EQ(CountLogLines(c.whenDestroyed), 1) << ::testing::PrintToString(Messages());
    }
    EXPECT_EQ(state->mManagedObjects.Count(), c.whenDestroyed ? 0u : 1u);
  }
}
}  // namespace
