// A game's log, as the game runs headless and closes: a line a script logs
// again and again with others between, a map restarted again and again, and
// two scripts that throw every frame. What the game says is written every
// time; the two errors are folded, and by the time the game has closed the
// lines written and the counts told of each add up to its copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessGame.h"

namespace
{
// The player respawns every third frame, with a score line every frame, and
// restarts its map after 20 frames; each copy of the map tells how often it
// respawned.
const char* const kPlayer = R"(int frames;
int respawns;
void OnStart() { }
void OnUpdate()
{
  frames++;
  if (frames % 3 == 0)
  {
    respawns++;
    Log('Player respawned');
  }
  Log('score ' + frames * 10);
  if (frames == 20)
    ReloadMap();
}
void OnEnd() { Log('respawns on this map: ' + respawns); }
)";

// Throws every frame; tells at its end how often it tried.
std::string Thrower(const std::string& name, const std::string& fault)
{
  return "int zero;\nGameObject@ nobody;\nint tries;\nvoid OnStart() { }\n"
         "void OnUpdate()\n{\n  tries++;\n  " +
         fault + "\n}\nvoid OnEnd() { Log('" + name + " tried ' + tries + ' times'); }\n";
}

// The log lines of a run's output, without their time stamps (a script's call
// stack, printed beside its line, is left out).
std::vector<std::string> LogLines(const std::string& output)
{
  std::vector<std::string> lines;
  const std::regex stamped(R"(\[\d\d:\d\d:\d\d\] (.*))");
  std::smatch match;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, match, stamped))
      lines.push_back(match[1]);
  return lines;
}

// The sum of the numbers `pattern` (one group) finds in whole lines.
std::uint64_t SumOf(const std::vector<std::string>& lines, const std::regex& pattern)
{
  std::uint64_t sum = 0;
  std::smatch match;
  for (const std::string& line : lines)
    if (std::regex_match(line, match, pattern))
      sum += std::stoull(match[1]);
  return sum;
}

std::uint64_t Lines(const std::vector<std::string>& lines, const std::string& line)
{
  return static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), line));
}

class LogRepeatsGameTest : public OwnScriptsGame
{};

TEST_F(LogRepeatsGameTest, WhatTheGameSaysIsWrittenAndEveryErrorIsAccountedFor)
{
  WriteScript("Player.as", kPlayer);
  WriteScript("Turret.as", Thrower("Turret", "int shot = 1 / zero;"));
  WriteScript("Drone.as", Thrower("Drone", "nobody.GetName();"));
  WriteObjectsMap("Arena.xml", {{"Player", {"Player.as"}}, {"Turret", {"Turret.as"}}, {"Drone", {"Drone.as"}}});
  const HeadlessRun run = Run(302);
  ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
  const std::vector<std::string> lines = LogLines(run.output);

  // Every load of the map, every respawn and every copy's end is written;
  // the frames alone decide how many there are.
  const std::uint64_t loads = Lines(lines, "Loading new state from Arena.xml ...");
  EXPECT_GE(loads, 14u) << Tail(run.output);
  const std::regex ended(R"(respawns on this map: (\d+))");
  std::uint64_t ends = 0;
  for (const std::string& line : lines)
    ends += std::regex_match(line, ended) ? 1 : 0;
  EXPECT_EQ(ends, loads);
  EXPECT_EQ(Lines(lines, "Player respawned"), SumOf(lines, ended));
  EXPECT_GE(Lines(lines, "Player respawned"), 6 * (loads - 1));
  EXPECT_GE(Lines(lines, "score 200"), loads - 1);
  EXPECT_EQ(Lines(lines, "<< Omitted repeat messages >>"), 0u);

  // Each error: what was written of it and the counts told of it are the
  // copies its script made, however the copies fell about the window.
  for (const char* thrower : {"Turret", "Drone"})
  {
    SCOPED_TRACE(thrower);
    const std::uint64_t tries = SumOf(lines, std::regex(std::string(thrower) + R"( tried (\d+) times)"));
    EXPECT_GE(tries, 300u);
    std::string error;
    for (const std::string& line : lines)
      if (line.find("ERROR - exception") != std::string::npos &&
          line.find(std::string(thrower) + ".as") != std::string::npos && line.rfind("<<", 0) != 0)
      {
        error = line;
        break;
      }
    ASSERT_FALSE(error.empty()) << Tail(run.output);
    const std::uint64_t written = Lines(lines, error);
    std::uint64_t told = 0;
    for (const std::string& line : lines)
      if (line.rfind("<< Repeated ", 0) == 0 && line.ends_with(" more times: " + error + " >>"))
        told += std::stoull(line.substr(std::string("<< Repeated ").size()));
    EXPECT_GE(written, 5u);
    EXPECT_EQ(written + told, tries) << error;
  }
}
}  // namespace
