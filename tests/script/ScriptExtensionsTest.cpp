// The bodies of the script helper globals: random scaling, interpolation,
// number text, resolution and leaving the game.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/Config.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "platform/win32/Win32.h"
#include "script/EngineExt.h"
#include "script/ScriptExtensions.h"

namespace
{

int gDraw = 0;
int FixedDraw() { return gDraw; }

class FixedRandom : public ::testing::Test
{
protected:
  void SetUp() override { ScriptExtensions::sDraw = &FixedDraw; }
  // `saved` is initialised when the fixture is constructed, before SetUp, so it holds the engine's
  // own draw function. Restoring it here lets later tests, such as EngineDrawsStayInTheirRanges,
  // draw for real.
  void TearDown() override { ScriptExtensions::sDraw = saved; }
  int (*saved)() = ScriptExtensions::sDraw;
};

TEST_F(FixedRandom, RandomScalingAtTheEndsOfTheDraw)
{
  // Draw 0 gives min and 32767 gives max, even when min is above max. Each expectation fits min +
  // r*(max-min)/32767, truncated. For example, 16384*1000000/32767 is 500015.26, giving 500015.
  // Likewise 32766*10/32767 is 9.9997, giving 9.
  struct
  {
    int r, min, max, expected;
  } ints[] = {
      {0, 5, 5, 5},
      {32767, 5, 5, 5},
      {32766, 0, 10, 9},
      {32767, 0, 10, 10},
      {0, 10, 0, 10},
      {32767, 10, 0, 0},
      {16384, 10, 0, 5},
      {1000, -50, 50, -47},
      // Spans beyond 65538 overflowed 32-bit arithmetic; they now stay in range.
      {32767, INT_MIN, INT_MAX, INT_MAX},
      {0, INT_MIN, INT_MAX, INT_MIN},
      {16384, 0, 1000000, 500015},
  };
  for (const auto& c : ints)
  {
    SCOPED_TRACE(::testing::Message() << c.r << " " << c.min << ".." << c.max);
    gDraw = c.r;
    EXPECT_EQ(ScriptExtensions::GetRandomInt(c.min, c.max), c.expected);
  }
  gDraw = 0;
  // Draws 0 and 32767 map exactly to 1.0 and 2.0, and to the ends of GetRandomFloat's range, so
  // exact equality is used.
  EXPECT_EQ(ScriptExtensions::GetRandom(), 1.0f);
  EXPECT_EQ(ScriptExtensions::GetRandomFloat(-2.0f, 6.0f), -2.0f);
  gDraw = 32767;
  EXPECT_EQ(ScriptExtensions::GetRandom(), 2.0f);
  EXPECT_EQ(ScriptExtensions::GetRandomFloat(-2.0f, 6.0f), 6.0f);
}

// This test has no fixture, so it uses the engine's real draw; both bounds are inclusive.
TEST(ScriptRandom, EngineDrawsStayInTheirRanges)
{
  for (int i = 0; i < 2000; ++i)
  {
    const float r = ScriptExtensions::GetRandom();
    ASSERT_GE(r, 1.0f);
    ASSERT_LE(r, 2.0f);
    const int n = ScriptExtensions::GetRandomInt(-3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LE(n, 3);
  }
}

TEST(ScriptMath, InterpolationAndClamp)
{
  // Lerp does not clamp t: t = 2 gives 0 + 2*(10-0) = 20.
  EXPECT_FLOAT_EQ(ScriptExtensions::Lerp(0, 10, 2), 20.0f);
  EXPECT_FLOAT_EQ(ScriptExtensions::Lerp(4, 8, 0.25f), 5.0f);
  EXPECT_FLOAT_EQ(ScriptExtensions::Cerp(2, 6, 0), 2.0f);
  EXPECT_FLOAT_EQ(ScriptExtensions::Cerp(2, 6, 1), 6.0f);
  // At its ends and midpoint, Cerp matches linear interpolation: halfway between 2 and 6 is 4.
  EXPECT_FLOAT_EQ(ScriptExtensions::Cerp(2, 6, 0.5f), 4.0f);
  struct
  {
    float num, min, max, expected;
  } clamps[] = {{5, 10, 0, 10}, {20, 10, 0, 0}, {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}};
  for (const auto& c : clamps)
    EXPECT_EQ(ScriptExtensions::Clamp(c.num, c.min, c.max), c.expected);
}

TEST(ScriptMath, NumbersAsText)
{
  struct
  {
    float value;
    const char* text;
  } floats[] = {{0.5f, "0.5"},       {100.0f, "100"}, {1234567.0f, "1.23457e+06"},
                {0.00001f, "1e-05"}, {0.1f, "0.1"},   {-2.25f, "-2.25"}};
  for (const auto& c : floats)
    EXPECT_EQ(ScriptExtensions::ConvertFloatToString(c.value), c.text);
  EXPECT_EQ(ScriptExtensions::ConvertIntToString(-42), "-42");
  // INT_MIN has no positive counterpart, so it checks the conversion never negates its way into
  // overflow.
  EXPECT_EQ(ScriptExtensions::ConvertIntToString(INT_MIN), "-2147483648");
}

class ResolutionTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    engine = Engine::GetInstance();
    // The whole singleton is copied, so TearDown restores every field a test changes.
    saved = *engine;
    engine->mIsFullscreen = false;
    engine->mAspectRatio = 16.0f / 9.0f;
    engine->mWidth = 1280;
    engine->mHeight = 720;
  }
  void TearDown() override
  {
    *engine = saved;
    // This discards any WM_CLOSE that Exit posted, so the message cannot reach later tests.
    win32::ClearMessageQueue();
  }
  Engine* engine = nullptr;
  Engine saved{};
};

