// What all script components' queues hold together is bounded in bytes and in
// messages, in two shares: queues that are delivered (enabled components of
// the top level) and queues that are not (disabled components, levels under
// the top one). A share stops growing at its bounds: in the delivered one,
// what waits is kept and refusals are told at the 1st, 10th, 100th... naming
// the object and the message; in the held one, the oldest messages give way
// to the newest. The share comes back when messages are delivered or die
// with their queue. Queues that are not delivered never take the share of
// those that are. An argument counts for all it holds, however it is nested.
#include <algorithm>
#include <functional>
#include <regex>

#include "HeapInUse.h"
#include "ScriptTestSupport.h"
#include "script/ScriptExtensions.h"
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

// The total the last line about messages that gave way told; 0 without one.
std::uint64_t LastToldGivenWay()
{
  std::uint64_t last = 0;
  const std::regex told("; ([0-9]+) given way so far, ");
  for (const LogRecord& record : GetLogHistory())
  {
    std::smatch found;
    if (std::regex_search(record.line, found, told))
      last = std::stoull(found[1].str());
  }
  return last;
}

constexpr MessageShare kDelivered = MessageShare::Delivered;
constexpr MessageShare kHeld = MessageShare::Held;

// How many lines `refusals` refusals of one share are told with: the 1st,
// the 10th, the 100th...
int TimesTold(std::uint64_t refusals)
{
  int told = 0;
  for (std::uint64_t at = 1; at <= refusals; at *= 10)
    ++told;
  return told;
}

// Each `Blast` sends 400 messages to the object itself, each argument holding
// a fresh 64 KiB in the way its case says. The object (enabled, in the top
// level) is not updated until the test says, so all of them wait in the
// share of delivered queues.
TEST_F(MessageBudgetTest, LargeArgumentsStopAtTheByteBound)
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
  const std::size_t maxBytes = ScriptMessageBudget::BoundsOf(kDelivered).bytes;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStack();
    state = PushState();
    ScriptMessageBudget::ForgetRefusalsForTests();
    const std::string file = std::string("Blast") + std::to_string(&c - cases) + ".as";
    WriteScript(file, helpers + "void Blast() { for (int i = 0; i < 400; ++i) BroadcastMessage(gameObject, 'Big', " +
                          c.payload + "); }\n");
    GameObject* object = MakeWithScript(state, "Sink", file.substr(0, file.size() - 3));
    CScript* component = ScriptOf(object);
    object->Update();  // arms the queue
    ResetLogForTests();
    // Far more than the bound holds: 400 messages of 64 KiB are 25 MiB.
    const int enough = static_cast<int>(maxBytes / (400 * kib64)) + 2;
    for (int i = 0; i < enough; ++i)
      Send(object, "Blast");
    const std::size_t waiting = component->mMessageQueue.Size();
    // Each counts its 64 KiB, and not so much more that a game's own would be refused early.
    EXPECT_LE(waiting * kib64, maxBytes);
    EXPECT_GE(waiting * kib64 * 2, maxBytes);
    Send(object, "Blast");  // refused too: the collector's own lists reach their size
    const double heap = HeapInUseAfterCollecting();
    for (int i = 0; i < 3; ++i)
      Send(object, "Blast");
    EXPECT_LT(HeapInUseAfterCollecting() - heap, 1024.0 * 1024);
    EXPECT_EQ(component->mMessageQueue.Size(), waiting);
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(kHeld), 0u);
    const std::uint64_t refusals = ScriptMessageBudget::Refusals(kDelivered);
    EXPECT_EQ(refusals, (enough + 4) * 400 - waiting) << "every Blast sent 400";
    EXPECT_EQ(CountLogLines("refused"), TimesTold(refusals));
    EXPECT_EQ(CountLogLines("Message Big to Sink (" + file +
                            ") refused: the messages waiting for script components that are updated hold "),
              TimesTold(refusals));
    EXPECT_EQ(CountLogLines("; 1 refusal of this kind so far, the next line at 10"), 1);

    object->Update();  // delivers what waits: the budget comes back
    EXPECT_TRUE(component->mMessageQueue.Empty());
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(kDelivered), 0u);
    EXPECT_EQ(ScriptMessageBudget::WaitingBytes(kDelivered), 0u);
    Send(object, "Blast");
    EXPECT_EQ(component->mMessageQueue.Size(), 400u);
  }
  ClearStack();  // the last queue dies with its object, and gives its share back
  EXPECT_EQ(ScriptMessageBudget::WaitingBytes(kDelivered), 0u);
}

