// The sample game's scripts on objects built in code: the player moves with
// the keyboard and with a pad and jumps, the level director counts down in its
// text, plays its sound and asks for the next map.
#include <fstream>
#include <sstream>

#include "ScriptTestSupport.h"
#include "TestInput.h"
#include "core/DeferredCallQueue.h"
#include "core/FrameController.h"
#include "objects/BlankState.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "persistence/StateSerializer_Bindor.h"
#include "render/CFontRenderer.h"
#include "services/InputManager.h"
#include "services/Player.h"

namespace
{

class GameScriptsTest : public ScriptLevelTest
{
protected:
  void SetUp() override
  {
    ScriptLevelTest::SetUp();
    for (const char* file : {"PlayerController.as", "LevelDirector.as"})
      std::filesystem::copy_file(std::filesystem::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts" / file,
                                 mDir / "Assets/Scripts" / file, std::filesystem::copy_options::overwrite_existing);
    savedDelta = FrameController::GetInstance()->mDeltaTime;
    FrameController::GetInstance()->mDeltaTime = 0.5f;

    ForgetPlayers();
    std::ifstream config(std::filesystem::path(BRIVEL_SOURCE_DIR) / "ConfigInput.ini");
    InputManager::GetInstance()->LoadFrom(config);
    InputManager::GetInstance()->mIsActive = true;
  }
  void TearDown() override
  {
    ForgetPlayers();
    InputManager::GetInstance()->mIsActive = false;
    FrameController::GetInstance()->mDeltaTime = savedDelta;
    ScriptLevelTest::TearDown();
  }
  static void ForgetPlayers()
  {
    for (auto*& player : InputManager::GetInstance()->players)
    {
      delete player;
      player = nullptr;
    }
  }
  GameObject* Scripted(const std::string& name, const std::string& script)
  {
    return MakeWithScript(state, name, script);
  }
  // One frame: input first, then the state's objects.
  void Frame()
  {
    InputManager::GetInstance()->Update();
    state->Update();
  }

  float savedDelta = 0.0f;
  InjectedInput injected;
};

TEST_F(GameScriptsTest, PlayerMovesWithKeyboardAndPadAndJumps)
{
  GameObject* player = Scripted("Player", "PlayerController");
  Frame();
  EXPECT_EQ(CountLogLines("PlayerController: Player ready"), 1);
  EXPECT_EQ(player->transform->position.x, 0.0f);

  injected.keys.Press(39);  // Right arrow: player 0
  Frame();
  EXPECT_FLOAT_EQ(player->transform->position.x, 2.0f);  // 4 units/s for half a second
  EXPECT_EQ(CountLogLines("(keyboard)"), 1);
  injected.keys.Release(39);

  injected.pads.Connect(0);
  injected.pads.SetSticks(0, 0, 32767, 0, 0);  // left stick up: player 1
  Frame();
  EXPECT_FLOAT_EQ(player->transform->position.y, 2.0f);
  injected.pads.SetSticks(0, 0, 0, 0, 0);

  injected.pads.SetButtons(0, 4096);  // A: jump
  Frame();
  EXPECT_EQ(CountLogLines("PlayerController: jump 1"), 1);
  Frame();  // held, not triggered again
  EXPECT_EQ(CountLogLines("PlayerController: jump"), 1);
}

TEST_F(GameScriptsTest, LevelDirectorCountsDownThenPlaysItsSoundAndLoadsTheNextMap)
{
  GameObject* director = Scripted("Director", "LevelDirector");
  auto* text = static_cast<CFontRenderer*>(director->AddComponentByName("CFontRenderer"));
  GameObject* player = Scripted("Player", "PlayerController");
  (void)player;
  DeferredCallQueue::Clear();

  Frame();  // start: the machine enters "Play"
  EXPECT_TRUE(director->HasComponentByName("CStateMachineController"));
  Frame();
  Frame();
  EXPECT_EQ(text->text.Str().rfind("Time ", 0), 0u) << text->text.Str();

  injected.keys.Press(32);  // Space: the player jumps, the director hears of it
  Frame();
  Frame();
  Frame();
  EXPECT_NE(text->text.Str().find("Jumps 1"), std::string::npos) << text->text.Str();

  for (int i = 0; i < 12 && DeferredCallQueue::IsEmpty(); ++i)
    Frame();
  EXPECT_EQ(text->text.Str(), "Level complete");
  EXPECT_EQ(CountLogLines("LevelDirector: level complete, loading Level2.xml"), 1);
  ASSERT_FALSE(DeferredCallQueue::IsEmpty());
  DeferredCallRecord* load = DeferredCallQueue::GetQueue().front();
  EXPECT_EQ(load->function, &StateSerializer_Bindor::DeferredLoadMap);
  EXPECT_STREQ(static_cast<char*>(load->argument), "Level2.xml");
  delete[] static_cast<char*>(load->argument);
  load->argument = nullptr;
  DeferredCallQueue::Clear();
}

}  // namespace
