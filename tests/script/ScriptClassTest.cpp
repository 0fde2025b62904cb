// Building script classes from the prologue and a script file.
#include <algorithm>
#include <iterator>

#include "ScriptTestSupport.h"
#include "objects/ValueTypes.h"
#include "objects/QuarnString.h"

TEST_F(ScriptTest, ClassFromFileWithPrologueHasItsCallbacks)
{
  // Callbacks gives a script that builds, as the last lines of FixedLater show, so only the
  // collision pair differs between the two files.
  WriteScript("BuildPlain.as", Callbacks("plain"));
  WriteScript("BuildCollides.as", Callbacks("collides") +
                                      "void OnCollisionEnter(CollisionData@+ data) { }\n"
                                      "void OnCollisionExit(CollisionData@+ data) { }\n");
  // Asked for without the ".as" ending: both the class and its module are named BuildPlain.
  ScriptClassInfo* plain = ScriptObjectsPool::GetInstance()->GetScriptClass("BuildPlain");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->mBuildFailed);
  EXPECT_EQ(plain->mClassName, "BuildPlain");
  EXPECT_STREQ(plain->mModule->GetName(), "BuildPlain");
  // All five functions must resolve for a class that builds, the registration one coming from the
  // prologue under a fixed name.
  for (asIScriptFunction* f :
       {plain->mOnStart, plain->mOnEnd, plain->mOnUpdate, plain->mSetRegistrations, plain->mFactory})
    ASSERT_NE(f, nullptr);
  EXPECT_STREQ(plain->mSetRegistrations->GetName(), "___SetRegistrations___");
  // The collision callbacks are optional and stay null when the script defines none.
  EXPECT_EQ(plain->mOnCollisionEnter, nullptr);
  EXPECT_EQ(plain->mOnCollisionExit, nullptr);

  // Asked for with the ending, the class name is still the file name without ".as".
  ScriptClassInfo* collides = ScriptObjectsPool::GetInstance()->GetScriptClass("BuildCollides.as");
  ASSERT_NE(collides, nullptr);
  EXPECT_EQ(collides->mClassName, "BuildCollides");
  EXPECT_NE(collides->mOnCollisionEnter, nullptr);
  EXPECT_NE(collides->mOnCollisionExit, nullptr);
}

TEST_F(ScriptTest, MissingPiecesFailTheBuildWithTheirMessage)
{
  struct Case
  {
    const char* name;
    std::string text;  // null-free script text; "<none>" writes no file
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
  };
  const Case cases[] = {
      {"NoStart",
       "void OnUpdate() { }\nvoid OnEnd() { }\n",
       {"ERROR - NoStart.as does not contain a void OnStart()"},
       {}},
      {"NoEndNoUpdate",
       "void OnStart() { }\n",
       {"ERROR - NoEndNoUpdate.as does not contain a void OnEnd()"},
       {"does not contain a void OnUpdate()"}},
      // Missing is reported as missing, never as a class without callbacks.
      {"NotOnDisk", "<none>", {"Assets/Scripts/NotOnDisk.as not found"}, {"does not contain"}},
      {"../Outside", "<none>", {"Assets/Scripts/../Outside.as not found"}, {}},
  };
  // The file does exist one folder up, yet the "../Outside" case below expects only the not-found
  // line.
  WriteScript("../Outside.as", Callbacks("outside"));  // beside the folder, never read
  for (const Case& c : cases)
  {
    // The log is reset for each case, so a count of 1 belongs to that case alone.
    ResetLogForTests();
    if (c.text != "<none>")
      WriteScript(std::string(c.name) + ".as", c.text);
    // Every case gives null, whether the file is missing or a callback is.
    EXPECT_EQ(ScriptObjectsPool::GetInstance()->GetScriptClass(c.name), nullptr) << c.name;
    for (const std::string& line : c.logged)
      EXPECT_EQ(CountLogLines(line), 1) << c.name << ": " << line;
    for (const std::string& line : c.notLogged)
      EXPECT_EQ(CountLogLines(line), 0) << c.name << ": " << line;
  }
}