// A thousand enabled objects of the top level that the test does not update,
// each sent a broadcast to all again and again: the count bound of the
// delivered share stops them all, the lines name them and the message, each
// ten times rarer than the last, and unloading the map gives the budget back.
TEST_F(MessageBudgetTest, BroadcastsToManyWaitingObjectsStopAtTheCountBound)
{
  WriteScript("Still.as", "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  std::vector<GameObject*> objects;
  for (int i = 0; i < 1000; ++i)
    objects.push_back(MakeWithScript(state, "Still" + std::to_string(i), "Still"));
  state->RebuildPropertyTable();
  ResetLogForTests();
  ScriptMessageBudget::ForgetRefusalsForTests();
  const std::size_t bound = ScriptMessageBudget::BoundsOf(kDelivered).messages;
  const int enough = static_cast<int>(bound / objects.size()) + 2;
  for (int i = 0; i < enough; ++i)
    BroadcastToAll("Ping");
  EXPECT_EQ(ScriptMessageBudget::WaitingMessages(kDelivered), bound);
  const std::size_t firstWaiting = ScriptOf(objects.front())->mMessageQueue.Size();
  const double heap = HeapInUse();
  for (int i = 0; i < 50; ++i)
    BroadcastToAll("Ping");
  EXPECT_LT(HeapInUse() - heap, 1024.0 * 1024);
  EXPECT_EQ(ScriptOf(objects.front())->mMessageQueue.Size(), firstWaiting);
  // Every post past the bound is refused: all the test sent, less what waits.
  const std::uint64_t sent = (enough + 50) * objects.size();
  EXPECT_EQ(ScriptMessageBudget::Refusals(kDelivered), sent - bound);
  const int told = TimesTold(sent - bound);
  EXPECT_EQ(CountLogLines("refused"), told);
  EXPECT_EQ(CountLogLines("(Still.as) refused: " + std::to_string(bound) +
                          " messages are already waiting for script components that are updated; "),
            told);
  EXPECT_EQ(CountLogLines("Message Ping to Still"), told);
  ClearStack();
  for (MessageShare share : {kDelivered, kHeld})
  {
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(share), 0u);
    EXPECT_EQ(ScriptMessageBudget::WaitingBytes(share), 0u);
  }
}

