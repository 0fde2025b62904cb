#include <gtest/gtest.h>

#include "core/FrameController.h"

namespace
{
// A clock the test moves by hand; while `tick` is set every reading also
// advances it by 1 ms, as the busy wait's readings would.
struct FakeClock
{
  double now = 0;
  bool tick = false;
  int reads = 0;
};

double ReadFakeClock(void* context)
{
  auto* clock = static_cast<FakeClock*>(context);
  ++clock->reads;
  const double reading = clock->now;
  if (clock->tick)
    clock->now += 1.0;
  return reading;
}

struct FrameCase
{
  const char* name;
  double start;   // clock reading when the controller is made
  double workMs;  // time the frame's work took
  bool cap;
  float delta;  // expected seconds
  float fps;
};

// Starts of 2^24 ms (4.7 hours) and just under 2^32 ms (49.7 days) would lose
// milliseconds or wrap on a 32-bit millisecond clock.
const FrameCase kFrames[] = {
    {"short frame waits to the cap", 0, 5, true, 0.017f, 1 / 0.017f},
    {"long frame returns at once", 0, 40, true, 0.040f, 25.0f},
    {"no cap, no wait", 0, 5, false, 0.005f, 200.0f},
    {"after 2^24 ms", 16777216.0, 5, true, 0.017f, 1 / 0.017f},
    {"across 2^32 ms", 4294967290.0, 5, true, 0.017f, 1 / 0.017f},
    {"after a year", 3.2e10, 40, true, 0.040f, 25.0f},
};

TEST(FrameController, EndFrameHoldsTheCapAndMeasures)
{
  for (const FrameCase& c : kFrames)
  {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    clock.now = c.start;
    FrameController controller(&ReadFakeClock, &clock);
    controller.mFrameCap = c.cap;
    controller.mTargetFps = 60;
    clock.now += c.workMs;
    clock.tick = true;
    controller.EndFrame();
    EXPECT_NEAR(controller.mDeltaTime, c.delta, 1e-5);
    EXPECT_NEAR(controller.GetDeltaTime(), c.delta, 1e-5);
    EXPECT_NEAR(controller.mFps, c.fps, 0.01);
    EXPECT_GE(controller.mDeltaTime, 0.0f);
  }
}

TEST(FrameController, ConsecutiveFramesMeasureFromTheLastEnd)
{
  FakeClock clock;
  FrameController controller(&ReadFakeClock, &clock);
  controller.mFrameCap = true;
  controller.mTargetFps = 60;
  clock.tick = true;
  controller.EndFrame();  // waits 17 readings of 1 ms
  EXPECT_NEAR(controller.mDeltaTime, 0.017f, 1e-5);
  clock.now = 17 + 30;  // the frame after ended at 17 ms took 30 ms
  controller.EndFrame();
  EXPECT_NEAR(controller.mDeltaTime, 0.030f, 1e-5);
  EXPECT_FLOAT_EQ(controller.mLastTime, controller.mCurrentTime);
}

TEST(FrameController, ConstructionStartsTheStopwatch)
{
  FakeClock clock;
  clock.now = 1000;
  FrameController controller(&ReadFakeClock, &clock);
  EXPECT_TRUE(controller.mTimerRunning);
  EXPECT_FALSE(controller.mTimerFrozen);
  EXPECT_FALSE(controller.mFrameCap);
  EXPECT_EQ(controller.mTargetFps, 0.0f);
  EXPECT_EQ(controller.mDeltaTime, 0.0f);
  EXPECT_EQ(controller.as_ref_count, 1);
  clock.now = 1250;
  EXPECT_DOUBLE_EQ(controller.GetElapsedMilliseconds(), 250.0);
}

TEST(FrameController, ZeroTargetWithCapDoesNotWaitForEver)
{
  FakeClock clock;
  FrameController controller(&ReadFakeClock, &clock);
  controller.mFrameCap = true;
  controller.mTargetFps = 0;
  clock.now = 3;
  clock.tick = true;
  controller.EndFrame();
  EXPECT_NEAR(controller.mDeltaTime, 0.003f, 1e-6);
  EXPECT_LT(clock.reads, 10);
}
}  // namespace
