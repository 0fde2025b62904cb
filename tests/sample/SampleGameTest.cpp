// The sample game as a player starts it: the engine's own start-up on the
// sample's Config.ini, ConfigInput.ini, maps and Assets (copied into a scratch
// folder), headless, frame after frame. The frame is read back from the window
// and kept as build/sample_game.png (the second level's as
// build/sample_level2.png).
//
// The game's clock is driven: it moves 17 ms before each frame and never
// otherwise, so the level's countdown, the physics and the animations advance
// by frames, however slow the machine. Objects are looked up again after every
// frame, since a frame may load the next level.
//
// The engine starts once per process; each test then plays from a freshly
// loaded first level, with the log, the sounds heard and the saved settings
// cleared, so the tests pass run one per process (as ctest runs them) and all
// in one, in any order.
//
// Config.ini asks for 1280 x 720. SDL's offscreen driver reports a 1024 x 768
// screen, so headless the window is 1023 x 720 and the game draws its 16:9
// view at 1023 x 575 between black bars. The boxes of the title and the
// counters are worked out from the live objects through the camera into that
// view, whatever size the window got, and the frame must show them there, whole.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestInput.h"
#include "TestScratch.h"
#include "core/Config.h"
#include "core/Engine.h"
#include "core/FrameController.h"
#include "core/ISerializeable.h"
#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "persistence/StateSerializer.h"
#include "physics/CPhysics.h"
#include "platform/d3d11/D3D11.h"
#include "platform/fmod/RecordingBackend.h"
#include "platform/win32/Win32.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"
#include "script/CStateMachineController.h"
#include "script/QuarnState.h"