TEST_F(ResolutionTest, ChangeResolutionSetsSizeAspectAndViewport)
{
  EngineExt::ChangeResolution(1024, 768);
  EXPECT_EQ(engine->mWidth, 1024u);
  EXPECT_EQ(engine->mHeight, 768u);
  // 1024/768 reduces to 4/3.
  EXPECT_FLOAT_EQ(engine->mAspectRatio, 4.0f / 3.0f);
  EXPECT_EQ(engine->ResolutionWidth, 1024u);
  EXPECT_EQ(engine->ResolutionHeight, 768u);
  EngineExt::ChangeResolution(1280, 720);
  EXPECT_FLOAT_EQ(engine->mAspectRatio, 16.0f / 9.0f);
}

TEST_F(ResolutionTest, ZeroWidthOrHeightIsRefused)
{
  // The log is reset so that only this test's refusals are counted. The console flag is saved here
  // and restored at the end.
  ResetLogForTests();
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;
  for (auto size : {std::pair<unsigned, unsigned>{0, 720}, {1280, 0}, {0, 0}})
  {
    EngineExt::ChangeResolution(size.first, size.second);
    EXPECT_EQ(engine->mWidth, 1280u);
    EXPECT_EQ(engine->mHeight, 720u);
    EXPECT_FLOAT_EQ(engine->mAspectRatio, 16.0f / 9.0f);
  }
  int refused = 0;
  for (const LogRecord& r : GetLogHistory())
    if (r.line.find("refused") != std::string::npos)
      ++refused;
  // One refusal is logged for each of the three sizes.
  EXPECT_EQ(refused, 3);
  gConsoleEnabled = console;
}

TEST_F(ResolutionTest, DefaultResolutionComesFromTheConfiguration)
{
  // The configuration is saved and restored around the test. 800/600 gives 4/3.
  const int w = gConfigWidth, h = gConfigHeight;
  gConfigWidth = 800;
  gConfigHeight = 600;
  EngineExt::UseDefaultResolution();
  EXPECT_EQ(engine->mWidth, 800u);
  EXPECT_FLOAT_EQ(engine->mAspectRatio, 4.0f / 3.0f);
  gConfigWidth = w;
  gConfigHeight = h;
}

TEST_F(ResolutionTest, ResolutionStateAndFullScreenFlag)
{
  engine->mResolutionState = 0;
  EXPECT_EQ(EngineExt::GetResolutionState(), 0u);
  EngineExt::SetResolutionState(7);
  EXPECT_EQ(EngineExt::GetResolutionState(), 7u);
  // SetUp cleared mIsFullscreen, so IsFullScreen reports that field.
  EXPECT_FALSE(EngineExt::IsFullScreen());
}

TEST_F(ResolutionTest, ExitTakesTheWindowsClosePath)
{
  win32::ClearMessageQueue();
  ScriptExtensions::Exit();  // returns: the frame goes on and ends normally
  MSG msg{};
  // A null window takes any message for this thread, and PM_REMOVE removes it from the queue.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(msg.hwnd, engine->mHwnd);
}

}  // namespace
