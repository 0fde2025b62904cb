// The state machine's own bookkeeping: states, current and previous state,
// time in state, time-outs, pause and clone. What it posts to scripts is
// covered with real scripts in ScriptStateMachineTest.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/FrameController.h"
#include "script/CStateMachineController.h"

namespace
{

class StateMachineTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The frame time lives in a shared singleton, so it is saved here and restored in TearDown;
    // otherwise a later test would start with this test's last step.
    saved = FrameController::GetInstance()->mDeltaTime;
    machine.SetDefaults();
  }
  void TearDown() override { FrameController::GetInstance()->mDeltaTime = saved; }
  void Step(float seconds)
  {
    // Update reads the frame's time from the singleton, so it is set before each Update to advance
    // the machine by exactly `seconds`.
    FrameController::GetInstance()->mDeltaTime = seconds;
    machine.Update();
  }

  CStateMachineController machine;
  float saved = 0.0f;
};

TEST_F(StateMachineTest, FreshControllerAnswersEmpty)
{
  EXPECT_EQ(machine.GetCurrentState(), nullptr);
  EXPECT_EQ(machine.GetCurrentStateName(), "");
  EXPECT_EQ(machine.GetLastStateName(), "");
  EXPECT_EQ(machine.GetCurrentStateTime(), 0.0f);
  EXPECT_EQ(machine.GetCurrentStatePercentage(), 0.0f);
  Step(1.0f);  // nothing current: time does not run
  EXPECT_EQ(machine.GetCurrentStateTime(), 0.0f);
}

TEST_F(StateMachineTest, NewStateHasNoLimitAndDuplicateNamesAreRefused)
{
  QuarnState* idle = machine.AddState("Idle", true);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->GetName(), "Idle");
  // A new state's limit is the largest float, so it never times out until a limit is set, and it
  // has no next state.
  EXPECT_EQ(idle->GetTimeUntilNextState(), std::numeric_limits<float>::max());
  EXPECT_EQ(idle->GetNextState(), "");
  EXPECT_EQ(idle->mController, &machine);

  machine.AddState("Run", false);
  EXPECT_EQ(machine.GetCurrentStateName(), "Idle");
  EXPECT_EQ(machine.AddState("Run", true), nullptr);  // exists: not made current either
  EXPECT_EQ(machine.GetCurrentStateName(), "Idle");
  // Two entries show the refused duplicate did not replace the first "Run".
  EXPECT_EQ(machine.mStates.size(), 2u);
}

TEST_F(StateMachineTest, ChangingStateKeepsThePreviousAndRestartsTheTime)
{
  machine.AddState("A", true);
  machine.AddState("B", false);
  // Only the current state's time runs: A reaches 0.5, and switching to B starts B at 0.
  Step(0.5f);
  EXPECT_FLOAT_EQ(machine.GetCurrentStateTime(), 0.5f);
  machine.SetCurrentState("B");
  EXPECT_EQ(machine.GetCurrentStateName(), "B");
  EXPECT_EQ(machine.GetLastStateName(), "A");
  EXPECT_EQ(machine.GetCurrentStateTime(), 0.0f);
  machine.SetCurrentState("");  // no state afterwards
  EXPECT_EQ(machine.GetCurrentState(), nullptr);
  // Clearing the current state still records the state it left as the last one.
  EXPECT_EQ(machine.GetLastStateName(), "B");
  machine.SetCurrentState("A");
  machine.SetCurrentState("Nowhere");  // an unknown name leaves no state current
  EXPECT_EQ(machine.GetCurrentState(), nullptr);
  EXPECT_EQ(machine.GetLastStateName(), "A");
  // An unknown name is not added as a new state.
  EXPECT_EQ(machine.mStates.count("Nowhere"), 0u);
}

TEST_F(StateMachineTest, PercentageOfTheLimit)
{
  QuarnState* s = machine.AddState("Timed", true);
  s->SetTimeUntilNextState(2.0f);
  Step(0.5f);
  // The percentage is time over limit: 0.5 / 2 = 0.25.
  EXPECT_FLOAT_EQ(machine.GetCurrentStatePercentage(), 0.25f);
  s->SetTimeUntilNextState(4.0f);
  Step(0.5f);
  // Changing the limit keeps the time: after a second 0.5 step, 1.0 / 4 = 0.25.
  EXPECT_FLOAT_EQ(machine.GetCurrentStatePercentage(), 0.25f);
  s->SetTimeUntilNextState(0.0f);
  // A zero limit gives 0 rather than dividing by zero.
  EXPECT_EQ(machine.GetCurrentStatePercentage(), 0.0f);
}

