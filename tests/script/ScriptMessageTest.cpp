// Messages between scripted objects with real script classes: when they
// arrive, arguments of each primitive type and a handle, broadcasts to a whole
// state, refusals, and the calls the state machine posts.
#include "ScriptTestSupport.h"
#include "core/FrameController.h"
#include "render/CParticleEmitter.h"
#include "script/BroadcastArgPack.h"
#include "script/CStateMachineController.h"
#include "script/ScriptExtensions.h"
#include "script/ScriptMessages.h"

namespace
{

using ScriptMessageTest = ScriptLevelTest;

// Both messages are posted before the component has ever updated. The first Update only arms its
// queue, so nothing is logged. The second delivers Ping once, and the third shows that it is not
// delivered again. NoSuchMethod names no function in the script, so its delivery adds no log line.
TEST_F(ScriptMessageTest, MessagesArriveFromTheComponentsSecondUpdate)
{
  // hits counts the deliveries, so "ping 1" can only come from the first Ping to arrive.
  WriteScript("MsgReceiver.as", Callbacks("recv") + "int hits;\nvoid Ping() { ++hits; Log(\"ping \" + hits); }\n");
  GameObject* object = MakeWithScript(state, "Receiver", "MsgReceiver");
  ScriptExtensions::BroadcastMessage(object, "Ping");
  ScriptExtensions::BroadcastMessage(object, "NoSuchMethod");  // delivered, ignored, silent
  object->Update();
  EXPECT_EQ(CountLogLines("ping"), 0);
  object->Update();
  EXPECT_EQ(CountLogLines("ping 1"), 1);
  object->Update();
  EXPECT_EQ(CountLogLines("ping"), 1);  // once only
}

// Each broadcast wraps its value in an any, and the receiver's parameter type decides whether the
// value is converted or refused.
TEST_F(ScriptMessageTest, ArgumentsOfEachTypeReachMatchingReceivers)
{
  WriteScript("ArgSender.as", Callbacks("sender") + R"(
void OnMessageTest()
{
  BroadcastMessage(gameObject, "TakeInt", any(42));
  BroadcastMessage(gameObject, "TakeFloat", any(42));
  BroadcastMessage(gameObject, "TakeDouble", any(2.5));
  BroadcastMessage(gameObject, "TakeInt", any(2.5));
  bool yes = true;
  BroadcastMessage(gameObject, "TakeBool", any(yes));
  BroadcastMessage(gameObject, "TakeByte", any(300));
  BroadcastMessage(gameObject, "TakeInt64", any(-5000000000));
  BroadcastMessage(gameObject, "TakeUInt", any(7));
  BroadcastMessage(gameObject, "TakeObject", any(@gameObject));
  BroadcastMessage(gameObject, "TakeCamera", any(@gameObject));
  Color c; c.g = 0.5f;
  BroadcastMessage(gameObject, "TakeColor", any(c));
  BroadcastMessage(gameObject, "TakeInt", any(c));
  BroadcastMessage(gameObject, "TakePlain", any(1));
  BroadcastMessage(gameObject, "TakeInt", any());
}
void TakeInt(int &in v) { Log("int " + v); }
void TakeFloat(float &in v) { Log("float " + v); }
void TakeDouble(double &in v) { Log("double " + v); }
void TakeBool(bool &in v) { Log("bool " + (v ? "yes" : "no")); }
void TakeByte(uint8 &in v) { Log("uint8 " + v); }
void TakeInt64(int64 &in v) { Log("int64 " + v); }
void TakeUInt(uint &in v) { Log("uint " + v); }
void TakeObject(GameObject@ g) { Log("object " + g.GetName()); }
void TakeCamera(CCamera@ c) { Log("camera"); }
void TakeColor(Color &in c) { Log("color " + c.g); }
void TakePlain(int v) { Log("plain " + v); }
)");
  GameObject* object = MakeWithScript(state, "Sender", "ArgSender");
  // The first Update arms the queue, so the broadcasts made next are delivered rather than
  // dropped.
  object->Update();
  // SendScriptMessage runs OnMessageTest at once. Its broadcasts are posted during that call, and
  // the Update that follows delivers them.
  static_cast<CScript*>(object->GetComponentByName("CScript"))->SendScriptMessage("OnMessageTest", nullptr);
  object->Update();
  // These lines show the conversions. any(42) reaches a float as 42. any(2.5) reaches an int as 2,
  // with the fraction cut off. any(300) reaches a uint8 as 44, since 300 - 256 = 44.
  const char* expected[] = {"int 42",   "float 42",          "double 2.5", "int 2",         "bool yes",
                            "uint8 44", "int64 -5000000000", "uint 7",     "object Sender", "color 0.5"};
  for (const char* line : expected)
    EXPECT_EQ(CountLogLines(line), 1) << line;
  // A GameObject handle does not match a CCamera@ parameter, and a Color does not match int, so
  // each of these logs one mismatch line and is not called.
  EXPECT_EQ(CountLogLines("camera"), 0);
  EXPECT_EQ(CountLogLines("Parameter type does not match input for broadcast message call: TakeCamera"), 1);
  EXPECT_EQ(CountLogLines("Parameter type does not match input for broadcast message call: TakeInt"), 1);
  // The by-value TakePlain never runs. The two error lines below are expected once each, and they
  // come from the two calls left: the by-value TakePlain and the empty any().
  EXPECT_EQ(CountLogLines("plain"), 0);
  EXPECT_EQ(CountLogLines("ERROR: Object passed is not valid"), 1);
  EXPECT_EQ(CountLogLines("Could not deduce BroadcastMessage param type"), 1);
}

TEST_F(ScriptMessageTest, AReplyToOneselfArrivesInTheNextUpdate)
{
  WriteScript("SelfTalker.as", Callbacks("self") +
                                   "void First() { Log(\"first\"); BroadcastMessage(gameObject, \"Second\"); }\n"
                                   "void Second() { Log(\"second\"); }\n");
  GameObject* object = MakeWithScript(state, "Talker", "SelfTalker");
  // This arms the queue before First is posted.
  object->Update();
  ScriptExtensions::BroadcastMessage(object, "First");
  ResetLogForTests();
  // First runs here and posts Second. Second must wait for the next update, not run in this one.
  object->Update();
  EXPECT_EQ(CountLogLines("first"), 1);
  EXPECT_EQ(CountLogLines("second"), 0);
  ResetLogForTests();
  object->Update();
  EXPECT_EQ(CountLogLines("second"), 1);
  // Second is logged before this update's "self update" line, so messages are delivered ahead of
  // the script's own update call.
  EXPECT_LT(IndexOf("second"), IndexOf("self update"));
}

TEST_F(ScriptMessageTest, AScriptThatAlwaysMessagesItselfStillEndsTheFrame)
{
  // Every delivery posts the next one: one arrives per update, and the
  // object's update (and with it the frame) ends each time.
  WriteScript("Echoer.as", Callbacks("echo") +
                               "int pings;\n"
                               "void Ping() { ++pings; BroadcastMessage(gameObject, \"Ping\"); }\n");
  GameObject* object = MakeWithScript(state, "Echoer", "Echoer");
  // This arms the queue first, so the Ping posted next is delivered on the loop's first update.
  object->Update();
  ScriptExtensions::BroadcastMessage(object, "Ping");
  auto* component = static_cast<CScript*>(object->GetComponentByName("CScript"));
  for (int update = 1; update <= 3; ++update)
  {
    object->Update();
    // The script global pings is read straight from the script object. It equals the update count
    // (1, 2, 3) because each update delivers exactly the one Ping posted by the delivery before
    // it.
    EXPECT_EQ(*static_cast<int*>(Member(component->scripts[0], "pings")), update);
  }
}

TEST_F(ScriptMessageTest, BroadcastToAllReachesTheTopStateOnly)
{
  WriteScript("AllReceiver.as", Callbacks("all") + "void Wave() { Log(\"wave from \" + gameObject.GetName()); }\n");
  GameObject* below = MakeWithScript(state, "Below", "AllReceiver");
  BlankState* top = PushState();
  GameObject* a = MakeWithScript(top, "A", "AllReceiver");
  GameObject* b = MakeWithScript(top, "B", "AllReceiver");
  // These first updates arm each object's queue, so the broadcast below can be delivered.
  for (GameObject* o : {below, a, b})
    o->Update();
  // Only objects in the state pushed last (A and B) receive Wave. Below is updated too, but it
  // lives in the state underneath and logs nothing.
  ScriptExtensions::BroadcastMessageToAll("Wave");
  for (GameObject* o : {below, a, b})
    o->Update();
  EXPECT_EQ(CountLogLines("wave from A"), 1);
  EXPECT_EQ(CountLogLines("wave from B"), 1);
  EXPECT_EQ(CountLogLines("wave from Below"), 0);
}

TEST_F(ScriptMessageTest, RefusedMessages)
{
  WriteScript("Doomed.as", Callbacks("doomed") + "void Ping() { Log(\"doomed ping\"); }\n");
  GameObject* doomed = MakeWithScript(state, "Doomed", "Doomed");
  GameObject* plain = state->mManagedObjects.Create(state, true, "Plain");
  doomed->Update();
  // This Ping is queued while Doomed is still alive.
  ScriptExtensions::BroadcastMessage(doomed, "Ping");
  Destroy(doomed);
  // The lookup fails here and for the nullptr below, which accounts for the two "could not be
  // found" lines expected further down.
  ScriptExtensions::BroadcastMessage(doomed, "Ping");  // marked: refused
  ScriptExtensions::BroadcastMessage(nullptr, "Ping");
  // Plain has no CScript, so this gives the "has no CScript" line instead.
  ScriptExtensions::BroadcastMessage(plain, "Ping");
  state->FlushDeleteQueue();  // gone before its next update, with its queue
  state->Update();
  EXPECT_EQ(CountLogLines("doomed ping"), 0);
  EXPECT_EQ(CountLogLines("GameObject to broadcast: Ping on could not be found"), 2);
  EXPECT_EQ(CountLogLines("GameObject to broadcast: Ping has no CScript - cannot call script function"), 1);

  // Posting straight to a queue is refused in two different ways. A null object logs a line, while
  // an object without a script throws. In neither case is anything added to the queue.
  ScriptMessageQueue queue;
  PostScriptMessage(queue, nullptr, "Ping", nullptr);
  EXPECT_EQ(CountLogLines("GameObject not found to invoke [Ping]"), 1);
  EXPECT_THROW(PostScriptMessage(queue, plain, "Ping", nullptr), std::runtime_error);
  EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(ScriptMessageTest, StateMachineCallsReachTheScripts)
{
  WriteScript("Machine.as", Callbacks("machine") + R"(
void State_A_Enter() { Log("sm A enter"); }
void State_A_Update() { Log("sm A update"); }
void State_A_Exit() { Log("sm A exit"); }
void State_B_Enter() { Log("sm B enter"); }
void State_B_Update() { Log("sm B update"); }
void Transition_A_To_B() { Log("sm A to B"); }
void Transition_B_To_B() { Log("sm B to B"); }
void State_B_Exit() { Log("sm B exit"); }
)");
  GameObject* object = MakeWithScript(state, "Machine", "Machine");
  auto* machine = static_cast<CStateMachineController*>(object->AddComponentByName("CStateMachineController"));
  ASSERT_NE(machine->mScript, nullptr);
  // With 0.5 seconds a frame, A's timer of 1.0 second runs out on the third Update below.
  FrameController::GetInstance()->mDeltaTime = 0.5f;
  // A is added with true and B with false. The log order below shows that A is the state entered
  // first.
  QuarnState* a = machine->AddState("A", true);
  a->SetTimeUntilNextState(1.0f);
  a->SetNextState("B");
  machine->AddState("B", false);
  object->Update();  // the queue arms; A's enter waits
  object->Update();  // enter, then A's first update
  EXPECT_GE(IndexOf("sm A update"), 0);
  EXPECT_LT(IndexOf("sm A enter"), IndexOf("sm A update"));
  object->Update();  // A times out: transition, exit, enter in that order
  // One more update delivers the calls posted when A timed out.
  object->Update();
  const int toB = IndexOf("sm A to B");
  ASSERT_GE(toB, 0);
  EXPECT_LT(toB, IndexOf("sm A exit"));
  EXPECT_LT(IndexOf("sm A exit"), IndexOf("sm B enter"));

  QuarnState* b = machine->mStates["B"];
  // With a zero timer and itself as its next state, B times out on every update.
  b->SetTimeUntilNextState(0.0f);
  b->SetNextState("B");
  object->Update();  // delivers the update call posted before the change
  ResetLogForTests();
  // Each of these updates logs exactly one "sm B to B" and never runs B's update call, so the
  // counts are 3 and 0.
  for (int i = 0; i < 3; ++i)
    object->Update();
  EXPECT_EQ(CountLogLines("sm B to B"), 3);
  EXPECT_EQ(CountLogLines("sm B update"), 0);
}

TEST_F(ScriptMessageTest, StateMachineAddsAScriptComponentWhenMissing)
{
  // Bare is created without any CScript.
  GameObject* object = state->mManagedObjects.Create(state, true, "Bare");
  auto* machine = static_cast<CStateMachineController*>(object->AddComponentByName("CStateMachineController"));
  EXPECT_TRUE(object->HasComponentByName("CScript"));
  // The controller's mScript points at the component that was added for it.
  EXPECT_EQ(machine->mScript, object->GetComponentByName("CScript"));
}

}  // namespace

namespace
{

TEST_F(ScriptMessageTest, DynamicParticlesReachTheirObjectsScript)
{
  WriteScript("ParticleWatcher.as",
              Callbacks("watcher") +
                  "void OnParticleUpdate(Particle@ p) { p.mCustomData.x = 5; Log(\"particle \" + p.mLifetime); }\n");
  GameObject* object = MakeWithScript(state, "Fountain", "ParticleWatcher");
  auto* emitter = static_cast<CParticleEmitter*>(object->AddComponentByName("CParticleEmitter"));
  // At 1000 particles a second over 0.1 s, the emitter could make 100 particles, but mMaxParticles
  // caps it at one.
  emitter->mAreParticlesDynamic = true;
  emitter->mParticlesPerSecond = 1000;
  emitter->mMinLifetime = emitter->mMaxLifetime = 100;
  emitter->mMaxParticles = 1;
  FrameController::GetInstance()->mDeltaTime = 0.1f;
  object->Update();  // arms the queue; the emitter posts its particle
  object->Update();  // delivered
  ASSERT_FALSE(emitter->mLiveParticles.empty());
  // The 5 written by the script shows up in the emitter's own live particle, so the script's
  // change reaches the emitter's own particle.
  EXPECT_EQ(emitter->mLiveParticles.front()->mCustomData.x, 5.0f);
  EXPECT_GE(CountLogLines("particle 99"), 1);
}

}  // namespace
