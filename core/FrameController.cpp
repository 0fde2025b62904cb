#include "core/FrameController.h"

#include <cmath>

#include "platform/win32/Win32.h"

namespace
{
// Whole milliseconds, as the 1 ms multimedia timer reads, but on a 64-bit
// monotonic clock that never wraps (the 32-bit timer wraps after 49.7 days).
double MonotonicClock(void*) { return std::floor(MonotonicMilliseconds()); }
}  // namespace

FrameController* FrameController::GetInstance()
{
  static FrameController* instance = new FrameController;
  return instance;
}

FrameController::FrameController() : FrameController(&MonotonicClock, nullptr) {}

FrameController::FrameController(TimeSource source, void* context)
    : mTimeSource(source != nullptr ? source : &MonotonicClock), mTimeContext(context)
{
  Start();
}

void FrameController::Start()
{
  mTimerRunning = true;
  mTimerFrozen = false;
  mStartTime = Now();
  mLastTimePrecise = mCurrentTimePrecise = GetElapsedMilliseconds();
  mLastTime = mCurrentTime = static_cast<float>(mCurrentTimePrecise);
  mDeltaTime = 0;
}

double FrameController::Now() const { return mTimeSource(mTimeContext); }

double FrameController::GetElapsedMilliseconds() const
{
  if (!mTimerRunning)
    return 0;
  if (mTimerFrozen)
    return mFrozenTime;
  return Now() - mStartTime;
}

void FrameController::EndFrame()
{
  auto measure = [this] {
    mCurrentTimePrecise = GetElapsedMilliseconds();
    mCurrentTime = static_cast<float>(mCurrentTimePrecise);
    mDeltaTime = static_cast<float>((mCurrentTimePrecise - mLastTimePrecise) * 0.001);
  };
  measure();
  // Busy wait: sleeping would not end frames on the millisecond. A target of
  // 0 means no cap (it would otherwise wait for ever).
  if (mFrameCap && mTargetFps > 0)
  {
    while (1.0f / mTargetFps - mDeltaTime > 0)
      measure();
  }
  mFps = 1.0f / mDeltaTime;
  mLastTimePrecise = mCurrentTimePrecise;
  mLastTime = mCurrentTime;
}
