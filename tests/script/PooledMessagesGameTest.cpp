// A game that keeps objects disabled in a pool and broadcasts to all every
// frame, run as the sample game runs (headless, closed after a number of
// frames), for longer than the pooled queues take to fill what the whole
// game's messages were once allowed (1,048,576): a live object still gets
// every message, the pooled queues stop at their own bound or at their
// share, the lines name the pooled objects and the message they lost, and a
// pooled object brought back gets all it kept.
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
  // receiver one Hit a frame for `sending` frames, then enables every pooled
  // object; the game runs a few frames more, so all that waits is delivered.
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
                                 "int moved;\nvoid PlayerMoved() { ++moved; }\n"
                                 "void OnEnd() { if (moved > 0) Log(gameObject.GetName() + ' kept ' + moved); }\n");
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
                    "      Component@ script = GetGameObjectByName('Pooled' + i, true).GetComponentByName('CScript');\n"
                    "      script.setEnabled(true);\n    }\n}\n"
                    "void OnEnd() { Log('Sender hits ' + hits + ' moved ' + moved); }\n");
    const HeadlessRun run = Run(sending + 5);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    return run;
  }

  // The messages the pooled objects kept, from their lines, one count each.
  static std::vector<long> Kept(const std::string& output)
  {
    std::vector<long> kept;
    const std::regex line("Pooled[0-9]+ kept ([0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
      kept.push_back(std::stol((*it)[1].str()));
    return kept;
  }
};

// A pool of a hundred, as a game keeps enemies or bullets, and a hundred
// broadcasts a frame: the pooled queues pass a million messages together in
// 105 frames and each its own bound in 164.
TEST_F(PooledMessagesGameTest, ALiveObjectGetsEveryMessageWhilePooledQueuesStopAtTheirOwnBound)
{
  const int sending = 200;
  const HeadlessRun run = RunPool(100, 100, sending);
  EXPECT_EQ(CountOf(run.output, "Sender hits 200 moved 20000"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "Receiver hits 200 moved 20000"), 1) << Tail(run.output);
  // Each pooled object kept its queue's whole bound, and was told once.
  const std::vector<long> kept = Kept(run.output);
  EXPECT_EQ(kept, std::vector<long>(100, static_cast<long>(kMaxWaitingMessages)));
  EXPECT_EQ(CountOf(run.output, "refused"), 100);
  EXPECT_EQ(CountOf(run.output,
                    "Message PlayerMoved to Pooled0 (Pooled.as) refused: 16384 messages are already "
                    "waiting for it"),
            1);
  EXPECT_EQ(CountOf(run.output, "to Receiver"), 0);
}

// A thousand pooled objects and four hundred broadcasts a frame: the pooled
// queues fill their share of the game's budget in six frames and are
// refused for the rest, told at the 1st, 10th, 100th... refusal. Brought
// back, they deliver exactly what that share holds.
TEST_F(PooledMessagesGameTest, AThousandPooledObjectsStopAtTheirShareAndTheLiveOneGetsEverything)
{
  const int pooled = 1000, perFrame = 400, sending = 30;
  const HeadlessRun run = RunPool(pooled, perFrame, sending);
  EXPECT_EQ(CountOf(run.output, "Receiver hits 30 moved 12000"), 1) << Tail(run.output);
  const std::vector<long> kept = Kept(run.output);
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(pooled));
  long total = 0;
  for (long k : kept)
    total += k;
  const std::size_t share = ScriptMessageBudget::BoundsOf(MessageShare::Held).messages;
  EXPECT_EQ(total, static_cast<long>(share));
  // 12,000,000 posts to pooled objects, 2,097,152 kept: 9,902,848 refused,
  // told at the 1st, 10th... 1,000,000th.
  const std::string why = "refused: " + std::to_string(share) +
                          " messages are already waiting for script components that are not updated (disabled, or "
                          "in a level under the top one); ";
  EXPECT_EQ(CountOf(run.output, "refused"), 7) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, why), 7);
  EXPECT_EQ(CountOf(run.output, "Message PlayerMoved to Pooled"), 7);
  EXPECT_EQ(CountOf(run.output, why + "1 refusal of this kind so far, the next line at 10"), 1);
  EXPECT_EQ(CountOf(run.output, "1000000 refusals of this kind so far, the next line at 10000000"), 1);
  EXPECT_EQ(CountOf(run.output, "to Receiver"), 0);
}

}  // namespace
