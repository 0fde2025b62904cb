// A script component's queue holds a bounded number of waiting messages: a
// post past the bound is refused with one line naming the receiver and the
// message, what already waits is delivered, and messages that post messages
// keep the queue (and the memory) flat instead of doubling every frame.
#include "HeapInUse.h"
#include "ScriptTestSupport.h"
#include "script/ScriptExtensions.h"
#include "script/ScriptMessageBudget.h"
#include "script/ScriptMessages.h"

namespace
{

class MessageBoundTest : public ScriptLevelTest
{
protected:
  // "Counter" in the level, its script counting the Pings and Pongs it gets.
  GameObject* MakeCounter()
  {
    WriteScript("BoundCounter.as",
                "int pings; int pongs;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
                "void Ping() { ++pings; }\nvoid Pong() { ++pongs; }\n");
    return MakeWithScript(state, "Counter", "BoundCounter");
  }
};

TEST_F(MessageBoundTest, APostToAFullQueueIsRefusedAndWhatWaitsIsKept)
{
  GameObject* object = MakeCounter();
  auto* component = static_cast<CScript*>(object->GetComponentByName("CScript"));
  object->Update();  // arms the queue
  for (std::size_t i = 0; i < kMaxWaitingMessages; ++i)
    ScriptExtensions::BroadcastMessage(object, "Ping");
  EXPECT_EQ(component->mMessageQueue.Size(), kMaxWaitingMessages);
  ResetLogForTests();
  for (int i = 0; i < 3; ++i)
    ScriptExtensions::BroadcastMessage(object, "Pong");
  BroadcastToAll("Pong");
  EXPECT_EQ(component->mMessageQueue.Size(), kMaxWaitingMessages);
  EXPECT_EQ(CountLogLines("refused"), 1);
  EXPECT_EQ(CountLogLines("Message Pong to Counter (BoundCounter.as) refused: " + std::to_string(kMaxWaitingMessages) +
                          " messages are already waiting for it"),
            1);

  object->Update();
  EXPECT_EQ(*static_cast<int*>(Member(component->scripts[0], "pings")), static_cast<int>(kMaxWaitingMessages));
  EXPECT_EQ(*static_cast<int*>(Member(component->scripts[0], "pongs")), 0);
  EXPECT_TRUE(component->mMessageQueue.Empty());
  ScriptExtensions::BroadcastMessage(object, "Pong");  // room again
  object->Update();
  EXPECT_EQ(*static_cast<int*>(Member(component->scripts[0], "pongs")), 1);
}

// The queue of a component that is not updated (disabled, as in a pool)
// keeps the newest: its oldest message gives way to each post past the bound,
// counted and told on the 1st, the 10th, the 100th...
TEST_F(MessageBoundTest, APostToAFullHeldQueueTakesThePlaceOfItsOldest)
{
  GameObject* object = MakeCounter();
  auto* component = static_cast<CScript*>(object->GetComponentByName("CScript"));
  component->enabled = false;
  for (std::size_t i = 0; i < kMaxWaitingMessages; ++i)
    ScriptExtensions::BroadcastMessage(object, "Ping");
  ResetLogForTests();
  ScriptMessageBudget::ForgetRefusalsForTests();
  for (int i = 0; i < 11; ++i)
    ScriptExtensions::BroadcastMessage(object, "Pong");
  EXPECT_EQ(component->mMessageQueue.Size(), kMaxWaitingMessages);
  EXPECT_EQ(ScriptMessageBudget::GivenWay(), 11u);
  EXPECT_EQ(CountLogLines("refused"), 0);
  EXPECT_EQ(CountLogLines("Message Pong to Counter (BoundCounter.as): " + std::to_string(kMaxWaitingMessages) +
                          " messages were already waiting for it, so the 1 oldest message waiting there gave way to "
                          "it, the first of them Ping; "),
            2);
  EXPECT_EQ(CountLogLinesEndingWith("; 10 given way so far, the next line at 100"), 1);

  component->enabled = true;
  object->Update();  // arms the queue
  object->Update();
  EXPECT_EQ(*static_cast<int*>(Member(component->scripts[0], "pings")), static_cast<int>(kMaxWaitingMessages - 11));
  EXPECT_EQ(*static_cast<int*>(Member(component->scripts[0], "pongs")), 11);
}

TEST_F(MessageBoundTest, MessagesThatPostTwoMessagesStayFlat)
{
  WriteScript("Doubler.as",
              "void OnStart() { BroadcastMessage(gameObject, 'Echo'); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Echo() { BroadcastMessage(gameObject, 'Echo'); "
              "BroadcastMessage(gameObject, 'Echo'); }\n");
  GameObject* object = MakeWithScript(state, "Doubler", "Doubler");
  auto* component = static_cast<CScript*>(object->GetComponentByName("CScript"));
  // Doubling from one, the bound is reached within twenty updates.
  for (int update = 0; update < 20; ++update)
    object->Update();
  EXPECT_EQ(component->mMessageQueue.Size(), kMaxWaitingMessages);
  const double heap = HeapInUse();
  for (int update = 0; update < 10; ++update)
  {
    object->Update();
    EXPECT_EQ(component->mMessageQueue.Size(), kMaxWaitingMessages);
  }
  // A frame's deliveries keep nothing: well under one waiting message's
  // share per update of what doubling would add.
  EXPECT_LT(HeapInUse() - heap, 256.0 * 1024);
  EXPECT_EQ(CountLogLines("Message Echo to Doubler (Doubler.as) refused"), 1);
}

}  // namespace