namespace
{
namespace fs = std::filesystem;

struct Rgb
{
  int r, g, b;
};

// A rectangle of whole pixels, right and bottom edges excluded.
struct PixelBox
{
  int left, top, right, bottom;
};

std::ostream& operator<<(std::ostream& out, const PixelBox& b)
{
  return out << "[" << b.left << ", " << b.top << ") - [" << b.right << ", " << b.bottom << ")";
}

bool Inside(const PixelBox& inner, const PixelBox& outer)
{
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

class Frame
{
public:
  bool Read()
  {
    UINT w = 0, h = 0;
    if (FAILED(Renderer::getInstance()->mSwapChain->ReadBackBuffer(mPixels, &w, &h)))
      return false;
    mWidth = static_cast<int>(w);
    mHeight = static_cast<int>(h);
    return true;
  }
  Rgb At(int x, int y) const
  {
    const std::uint8_t* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    return {p[0], p[1], p[2]};
  }
  bool Save(const std::string& path) const
  {
    return d3d11::WritePNG(path.c_str(), static_cast<UINT>(mWidth), static_cast<UINT>(mHeight), mPixels);
  }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

private:
  std::vector<std::uint8_t> mPixels;
  int mWidth = 0, mHeight = 0;
};

// The level drawn twice without an update between, so nothing moves: with
// the sprite, then without it.
bool DrawWithAndWithout(CMeshRenderer* sprite, Frame& with, Frame& without)
{
  GSM::GetInstance()->Draw();
  const bool readWith = with.Read();
  sprite->enabled = false;
  GSM::GetInstance()->Draw();
  sprite->enabled = true;
  return readWith && without.Read();
}

int Brightness(const Rgb& c) { return (c.r + c.g + c.b) / 3; }
int Difference(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

int LoggedLinesWith(const std::string& text)
{
  int n = 0;
  for (const LogRecord& record : GetLogHistory())
    n += record.line.find(text) != std::string::npos ? 1 : 0;
  return n;
}
bool Magenta(const Rgb& c) { return c.r > 150 && c.b > 150 && c.g < c.r / 2 && c.g < c.b / 2; }

class SampleGame : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // A repeated run (--gtest_repeat) goes on with the engine already started.
    if (!sOldDirectory.empty())
    {
      ASSERT_EQ(chdir(sGame.c_str()), 0);
      return;
    }
    win32::SetMessageBoxesSuppressed(true);
    sGame = fs::path(TestScratchDir()) / "game";
    fs::remove_all(sGame);
    fs::create_directories(sGame);
    const fs::path source = BRIVEL_SOURCE_DIR;
    for (const char* file : {"Config.ini", "ConfigInput.ini", "StartMap.xml", "Level2.xml"})
      fs::copy_file(source / file, sGame / file);
    fs::copy(source / "Assets", sGame / "Assets", fs::copy_options::recursive);
    char cwd[4096];
    sOldDirectory = getcwd(cwd, sizeof(cwd)) ? cwd : "";
    ASSERT_EQ(chdir(sGame.c_str()), 0);
    ReadConfig();
    // Silent, and every sound started is written down.
    sSounds = brivel::fmod::RecordingBackend::Install();
    Engine::GetInstance()->Initialize();
    // The clock from here on is the test's; the game's cap and rate stay.
    FrameController* clock = FrameController::GetInstance();
    *clock = FrameController(&GameClock, nullptr);
    clock->mFrameCap = true;
    clock->mTargetFps = 60;
    // A close saves the objects on this list and empties it.
    sSettings = ISerializeable::GetList();
  }
  static void TearDownTestSuite()
  {
    if (!sOldDirectory.empty())
    {
      EXPECT_EQ(chdir(sOldDirectory.c_str()), 0);
    }
  }
  void SetUp() override
  {
    if (!Renderer::getInstance()->HasDevice())
      GTEST_SKIP() << "no device to draw with";
    StartOver();
  }

  // The game as it stands after start-up, whatever an earlier test did to it:
  // the first level loaded afresh (its countdown, the player and the crates
  // where the map puts them), the game running (Escape closes it), and no
  // log lines, sounds or saved settings from before.
  static void StartOver()
  {
    GSM::GetInstance()->RemoveAllStates();
    Engine::GetInstance()->mIsRunning = true;
    ISerializeable::GetList() = sSettings;
    fs::remove(sGame / "InputManager_ISerializable.xml");
    ResetLogForTests();
    sSounds->Clear();
    ASSERT_TRUE(StateSerializer().LoadState(false, gStartMap));
    Level()->active = true;
  }

  // Whole milliseconds, as the engine's clock reads, and a little over the
  // 1/60 s the cap waits for: the cap never waits on a clock that stands still.
  static constexpr double kFrameMilliseconds = 17;
  static double GameClock(void*) { return sClockMilliseconds; }

  static void RunFrames(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      sClockMilliseconds += kFrameMilliseconds;
      Engine::GetInstance()->RunFrame();
    }
  }
  static BaseState* Level() { return GSM::GetInstance()->GetTopState(); }
  static GameObject* Find(const std::string& name)
  {
    for (GameObject* g : Level()->mManagedObjects.Live())
      if (g->mName == name)
        return g;
    return nullptr;
  }
  static CCamera* Camera() { return Renderer::getInstance()->GetActiveCamera(); }