TEST_F(ScriptTest, CompileErrorsNameTheScriptFileAndItsOwnLineBeforeTheBuildFailure)
{
  // Line 2 of the file, whatever the wrapper and the prologue add in front.
  WriteScript("Broken.as", "void OnStart() { }\nvoid OnUpdate() { int x = ; }\nvoid OnEnd() { }\n");

  EXPECT_EQ(ScriptObjectsPool::GetInstance()->GetScriptClass("Broken"), nullptr);
  // Column 27 of "void OnUpdate() { int x = ; }" is the ";" right after "=", counted in the file's
  // own text.
  const int error = IndexOf("ERR0 Broken.as[2,27] ");
  const int failure = IndexOf("ERROR - Errors found in script Broken.as while building");
  EXPECT_GE(error, 0);
  // The compile error must be logged before the build-failure line.
  EXPECT_GT(failure, error);
}

TEST_F(ScriptTest, NamesWithAndWithoutEndingBuildTwoModulesOfOneClass)
{
  WriteScript("Twice.as", Callbacks("twice"));
  ScriptObjectsPool* pool = ScriptObjectsPool::GetInstance();
  // The two names build two entries with two modules, named "Twice" and "Twice.as", that share one
  // class name.
  ScriptClassInfo* plain = pool->GetScriptClass("Twice");
  ScriptClassInfo* ended = pool->GetScriptClass("Twice.as");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(ended, nullptr);
  EXPECT_NE(plain, ended);
  EXPECT_STREQ(ended->mModule->GetName(), "Twice.as");
  EXPECT_EQ(plain->mClassName, "Twice");
  EXPECT_EQ(ended->mClassName, "Twice");
  // Cached: no file is read again, even when it is gone.
  std::filesystem::remove(mDir / "Assets/Scripts/Twice.as");
  // The second lookup is answered from the cache after the file is removed.
  EXPECT_EQ(pool->GetScriptClass("Twice"), plain);
}

// A failed build is reported once: asked for again unchanged (every object
// using the script asks), it gives null without a word; changed on disk, it
// builds again.
TEST_F(ScriptTest, FailedBuildIsReportedOnceAndBuildsOnceFixed)
{
  WriteScript("FixedLater.as", "void OnStart() { }\n");
  ScriptObjectsPool* pool = ScriptObjectsPool::GetInstance();
  EXPECT_EQ(pool->GetScriptClass("FixedLater"), nullptr);
  // True only for the call that logged the failure. The repeat below gives null and leaves it
  // false.
  EXPECT_TRUE(pool->LastFailureReported());
  EXPECT_EQ(pool->GetScriptClass("FixedLater"), nullptr);
  EXPECT_FALSE(pool->LastFailureReported());
  EXPECT_EQ(CountLogLines("ERROR - FixedLater.as does not contain a void OnEnd()"), 1);
  // Changed but still broken: a new build, a new report.
  WriteScript("FixedLater.as", "void OnStart() { }\nvoid OnEnd() { }\n");
  EXPECT_EQ(pool->GetScriptClass("FixedLater"), nullptr);
  EXPECT_EQ(CountLogLines("ERROR - FixedLater.as does not contain a void OnUpdate()"), 1);
  WriteScript("FixedLater.as", Callbacks("fixed"));
  EXPECT_NE(pool->GetScriptClass("FixedLater"), nullptr);
}

// A script name that differs from its file only in letter case (Windows
// would not mind) is reported once, as missing, with the file meant; once the
// file appears under the name asked for, it builds.
TEST_F(ScriptTest, MissingScriptIsReportedOnceWithTheFileOfAnotherLetterCase)
{
  WriteScript("ScoreKeeper.as", Callbacks("keeper"));
  ScriptObjectsPool* pool = ScriptObjectsPool::GetInstance();
  // Three lookups, yet Messages() below must hold exactly one line, which names the file on disk.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(pool->GetScriptClass("Scorekeeper.as"), nullptr);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Assets/Scripts/Scorekeeper.as not found "
                                                  "(Assets/Scripts/ScoreKeeper.as differs only in letter case)"}));
  WriteScript("Scorekeeper.as", Callbacks("keeper"));
  EXPECT_NE(pool->GetScriptClass("Scorekeeper.as"), nullptr);
}

