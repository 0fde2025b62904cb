// Broken script text that would send the script builder add-on's scan past
// the end of the text: refused with a compiler-style line, the build fails
// as for any compile error, and the game carries on.
#include <memory>

#include "ScriptTestSupport.h"

namespace
{
struct BrokenText
{
  const char* name;
  const char* script;    // the script file, before the usual callbacks
  const char* included;  // the text of Assets/Scripts/<name>.inc, or null
  const char* logged;    // the compiler-style line, after "ERR0 <section>["
};

const BrokenText kBrokenTexts[] = {
    // A """ string never closed runs to the end, one past the wrapper's brace.
    {"HeredocAfterMetadata", "[\"\"\"i", nullptr, "Unterminated string at the end of the section"},
    {"OpenHeredoc", "int a;\nstring s = \"\"\"never closed;\n", nullptr,
     "Unterminated string at the end of the section"},
    // An included file has no brace after it: a /* or a lone # can end it.
    {"IncludedOpenComment", "", "[/*", "Unterminated comment at the end of the section"},
    {"IncludedOpenHeredoc", "", "int b;\n[\"\"\"abc", "Unterminated string at the end of the section"},
    {"IncludedTrailingSign", "", "#if NEVER\n[\n#", "Directive sign '#' at the end of the section"},
    // The script library asserts (and ends the process) on a type name this long.
    {"LongClassName",
     "class Long012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345 { }\n",
     nullptr, "Name longer than 99 characters"},
    // The script library crashes on a class named after a modifier.
    {"ModifierClassName", "}\nclass final : Base {\n", nullptr,
     "A class cannot be named shared, abstract, final, external or mixin"},
    {"IncludedModifierClassName", "", "interface /* a comment between */ shared { }\n",
     "A class cannot be named shared, abstract, final, external or mixin"},
    {"IncludedLongClassName", "",
     "class Long012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345 { }\n",
     "Name longer than 99 characters"},
};
}  // namespace

TEST_F(ScriptTest, TextThatRunsPastItsEndIsRefusedAndTheGameGoesOn)
{
  for (const BrokenText& c : kBrokenTexts)
  {
    ResetLogForTests();
    std::string script = c.script;
    std::string section = std::string(c.name) + ".as";
    if (c.included)
    {
      section = std::string("Assets/Scripts/") + c.name + ".inc";
      WriteScript(std::string(c.name) + ".inc", c.included);
      script = "#include \"" + section + "\"\n";
    }
    WriteScript(std::string(c.name) + ".as", script + Callbacks(c.name));
    CScript* component = MakeScripted();
    component->AddScript(c.name);
    component->Update();
    EXPECT_FALSE(component->scripts[0]->IsActive()) << c.name;
    // An included file is named by its path in the game folder.
    EXPECT_EQ(CountLogLines("ERR0 " + section + "["), 1) << c.name;
    EXPECT_EQ(CountLogLines(c.logged), 1) << c.name;
    EXPECT_EQ(CountLogLines(std::string(c.name) + " start"), 0) << c.name;
  }
  // The game carries on: a sound script still builds and runs.
  WriteScript("AfterBrokenTexts.as", Callbacks("after"));
  CScript* component = MakeScripted();
  component->AddScript("AfterBrokenTexts");
  component->Update();
  EXPECT_EQ(CountLogLines("after start"), 1);
}

// The script engine aborts on type names of 100 characters: one in the text
// or a file named so (its class takes the name) fails the build instead.
TEST_F(ScriptTest, NamesTooLongForTheScriptEngineAreRefused)
{
  const std::string longest = "Long" + std::string(95, 'n');  // 99 characters
  const std::string tooLong = longest + "g";
  struct Case
  {
    std::string file;  // without ".as"
    std::string text;  // after the usual callbacks
    bool builds;
  };
  // A class beside the script's own: its brace is closed, the wrapper's
  // closing brace ends the other class.
  const Case cases[] = {
      {"LongClassBeside", "}\nclass " + tooLong + " {\n", false},
      {"LongestClassBeside", "}\nclass " + longest + " {\n", true},
      {tooLong, "", false},
      {longest, "", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file.size());
    ResetLogForTests();
    WriteScript(c.file + ".as", Callbacks("long") + c.text);
    CScript* component = MakeScripted();
    component->AddScript(c.file);
    component->Update();
    EXPECT_EQ(component->scripts[0]->IsActive(), c.builds);
    EXPECT_EQ(CountLogLines("Name longer than 99 characters"), c.builds ? 0 : 1);
    EXPECT_EQ(CountLogLines("long start"), c.builds ? 1 : 0);
  }
}

TEST_F(ScriptTest, RowAndColumnOfTheRefusedToken)
{
  WriteScript("OpenHeredocRow.as", Callbacks("row") + "int x;\n  \"\"\"open\n");
  EXPECT_EQ(ScriptObjectsPool::GetInstance()->GetScriptClass("OpenHeredocRow"), nullptr);
  EXPECT_EQ(CountLogLines("ERR0 OpenHeredocRow.as[5,3] Unterminated string"), 1);
  EXPECT_GT(IndexOf("ERROR - Errors found in script OpenHeredocRow.as while building"),
            IndexOf("ERR0 OpenHeredocRow.as[5,3]"));
}

TEST_F(ScriptTest, MetadataIsDroppedBeforeTheBuilderSeesIt)
{
  // The engine reads no metadata: blocks before declarations are blanked, so
  // the builder's own guess at what they describe (which aborted the process
  // on "[];" once the compile had succeeded) never runs.
  WriteScript("Tagged.inc", "[shared] int taggedTwice(int v) { return v * 2; }\n[];\n");
  const char* const builds[] = {
      "[editable] float speed = 2;\n[a[b]] [c] int count;\n",
      "[];;\n",
      "[m] ;\n[n]\n",
      "#include \"Assets/Scripts/Tagged.inc\"\n[after] int fromInclude = taggedTwice(2);\n",
  };
  for (const char* text : builds)
  {
    ResetLogForTests();
    WriteScript("Tagged.as", text + Callbacks("tagged"));
    std::unique_ptr<ScriptClassInfo> info(ScriptObjectsPool::GetInstance()->BuildScriptClass("Tagged"));
    EXPECT_NE(info, nullptr) << text;
    EXPECT_EQ(CountLogLines("ERR0"), 0) << text;
  }
  // A block after a declaration modifier is metadata to the builder as well
  // (a fuzzing find: it aborted the process once the build was done).
  for (const char* text : {"abstract[]abstract[=", "shared [m] final [n] int z;\n"})
  {
    ResetLogForTests();
    WriteScript("Modified.inc", text);
    WriteScript("Modified.as", Callbacks("modified") + text);
    delete ScriptObjectsPool::GetInstance()->BuildScriptClass("Modified");
    WriteScript("ModifiedInclude.as", "#include \"Assets/Scripts/Modified.inc\"\n" + Callbacks("included"));
    delete ScriptObjectsPool::GetInstance()->BuildScriptClass("ModifiedInclude");
  }
  // An unclosed block swallows the rest, the wrapper's brace too.
  for (const char* text : {"[[ int x;\n", "int y; [\n", "[unclosed"})
  {
    ResetLogForTests();
    WriteScript("BadMetadata.as", Callbacks("bad") + text);
    EXPECT_EQ(ScriptObjectsPool::GetInstance()->GetScriptClass("BadMetadata"), nullptr) << text;
    EXPECT_EQ(CountLogLines("ERROR - Errors found in script BadMetadata.as while building"), 1) << text;
  }
}
