// A game that keeps objects disabled in a pool and broadcasts to all every
// frame, run as the sample game runs (headless, closed after a number of
// frames), for longer than the pooled queues take to fill their own bound or
// their share of the game's budget: a live object still gets every message,
// the pooled queues keep the newest messages, the oldest giving way, counted
// and told, and a pooled object brought back gets the message sent just
// before it was, and all it kept.
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "script/ScriptMessageBudget.h"
#include "script/ScriptMessages.h"

namespace
{

class PooledMessagesGameTest : public OwnScriptsGame
{
protected:
  // A map with a Sender, a Receiver and `pooled` disabled objects. The
  // sender broadcasts PlayerMoved `perFrame` times a frame and sends the
  // receiver one Hit a frame for `sending` frames, then sends every pooled
  // object a Launch and enables it, as a game takes one out of its pool; the
  // game runs a few frames more, so all that waits is delivered.
  HeadlessRun RunPool(int pooled, int perFrame, int sending)
  {
    std::vector<Placed> objects = {{"Receiver", {"Receiver.as"}}, {"Sender", {"Sender.as"}}};
    for (int i = 0; i < pooled; ++i)
      objects.push_back({"Pooled" + std::to_string(i), {"Pooled.as"}, false});
    WriteObjectsMap("Pool.xml", objects);
    const std::string events = "void OnStart() { }\nvoid OnUpdate() { }\n";
    WriteScript("Receiver.as", events +
                                   "int hits; int moved;\nvoid Hit() { ++hits; }\n"
                                   "void PlayerMoved() { ++moved; }\n"
                                   "void OnEnd() { Log('Receiver hits ' + hits + ' moved ' + moved); }\n");
    WriteScript("Pooled.as", events +
                                 "int moved; int launched;\nvoid PlayerMoved() { ++moved; }\n"
                                 "void Launch() { ++launched; }\n"
                                 "void OnEnd() { Log(gameObject.GetName() + ' kept ' + moved + ' launched ' + "
                                 "launched); }\n");
    WriteScript("Sender.as",
                "int frame; int hits; int moved;\nGameObject@ receiver;\n"
                "void OnStart() { @receiver = GetGameObjectByName('Receiver', true); }\n"
                "void OnUpdate() {\n  ++frame;\n"
                "  if (frame <= " +
                    std::to_string(sending) +
                    ") {\n"
                    "    for (int i = 0; i < " +
                    std::to_string(perFrame) +
                    "; ++i) { BroadcastMessageToAll('PlayerMoved'); ++moved; }\n"
                    "    BroadcastMessage(receiver, 'Hit'); ++hits;\n  }\n"
                    "  if (frame == " +
                    std::to_string(sending + 1) +
                    ")\n"
                    "    for (int i = 0; i < " +
                    std::to_string(pooled) +
                    "; ++i) {\n"
                    "      GameObject@ shot = GetGameObjectByName('Pooled' + i, true);\n"
                    "      BroadcastMessage(shot, 'Launch');\n"
                    "      shot.GetComponentByName('CScript').setEnabled(true);\n    }\n}\n"
                    "void OnEnd() { Log('Sender hits ' + hits + ' moved ' + moved); }\n");
    const HeadlessRun run = Run(sending + 5);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    return run;
  }

  // The messages the pooled objects kept, from their lines, one count each;
  // each must have been launched once.
  static std::vector<long> Kept(const std::string& output)
  {
    std::vector<long> kept;
    const std::regex line("Pooled[0-9]+ kept ([0-9]+) launched ([0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    {
      kept.push_back(std::stol((*it)[1].str()));
      EXPECT_EQ((*it)[2].str(), "1") << it->str();
    }
    return kept;
  }

  // The count told as the game closes of all messages that gave way.
  static std::uint64_t GivenWayInAll(const std::string& output)
  {
    std::smatch found;
    if (!std::regex_search(output, found, std::regex("([0-9]+) waiting messages gave way to newer ones in all")))
      return 0;
    return std::stoull(found[1].str());
  }
};

// A pool of a hundred, as a game keeps enemies or bullets, and a hundred
// broadcasts a frame: each pooled queue reaches its own bound in 164 frames
// and keeps the newest from then on.
TEST_F(PooledMessagesGameTest, ALiveObjectGetsEveryMessageWhilePooledQueuesKeepTheNewest)
{
  const int sending = 200;
  const HeadlessRun run = RunPool(100, 100, sending);
  EXPECT_EQ(CountOf(run.output, "Sender hits 200 moved 20000"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "Receiver hits 200 moved 20000"), 1) << Tail(run.output);
  // Each kept its queue's bound, the Launch in it: 20,001 posts, 3,617 given way.
  const std::vector<long> kept = Kept(run.output);
  EXPECT_EQ(kept, std::vector<long>(100, static_cast<long>(kMaxWaitingMessages) - 1));
  EXPECT_EQ(GivenWayInAll(run.output), 361700u) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "refused"), 0);
  // Told at the 1st, 10th... 100,000th, then the rest as the game closes.
  EXPECT_EQ(CountOf(run.output,
                    "messages were already waiting for it, so the 1 oldest message waiting there gave way "
                    "to it, the first of them PlayerMoved; "),
            6);
  EXPECT_EQ(CountOf(run.output, "Message PlayerMoved to Pooled"), 6);
  EXPECT_EQ(CountOf(run.output, "; 100000 given way so far, the next line at 1000000"), 1);
  EXPECT_EQ(CountOf(run.output,
                    "361700 waiting messages gave way to newer ones in all, 261700 of them since the last "
                    "line"),
            1);
  EXPECT_EQ(CountOf(run.output, "to Receiver"), 0);
}

// A thousand pooled objects and four hundred broadcasts a frame: the pooled
// queues fill their share of the game's budget in six frames; from then on
// the oldest messages of the whole pool give way. Brought back, each gets
// its Launch, and what they kept and what gave way add up to what was sent.
TEST_F(PooledMessagesGameTest, AThousandPooledObjectsKeepToTheirShareAndTheLiveOneGetsEverything)
{
  const int pooled = 1000, perFrame = 400, sending = 30;
  const HeadlessRun run = RunPool(pooled, perFrame, sending);
  EXPECT_EQ(CountOf(run.output, "Receiver hits 30 moved 12000"), 1) << Tail(run.output);
  const std::vector<long> kept = Kept(run.output);
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(pooled));
  std::uint64_t total = 0;
  for (long k : kept)
    total += static_cast<std::uint64_t>(k);
  const std::size_t share = ScriptMessageBudget::BoundsOf(MessageShare::Held).messages;
  EXPECT_LE(total, share);
  EXPECT_GE(total, share - share / 1024 - 1 - pooled);
  const std::uint64_t sent = std::uint64_t{sending} * perFrame * pooled;
  EXPECT_EQ(total + GivenWayInAll(run.output), sent) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "refused"), 0);
  EXPECT_GE(CountOf(run.output, "Message PlayerMoved to Pooled"), 1);
  EXPECT_EQ(CountOf(run.output, "Message PlayerMoved to Pooled"),
            CountOf(run.output, "(Pooled.as): " + std::to_string(share) +
                                    " messages were already waiting for script components that are not updated "
                                    "(disabled, or in a level under the top one), so the "));
  EXPECT_EQ(CountOf(run.output, "to Receiver"), 0);
}

}  // namespace
