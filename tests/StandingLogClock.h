#pragma once
// The log's clock in every test program (tests/TestHooks.cpp puts it on before
// the first test): it stands still, so the fold never forgets an error for the
// time that passed (kLogRepeatWindowMs), and an error repeated across a long
// test is written and counted the same on a slow or busy machine as on a fast
// one. A test of that window drives a clock of its own and puts this one back.
#include <cstdint>

#include "core/Log.h"

inline std::int64_t StandingLogMilliseconds() { return 0; }
inline void InstallStandingLogClock() { SetLogClockForTests(&StandingLogMilliseconds); }
