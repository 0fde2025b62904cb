// The message queue and the argument packs of script messages, driven
// directly on a bare script engine: order of delivery, messages posted while
// the queue is processed (they wait for the next pass), undelivered arguments freed, and how a value from
// `any` reaches receivers of each parameter type.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <scriptany.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "script/BroadcastArgPack.h"
#include "script/iMsgQueue.h"

using namespace AngelScript;

namespace
{

// Records the name of each message delivered to it. For "Echo" it posts "EchoReply" to `queue`, so
// `queue` must be set before an Echo is delivered. The listener owns each pack's argument and
// deletes it; every test here passes nullptr, and deleting that does nothing.
struct Recorder : pvx::iMsgQueueListener
{
  std::vector<std::string> received;
  pvx::iMsgQueue<ScriptFuncCallDataPack>* queue = nullptr;
  void OnMessage(const ScriptFuncCallDataPack& pack) override
  {
    received.push_back(pack.functionName);
    if (pack.functionName == "Echo")
      queue->Push({this, {"EchoReply", nullptr}});
    delete pack.argument;
  }
};

// Three messages are pushed and then processed in one pass. Echo's reply is pushed while that pass
// runs, so it is not delivered until the second pass: after the first pass Size is 1, and after
// the second it is 0.
TEST(MessageQueue, FirstInFirstOutAndRepliesInTheNextPass)
{
  pvx::iMsgQueue<ScriptFuncCallDataPack> queue;
  Recorder r;
  r.queue = &queue;
  queue.Push({&r, {"A", nullptr}});
  queue.Push({&r, {"Echo", nullptr}});
  queue.Push({&r, {"B", nullptr}});
  queue.ProcessAll();
  // A pass delivers what was queued when it began; the reply waits.
  EXPECT_EQ(r.received, (std::vector<std::string>{"A", "Echo", "B"}));
  EXPECT_EQ(queue.Size(), 1u);
  queue.ProcessAll();
  EXPECT_EQ(r.received, (std::vector<std::string>{"A", "Echo", "B", "EchoReply"}));
  EXPECT_EQ(queue.Size(), 0u);
}

// Pinger answers every Ping with a new Ping. If a pass also delivered messages posted during it,
// ProcessAll would never return. Instead each pass delivers exactly one Ping and leaves one
// waiting, so after pass n the count is n and Size stays 1.
TEST(MessageQueue, AListenerThatAlwaysRepliesLetsEachPassEnd)
{
  struct Pinger : pvx::iMsgQueueListener
  {
    pvx::iMsgQueue<ScriptFuncCallDataPack>* queue = nullptr;
    int pings = 0;
    void OnMessage(const ScriptFuncCallDataPack&) override
    {
      ++pings;
      queue->Push({this, {"Ping", nullptr}});
    }
  } p;
  pvx::iMsgQueue<ScriptFuncCallDataPack> queue;
  p.queue = &queue;
  queue.Push({&p, {"Ping", nullptr}});
  for (int pass = 1; pass <= 3; ++pass)
  {
    queue.ProcessAll();
    EXPECT_EQ(p.pings, pass);
    EXPECT_EQ(queue.Size(), 1u);
  }
}

TEST(MessageQueue, EmptyFollowsPushesDeliveriesAndReplies)
{
  pvx::iMsgQueue<ScriptFuncCallDataPack> queue;
  Recorder r;
  r.queue = &queue;
  EXPECT_TRUE(queue.Empty());
  queue.Push({&r, {"Echo", nullptr}});
  queue.Push({&r, {"A", nullptr}});
  EXPECT_FALSE(queue.Empty());
  // Echo is taken off the queue and its reply is added, so A and EchoReply wait: Size 2.
  queue.ProcessOne();  // delivers Echo, which posts a reply
  EXPECT_FALSE(queue.Empty());
  EXPECT_EQ(queue.Size(), 2u);
  // EchoReply was queued before this pass began, so this pass delivers both A and EchoReply.
  queue.ProcessAll();
  EXPECT_TRUE(queue.Empty());
  // ProcessOne on an empty queue does nothing and does not fail.
  queue.ProcessOne();  // nothing left: no change
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(r.received, (std::vector<std::string>{"Echo", "A", "EchoReply"}));
}

// Counts live objects of a registered value type so releases can be seen.
int gLiveBoxes = 0;
struct Box
{
  int v = 0;
};
// Registered as the construct behaviour with asCALL_CDECL_OBJLAST, so the engine passes the memory
// to construct in as the only argument. It is built with placement new and counted in gLiveBoxes.
void BoxConstruct(void* p)
{
  new (p) Box();
  ++gLiveBoxes;
}
// Undoes BoxConstruct's count, so gLiveBoxes shows whether the engine destroyed every Box it made.
void BoxDestruct(Box* p)
{
  p->~Box();
  --gLiveBoxes;
}

// Turns every engine message, warnings included, into a test failure, so a script that builds with
// complaints fails the test too.
void PrintMessage(const asSMessageInfo* msg, void*)
{
  ADD_FAILURE() << msg->section << "(" << msg->row << "): " << msg->message;
}

class ArgPackTest : public ::testing::Test
{
protected:
  // Sets up a fresh engine for each test, with `any` registered and Box registered as a value type
  // whose flags asGetTypeTraits takes from the C++ struct. The module holds one receiver per
  // parameter shape and one maker per kind of value an any can carry.
  void SetUp() override
  {
    engine = asCreateScriptEngine();
    engine->SetMessageCallback(asFUNCTION(PrintMessage), nullptr, asCALL_CDECL);
    RegisterScriptAny(engine);
    engine->RegisterObjectType("Box", sizeof(Box), asOBJ_VALUE | asGetTypeTraits<Box>());
    engine->RegisterObjectBehaviour("Box", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(BoxConstruct),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("Box", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(BoxDestruct),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("Box", "Box& opAssign(const Box &in)", asMETHODPR(Box, operator=, (const Box&), Box&),
                                 asCALL_THISCALL);
    engine->RegisterObjectProperty("Box", "int v", asOFFSET(Box, v));
    asIScriptModule* mod = engine->GetModule("m", asGM_ALWAYS_CREATE);
    mod->AddScriptSection("s", R"(
      int gotInt = 0; float gotFloat = 0; double gotDouble = 0; uint8 gotByte = 0; bool gotBool = false; int gotBox = 0;
      class Thing { int id = 7; }
      Thing@ gotThing;
      void IntRef(int &in x) { gotInt = x; }
      void IntPlain(int x) { gotInt = x; }
      void FloatRef(float &in x) { gotFloat = x; }
      void DoubleRef(double &in x) { gotDouble = x; }
      void ByteRef(uint8 &in x) { gotByte = x; }
      void BoolRef(bool &in x) { gotBool = x; }
      void BoxRef(Box &in b) { gotBox = b.v; }
      void ThingHandle(Thing@ t) { @gotThing = t; }
      void TwoParams(int a, int b) {}
      any@ MakeInt() { return any(41 + 1); }
      any@ MakeReal() { return any(2.75); }
      any@ MakeBox() { Box b; b.v = 9; any a; a.store(b); return a; }
      any@ MakeThing() { Thing t; t.id = 3; return any(@t); }
      any@ MakeEmpty() { return any(); }
    )");
    ASSERT_GE(mod->Build(), 0);
    module = mod;
    context = engine->CreateContext();
  }
  void TearDown() override
  {
    context->Release();
    engine->ShutDownAndRelease();
  }
  // Runs a maker and returns its any. The context owns the returned object only until it is
  // prepared again, so AddRef keeps the any alive; the caller must Release it.
  CScriptAny* Make(const char* maker)
  {
    context->Prepare(module->GetFunctionByName(maker));
    EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
    auto* any = static_cast<CScriptAny*>(context->GetReturnObject());
    any->AddRef();
    return any;
  }
  // Delivers the pack to `receiver` as a script component would: the
  // argument-setting result, or asNOT_SUPPORTED when the receiver's plan
  // refuses the pack (then nothing runs).
  int Deliver(BroadcastArgPack& pack, const char* receiver)
  {
    asIScriptFunction* f = module->GetFunctionByName(receiver);
    // The plan is built from what the pack passes (a single argument) and the receiver's
    // signature. A refused plan stops here, before the context is prepared.
    const ScriptCallPlan::Passed passed = pack.Passed();
    const ScriptCallPlan plan(f, &passed, 1);
    if (plan.Refused())
      return asNOT_SUPPORTED;
    context->Prepare(f);
    ScriptCallPlan::Held held{};
    int r = SetBroadcastArgument(context, plan, pack, held);
    if (r >= 0)
    {
      EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
    }
    // Whatever SetBroadcastArgument kept alive for the call is released whether or not the
    // argument was set.
    ScriptCallPlan::ReleaseHeld(held);
    return r;
  }
  template <class T>
  T Global(const char* name)
  {
    // Reads a script global by name. T must have the script type's size and layout, for example
    // uint8 for a uint8 global.
    return *static_cast<T*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName(name)));
  }

