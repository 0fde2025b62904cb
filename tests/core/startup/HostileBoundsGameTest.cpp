// Scripts that ask for work in loops, run as the sample game runs (headless,
// closed after a number of frames): map commands issued millions of times a
// frame, large messages to an object that never takes them, broadcasts to a
// thousand objects that never take them, input names made up every frame.
// Each game ends with 0 and one line names what was refused or gave way.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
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

// The count told as the game closes of all waiting messages that gave way.
std::uint64_t GivenWayInAll(const std::string& output)
{
  std::smatch found;
  if (!std::regex_search(output, found, std::regex("([0-9]+) waiting messages gave way to newer ones in all")))
    return 0;
  return std::stoull(found[1].str());
}

// What the sender counted it sent, from its line.
std::uint64_t SentBySender(const std::string& output)
{
  std::smatch found;
  if (!std::regex_search(output, found, std::regex("Sender sent ([0-9]+)")))
    return 0;
  return std::stoull(found[1].str());
}

// 400 messages of 64 KiB each a frame to a disabled object: 2,048 fit in the share
// of objects that are not updated, and the oldest give way to the rest.
TEST_F(HostileBoundsGameTest, LargeMessagesToADisabledObjectStopAtTheByteBound)
{
  WriteObjectsMap("Hostile.xml", {{"Sender", {"Sender.as"}}, {"Sink", {"Sink.as"}, false}});
  WriteScript("Sink.as", std::string(kEmptyEvents) + "void OnUpdate() { }\n");
  WriteScript("Sender.as",
              "int sent;\nvoid OnStart() { }\nvoid OnEnd() { Log('Sender sent ' + sent); }\n"
              "void OnUpdate() {\n  GameObject@ sink = GetGameObjectByName('Sink', true);\n"
              "  string big; big.resize(65536);\n"
              "  for (int i = 0; i < 400; ++i) { BroadcastMessage(sink, 'Big', any(big)); ++sent; }\n}\n");
  // Told the first time, each time the count has grown tenfold, and in all as the game closes.
  const HeadlessRun run = ExpectOneLine(8, " waiting messages gave way to newer ones in all, ");
  const int told = CountOf(run.output, " given way so far, the next line at ");
  EXPECT_GE(told, 1);
  EXPECT_EQ(CountOf(run.output,
                    "Message Big to Sink (Sink.as): the messages waiting for script components that are "
                    "not updated (disabled, or in a level under the top one) held "),
            told);
  EXPECT_EQ(CountOf(run.output, "refused"), 0);
  // Kept at most what 128 MiB holds of them, at least 2,040.
  const std::uint64_t sent = SentBySender(run.output);
  EXPECT_GE(sent, 3200u);
  const std::uint64_t givenWay = GivenWayInAll(run.output);
  EXPECT_GE(givenWay, sent - 2048u);
  EXPECT_LE(givenWay, sent - 2040u);
}

// 400,000 broadcasts a frame to a thousand disabled objects: 2,097,152 fit in
// their share, the oldest give way to the rest.
TEST_F(HostileBoundsGameTest, BroadcastsToAThousandDisabledObjectsStopAtTheCountBound)
{
  std::vector<Placed> objects = {{"Sender", {"Sender.as"}}};
  for (int i = 0; i < 1000; ++i)
    objects.push_back({"Still" + std::to_string(i), {"Still.as"}, false});
  WriteObjectsMap("Hostile.xml", objects);
  WriteScript("Still.as", std::string(kEmptyEvents) + "void OnUpdate() { }\n");
  WriteScript("Sender.as",
              "int sent;\nvoid OnStart() { }\nvoid OnEnd() { Log('Sender sent ' + sent); }\n"
              "void OnUpdate() { for (int i = 0; i < 400; ++i) { BroadcastMessageToAll('Ping'); "
              "sent += 1000; } }\n");
  const std::size_t share = ScriptMessageBudget::BoundsOf(MessageShare::Held).messages;
  const HeadlessRun run = ExpectOneLine(
      8, "): " + std::to_string(share) +
             " messages were already waiting for script components that are not updated (disabled, or in a level "
             "under the top one), so the 2049 oldest messages waiting there gave way to it, the first of them Ping; "
             "2049 given way so far");
  EXPECT_EQ(CountOf(run.output, "refused"), 0);
  const std::uint64_t sent = SentBySender(run.output);
  EXPECT_GE(sent, 3200000u);
  const std::uint64_t givenWay = GivenWayInAll(run.output);
  EXPECT_GE(givenWay, sent - share);
  EXPECT_LE(givenWay, sent - share + share / 1024 + 1);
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
