// Damaged maps and map-changing scripts, run as the sample game runs
// (headless, closed after a number of frames): each ends with 0 and the log
// names what was wrong. Under the sanitizer build a report also fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "objects/BlankState.h"
#include "persistence/MapWriter.h"
#include "script/CScript.h"
#include "script/Script.h"

namespace
{
// Each case writes its own map and script into the game folder, points Config.ini at it with
// WriteConfig, then runs the game headless and reads the log.
class HostileMapsTest : public HeadlessGame
{
public:
  // SwapTableOfStartMap edits StartMap.xml in the game folder, so the sample's start map is among
  // the files copied there.
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini", "StartMap.xml"}; }

  // `map`: one object running `script`, with the stored member values given
  // as (member, type name, size, text).
  struct Stored
  {
    const char* member;
    const char* type;
    // The stored value's size in bytes; the cases give 1 for bool and uint8.
    unsigned size;
    const char* text;
  };
  void WriteMap(const std::string& map, const std::string& script, const std::vector<Stored>& stored = {})
  {
    // The level exists only so the map writer can turn it into a file; once written, its property
    // table is rebuilt and it is shut down.
    auto* level = new BlankState();
    GameObject* object = level->mManagedObjects.Create(level, true, "Scripted");
    auto* component = new CScript();
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    auto* entry = new Script();
    entry->scriptName = script;
    entry->myCScript = component;
    for (const Stored& s : stored)
    {
      ScriptDefaultVarValue value;
      value.ASvar.name = s.member;
      value.ASvar.typeName = s.type;
      value.ASvar.dataSize = s.size;
      value.ASvar.isPrimitive = true;
      value.savedDefault = s.text;
      entry->globalVarDefaults.push_back(value);
    }
    component->scripts.push_back(entry);
    WriteMapFile(*level, (dir / map).string());
    level->RebuildPropertyTable();
    level->Shutdown();
    // The writer stores values, not texts: the texts go in by hand, as a
    // damaged or hand-edited file holds them.
    std::string text = ReadWholeFile(dir / map);
    size_t at = 0;
    for (const Stored& s : stored)
    {
      // The writer leaves each savedDefault empty, in the order the entries were pushed, so the
      // n-th empty element takes the n-th text; fewer empty elements than entries stops this
      // helper through ASSERT_NE.
      at = text.find("<savedDefault></savedDefault>", at);
      ASSERT_NE(at, std::string::npos);
      // 29 is the length of the empty pair: 14 for the opening tag plus 15 for the closing one.
      text.replace(at, 29, std::string("<savedDefault>") + s.text + "</savedDefault>");
      // Stepping past the element just written keeps an empty text, which leaves the pair
      // unchanged, from being found again.
      ++at;
    }
    std::ofstream(dir / map, std::ios::trunc | std::ios::binary) << text;
  }