TEST_F(StateMachineTest, TimeOutMovesToTheNextState)
{
  QuarnState* a = machine.AddState("A", true);
  machine.AddState("B", false);
  a->SetTimeUntilNextState(1.0f);
  a->SetNextState("B");
  Step(0.6f);
  EXPECT_EQ(machine.GetCurrentStateName(), "A");
  Step(0.4f);  // reaches the limit exactly
  EXPECT_EQ(machine.GetCurrentStateName(), "B");
  // The new state starts at zero, not at the time left over from the old one.
  EXPECT_EQ(machine.GetCurrentStateTime(), 0.0f);
}

TEST_F(StateMachineTest, LastStateReturnsToThePreviousOneOrEndsTheMachine)
{
  QuarnState* a = machine.AddState("A", true);
  a->SetReturnToPreviousState();
  // The previous-state marker is stored as is and resolved only when GetNextState is called, so it
  // follows whichever state was last.
  EXPECT_EQ(a->mNextState, "#LASTSTATE");
  EXPECT_EQ(a->GetNextState(), "");  // no previous state yet
  a->SetTimeUntilNextState(1.0f);
  Step(1.0f);
  // With no last state, the time-out moves to an empty name, which leaves no state current.
  EXPECT_EQ(machine.GetCurrentState(), nullptr);

  machine.AddState("B", false);
  machine.SetCurrentState("B");
  machine.SetCurrentState("A");
  // Switching from B to A makes B the last state, so the marker now resolves to "B".
  EXPECT_EQ(a->GetNextState(), "B");
  Step(1.0f);
  EXPECT_EQ(machine.GetCurrentStateName(), "B");
  EXPECT_EQ(machine.GetLastStateName(), "A");
}

TEST_F(StateMachineTest, ZeroLimitToItselfRestartsEveryUpdate)
{
  QuarnState* loop = machine.AddState("Loop", true);
  loop->SetTimeUntilNextState(0.0f);
  // With a zero limit, every Update times out and re-enters the same state. That re-entry counts
  // as a change, so the time stays 0 and the last state is "Loop" itself.
  loop->SetNextState("Loop");
  for (int i = 0; i < 3; ++i)
  {
    Step(0.25f);
    EXPECT_EQ(machine.GetCurrentState(), loop);
    EXPECT_EQ(machine.GetCurrentStateTime(), 0.0f);
    EXPECT_EQ(machine.GetLastStateName(), "Loop");
  }
}

TEST_F(StateMachineTest, PauseStopsTheClockAndResumeContinues)
{
  machine.AddState("A", true);
  Step(0.5f);
  machine.Pause();
  Step(3.0f);
  // While paused, Update adds nothing: the 3.0 step is lost and the time stays at 0.5.
  EXPECT_FLOAT_EQ(machine.GetCurrentStateTime(), 0.5f);
  machine.Resume();
  Step(0.25f);
  // Resuming continues from the kept time: 0.5 + 0.25 = 0.75.
  EXPECT_FLOAT_EQ(machine.GetCurrentStateTime(), 0.75f);
}

TEST_F(StateMachineTest, CloneCarriesBaseValuesButNoStates)
{
  machine.AddState("A", true);
  machine.enabled = false;
  std::unique_ptr<Component> copy(machine.Clone());
  // Clone returns a Component, so it is cast down to the controller to reach its states; `copy`
  // owns it and deletes it.
  auto* clone = static_cast<CStateMachineController*>(copy.get());
  EXPECT_TRUE(clone->mStates.empty());
  EXPECT_EQ(clone->GetCurrentState(), nullptr);
  EXPECT_FALSE(clone->enabled);
  EXPECT_EQ(clone->myType, "CStateMachineController");
}

TEST_F(StateMachineTest, FreeDestroysEveryState)
{
  machine.AddState("A", true);
  machine.AddState("B", false);
  machine.Free();
  // Free deletes every state, clears the current one and forgets the last state's name.
  EXPECT_TRUE(machine.mStates.empty());
  EXPECT_EQ(machine.GetCurrentState(), nullptr);
  EXPECT_EQ(machine.GetLastStateName(), "");
}

}  // namespace
