// Objects kept out of play with their script component disabled, whose
// queues fill while they wait, brought back by the game's own scripts as a
// game author writes them, the level's frames driven one by one. The message
// a game sends to an object it has just enabled arrives, whether sent just
// before or just after enabling it, and nothing is refused: until the
// object's update has delivered what it kept, its queue keeps the rule of
// waiting queues (the oldest messages give way to the new one, counted and
// told). Every message kept plus every one that gave way is what was sent.
#include <string>

#include "ScriptTestSupport.h"
#include "script/ScriptMessageBudget.h"
#include "script/ScriptMessages.h"

namespace
{

class BroughtBackMessagesTest : public ScriptLevelTest
{
protected:
  void SetUp() override
  {
    ScriptLevelTest::SetUp();
    ScriptMessageBudget::ForgetRefusalsForTests();
  }

  static CScript* ScriptOf(GameObject* object) { return static_cast<CScript*>(object->GetComponentByName("CScript")); }
  // An int member of the object's script.
  static int IntOf(GameObject* object, const char* name)
  {
    return *static_cast<int*>(Member(ScriptOf(object)->scripts[0], name));
  }
  // The level's object of that name, looked up again: a frame may change the level.
  GameObject* Find(const std::string& name) const
  {
    for (GameObject* object : state->mManagedObjects.Live())
      if (object->mName == name)
        return object;
    return nullptr;
  }
  // A level of scripted objects, the disabled ones waiting as in a pool.
  void MakeLevel(const std::vector<std::pair<std::string, std::string>>& objects, const std::string& disabledPrefix)
  {
    for (const auto& [name, script] : objects)
      ScriptOf(MakeWithScript(state, name, script))->enabled = name.rfind(disabledPrefix, 0) != 0;
    state->RebuildPropertyTable();
  }
  void Frames(int count)
  {
    for (int i = 0; i < count; ++i)
      state->Update();
  }
};

const char* const kEvents = "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n";

// A reserve kept disabled is ticked once a frame, the frame's number with each
// tick, for longer than its queue holds; then the director enables it, just
// before or just after that frame's tick, and ticks it a few frames more.
TEST_F(BroughtBackMessagesTest, AReserveTickedEveryFrameGetsEveryTickFromTheOneThatBringsItBack)
{
  const int enableAt = 20000, lastTick = 20005;
  const struct
  {
    const char* name;
    bool tickFirst;
  } cases[] = {{"ticked, then enabled", true}, {"enabled, then ticked", false}};
  WriteScript("Reserve.as", std::string(kEvents) +
                                "int ticks; int first; int last; int outOfOrder;\n"
                                "void Tick(int &in frame)\n{\n"
                                "  if (first == 0)\n    first = frame;\n"
                                "  if (frame <= last)\n    ++outOfOrder;\n"
                                "  last = frame;\n  ++ticks;\n}\n");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStack();
    state = PushState();
    ScriptMessageBudget::ForgetRefusalsForTests();
    const std::string director = std::string("Director") + (c.tickFirst ? "TickFirst" : "EnableFirst");
    WriteScript(director + ".as",
                "int frame;\nint sent;\nGameObject@ reserve;\n\n"
                "void OnStart() { @reserve = GetGameObjectByName(\"Reserve\", true); }\n\n"
                "void Tick()\n{\n  if (frame <= " +
                    std::to_string(lastTick) +
                    ")\n  {\n    BroadcastMessage(reserve, \"Tick\", any(frame));\n    ++sent;\n  }\n}\n\n"
                    "void OnUpdate()\n{\n  ++frame;\n" +
                    (c.tickFirst ? "  Tick();\n" : "") + "  if (frame == " + std::to_string(enableAt) +
                    ")\n  {\n    Component@ script = reserve.GetComponentByName(\"CScript\");\n"
                    "    script.setEnabled(true);\n  }\n" +
                    (c.tickFirst ? "" : "  Tick();\n") + "}\n\nvoid OnEnd() { }\n");
    MakeLevel({{"Director", director}, {"Reserve", "Reserve"}}, "Reserve");
    ResetLogForTests();
    // Past the last tick by far more than an object takes to start and deliver.
    Frames(lastTick + 10);

    GameObject* reserve = Find("Reserve");
    GameObject* sender = Find("Director");
    ASSERT_NE(reserve, nullptr);
    ASSERT_NE(sender, nullptr);
    const int sent = IntOf(sender, "sent");
    EXPECT_EQ(sent, lastTick);
    const int ticks = IntOf(reserve, "ticks"), first = IntOf(reserve, "first");
    // The newest it kept and all sent since, in order, none missing.
    EXPECT_EQ(IntOf(reserve, "last"), lastTick);
    EXPECT_EQ(IntOf(reserve, "outOfOrder"), 0);
    EXPECT_EQ(ticks, lastTick - first + 1);
    EXPECT_LE(first, enableAt);
    EXPECT_GE(ticks, static_cast<int>(kMaxWaitingMessages));
    EXPECT_EQ(static_cast<std::uint64_t>(ticks) + ScriptMessageBudget::GivenWay(), static_cast<std::uint64_t>(sent));
    EXPECT_EQ(CountLogLines("refused"), 0);
    EXPECT_EQ(
        ScriptMessageBudget::Refusals(MessageShare::Held) + ScriptMessageBudget::Refusals(MessageShare::Delivered), 0u);
    EXPECT_GE(CountLogLines("Message Tick to Reserve (Reserve.as): " + std::to_string(kMaxWaitingMessages) +
                            " messages were already waiting for it, so the 1 oldest message waiting there gave way to "
                            "it, the first of them Tick; "),
              1);
    // Delivered: the share it held is back, and it plays as a live object.
    EXPECT_TRUE(ScriptOf(reserve)->mMessageQueue.Empty());
    EXPECT_FALSE(ScriptOf(reserve)->mQueueHeld);
    EXPECT_EQ(ScriptMessageBudget::WaitingMessages(MessageShare::Held), 0u);
  }
}

