// Every kind of call the engine makes into a script method, against each way
// a method may declare what it takes: a method that can take what the call
// passes receives it (the value is checked), any other is not called and one
// line names the script, the method and why, however often the call comes.
#include "ScriptTestSupport.h"
#include "core/FrameController.h"
#include "objects/CollisionData.h"
#include "render/CParticleEmitter.h"
#include "script/CStateMachineController.h"
#include "script/ScriptMessages.h"

namespace
{

// Each value picks how the test reaches the script's method: the four Message kinds differ only in
// the argument that OnStart broadcasts, and the other kinds are engine callbacks that come from a
// component or from the update loop below.
enum class Call
{
  Message,       // BroadcastMessage(gameObject, "Take")
  MessageInt,    // ... any(5)
  MessageObj,    // ... any(@gameObject)
  MessageColor,  // ... any(c), c.g = 0.5
  State,         // the state machine's State_S_Enter
  Mouse,         // OnMouseClick
  Window,        // OnWindowMinimized, to every script
  Particle,      // OnParticleUpdate with the engine's particle
  Collision,     // OnCollisionEnter with the collision record
};

// One row becomes one script and one object; a non-null got means the call must be delivered, and
// a null got means the single refusal line must contain why.
struct Row
{
  Call call;
  const char* params;  // the method's parameter list
  const char* body;    // logs "got <value>" (refused rows: never runs)
  const char* got;     // the value a delivery logs, or null: refused
  const char* why;     // the refusal's reason, or null
};

// All four Message kinds fall to the default and share "Take", the name that Sending broadcasts,
// so the declared method and the message always agree.
const char* MethodName(Call call)
{
  switch (call)
  {
    case Call::State:
      return "State_S_Enter";
    case Call::Mouse:
      return "OnMouseClick";
    case Call::Window:
      return "OnWindowMinimized";
    case Call::Particle:
      return "OnParticleUpdate";
    case Call::Collision:
      return "OnCollisionEnter";
    default:
      return "Take";
  }
}

// This text becomes OnStart's body; kinds that are not messages get an empty string, so their
// OnStart does nothing and the engine alone makes the call.
const char* Sending(Call call)
{
  switch (call)
  {
    case Call::Message:
      return "BroadcastMessage(gameObject, 'Take');";
    case Call::MessageInt:
      return "BroadcastMessage(gameObject, 'Take', any(5));";
    case Call::MessageObj:
      return "BroadcastMessage(gameObject, 'Take', any(@gameObject));";
    case Call::MessageColor:
      return "Color c; c.g = 0.5f; BroadcastMessage(gameObject, 'Take', any(c));";
    default:
      return "";
  }
}

// Reasons are searched for anywhere in the logged line, not compared whole, so kType only requires
// that the line say what the call carries.
constexpr const char* kMissing = "needs an argument the call did not carry";
constexpr const char* kOut = "declares its parameter &out";
constexpr const char* kByValue = "takes its parameter by value";
constexpr const char* kNoParam = "takes no parameter, the call carries 1 argument";
constexpr const char* kTwo = "takes 2 parameters, the call carries";
constexpr const char* kType = "the call carries";

// A row's position i names its script Dlv<i>.as and its log tag "row<i> ", so the checks at the
// end find a row's lines by index alone; the first row, for example, logs "row0 got none".
const Row kRows[] = {
    // Calls without argument.
    {Call::Message, "", "Log(r + 'got none');", "none", nullptr},
    {Call::Message, "int &in amount", "Log(r + 'got ' + amount);", nullptr, kMissing},
    {Call::Message, "int amount", "Log(r + 'got ' + amount);", nullptr, kMissing},
    {Call::Message, "GameObject@ g", "Log(r + 'got');", nullptr, kMissing},
    {Call::Message, "int a, int b", "Log(r + 'got');", nullptr, kTwo},
    {Call::State, "", "Log(r + 'got none');", "none", nullptr},
    {Call::State, "int &in amount", "Log(r + 'got ' + amount);", nullptr, kMissing},
    {Call::Mouse, "", "Log(r + 'got none');", "none", nullptr},
    {Call::Mouse, "GameObject@ &out g", "@g = null; Log(r + 'got');", nullptr, kMissing},
    {Call::Window, "", "Log(r + 'got none');", "none", nullptr},
    {Call::Window, "int &in x, int y", "Log(r + 'got');", nullptr, kTwo},
    // A number.
    {Call::MessageInt, "int &in v", "Log(r + 'got ' + v);", "5", nullptr},
    {Call::MessageInt, "const int &in v", "Log(r + 'got ' + v);", "5", nullptr},
    {Call::MessageInt, "double &in v", "Log(r + 'got ' + v);", "5", nullptr},
    {Call::MessageInt, "int &out v", "v = 7; Log(r + 'got');", nullptr, kOut},
    {Call::MessageInt, "int v", "Log(r + 'got ' + v);", nullptr, kByValue},
    {Call::MessageInt, "", "Log(r + 'got');", nullptr, kNoParam},
    {Call::MessageInt, "int &in v, int w", "Log(r + 'got');", nullptr, kTwo},
    {Call::MessageInt, "GameObject@ g", "Log(r + 'got');", nullptr, kType},
    // A handle.
    {Call::MessageObj, "GameObject@ g", "Log(r + 'got ' + g.GetName());", "Row", nullptr},
    {Call::MessageObj, "const GameObject@ g", "Log(r + 'got ' + (g is null ? 'null' : 'handle'));", "handle", nullptr},
    {Call::MessageObj, "GameObject@ &in g", "Log(r + 'got ' + g.GetName()); @g = null;", "Row", nullptr},
    {Call::MessageObj, "GameObject &inout g", "Log(r + 'got ' + g.GetName());", "Row", nullptr},
    {Call::MessageObj, "GameObject@ &out g", "@g = null; Log(r + 'got');", nullptr, kOut},
    {Call::MessageObj, "CCamera@ c", "Log(r + 'got');", nullptr, kType},
    {Call::MessageObj, "int &in v", "Log(r + 'got ' + v);", nullptr, kType},
    // An object value.
    {Call::MessageColor, "Color &in c", "Log(r + 'got ' + c.g);", "0.5", nullptr},
    {Call::MessageColor, "const Color &in c", "Log(r + 'got ' + c.g);", "0.5", nullptr},
    {Call::MessageColor, "Color c", "Log(r + 'got ' + c.g);", nullptr, kByValue},
    {Call::MessageColor, "Color &out c", "c.g = 1; Log(r + 'got');", nullptr, kOut},
    {Call::MessageColor, "int &in v", "Log(r + 'got ' + v);", nullptr, kType},
    // The engine's particle.
    {Call::Particle, "Particle@ p", "Log(r + 'got ' + p.mIsAlive);", "true", nullptr},
    {Call::Particle, "Particle@ &in p", "Log(r + 'got ' + p.mIsAlive); @p = null;", "true", nullptr},
    {Call::Particle, "Particle@ &out p", "@p = null; Log(r + 'got');", nullptr, kOut},
    {Call::Particle, "", "Log(r + 'got');", nullptr, kNoParam},
    {Call::Particle, "Particle@ p, int x", "Log(r + 'got');", nullptr, kTwo},
    {Call::Particle, "GameObject@ g", "Log(r + 'got');", nullptr, kType},
    // The collision record.
    {Call::Collision, "CollisionData@ c", "Log(r + 'got ' + (c is null ? 'null' : 'record'));", "record", nullptr},
    {Call::Collision, "CollisionData@ &in c", "Log(r + 'got ' + (c is null ? 'null' : 'record'));", "record", nullptr},
    {Call::Collision, "CollisionData@ &out c", "@c = null; Log(r + 'got');", nullptr, kOut},
    {Call::Collision, "", "Log(r + 'got');", nullptr, kNoParam},
    {Call::Collision, "int &in v", "Log(r + 'got');", nullptr, kType},
    {Call::Collision, "CollisionData@ c, int x", "Log(r + 'got');", nullptr, kTwo},
};

class DeliveryTableTest : public ScriptLevelTest
{};

TEST_F(DeliveryTableTest, EachCallEitherDeliversOrIsRefusedWithOneLine)
{
  // With 0.1 s a frame and 1000 particles a second, the emitter asks for 100 particles each
  // update, and mMaxParticles caps that at one.
  FrameController::GetInstance()->mDeltaTime = 0.1f;
  std::vector<GameObject*> objects;
  for (std::size_t i = 0; i < std::size(kRows); ++i)
  {
    const Row& row = kRows[i];
    const std::string tag = "row" + std::to_string(i) + " ";
    // For row 0 this builds "string r = 'row0 ';", an OnStart that broadcasts 'Take', empty
    // OnUpdate and OnEnd, and "void Take() { Log(r + 'got none'); }".
    WriteScript("Dlv" + std::to_string(i) + ".as",
                std::string("string r = '") + tag + "';\n" + "void OnStart() { " + Sending(row.call) +
                    " }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n" + "void " + MethodName(row.call) + "(" + row.params +
                    ") { " + row.body + " }\n");
    GameObject* object = MakeWithScript(state, "Row", "Dlv" + std::to_string(i));
    // Every script must build and start, refused rows included: a refusal happens when the call is
    // made, not when the script is built.
    ASSERT_TRUE(static_cast<CScript*>(object->GetComponentByName("CScript"))->scripts[0]->IsActive()) << tag;
    // Only State rows get a state machine, and adding state S is what leads to State_S_Enter, the
    // method those rows declare.
    if (row.call == Call::State)
      static_cast<CStateMachineController*>(object->AddComponentByName("CStateMachineController"))->AddState("S", true);
    if (row.call == Call::Particle)
    {
      auto* emitter = static_cast<CParticleEmitter*>(object->AddComponentByName("CParticleEmitter"));
      emitter->mAreParticlesDynamic = true;
      emitter->mParticlesPerSecond = 1000;
      // A lifetime of 100 s outlives the four updates of 0.1 s, so the one particle stays alive
      // and the delivered rows log mIsAlive as true.
      emitter->mMinLifetime = emitter->mMaxLifetime = 100;
      emitter->mMaxParticles = 1;
    }
    objects.push_back(object);
  }
  // Several updates: a refused call comes again and again (the particle's
  // every update), its line once.
  for (int update = 0; update < 4; ++update)
  {
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
      auto* component = static_cast<CScript*>(objects[i]->GetComponentByName("CScript"));
      if (kRows[i].call == Call::Mouse)
        component->OnMouseClick(objects[i]);
      if (kRows[i].call == Call::Collision)
        component->OnCollisionEnter(CollisionData{});
      objects[i]->Update();
    }
    BroadcastToAll("OnWindowMinimized");
  }
  for (std::size_t i = 0; i < std::size(kRows); ++i)
  {
    const Row& row = kRows[i];
    const std::string tag = "row" + std::to_string(i) + " ";
    SCOPED_TRACE(tag + MethodName(row.call) + "(" + row.params + ")");
    if (row.got)
    {
      // The tag ends in a space, so "row1 got" never matches the lines of row10: the row logged
      // its value at least once, and every "got" line it logged carries that value.
      EXPECT_GE(CountLogLines(tag + "got " + row.got), 1);
      EXPECT_EQ(CountLogLines(tag + "got"), CountLogLines(tag + "got " + row.got));
      // Refusal lines name " in Dlv<i>.as ", so no line naming the file with that trailing space
      // means this delivered row was never refused.
      EXPECT_EQ(CountLogLines("Dlv" + std::to_string(i) + ".as "), 0);
    }
    else
    {
      EXPECT_EQ(CountLogLines(tag + "got"), 0);
      const std::string line = " in Dlv" + std::to_string(i) + ".as ";
      // There are four updates and so up to four calls, but the refusal line must appear exactly
      // once.
      EXPECT_EQ(CountLogLines(line), 1);
      const int at = IndexOf(line);
      ASSERT_GE(at, 0);
      // IndexOf gives the position of the matching line in Messages(), and the line taken from
      // there is checked for its reason and its method name.
      const std::string logged = Messages()[static_cast<std::size_t>(at)];
      EXPECT_NE(logged.find(row.why), std::string::npos) << logged;
      EXPECT_NE(logged.find(MethodName(row.call)), std::string::npos) << logged;
      // A refused collision method is told as the callback, with what it
      // needs; a message of two parameters keeps its own head.
      if (row.call == Call::Collision)
      {
        // rfind with position 0 can only match at the start, so a result of 0 means the line
        // begins with this head.
        EXPECT_EQ(logged.rfind("Collision callback not called: ", 0), 0u) << logged;
        EXPECT_NE(logged.find("it needs void OnCollisionEnter(CollisionData@+ data)"), std::string::npos) << logged;
      }
      else if (row.why == kTwo)
      {
        EXPECT_EQ(logged.rfind("Too many params for broadcast message call: ", 0), 0u) << logged;
      }
    }
  }
}

}  // namespace
