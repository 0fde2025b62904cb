/*
 * Tests for DeferredCallQueue, whose Pump runs posted records in the order they were posted. Each
 * record is made with new and carries a kind, an argument and a function. Record writes each run
 * into gRan, so the tests can check the order of the names. The cases cover an end-of-pass record
 * that splits the work over two pumps, other kinds and null functions being dropped, a Clear made
 * from inside a running record, and a throwing record that is logged as level 4 while the pump
 * goes on. Every test starts and ends with a cleared queue, so no record is carried into the next
 * test.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/DeferredCallQueue.h"
#include "core/Log.h"

namespace
{
// Names of the records that ran, in the order they ran; SetUp empties it.
std::vector<std::string> gRan;

// The argument is the string literal given to PostCall, so the name pushed is that literal.
void Record(void* name) { gRan.push_back(static_cast<const char*>(name)); }

void PostCall(const char* name)
{
  // The const_cast is there only to fit the record's void* argument; Record reads it back as const
  // char* and copies it into a string.
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindCall, const_cast<char*>(name), &Record});
}

// A record with no argument and no function: with KindEndPass it marks the end of a pass, and with
// any other kind the tests expect it to be dropped.
void PostKind(int kind) { DeferredCallQueue::Post(new DeferredCallRecord{kind, nullptr, nullptr}); }

class DeferredCallQueueTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Clearing first means a record left by an earlier test, a skipped one included, cannot run
    // here.
    DeferredCallQueue::Clear();
    gRan.clear();
  }
  void TearDown() override
  {
    DeferredCallQueue::Clear();
    // The throwing test switches the console on, and the log history is shared, so both are put
    // back for the next test.
    gConsoleEnabled = false;
    ResetLogForTests();
  }
};

using Names = std::vector<std::string>;

// First in the file: JUCE must not exist before any work was pumped.
TEST_F(DeferredCallQueueTest, AnEmptyQueueNeverCreatesTheMessageManager)
{
  // Once anything in this process has created the message manager, its absence cannot be observed,
  // so the test is skipped rather than failed.
  if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    GTEST_SKIP() << "an earlier test in this process already pumped work";
  DeferredCallQueue::Pump();
  EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
  PostCall("a");
  DeferredCallQueue::Pump();
  // Only a pump that has a record to run brings the message manager into being.
  EXPECT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
  EXPECT_EQ(gRan, Names{"a"});
}

TEST_F(DeferredCallQueueTest, EndOfPassRecordSplitsTheWorkOverFrames)
{
  PostCall("A");
  PostCall("B");
  // Pump stops at this record: A and B run, and only C is left queued, so the end-of-pass record
  // itself is used up; the second Pump runs C.
  PostKind(DeferredCallQueue::KindEndPass);
  PostCall("C");
  DeferredCallQueue::Pump();
  EXPECT_EQ(gRan, (Names{"A", "B"}));
  EXPECT_EQ(DeferredCallQueue::GetQueue().size(), 1u);
  DeferredCallQueue::Pump();
  EXPECT_EQ(gRan, (Names{"A", "B", "C"}));
  EXPECT_TRUE(DeferredCallQueue::IsEmpty());
}

TEST_F(DeferredCallQueueTest, OtherKindsAndNullCallsAreDropped)
{
  struct
  {
    int kind;
  } kinds[] = {{0}, {2}, {4}, {-1}, {1}};  // the last: kind 1 without a function
  PostCall("before");
  for (const auto& k : kinds)
    PostKind(k.kind);
  PostCall("after");
  DeferredCallQueue::Pump();
  EXPECT_EQ(gRan, (Names{"before", "after"}));
  EXPECT_TRUE(DeferredCallQueue::IsEmpty());
}

void PostFollowUp(void*) { PostCall("follow-up"); }

TEST_F(DeferredCallQueueTest, ARecordPostedByARecordRunsInTheSamePass)
{
  // Kind 1 is written as a number here; the follow-up it posts lands behind "second" and still
  // runs before this Pump returns.
  DeferredCallQueue::Post(new DeferredCallRecord{1, nullptr, &PostFollowUp});
  PostCall("second");
  DeferredCallQueue::Pump();
  EXPECT_EQ(gRan, (Names{"second", "follow-up"}));
}

void LoadLikeRecord(void*)
{
  gRan.push_back("load");
  DeferredCallQueue::Clear();
}

TEST_F(DeferredCallQueueTest, ClearingFromARecordDropsEverythingBehindIt)
{
  DeferredCallQueue::Post(new DeferredCallRecord{1, nullptr, &LoadLikeRecord});
  PostCall("x");
  PostCall("y");
  // Without the clear, the first Pump would run x and y before reaching these boundaries; the
  // expected result is that neither of them runs.
  for (int i = 0; i < 200; ++i)
    PostKind(DeferredCallQueue::KindEndPass);
  DeferredCallQueue::Pump();
  // The second Pump must find nothing, not another pass boundary left over from the 200.
  DeferredCallQueue::Pump();
  EXPECT_EQ(gRan, (Names{"load"}));
  EXPECT_TRUE(DeferredCallQueue::IsEmpty());
}

void Throws(void*) { throw std::runtime_error("bad record"); }

TEST_F(DeferredCallQueueTest, AThrowingRecordIsLoggedAndThePumpGoesOn)
{
  gConsoleEnabled = true;
  ResetLogForTests();
  DeferredCallQueue::Post(new DeferredCallRecord{1, nullptr, &Throws});
  PostCall("next");
  ::testing::internal::CaptureStdout();
  DeferredCallQueue::Pump();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(gRan, Names{"next"});
  auto history = GetLogHistory();
  ASSERT_EQ(history.size(), 1u);
  // The throw is expected to leave exactly one history line, at level 4, holding the exception's
  // message.
  EXPECT_EQ(history[0].level, 4);
  EXPECT_NE(history[0].line.find("bad record"), std::string::npos);
}

TEST_F(DeferredCallQueueTest, DrainWorksOnAnyQueue)
{
  std::deque<DeferredCallRecord*> queue;
  queue.push_back(new DeferredCallRecord{1, const_cast<char*>("q1"), &Record});
  queue.push_back(new DeferredCallRecord{3, nullptr, nullptr});
  queue.push_back(new DeferredCallRecord{1, const_cast<char*>("q2"), &Record});
  // Kind 3 acts as the pass end here, so the first Drain stops after q1 and the second runs q2 and
  // empties the deque.
  DeferredCallQueue::Drain(queue);
  EXPECT_EQ(gRan, Names{"q1"});
  DeferredCallQueue::Drain(queue);
  EXPECT_EQ(gRan, (Names{"q1", "q2"}));
  EXPECT_TRUE(queue.empty());
}
}  // namespace

namespace
{
// A record's ticket tells whether it still waits, whether it left by running,
// by a clear, or by a pass that ended before it.
TEST_F(DeferredCallQueueTest, ATicketTellsWhetherItsRecordStillWaits)
{
  // The value read just before a post is used as the ticket of the record posted next; c + 1 is
  // then the ticket of a record after C.
  const std::uint64_t a = DeferredCallQueue::Posted();
  PostCall("A");
  PostKind(DeferredCallQueue::KindEndPass);
  const std::uint64_t c = DeferredCallQueue::Posted();
  PostCall("C");
  EXPECT_TRUE(DeferredCallQueue::IsWaiting(a));
  EXPECT_TRUE(DeferredCallQueue::IsWaiting(c));
  EXPECT_FALSE(DeferredCallQueue::IsWaiting(c + 1));  // not posted yet
  // The pump ran A and stopped at the end-of-pass record, so C still waits; the Clear then removes
  // C without running it.
  DeferredCallQueue::Pump();
  EXPECT_FALSE(DeferredCallQueue::IsWaiting(a));
  EXPECT_TRUE(DeferredCallQueue::IsWaiting(c));
  DeferredCallQueue::Clear();
  EXPECT_FALSE(DeferredCallQueue::IsWaiting(c));
}
}  // namespace
