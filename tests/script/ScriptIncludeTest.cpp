// Included files: a failed build is tried again once any file it read has
// changed (an include, or an include of an include), and not before; a file
// that cannot be included is named with the file and the line that include
// it; errors inside an include name it relative to the game folder; an
// include may not lead outside the game folder; and an include's globals may
// name globals declared further down.
#include "ScriptTestSupport.h"

namespace
{

class ScriptIncludeTest : public ScriptTest
{
protected:
  // Messages since the test began that contain `text`.
  static int Count(const std::string& text)
  {
    int n = 0;
    for (const std::string& message : Messages())
      n += message.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
};

// A script whose include (or whose include's include) does not build, asked
// for again and again as every object and every load of a map asks: reported
// once; the include mended on disk, the next request builds it.
TEST_F(ScriptIncludeTest, AMendedIncludeIsBuiltOnTheNextRequest)
{
  const struct
  {
    const char* name;
    const char* broken;  // the file mended after the first requests
    std::string before;  // its text at first (absent when empty)
    std::string after;   // its mended text
    std::vector<std::pair<std::string, std::string>> others;
  } cases[] = {
      {"an include that does not build", "SpinnerA.inc", "int spin() { return ; }\n", "int spin() { return 1; }\n", {}},
      {"an include of an include",
       "SpinnerB2.inc",
       "int spin() { return oops; }\n",
       "int spin() { return 2; }\n",
       {{"SpinnerB1.inc", "#include \"Assets/Scripts/SpinnerB2.inc\"\n"}}},
      {"an include not there at first", "SpinnerC.inc", "", "int spin() { return 3; }\n", {}},
  };
  ScriptObjectsPool* pool = ScriptObjectsPool::GetInstance();
  char script = 'A';
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string name = std::string("Spinner") + script++;
    for (const auto& [file, text] : c.others)
      WriteScript(file, text);
    if (!c.before.empty())
      WriteScript(c.broken, c.before);
    const std::string first = c.others.empty() ? c.broken : c.others.front().first;
    WriteScript(name + ".as", "#include \"Assets/Scripts/" + first + "\"\nint spun = spin();\n" + Callbacks(name));
    for (int load = 0; load < 3; ++load)
      EXPECT_EQ(pool->GetScriptClass(name), nullptr);
    EXPECT_EQ(Count("Could not build module") + Count("Errors found in script " + name + ".as"), 1);
    WriteScript(c.broken, c.after);
    EXPECT_NE(pool->GetScriptClass(name), nullptr);
  }
}

// A file that cannot be included is named with the script (or include) and
// the line that includes it, by its path in the game folder; an error inside
// an include names the include by the same path.
TEST_F(ScriptIncludeTest, WhatCannotBeIncludedIsNamedWithTheIncludingLine)
{
  WriteScript("Nested.inc", "int nested() { return 1; }\n\n#include \"Assets/Scripts/Gone.inc\"\n");
  WriteScript("Faulty.inc", "int faulty()\n{\n  return nothing;\n}\n");
  const struct
  {
    const char* script;
    std::string text;
    std::string line;
  } cases[] = {
      {"MissingFirst", "#include \"Assets/Scripts/Gone.inc\"\n",
       "ERR0 MissingFirst.as[1,1] Failed to open script file 'Assets/Scripts/Gone.inc'"},
      {"MissingLater", "int a;\n// #include \"Assets/Scripts/Gone.inc\"\n  #include \"Assets/Scripts/Gone.inc\"\n",
       "ERR0 MissingLater.as[3,3] Failed to open script file 'Assets/Scripts/Gone.inc'"},
      {"MissingNested", "#include \"Assets/Scripts/Nested.inc\"\n",
       "ERR0 Assets/Scripts/Nested.inc[3,1] Failed to open script file 'Assets/Scripts/Gone.inc'"},
      {"MissingDotted", "#include \"./Assets/Scripts/../Scripts/Gone.inc\"\n",
       "ERR0 MissingDotted.as[1,1] Failed to open script file 'Assets/Scripts/Gone.inc'"},
      {"ErrorInside", "#include \"Assets/Scripts/Faulty.inc\"\n", "ERR0 Assets/Scripts/Faulty.inc[3,10] "},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    ResetLogForTests();
    WriteScript(std::string(c.script) + ".as", c.text + Callbacks(c.script));
    EXPECT_EQ(ScriptObjectsPool::GetInstance()->GetScriptClass(c.script), nullptr);
    EXPECT_EQ(Count(c.line), 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Count(kScriptPrologue), 0);
    EXPECT_EQ(Count(mDir.string()), 0);
  }
}

// An include names a file in the game folder: one that leads out of it (a
// climb, an absolute path, a link) is not read, with one line, and the
// script does not build. A link that stays inside is read.
TEST_F(ScriptIncludeTest, AnIncludeLeadingOutOfTheGameFolderIsNotRead)
{
  namespace fs = std::filesystem;
  const fs::path outside = mDir.parent_path() / "Outside.inc";
  std::ofstream(outside) << "int outside() { return 7; }\n";
  fs::remove(mDir / "Assets/Scripts/LinkOut.inc");
  fs::create_symlink(outside, mDir / "Assets/Scripts/LinkOut.inc");
  WriteScript("Real.inc", "int outside() { return 8; }\n");
  fs::remove(mDir / "Assets/Scripts/LinkIn.inc");
  fs::create_symlink(mDir / "Assets/Scripts/Real.inc", mDir / "Assets/Scripts/LinkIn.inc");
  const struct
  {
    const char* script;
    std::string include;
    bool builds;
  } cases[] = {
      {"ClimbsOut", "../Outside.inc", false},
      {"ClimbsFar", "Assets/../../../../../../../../etc/passwd", false},
      {"Absolute", outside.string(), false},
      {"LinksOut", "Assets/Scripts/LinkOut.inc", false},
      {"LinksIn", "Assets/Scripts/LinkIn.inc", true},
      {"AbsoluteInside", (mDir / "Assets/Scripts/Real.inc").string(), true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    ResetLogForTests();
    WriteScript(std::string(c.script) + ".as",
                "#include \"" + c.include + "\"\nint seen = outside();\n" + Callbacks(c.script));
    ScriptClassInfo* info = ScriptObjectsPool::GetInstance()->GetScriptClass(c.script);
    EXPECT_EQ(info != nullptr, c.builds) << ::testing::PrintToString(Messages());
    const std::string refused = "ERR0 " + std::string(c.script) + ".as[1,1] Include '" + c.include +
                                "' leads outside the game folder: not read";
    EXPECT_EQ(Count(refused), c.builds ? 0 : 1) << ::testing::PrintToString(Messages());
  }
  fs::remove(outside);
}

// A message named like the collision method comes before the first contact,
// to a class that declares the collision method and another of that name:
// the message calls neither (the name is overloaded), and every contact
// still reaches the collision method.
TEST_F(ScriptIncludeTest, CollisionsReachTheirMethodAfterAMessageOfItsName)
{
  WriteScript("TwoEnters.as", Callbacks("two") +
                                  "void OnCollisionEnter(CollisionData@+ data) { Log('bump'); }\n"
                                  "void OnCollisionEnter(int n) { Log('number'); }\n");
  WriteScript("OneEnter.as", Callbacks("one") + "void OnCollisionEnter(CollisionData@ data) { Log('touch'); }\n");
  for (const char* script : {"TwoEnters", "OneEnter"})
  {
    SCOPED_TRACE(script);
    CScript* component = MakeScripted();
    component->AddScript(script);
    component->Update();  // contacts reach a started script
    ResetLogForTests();
    component->SendScriptMessage("OnCollisionEnter", nullptr);
    for (int contact = 0; contact < 3; ++contact)
      component->OnCollisionEnter(CollisionData());
    component->SendScriptMessage("OnCollisionEnter", nullptr);
    component->OnCollisionEnter(CollisionData());
    EXPECT_EQ(Count("bump") + Count("touch"), 4) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Count("number"), 0);
  }
}

// An include's globals may name globals declared further down in it, as
// constants of a game's tuning often do: each reads the value it was given,
// in either order, whether constant or not.
TEST_F(ScriptIncludeTest, GlobalsNameGlobalsDeclaredFurtherDown)
{
  const struct
  {
    const char* name;
    const char* include;
  } cases[] = {
      {"constants named before their declaration",
       "const int kMaxHealth = kBaseHealth * 2;\nconst int kBaseHealth = 50;\n"},
      {"constants in order", "const int kBaseHealth = 50;\nconst int kMaxHealth = kBaseHealth * 2;\n"},
      {"variables named before their declaration", "int kMaxHealth = kBaseHealth * 2;\nint kBaseHealth = 50;\n"},
      {"a constant naming a variable further down", "const int kMaxHealth = kBaseHealth * 2;\nint kBaseHealth = 50;\n"},
      {"a chain in a namespace",
       "namespace Tuning { const int kMax = kDouble; const int kDouble = kBase * 2; const int kBase = 50; }\n"
       "const int kMaxHealth = Tuning::kMax;\nconst int kBaseHealth = Tuning::kBase;\n"},
  };
  char script = 'A';
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string name = std::string("Health") + script++;
    WriteScript(name + ".inc", c.include);
    WriteScript(name + ".as", "#include \"Assets/Scripts/" + name +
                                  ".inc\"\nint maxHealth = kMaxHealth;\nint baseHealth = kBaseHealth;\n" +
                                  Callbacks(name));
    Script* built = MakeScriptedAndUpdate(name)->scripts[0];
    ASSERT_TRUE(built->Started()) << ::testing::PrintToString(Messages());
    const void* maxHealth = Member(built, "maxHealth");
    const void* baseHealth = Member(built, "baseHealth");
    ASSERT_TRUE(maxHealth && baseHealth);
    EXPECT_EQ(*static_cast<const int*>(maxHealth), 100);
    EXPECT_EQ(*static_cast<const int*>(baseHealth), 50);
    EXPECT_EQ(Count("ERR"), 0) << ::testing::PrintToString(Messages());
  }
}

}  // namespace
