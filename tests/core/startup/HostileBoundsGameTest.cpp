// Scripts that ask for work in loops, run as the sample game runs (headless,
// closed after a number of frames): map commands issued millions of times a
// frame, large messages to an object that never takes them, broadcasts to a
// thousand objects that never take them, input names made up every frame.
// Each game ends with 0 and one line names what was refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "script/ScriptMessageBudget.h"

namespace
{
class HostileBoundsGameTest : public HeadlessGame
{
protected:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }

  // Runs the game; it must end with 0, without memory faults, and log `line` once.
  HeadlessRun ExpectOneLine(int frames, const std::string& line)
  {
    const HeadlessRun run = Run(frames);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
    EXPECT_EQ(CountOf(run.output, line), 1) << run.output.substr(0, 6000);
    EXPECT_EQ(CountOf(run.output, "AddressSanitizer"), 0);
    EXPECT_EQ(CountOf(run.output, "runtime error"), 0);
    return run;
  }
};

const char* const kEmptyEvents = "void OnStart() { }\nvoid OnEnd() { }\n";

TEST_F(HostileBoundsGameTest, MapCommandsInALoopLoadTheFirstAndDropTheRestWithOneLine)
{
  WriteScriptedMap("Level2.xml", {"Calm.as"});
  WriteScript("Calm.as", std::string(kEmptyEvents) + "void OnUpdate() { }\n");
  WriteScriptedMap("Hostile.xml", {"Hostile.as"});
  WriteScript("Hostile.as", std::string(kEmptyEvents) +
                                "void OnUpdate() { for (int i = 0; i < 300000; ++i) LoadMap('Level2.xml'); }\n");
  const HeadlessRun run = ExpectOneLine(4, "LoadMap Level2.xml dropped: LoadMap Level2.xml waits to run first");
  EXPECT_EQ(CountOf(run.output, " dropped: "), 1);
  EXPECT_EQ(CountOf(run.output, "Loading new state from Level2.xml"), 1);
}

TEST_F(HostileBoundsGameTest, LargeMessagesToADisabledObjectStopAtTheByteBound)
{
  WriteObjectsMap("Hostile.xml", {{"Sender", {"Sender.as"}}, {"Sink", {"Sink.as"}, false}});
  WriteScript("Sink.as", std::string(kEmptyEvents) + "void OnUpdate() { }\n");
  WriteScript("Sender.as", std::string(kEmptyEvents) +
                               "void OnUpdate() {\n  GameObject@ sink = GetGameObjectByName('Sink', true);\n"
                               "  string big; big.resize(65536);\n"
                               "  for (int i = 0; i < 400; ++i) BroadcastMessage(sink, 'Big', any(big));\n}\n");
  // Told at the 1st refusal, the 10th, the 100th...: each line names the sink.
  const HeadlessRun run = ExpectOneLine(8, "; 1 refusal of this kind so far, the next line at 10");
  const int told = CountOf(run.output, "refused");
  EXPECT_GE(told, 1);
  EXPECT_EQ(CountOf(run.output,
                    "Message Big to Sink (Sink.as) refused: the messages waiting for script components "
                    "that are not updated (disabled, or in a level under the top one) hold "),
            told);
}

TEST_F(HostileBoundsGameTest, BroadcastsToAThousandDisabledObjectsStopAtTheCountBound)
{
  std::vector<Placed> objects = {{"Sender", {"Sender.as"}}};
  for (int i = 0; i < 1000; ++i)
    objects.push_back({"Still" + std::to_string(i), {"Still.as"}, false});
  WriteObjectsMap("Hostile.xml", objects);
  WriteScript("Still.as", std::string(kEmptyEvents) + "void OnUpdate() { }\n");
  WriteScript("Sender.as", std::string(kEmptyEvents) +
                               "void OnUpdate() { for (int i = 0; i < 400; ++i) BroadcastMessageToAll('Ping'); }\n");
  // Told at the 1st refusal, the 10th, the 100th...: the line of the first.
  ExpectOneLine(8, "refused: " + std::to_string(ScriptMessageBudget::BoundsOf(MessageShare::Held).messages) +
                       " messages are already waiting for script components that are not updated (disabled, or in a "
                       "level under the top one); 1 refusal of this kind so far");
}

TEST_F(HostileBoundsGameTest, InputNamesMadeUpEveryFrameAreToldOnce)
{
  WriteScriptedMap("Hostile.xml", {"Hostile.as"});
  WriteScript("Hostile.as", std::string(kEmptyEvents) +
                                "int frame;\nvoid OnUpdate() {\n  ++frame;\n"
                                "  for (int i = 0; i < 5000; ++i) GetValue(0, 'Made' + frame + '_' + i);\n}\n");
  const HeadlessRun run = ExpectOneLine(6, "unbound names were told already, further ones are not told");
  // The first 256 names are told once each, and then that line.
  EXPECT_EQ(CountOf(run.output, "Could not find input name: Made"), 257);
  EXPECT_EQ(CountOf(run.output, "Could not find input name: Made1_0 "), 1);
}

}  // namespace