  // Where the 16:9 view sits in the window.
  static PixelBox View()
  {
    Engine* e = Engine::GetInstance();
    const XMFLOAT2 offset =
        Renderer::LetterboxOffset(e->WindowWidth, e->WindowHeight, e->ResolutionWidth, e->ResolutionHeight);
    const int x = static_cast<int>(offset.x), y = static_cast<int>(offset.y);
    return {x, y, x + static_cast<int>(e->ResolutionWidth), y + static_cast<int>(e->ResolutionHeight)};
  }
  // A rectangle of the object's own space, seen through the camera, in window pixels.
  static PixelBox ToPixels(GameObject* g, float x0, float y0, float x1, float y1)
  {
    const XMMATRIX world = XMLoadFloat4x4(&g->transform->mWorld);
    const XMFLOAT4X4 viewProjection = Camera()->GetViewProj();
    const XMMATRIX vp = XMLoadFloat4x4(&viewProjection);
    const PixelBox view = View();
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (float x : {x0, x1})
      for (float y : {y0, y1})
      {
        XMFLOAT4 clip;
        XMStoreFloat4(&clip, XMVector4Transform(XMVector4Transform(XMVectorSet(x, y, 0, 1), world), vp));
        const float px = view.left + (clip.x / clip.w + 1.0f) * 0.5f * (view.right - view.left);
        const float py = view.top + (1.0f - clip.y / clip.w) * 0.5f * (view.bottom - view.top);
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
      }
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)), static_cast<int>(std::ceil(right)),
            static_cast<int>(std::ceil(bottom))};
  }
  // The glyph quads of the text as last drawn: the first line stands on the
  // anchor, further lines go down, each letter's quad is font_Size square.
  static PixelBox TextBox(GameObject* g)
  {
    auto* text = g->GetComponent<CFontRenderer>();
    const float x = text->anchor_Point.x, y = text->anchor_Point.y;
    const float width = text->mTextWidth - std::min(text->character_Spacing, 0.0f);
    const float depth = text->mTextHeight - std::min(text->line_Spacing, 0.0f);
    return ToPixels(g, x, y + text->font_Size - depth, x + width, y + text->font_Size);
  }
  // The bounding box of the bright pixels of a region (empty when none).
  static PixelBox BrightPixels(const Frame& frame, const PixelBox& region, int threshold, int* count)
  {
    PixelBox found{region.right, region.bottom, region.left, region.top};
    *count = 0;
    for (int y = std::max(region.top, 0); y < std::min(region.bottom, frame.Height()); ++y)
      for (int x = std::max(region.left, 0); x < std::min(region.right, frame.Width()); ++x)
        if (Brightness(frame.At(x, y)) > threshold)
        {
          ++*count;
          found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                   std::max(found.bottom, y + 1)};
        }
    return found;
  }

  static int SoundsStarted(const std::string& file)
  {
    int n = 0;
    for (const brivel::fmod::RecordedCall& call : sSounds->Ops("start"))
      n += call.path.find(file) != std::string::npos ? 1 : 0;
    return n;
  }

  // The first level's countdown stops where it is: the level lasts as long as
  // the test needs, however many frames that takes.
  static void HoldTheFirstLevel()
  {
    ASSERT_EQ(Level()->name, "StartMap.xml");
    auto* machine = Find("Director")->GetComponent<CStateMachineController>();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->GetCurrentState(), nullptr);
    machine->GetCurrentState()->SetTimeUntilNextState(1e9f);
  }

  static float Y(const char* name) { return Find(name)->transform->position.y; }

  // Runs frames while Space is tapped, and gives how high the player rose
  // above where it stood until it landed again (at most two seconds).
  static float JumpHeight(InjectedInput& input)
  {
    const float ground = Y("Player");
    input.keys.Tap(32);
    float highest = ground;
    for (int frame = 0; frame < 120 && (frame < 10 || Y("Player") > ground + 0.05f); ++frame)
    {
      RunFrames(1);
      highest = std::max(highest, Y("Player"));
    }
    return highest - ground;
  }

  static inline double sClockMilliseconds = 0;
  static inline std::shared_ptr<brivel::fmod::Recording> sSounds;
  static inline fs::path sGame;
  static inline std::string sOldDirectory;
  static inline std::vector<ISerializeable*> sSettings;
};