// Two hundred objects whose queues are not delivered (their script component
// disabled, as in a pool, or their level under the top one) are sent a
// hundred messages each a frame, far past what their share holds, while a
// live object of the top level gets one a frame and is updated. The held
// queues keep to their share: the oldest messages give way to the newest,
// counted and told, and nothing is refused; the live object gets every
// message; the memory stays flat. A held object sent a message just before
// it is brought back gets it, and all it kept, and the share comes back.
TEST_F(MessageBudgetTest, HeldQueuesKeepToTheirShareTheOldestGivingWay)
{
  WriteScript("Pooled.as",
              "int moved; int launched;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Moved() { ++moved; }\nvoid Launch() { ++launched; }\n");
  WriteScript("Receiver.as",
              "int hits;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Hit() { ++hits; }\n");
  const bool cases[] = {false, true};  // held by: a disabled component, a level under the top one
  const ScriptMessageBudget::Bounds& held = ScriptMessageBudget::BoundsOf(kHeld);
  for (const bool underTop : cases)
  {
    SCOPED_TRACE(underTop ? "a level under the top one" : "a disabled component");
    ClearStack();
    state = PushState();
    std::vector<GameObject*> pooled;
    for (int i = 0; i < 200; ++i)
    {
      pooled.push_back(MakeWithScript(state, "Pooled" + std::to_string(i), "Pooled"));
      ScriptOf(pooled.back())->enabled = underTop;
    }
    BaseState* top = underTop ? PushState() : state;
    GameObject* receiver = MakeWithScript(top, "Receiver", "Receiver");
    receiver->Update();  // arms its queue
    ResetLogForTests();
    ScriptMessageBudget::ForgetRefusalsForTests();
    // The held share is full after about 105 frames; each queue holds less
    // than its own bound then.
    const int frames = 140;
    double heap = 0;
    for (int frame = 0; frame < frames; ++frame)
    {
      if (frame == frames - 30)
        heap = HeapInUse();
      for (int i = 0; i < 100; ++i)
        for (GameObject* object : pooled)
          ScriptExtensions::BroadcastMessage(object, "Moved");
      ScriptExtensions::BroadcastMessage(receiver, "Hit");
      receiver->Update();
    }
    // Flat: a message kept for each post of these 30 frames would be 38 MB.
    // What grows is the queues' block maps, once, as their fronts move on.
    EXPECT_LT(HeapInUse() - heap, 8.0 * 1024 * 1024);
    EXPECT_EQ(*static_cast<int*>(Member(ScriptOf(receiver)->scripts[0], "hits")), frames);
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(kDelivered), 0u);
    // The share is given back a 1/1024th at a time.
    const std::size_t waiting = ScriptMessageBudget::WaitingMessages(kHeld);
    EXPECT_LE(waiting, held.messages);
    EXPECT_GE(waiting, held.messages - held.messages / 1024 - 1);
    const std::uint64_t sent = std::uint64_t{frames} * 100 * pooled.size();
    EXPECT_EQ(ScriptMessageBudget::GivenWay(), sent - waiting);
    EXPECT_EQ(ScriptMessageBudget::Refusals(kHeld), 0u);
    EXPECT_EQ(CountLogLines("refused"), 0);
    EXPECT_EQ(CountLogLines("Receiver"), 0);
    const int told = CountLogLines(" waiting there gave way to it, the first of them Moved; ");
    EXPECT_GE(told, 1);
    EXPECT_EQ(CountLogLines("(Pooled.as): " + std::to_string(held.messages) +
                            " messages were already waiting for script components that are not updated (disabled, or "
                            "in a level under the top one), so the "),
              told);
    // As the game closes, the rest of the count: the last line's total and
    // what it tells add up to all that gave way.
    const std::uint64_t lastTold = LastToldGivenWay();
    TellMessagesGivenWay();
    EXPECT_EQ(
        CountLogLinesEndingWith(std::to_string(sent - waiting) + " waiting messages gave way to newer ones in all, " +
                                std::to_string(sent - waiting - lastTold) + " of them since the last line"),
        1);

    // A message sent to a held object just before it is brought back (the
    // pooled object's component enabled, or the level above it unloaded).
    ScriptExtensions::BroadcastMessage(pooled[0], "Launch");
    const std::size_t kept = ScriptOf(pooled[0])->mMessageQueue.Size() - 1;
    EXPECT_GE(kept, held.messages / pooled.size() - 20);
    if (underTop)
      GSM::GetInstance()->RemoveState(top);
    else
      ScriptOf(pooled[0])->enabled = true;
    pooled[0]->Update();  // arms its queue
    pooled[0]->Update();
    EXPECT_EQ(*static_cast<int*>(Member(ScriptOf(pooled[0])->scripts[0], "launched")), 1);
    EXPECT_EQ(*static_cast<int*>(Member(ScriptOf(pooled[0])->scripts[0], "moved")), static_cast<int>(kept));
    EXPECT_LE(ScriptMessageBudget::WaitingMessages(kHeld), held.messages - kept);
  }
  ClearStack();
  EXPECT_EQ(ScriptMessageBudget::WaitingMessages(kHeld), 0u);
  EXPECT_EQ(ScriptMessageBudget::WaitingBytes(kHeld), 0u);
}

