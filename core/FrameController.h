#pragma once
// Frame timing and the frame-rate cap. EndFrame waits until the frame has
// lasted one target period, then measures it.

#include "core/ISingleton.h"

class FrameController : public ISingleton
{
public:
  // A millisecond clock; the engine reads whole milliseconds of the monotonic
  // platform clock, which never wraps.
  using TimeSource = double (*)(void* context);

  static FrameController* GetInstance();

  FrameController();
  // A controller reading its own clock (tests).
  FrameController(TimeSource source, void* context);
  ~FrameController() override = default;

  void EndFrame();
  float GetDeltaTime() const { return mDeltaTime; }
  // The stopwatch reading in milliseconds: 0 when stopped, mFrozenTime when
  // frozen, otherwise the time since the start.
  double GetElapsedMilliseconds() const;

  double mStartTime = 0;
  double mFrozenTime = 0;
  bool mTimerRunning = false;
  bool mTimerFrozen = false;
  float mTargetFps = 0;
  float mFps = 0;
  float mLastTime = 0;
  float mCurrentTime = 0;
  float mDeltaTime = 0;
  bool mFrameCap = false;

private:
  void Start();
  double Now() const;

  TimeSource mTimeSource = nullptr;
  void* mTimeContext = nullptr;
  // Full-precision copies of mLastTime and mCurrentTime; the delta is taken
  // from these so long runs keep millisecond steps.
  double mLastTimePrecise = 0;
  double mCurrentTimePrecise = 0;
};