TEST_F(SampleGame, FrameShowsTheTitleAndCountersWholeAndSpritesWithoutMagenta)
{
  RunFrames(45);
  ASSERT_NE(Level(), nullptr);
  ASSERT_EQ(Level()->name, "StartMap.xml") << "the level ended before the frame was taken";
  Frame frame;
  ASSERT_TRUE(frame.Read());
  Engine* e = Engine::GetInstance();
  ASSERT_EQ(frame.Width(), static_cast<int>(e->WindowWidth));
  ASSERT_EQ(frame.Height(), static_cast<int>(e->WindowHeight));
  EXPECT_TRUE(frame.Save(std::string(BRIVEL_BINARY_DIR) + "/sample_game.png"));

  const PixelBox view = View();
  for (const char* name : {"Title", "Director"})
  {
    SCOPED_TRACE(name);
    GameObject* g = Find(name);
    ASSERT_NE(g, nullptr);
    const PixelBox box = TextBox(g);
    EXPECT_TRUE(Inside(box, view)) << "text box " << box << " outside the view " << view;
    // The text is drawn there: bright glyph pixels, none of them outside the
    // box in a band around it.
    const int margin = 12;
    const PixelBox around{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
    int count = 0;
    const PixelBox bright = BrightPixels(frame, around, 150, &count);
    EXPECT_GT(count, 50);
    EXPECT_TRUE(Inside(bright, {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2}))
        << "glyphs " << bright << " beyond the text box " << box;
  }

  // The counters are right-aligned on their object (the director's script
  // works their width out from the font's advance), as far from the view's
  // right edge as the title starts from its left edge.
  GameObject* director = Find("Director");
  const PixelBox counters = TextBox(director);
  const PixelBox anchor = ToPixels(director, 0, 0, 0, 0);
  EXPECT_NEAR(counters.right, anchor.right, 1) << "the counters " << counters << " do not end at their object";
  const PixelBox title = TextBox(Find("Title"));
  EXPECT_NEAR(view.right - counters.right, title.left - view.left, 2) << counters << " " << title;

  int magenta = 0;
  for (int y = view.top; y < view.bottom; ++y)
    for (int x = view.left; x < view.right; ++x)
      magenta += Magenta(frame.At(x, y)) ? 1 : 0;
  EXPECT_EQ(magenta, 0);
}

// The monster's texture is see-through around its face: the frame drawn with it
// and without it differs in its middle and nowhere near its corners.
TEST_F(SampleGame, SpritesShowWhatIsBehindThemAroundTheirShape)
{
  RunFrames(20);
  for (const char* name : {"Monster", "Player"})
  {
    SCOPED_TRACE(name);
    GameObject* g = Find(name);
    ASSERT_NE(g, nullptr);
    auto* sprite = g->GetComponent<CMeshRenderer>();
    Frame with, without;
    ASSERT_TRUE(DrawWithAndWithout(sprite, with, without));
    const PixelBox box = ToPixels(g, -0.5f, -0.5f, 0.5f, 0.5f);
    const int cx = (box.left + box.right) / 2, inset = 3;
    // The middle of its lower half: the monster's mouth, the slime's body.
    const int cy = (box.top + 3 * box.bottom) / 4;
    EXPECT_GT(Difference(with.At(cx, cy), without.At(cx, cy)), 60) << "nothing drawn at " << cx << ", " << cy;
    for (int x : {box.left + inset, box.right - 1 - inset})
      for (int y : {box.top + inset, box.bottom - 1 - inset})
        EXPECT_LE(Difference(with.At(x, y), without.At(x, y)), 6) << "the corner at " << x << ", " << y << " hides";
  }
}

// Pushing against a body beside it, the player jumps as high as in the open:
// nothing beside it brakes the jump. (Within 0.05: a twentieth of a unit.)
TEST_F(SampleGame, PlayerJumpsAsHighBesideABodyAsInTheOpen)
{
  InjectedInput input;
  RunFrames(20);
  HoldTheFirstLevel();
  ASSERT_NE(Find("Player"), nullptr);
  const float open = JumpHeight(input);
  EXPECT_GT(open, 1.5f) << "the player did not jump";

  // Right, into the monster, which it pushes on into the crates (pushing, it
  // stands a little into what it pushes).
  input.keys.Press(39);
  RunFrames(150);
  GameObject* player = Find("Player");
  const float right = player->transform->position.x + 0.5f;
  GameObject* beside = nullptr;
  for (GameObject* g : Level()->mManagedObjects.Live())
  {
    const XMFLOAT3 p = g->transform->position;
    const float halfWidth = g->transform->scale.x / 2, halfHeight = g->transform->scale.y / 2;
    if (g != player && g->GetComponent<CPhysics>() && std::abs(p.x - halfWidth - right) < 0.15f &&
        std::abs(p.y - player->transform->position.y) < halfHeight + 0.5f)
      beside = g;
  }
  ASSERT_NE(beside, nullptr) << "nothing beside the player at x " << right;
  SCOPED_TRACE(beside->mName);
  EXPECT_NEAR(JumpHeight(input), open, 0.05f);
  input.keys.Release(39);
  ASSERT_EQ(Level()->name, "StartMap.xml");
}

// Space makes the player jump (it rises and lands again, its sound plays, the
// director counts the jump); Escape then closes the game as the close button does.
TEST_F(SampleGame, SpaceJumpsAndEscapeCloses)
{
  InjectedInput input;
  RunFrames(20);
  HoldTheFirstLevel();
  ASSERT_NE(Find("Player"), nullptr);
  const float ground = Y("Player");
  EXPECT_GT(JumpHeight(input), 1.5f) << "the player did not jump";
  EXPECT_NEAR(Y("Player"), ground, 0.05f) << "the player did not land";
  EXPECT_EQ(LoggedLinesWith("PlayerController: jump 1"), 1);
  EXPECT_EQ(SoundsStarted("Jump.ogg"), 1);
  RunFrames(3);
  ASSERT_EQ(Level()->name, "StartMap.xml");
  auto* counters = Find("Director")->GetComponent<CFontRenderer>();
  EXPECT_NE(counters->text.Str().find("Jumps 1"), std::string::npos) << counters->text.Str();

  // Held down, a key jumps once; in the air, Space does nothing.
  input.keys.Press(32);
  RunFrames(10);
  input.keys.Tap(32);
  RunFrames(5);
  input.keys.Release(32);
  EXPECT_EQ(LoggedLinesWith("PlayerController: jump"), 2);
  EXPECT_EQ(SoundsStarted("Jump.ogg"), 2) << "every jump is heard";

  Engine* engine = Engine::GetInstance();
  ASSERT_TRUE(engine->mIsRunning);
  input.keys.Tap(27);
  for (int i = 0; i < 5 && engine->mIsRunning; ++i)
    RunFrames(1);
  EXPECT_FALSE(engine->mIsRunning) << "Escape did not close the game";
  EXPECT_EQ(LoggedLinesWith("QuitKey: closing the game"), 1);
  EXPECT_TRUE(fs::is_regular_file(sGame / "InputManager_ISerializable.xml")) << "the close did not save the settings";
}

// The first level's time runs out and the second follows. There the player
// pushes the ball into the crates, so their pictures overlap: the ball's
// see-through corners must show the crate behind them (no sky-coloured wedge
// cut into it), and the player's the ball. Each is drawn once with and once
// without: outside its shape nothing differs.
TEST_F(SampleGame, SecondLevelShowsWhatIsBehindTheBallAndThePlayer)
{
  InjectedInput input;
  // Five seconds of the first level's clock, and some more.
  for (int frame = 0; frame < 400 && Level()->name != "Level2.xml"; ++frame)
    RunFrames(1);
  ASSERT_EQ(Level()->name, "Level2.xml");
  input.keys.Press(39);
  RunFrames(100);
  GameObject* ball = Find("Ball");
  GameObject* crate = Find("Crate1");
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(crate, nullptr);
  ASSERT_GT(ball->transform->position.x + 0.5f, crate->transform->position.x - 0.5f) << "the ball is not at the crates";
  Frame frame;
  GSM::GetInstance()->Draw();
  ASSERT_TRUE(frame.Read());
  EXPECT_TRUE(frame.Save(std::string(BRIVEL_BINARY_DIR) + "/sample_level2.png"));

  for (const char* name : {"Ball", "Player"})
  {
    SCOPED_TRACE(name);
    GameObject* g = Find(name);
    auto* sprite = g->GetComponent<CMeshRenderer>();
    Frame with, without;
    ASSERT_TRUE(DrawWithAndWithout(sprite, with, without));
    // The ball is a disc of the quad's width; the slime a smaller blob in it.
    const PixelBox box = ToPixels(g, -0.5f, -0.5f, 0.5f, 0.5f);
    const float cx = (box.left + box.right) / 2.0f, cy = (box.top + box.bottom) / 2.0f;
    const float radius = (box.right - box.left) / 2.0f + 1.5f;
    int cut = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) > radius && Difference(with.At(x, y), without.At(x, y)) > 6)
          ++cut;
    // A wedge cut by a see-through corner is a hundred pixels and more; a
    // lone pixel where the rims of two shapes meet is the filtering's.
    EXPECT_LE(cut, 4) << "pixels around the shape that hide what is behind, in " << box;
  }
  input.keys.Release(39);
}
}  // namespace