// A post to a Held queue that the Held share has no room for, when the
// messages that hold the share may not give way (each waits behind an older
// one charged to the Delivered share, sent while its object played), nor
// would those that may make room enough. It is refused, and refused only:
// every message that waited stays and is delivered once its object is back,
// none gives way and no line says one did. In one case the target's own queue
// is full, its oldest charged to the Delivered share; in the other the few
// messages that may give way are too small for the large new one.
TEST_F(MessageBudgetTest, APostRefusedAtAFullHeldShareTakesNoMessage)
{
  WriteScript("Held.as",
              "int got;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Ping() { ++got; }\nvoid Moved() { ++got; }\nvoid Last() { ++got; }\n"
              "void Big(string &in s) { ++got; }\n"
              "string Sized(uint n) { string s; s.resize(n); return s; }\n"
              "void FillBig() { for (int i = 0; i < 126; ++i) BroadcastMessage(gameObject, 'Big', "
              "any(Sized(1048576))); }\n"
              "void SendHuge() { BroadcastMessage(gameObject, 'Big', any(Sized(3 * 1048576))); }\n");
  const ScriptMessageBudget::Bounds& held = ScriptMessageBudget::BoundsOf(kHeld);
  auto post = [](GameObject* object, const char* name, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      ScriptExtensions::BroadcastMessage(object, name);
  };
  // Played (armed and sent `first` messages while enabled), then disabled.
  auto playedThenPooled = [&](BaseState* in, const std::string& name, std::size_t first) {
    GameObject* object = MakeWithScript(in, name, "Held");
    object->Update();
    post(object, "Ping", first);
    ScriptOf(object)->enabled = false;
    return object;
  };
  const struct
  {
    const char* name;
    // Fills the share and returns the target; `what` is what the post sends it.
    std::function<GameObject*(BaseState*)> fill;
    std::function<void(GameObject*)> send;
    std::string why;  // how the refusal line goes on
  } cases[] = {
      {"its own queue full",
       [&](BaseState* in) {
         GameObject* target = playedThenPooled(in, "Target", kMaxWaitingMessages);
         for (int i = 0; ScriptMessageBudget::WaitingMessages(kHeld) < held.messages; ++i)
         {
           GameObject* filler = playedThenPooled(in, "Filler" + std::to_string(i), 1);
           const std::size_t room = held.messages - ScriptMessageBudget::WaitingMessages(kHeld);
           post(filler, "Moved", std::min(kMaxWaitingMessages - 1, room));
         }
         return target;
       },
       [](GameObject* target) { ScriptExtensions::BroadcastMessage(target, "Last"); },
       std::to_string(held.messages) + " messages are already waiting for script components that are not updated"},
      {"too little that may give way",
       [&](BaseState* in) {
         Send(playedThenPooled(in, "Sink", 1), "FillBig");
         GameObject* small = MakeWithScript(in, "Small", "Held");
         ScriptOf(small)->enabled = false;
         post(small, "Ping", 5);
         // Started, so that its script sends itself the large message.
         return playedThenPooled(in, "Target", 0);
       },
       [](GameObject* target) { Send(target, "SendHuge"); },
       "the messages waiting for script components that are not updated (disabled, or in a level under the top one) "
       "hold "},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStack();
    state = PushState();
    ScriptMessageBudget::ForgetRefusalsForTests();
    GameObject* target = c.fill(state);
    std::vector<std::pair<GameObject*, std::size_t>> waiting;
    for (GameObject* object : state->mManagedObjects.Live())
      waiting.emplace_back(object, ScriptOf(object)->mMessageQueue.Size());
    const std::size_t heldMessages = ScriptMessageBudget::WaitingMessages(kHeld);
    const std::size_t heldBytes = ScriptMessageBudget::WaitingBytes(kHeld);
    ResetLogForTests();
    c.send(target);
    EXPECT_EQ(ScriptMessageBudget::Refusals(kHeld), 1u);
    EXPECT_EQ(CountLogLines("refused"), 1);
    EXPECT_EQ(CountLogLines("to Target (Held.as) refused: " + c.why), 1);
    EXPECT_EQ(ScriptMessageBudget::GivenWay(), 0u);
    EXPECT_EQ(CountLogLines("gave way"), 0);
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(kHeld), heldMessages);
    EXPECT_EQ(ScriptMessageBudget::WaitingBytes(kHeld), heldBytes);
    // Brought back, each gets all that waited for it.
    for (const auto& [object, count] : waiting)
    {
      ASSERT_EQ(ScriptOf(object)->mMessageQueue.Size(), count) << object->mName;
      ScriptOf(object)->enabled = true;
      object->Update();  // arms a queue that was not
      object->Update();
      EXPECT_EQ(*static_cast<int*>(Member(ScriptOf(object)->scripts[0], "got")), static_cast<int>(count))
          << object->mName;
    }
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(kHeld), 0u);
  }
}