  asIScriptEngine* engine = nullptr;
  asIScriptModule* module = nullptr;
  asIScriptContext* context = nullptr;
};

// 41 + 1 is stored in the any as int64 42, and 2.75 as a double. Each is converted to the
// receiver's parameter type: 42 becomes 42.0f, byte 42 and true, while 2.75 passed to IntRef
// truncates to 2.
TEST_F(ArgPackTest, NumbersAreConvertedToTheReceiversType)
{
  CScriptAny* i = Make("MakeInt");
  CScriptAny* d = Make("MakeReal");
  BroadcastArgPack* fromInt = BroadcastArgPack::FromAny(engine, i);
  BroadcastArgPack* fromReal = BroadcastArgPack::FromAny(engine, d);
  ASSERT_NE(fromInt, nullptr);
  EXPECT_FALSE(fromInt->isHandle);
  EXPECT_EQ(fromInt->typeId, asTYPEID_INT64);  // how the any keeps integers

  EXPECT_GE(Deliver(*fromInt, "IntRef"), 0);
  EXPECT_EQ(Global<int>("gotInt"), 42);
  EXPECT_GE(Deliver(*fromInt, "FloatRef"), 0);
  EXPECT_EQ(Global<float>("gotFloat"), 42.0f);
  EXPECT_GE(Deliver(*fromInt, "ByteRef"), 0);
  EXPECT_EQ(Global<std::uint8_t>("gotByte"), 42);
  EXPECT_GE(Deliver(*fromInt, "BoolRef"), 0);
  EXPECT_TRUE(Global<bool>("gotBool"));
  EXPECT_GE(Deliver(*fromReal, "DoubleRef"), 0);
  EXPECT_EQ(Global<double>("gotDouble"), 2.75);
  EXPECT_GE(Deliver(*fromReal, "IntRef"), 0);
  EXPECT_EQ(Global<int>("gotInt"), 2);
  // A plain value parameter is refused, as before.
  EXPECT_EQ(Deliver(*fromInt, "IntPlain"), asNOT_SUPPORTED);
  // Not a number parameter: refused before any byte is read.
  EXPECT_EQ(Deliver(*fromInt, "BoxRef"), asNOT_SUPPORTED);
  EXPECT_EQ(Deliver(*fromInt, "TwoParams"), asNOT_SUPPORTED);

  delete fromInt;
  delete fromReal;
  i->Release();
  d->Release();
}

// Building the pack constructs exactly one Box of its own. The any is then released before
// delivery, which shows the pack no longer depends on it. Deleting the pack brings gLiveBoxes back
// to where it started.
TEST_F(ArgPackTest, ValuesAreCopiedThroughTheEngineAndReleasedWithThePack)
{
  CScriptAny* any = Make("MakeBox");
  const int before = gLiveBoxes;
  BroadcastArgPack* pack = BroadcastArgPack::FromAny(engine, any);
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(gLiveBoxes, before + 1);  // a constructed copy of its own
  any->Release();
  EXPECT_GE(Deliver(*pack, "BoxRef"), 0);
  EXPECT_EQ(Global<int>("gotBox"), 9);
  EXPECT_EQ(Deliver(*pack, "IntRef"), asNOT_SUPPORTED);  // another type: never reinterpreted
  delete pack;
  EXPECT_EQ(gLiveBoxes, before);  // destroyed through the engine
}

// The Thing is reached only through the pack after the any is released. Once the pack is deleted,
// the script global gotThing still refers to it, and its property 0 (id) reads 3, the value
// MakeThing set.
TEST_F(ArgPackTest, HandlesTravelAsObjectsOfTheirOwnType)
{
  CScriptAny* any = Make("MakeThing");
  BroadcastArgPack* pack = BroadcastArgPack::FromAny(engine, any);
  any->Release();
  ASSERT_NE(pack, nullptr);
  EXPECT_TRUE(pack->isHandle);
  EXPECT_GE(Deliver(*pack, "ThingHandle"), 0);
  EXPECT_EQ(Deliver(*pack, "BoxRef"), asNOT_SUPPORTED);
  delete pack;  // the pack's own reference goes; the script still holds one
  auto* thing =
      *static_cast<asIScriptObject**>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("gotThing")));
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(*static_cast<int*>(thing->GetAddressOfProperty(0)), 3);
}

// An any that holds nothing and a null any pointer both give no pack, so a caller must check the
// result for null.
TEST_F(ArgPackTest, EmptyAnyGivesNoPack)
{
  CScriptAny* any = Make("MakeEmpty");
  EXPECT_EQ(BroadcastArgPack::FromAny(engine, any), nullptr);
  EXPECT_EQ(BroadcastArgPack::FromAny(engine, nullptr), nullptr);
  any->Release();
}

}  // namespace