// A gun keeps its bullets disabled in a pool while the level broadcasts to
// all, far past what a bullet's queue holds; then it takes one bullet out,
// sending it Launch before or after enabling it, or a frame after.
TEST_F(BroughtBackMessagesTest, ABulletTakenOutOfAFullPoolGetsItsLaunch)
{
  const int pool = 20, perFrame = 100, broadcasting = 205, fireAt = 200;
  const struct
  {
    const char* name;
    int launchAt;
    bool launchFirst;
  } cases[] = {
      {"sent Launch, then enabled", fireAt, true},
      {"enabled, then sent Launch", fireAt, false},
      {"enabled a frame before it is sent Launch", fireAt + 1, false},
  };
  WriteScript("Bullet.as", std::string(kEvents) +
                               "int moved; int launched;\n"
                               "void PlayerMoved() { ++moved; }\nvoid Launch() { ++launched; }\n");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStack();
    state = PushState();
    ScriptMessageBudget::ForgetRefusalsForTests();
    const std::string gun = "Gun" + std::to_string(&c - cases);
    const std::string launch = "  if (frame == " + std::to_string(c.launchAt) +
                               ")\n    BroadcastMessage(bullets[0], \"Launch\");  // arrives at its next update\n";
    WriteScript(gun + ".as",
                "int frame;\nint moved;\narray<GameObject@> bullets;\n\n"
                "void OnStart()\n{\n  for (int i = 0; i < " +
                    std::to_string(pool) +
                    "; ++i)\n    bullets.insertLast(GetGameObjectByName(\"Bullet\" + i, true));\n}\n\n"
                    "void OnUpdate()\n{\n  ++frame;\n  if (frame <= " +
                    std::to_string(broadcasting) + ")\n    for (int i = 0; i < " + std::to_string(perFrame) +
                    "; ++i)\n    {\n      BroadcastMessageToAll(\"PlayerMoved\");\n      ++moved;\n    }\n" +
                    (c.launchFirst ? launch : "") + "  if (frame == " + std::to_string(fireAt) +
                    ")\n  {\n    Component@ script = bullets[0].GetComponentByName(\"CScript\");\n"
                    "    script.setEnabled(true);\n  }\n" +
                    (c.launchFirst ? "" : launch) + "}\n\nvoid OnEnd() { }\n");
    std::vector<std::pair<std::string, std::string>> objects = {{"Gun", gun}};
    for (int i = 0; i < pool; ++i)
      objects.push_back({"Bullet" + std::to_string(i), "Bullet"});
    MakeLevel(objects, "Bullet");
    ResetLogForTests();
    Frames(broadcasting + 10);

    GameObject* shooter = Find("Gun");
    ASSERT_NE(shooter, nullptr);
    const std::uint64_t sent = static_cast<std::uint64_t>(IntOf(shooter, "moved")) * pool;
    EXPECT_EQ(sent, std::uint64_t{broadcasting} * perFrame * pool);
    std::uint64_t kept = 0;
    for (int i = 0; i < pool; ++i)
    {
      GameObject* bullet = Find("Bullet" + std::to_string(i));
      ASSERT_NE(bullet, nullptr);
      const CScript* script = ScriptOf(bullet);
      if (i == 0)
      {
        EXPECT_EQ(IntOf(bullet, "launched"), 1);
        EXPECT_TRUE(script->mMessageQueue.Empty());
        EXPECT_GE(IntOf(bullet, "moved"), static_cast<int>(kMaxWaitingMessages) - 1);
        kept += static_cast<std::uint64_t>(IntOf(bullet, "moved"));
      }
      else
      {
        // Still in the pool: its queue keeps the newest.
        EXPECT_EQ(script->mMessageQueue.Size(), kMaxWaitingMessages);
        kept += script->mMessageQueue.Size();
      }
    }
    EXPECT_EQ(kept + ScriptMessageBudget::GivenWay(), sent);
    EXPECT_EQ(CountLogLines("refused"), 0);
    EXPECT_EQ(CountLogLines("Launch to"), 0);
    EXPECT_GE(CountLogLines("Message PlayerMoved to Bullet"), 1);
  }
}

}  // namespace
