// What all script components' queues hold together is bounded in bytes and in
// messages: queues that are never delivered (disabled components) stop
// growing at the bound, one line says why, what waits is kept, and the
// budget comes back when messages are delivered or die with their queue. An
// argument counts for all it holds, however it is nested.
#include "HeapInUse.h"
#include "ScriptTestSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptMessageBudget.h"
#include "script/ScriptMessages.h"

namespace
{

using MessageBudgetTest = ScriptLevelTest;

// The heap once the script engine has freed what only its collector held
// (arguments of refused messages among them).
double HeapInUseAfterCollecting()
{
  ScriptManager::GetInstance()->mEngine->GarbageCollect(asGC_FULL_CYCLE);
  return HeapInUse();
}

CScript* ScriptOf(GameObject* object) { return static_cast<CScript*>(object->GetComponentByName("CScript")); }

// Each `Blast` sends 400 messages to the object itself, each argument holding
// a fresh 64 KiB in the way its case says. The object is never updated, as a
// disabled one is not, so all of them wait.
TEST_F(MessageBudgetTest, LargeArgumentsStopAtTheByteBoundWithOneLine)
{
  const struct
  {
    const char* name;
    std::string payload;  // an expression of type any@
  } cases[] = {
      {"a string by value", "any(Kib64())"},
      {"an array by value", "any(Bytes(65536))"},
      {"a handle to an array the sender lets go", "any(@Bytes(65536))"},
      {"a reserved array by handle", "any(@Reserved(65536))"},
      {"nested arrays of strings", "any(Nested())"},
      {"an any inside an any", "any(@any(Kib64()))"},
      {"a chain of 16 links by handle", "any(@Chain(16))"},
      {"a handle to an array of refs", "any(@Refs())"},
  };
  const std::string helpers =
      // Each link: an any holding an array of the previous link and 4 KiB.
      "any@ Chain(int n) { any@ head = null; for (int i = 0; i < n; ++i) { "
      "array<any@> link = {head, any(@Bytes(4096))}; @head = any(@link); } return head; }\n"
      "array<uint8>@ Bytes(uint n) { return array<uint8>(n); }\n"
      "array<ref>@ Refs() { array<ref> r(1); @r[0] = Bytes(65536); return r; }\n"
      "array<uint8>@ Reserved(uint n) { array<uint8> a; a.reserve(n); return a; }\n"
      "string Kib64() { string s; s.resize(65536); return s; }\n"
      "array<array<string>> Nested() { string k; k.resize(1024); array<array<string>> a(8, array<string>(8, k)); "
      "return a; }\n"
      "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n";
  const std::size_t kib64 = 64 * 1024;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStack();
    state = PushState();
    const std::string file = std::string("Blast") + std::to_string(&c - cases) + ".as";
    WriteScript(file, helpers + "void Blast() { for (int i = 0; i < 400; ++i) BroadcastMessage(gameObject, 'Big', " +
                          c.payload + "); }\n");
    GameObject* object = MakeWithScript(state, "Sink", file.substr(0, file.size() - 3));
    CScript* component = ScriptOf(object);
    object->Update();  // arms the queue
    ResetLogForTests();
    // Far more than the bound holds: 400 messages of 64 KiB are 25 MiB.
    const int enough = static_cast<int>(ScriptMessageBudget::kMaxBytes / (400 * kib64)) + 2;
    for (int i = 0; i < enough; ++i)
      Send(object, "Blast");
    const std::size_t waiting = component->mMessageQueue.Size();
    // Each counts its 64 KiB, and not so much more that a game's own would be refused early.
    EXPECT_LE(waiting * kib64, ScriptMessageBudget::kMaxBytes);
    EXPECT_GE(waiting * kib64 * 2, ScriptMessageBudget::kMaxBytes);
    Send(object, "Blast");  // refused too: the collector's own lists reach their size
    const double heap = HeapInUseAfterCollecting();
    for (int i = 0; i < 3; ++i)
      Send(object, "Blast");
    EXPECT_LT(HeapInUseAfterCollecting() - heap, 1024.0 * 1024);
    EXPECT_EQ(component->mMessageQueue.Size(), waiting);
    EXPECT_EQ(CountLogLines("refused"), 1);
    EXPECT_EQ(CountLogLines("Message Big to Sink (" + file + ") refused: the messages waiting in the game hold "), 1);

    object->Update();  // delivers what waits: the budget comes back
    EXPECT_TRUE(component->mMessageQueue.Empty());
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(), 0u);
    EXPECT_EQ(ScriptMessageBudget::WaitingBytes(), 0u);
    Send(object, "Blast");
    EXPECT_EQ(component->mMessageQueue.Size(), 400u);
  }
  ClearStack();  // the last queue dies with its object, and gives its share back
  EXPECT_EQ(ScriptMessageBudget::WaitingBytes(), 0u);
}

// A thousand objects that are never updated, each sent a broadcast to all
// again and again: the game's count bound stops them all with one line, and
// unloading the map gives the budget back.
TEST_F(MessageBudgetTest, BroadcastsToManyWaitingObjectsStopAtTheCountBound)
{
  WriteScript("Still.as", "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  std::vector<GameObject*> objects;
  for (int i = 0; i < 1000; ++i)
    objects.push_back(MakeWithScript(state, "Still" + std::to_string(i), "Still"));
  state->RebuildPropertyTable();
  ResetLogForTests();
  const int enough = static_cast<int>(ScriptMessageBudget::kMaxMessages / objects.size()) + 2;
  for (int i = 0; i < enough; ++i)
    BroadcastToAll("Ping");
  EXPECT_EQ(ScriptMessageBudget::WaitingMessages(), ScriptMessageBudget::kMaxMessages);
  const std::size_t firstWaiting = ScriptOf(objects.front())->mMessageQueue.Size();
  const double heap = HeapInUse();
  for (int i = 0; i < 50; ++i)
    BroadcastToAll("Ping");
  EXPECT_LT(HeapInUse() - heap, 1024.0 * 1024);
  EXPECT_EQ(ScriptOf(objects.front())->mMessageQueue.Size(), firstWaiting);
  EXPECT_EQ(CountLogLines("refused"), 1);
  EXPECT_EQ(CountLogLines("refused: " + std::to_string(ScriptMessageBudget::kMaxMessages) +
                          " messages are already waiting in the game"),
            1);
  ClearStack();
  EXPECT_EQ(ScriptMessageBudget::WaitingMessages(), 0u);
  EXPECT_EQ(ScriptMessageBudget::WaitingBytes(), 0u);
}

}  // namespace