TEST_F(ScriptTest, LastLineCommentWithoutLineBreakStillCompiles)
{
  // The script's last line is a comment with no line break after it.
  WriteScript("TrailingComment.as", Callbacks("trailing") + "// the end, no line break");
  EXPECT_NE(ScriptObjectsPool::GetInstance()->GetScriptClass("TrailingComment"), nullptr);
}

TEST_F(ScriptTest, IncludedClassDoesNotTakeTheRecord)
{
  WriteScript("Helper.inc", "class Helper { int twice(int v) { return v * 2; } }\n");
  WriteScript("UsesHelper.as",
              "#include \"Assets/Scripts/Helper.inc\"\n"
              "int value;\n"
              "void OnStart() { Helper h; value = h.twice(21); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n");
  ScriptClassInfo* info = ScriptObjectsPool::GetInstance()->GetScriptClass("UsesHelper");
  ASSERT_NE(info, nullptr);
  // The recorded type is the script's own class, not Helper, though Helper comes first in the
  // text.
  EXPECT_STREQ(info->mType->GetName(), "UsesHelper");
  CScript* component = MakeScripted();
  component->AddScript("UsesHelper");
  component->Update();
  // One Update runs OnStart, which sets value to twice 21, 42.
  EXPECT_EQ(*static_cast<int*>(Member(component->scripts[0], "value")), 42);
}

TEST_F(ScriptTest, MemberVariablesAreRecordedInPropertyOrder)
{
  WriteScript("Members.as",
              "int a; float b; double c; bool d; uint e; Color f; string g; QuarnString h;\n"
              "GameObject@ target; XMVECTOR@ v;\n" +
                  Callbacks("members"));
  ScriptClassInfo* info = ScriptObjectsPool::GetInstance()->GetScriptClass("Members");
  ASSERT_NE(info, nullptr);
  struct Expected
  {
    const char* name;
    const char* typeName;
    unsigned dataSize;
    bool isPrimitive;
  };
  // The prologue's gameObject and transform come first. Handles record a dataSize of 0, and value
  // types record their C++ size.
  const Expected expected[] = {
      {"gameObject", "GameObject", 0, false},  // from the prologue
      {"transform", "CTransform", 0, false},
      {"a", "int", 4, true},
      {"b", "float", 4, true},
      {"c", "double", 8, true},
      {"d", "bool", 1, true},
      {"e", "uint", 4, true},
      {"f", "Color", sizeof(Color), false},
      {"g", "string", sizeof(std::string), false},
      {"h", "QuarnString", sizeof(QuarnString), false},
      {"target", "GameObject", 0, false},
      {"v", "XMVECTOR", sizeof(XMVECTOR), false},
  };
  ASSERT_EQ(info->mVariables.size(), std::size(expected));
  auto var = info->mVariables.begin();
  for (size_t i = 0; i < std::size(expected); ++i, ++var)
  {
    EXPECT_EQ(var->name, expected[i].name);
    EXPECT_EQ(var->typeName, expected[i].typeName) << var->name;
    EXPECT_EQ(var->dataSize, expected[i].dataSize) << var->name;
    EXPECT_EQ(var->isPrimitive, expected[i].isPrimitive) << var->name;
    // Every member, the prologue's included, has a nonzero offset in the object.
    EXPECT_NE(var->memOffset, 0) << var->name;
    // propertyIndex equals the member's place in the list, counting from 0.
    EXPECT_EQ(var->propertyIndex, i);
    EXPECT_TRUE(var->name_space.empty());
  }
}