// The Held share filled by 128 pooled objects that are then enabled and not
// yet updated, and an object that played until its queue was full, then was
// disabled: a message to it arrives. The queues brought back are still held
// until their updates deliver them, so their oldest messages make room in the
// share, and its own oldest gives way in its queue; what each gets plus what
// gave way is what was sent.
TEST_F(MessageBudgetTest, QueuesBroughtBackButNotYetUpdatedMakeRoomInTheirShare)
{
  WriteScript("Counted.as",
              "int got; int last;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Ping() { ++got; }\nvoid Moved() { ++got; }\nvoid Last() { ++got; ++last; }\n");
  const std::size_t share = ScriptMessageBudget::BoundsOf(kHeld).messages;
  ScriptMessageBudget::ForgetRefusalsForTests();
  GameObject* target = MakeWithScript(state, "Target", "Counted");
  target->Update();  // arms its queue
  for (std::size_t i = 0; i < kMaxWaitingMessages; ++i)
    ScriptExtensions::BroadcastMessage(target, "Ping");
  ScriptOf(target)->enabled = false;
  std::vector<GameObject*> pooled;
  for (std::size_t i = 0; i < share / kMaxWaitingMessages; ++i)
  {
    pooled.push_back(MakeWithScript(state, "Pooled" + std::to_string(i), "Counted"));
    ScriptOf(pooled.back())->enabled = false;
    for (std::size_t m = 0; m < kMaxWaitingMessages; ++m)
      ScriptExtensions::BroadcastMessage(pooled.back(), "Moved");
  }
  ASSERT_EQ(ScriptMessageBudget::WaitingMessages(kHeld), share);
  for (GameObject* object : pooled)
    ScriptOf(object)->enabled = true;
  ResetLogForTests();
  ScriptExtensions::BroadcastMessage(target, "Last");
  EXPECT_EQ(CountLogLines("refused"), 0);
  EXPECT_EQ(CountLogLines("Message Last to Target (Counted.as): " + std::to_string(share) +
                          " messages were already waiting for script components that are not updated"),
            1);
  const std::uint64_t givenWay = ScriptMessageBudget::GivenWay();
  EXPECT_GE(givenWay, 2u);  // its own oldest, and at least one in the share
  ScriptOf(target)->enabled = true;
  std::uint64_t got = 0;
  for (GameObject* object : pooled)
  {
    object->Update();  // arms its queue
    object->Update();
    got += static_cast<std::uint64_t>(*static_cast<int*>(Member(ScriptOf(object)->scripts[0], "got")));
  }
  target->Update();
  EXPECT_EQ(*static_cast<int*>(Member(ScriptOf(target)->scripts[0], "last")), 1);
  EXPECT_EQ(*static_cast<int*>(Member(ScriptOf(target)->scripts[0], "got")), static_cast<int>(kMaxWaitingMessages));
  got += kMaxWaitingMessages;
  EXPECT_EQ(got + givenWay, share + kMaxWaitingMessages + 1);
  for (MessageShare s : {kDelivered, kHeld})
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(s), 0u);
}

}  // namespace