  // The sample's start map with two entries of one object's component table
  // swapped, as a damaged file holds them.
  void SwapTableOfStartMap(const std::string& a, const std::string& b)
  {
    std::string text = ReadWholeFile(dir / "StartMap.xml");
    const std::string keyA = "<first>" + a + "</first>", keyB = "<first>" + b + "</first>";
    // Each object has its own lookup table, so tables are tried one by one until one holds both
    // keys.
    for (size_t open = text.find("<mComponentLookupTable"); open != std::string::npos;
         open = text.find("<mComponentLookupTable", open + 1))
    {
      const size_t close = text.find("</mComponentLookupTable>", open);
      // The slice stops just before the closing tag, and the edited slice is put back over the
      // same span.
      std::string table = text.substr(open, close - open);
      const size_t atA = table.find(keyA), atB = table.find(keyB);
      if (atA == std::string::npos || atB == std::string::npos)
        continue;
      // Keys of unequal length: the later one first, so the earlier stays put.
      if (atA > atB)
        table.replace(atA, keyA.size(), keyB).replace(atB, keyB.size(), keyA);
      else
        table.replace(atB, keyB.size(), keyA).replace(atA, keyA.size(), keyB);
      text.replace(open, close - open, table);
      std::ofstream(dir / "StartMap.xml", std::ios::trunc | std::ios::binary) << text;
      // Only the first object holding both keys is changed.
      return;
    }
    // FAIL records the failure and leaves this helper, so the case then runs on the unedited map.
    FAIL() << "no object holds both " << a << " and " << b;
  }
};

TEST_F(HostileMapsTest, EachEndsWhenClosedAndNamesTheCause)
{
  struct Case
  {
    const char* name;
    // Only captureless lambdas convert to this pointer, which is why each case passes the game in.
    void (*prepare)(HostileMapsTest& game);
    int frames;
    const char* named;  // a line of the log
  };
  const Case cases[] = {
      {"a component table filing a mesh renderer as the physics",
       [](HostileMapsTest& game) {
         game.SwapTableOfStartMap("CMeshRenderer", "CPhysics");
         game.WriteConfig("StartMap.xml");
       },
       30,
       "] Archive: object Ground: component table entries of another class dropped (CPhysics filed as "
       "CMeshRenderer, CMeshRenderer filed as CPhysics)\n"},
      {"a level that stacks itself as it starts",
       [](HostileMapsTest& game) {
         // Each stacked copy of Stack.xml loads itself again in OnStart, so the stack keeps
         // growing until the bound of 32 refuses it; 200 frames leave room for that.
         game.WriteMap("Stack.xml", "Stack.as");
         game.WriteScript("Stack.as",
                          "void OnStart() { LoadMapDontUnload('Stack.xml'); }\n"
                          "void OnUpdate() { }\nvoid OnEnd() { }\n");
         game.WriteConfig("Stack.xml");
       },
       200, "] LoadMapDontUnload Stack.xml refused: 32 maps are stacked already, the most a game may stack\n"},
      {"stored member values that are no values of their type",
       [](HostileMapsTest& game) {
         // "2" is no bool and 300 lies past uint8's 0 to 255; the log line checked here is the one
         // for flag.
         game.WriteMap("Stored.xml", "Stored.as", {{"flag", "bool", 1, "2"}, {"count", "uint8", 1, "300"}});
         game.WriteScript("Stored.as",
                          "bool flag; uint8 count;\n"
                          "void OnStart() { Log('flag ' + flag + ' count ' + count); }\n"
                          "void OnUpdate() { }\nvoid OnEnd() { }\n");
         game.WriteConfig("Stored.xml");
       },
       10, "] Saved value \"2\" of flag in Stored.as is not a bool; zeros are used\n"},
      {"a map command a level's OnEnd issues while LoadOnlyMap removes it",
       [](HostileMapsTest& game) {
         game.WriteMap("Other.xml", "Quiet.as");
         game.WriteMap("Third.xml", "Quiet.as");
         game.WriteMap("Only.xml", "Only.as");
         game.WriteScript("Quiet.as", "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
         // At frame 3 Only.xml is removed by LoadOnlyMap, and its OnEnd asks for Third.xml during
         // that removal; the case expects Third.xml to load exactly once.
         game.WriteScript("Only.as",
                          "int frames;\nvoid OnStart() { }\n"
                          "void OnUpdate() { if (++frames == 3) LoadOnlyMap('Other.xml'); }\n"
                          "void OnEnd() { LoadMap('Third.xml'); }\n");
         game.WriteConfig("Only.xml");
       },
       20, "] Loading new state from Third.xml ...\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Cases run in order in one folder, and each prepare writes the config its run starts from.
    c.prepare(*this);
    const HeadlessRun run = Run(c.frames);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    EXPECT_EQ(CountOf(out, c.named), 1u) << out.substr(out.find("Loading new state"), 3000);
    EXPECT_EQ(CountOf(out, "runtime error"), 0u);
    // This substring matches the report of any sanitizer, address or leak alike.
    EXPECT_EQ(CountOf(out, "Sanitizer"), 0u);
  }
}
}  // namespace
