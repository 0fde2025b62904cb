// Includes and collisions run as the sample game runs (headless, closed after
// a number of frames or by the script): an include mended while the game
// runs is built when the map is loaded again; an include that cannot be read
// is named by the script and line that include it; and contacts reach a
// script whose collision method's name came first as a message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "HeadlessGame.h"
#include "objects/CTransform.h"
#include "physics/CPhysics.h"

namespace
{
class IncludesGameTest : public HeadlessGame
{
protected:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }
};

// The map reloads itself every frame; its script includes a file that does
// not build. Once the failure is in the log the test mends the include, and
// the script, built at the next load, ends the game. The failure is told
// once, not at every load.
TEST_F(IncludesGameTest, AnIncludeMendedWhileTheGameRunsIsBuiltAtTheNextLoad)
{
  WriteScriptedMap("Spin.xml", {"Reloader.as", "Spinner.as"});
  WriteScript("Reloader.as", "void OnStart() { LoadMap('Spin.xml'); }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  WriteScript("Inc.inc", "int spin() { return broken; }\n");
  WriteScript("Spinner.as",
              "#include \"Assets/Scripts/Inc.inc\"\n"
              "void OnStart() { Log('spinning ' + spin()); Exit(); }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  HeadlessRun run;
  std::atomic<bool> ended = false;
  // No frame count ends this game: the mended script does (or the run's
  // ten minutes, far beyond its work).
  std::thread game([&] {
    run = Run(1000000000);
    ended = true;
  });
  const std::string failed = "ERROR - Errors found in script Spinner.as while building";
  while (CountOf(ReadWholeFile(dir / "run.log"), failed) == 0 && !ended)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WriteScript("Inc.inc", "int spin() { return 7; }\n");
  game.join();
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
  // The close comes after the frame: a load or two more may start it again.
  EXPECT_GE(CountOf(run.output, "] spinning 7\n"), 1) << run.output.substr(0, 6000);
  EXPECT_EQ(CountOf(run.output, failed), 1) << run.output.substr(0, 6000);
}

// Each include that cannot be read ends in one line naming the including
// file and line and the include by its path in the game folder; the game
// runs on.
TEST_F(IncludesGameTest, WhatCannotBeIncludedIsNamedByItsLine)
{
  const struct
  {
    const char* name;
    std::string script;  // Spinner.as before its callbacks
    std::string line;
  } cases[] = {
      {"a missing include", "#include \"Assets/Scripts/Gone.inc\"\n",
       "] ERR0 Spinner.as[1,1] Failed to open script file 'Assets/Scripts/Gone.inc'\n"},
      {"an error inside an include", "\n#include \"Assets/Scripts/Faulty.inc\"\n",
       "] ERR0 Assets/Scripts/Faulty.inc[2,14] "},
      {"an include outside the game folder", "#include \"../../../../../../../../../etc/passwd\"\n",
       "] ERR0 Spinner.as[1,1] Include '../../../../../../../../../etc/passwd' leads outside the game folder: not "
       "read\n"},
  };
  WriteScript("Faulty.inc", "int faulty() {\n  return 1 + nothing;\n}\n");
  WriteScriptedMap("Inc.xml", {"Spinner.as"});
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    WriteScript("Spinner.as", c.script + "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
    const HeadlessRun run = Run(3);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
    EXPECT_EQ(CountOf(run.output, c.line), 1) << run.output.substr(0, 6000);
    EXPECT_EQ(CountOf(run.output, dir.string()), 0) << run.output.substr(0, 6000);
  }
}

// A box with a script that declares OnCollisionEnter twice (the record and
// an int) is sent "OnCollisionEnter" as a message first, and only then put
// on the ground: its contacts still reach the collision method.
TEST_F(IncludesGameTest, ContactsReachAScriptAfterAMessageOfTheirName)
{
  auto* level = new BlankState();
  std::memset(level->collisionTable, 0, sizeof(level->collisionTable));
  level->collisionTable[0][0] = true;
  GameObject* ground = level->mManagedObjects.Create(level, true, "Ground");
  ground->transform->scale = XMFLOAT3(20.0f, 1.0f, 1.0f);
  ground->AddComponent<CPhysics>()->SetMass(0.0f);
  GameObject* box = level->mManagedObjects.Create(level, true, "Box");
  box->transform->position = XMFLOAT3(100.0f, 0.9f, 0.0f);  // over nothing until armed
  box->AddComponent<CPhysics>()->SetMass(1.0f);
  auto* component = new CScript();
  component->SetDefaults();
  box->AddComponent(component, false, "CScript");
  auto* script = new Script();
  script->scriptName = "TwoEnters.as";
  script->myCScript = component;
  component->scripts.push_back(script);
  WriteMapFile(*level, (dir / "Bump.xml").string());
  level->RebuildPropertyTable();
  level->Shutdown();
  WriteConfig("Bump.xml");
  WriteScript("TwoEnters.as",
              "int bumps;\n"
              "void OnStart() { BroadcastMessage(gameObject, 'OnCollisionEnter'); BroadcastMessage(gameObject, "
              "'Arm'); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { Log('bumps ' + (bumps > 0 ? 'some' : 'none')); }\n"
              "void Arm() { transform.position.x = 0; transform.position.y = 0.9f; Log('armed'); }\n"
              "void OnCollisionEnter(CollisionData@+ data) { bumps++; }\n"
              "void OnCollisionEnter(int n) { Log('number'); }\n");
  const HeadlessRun run = Run(60);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
  EXPECT_EQ(CountOf(run.output, "] armed\n"), 1) << run.output.substr(0, 6000);
  EXPECT_EQ(CountOf(run.output, "] bumps some\n"), 1) << run.output.substr(0, 6000);
  EXPECT_EQ(CountOf(run.output, "number"), 0);
}

// A variable an include declares outside any class belongs to the built
// script, which lasts the whole run: each script that includes the file has
// its own copy, and it keeps its value when the map is loaded again. A
// variable at the top of the script file is a member of its instance and
// starts afresh with each load.
TEST_F(IncludesGameTest, AnIncludesVariablesLastTheRunForEachScriptThatIncludesIt)
{
  WriteScriptedMap("Keep.xml", {"Other.as", "Counter.as"});
  WriteScript("State.inc", "int visits = 0;\nstring trail = 'start';\n");
  WriteScript("Other.as",
              "#include \"Assets/Scripts/State.inc\"\n"
              "void OnStart() { visits += 10; Log('other ' + visits); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n");
  WriteScript("Counter.as",
              "#include \"Assets/Scripts/State.inc\"\n"
              "int mine = 0;\n"
              "void OnStart()\n{\n"
              "  visits++; mine++; trail += '-' + visits;\n"
              "  Log('counter ' + visits + ' mine ' + mine + ' ' + trail);\n"
              "  if (visits < 3) LoadMap('Keep.xml'); else Exit();\n}\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n");
  const HeadlessRun run = Run(600);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
  for (const char* line : {"] other 10\n", "] other 20\n", "] other 30\n", "] counter 1 mine 1 start-1\n",
                           "] counter 2 mine 1 start-1-2\n", "] counter 3 mine 1 start-1-2-3\n"})
    EXPECT_EQ(CountOf(run.output, line), 1) << line << run.output.substr(0, 6000);
}

}  // namespace
