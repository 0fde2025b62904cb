// The text rewrites that turn a native declaration record into script style.
#include <gtest/gtest.h>

#include "script/ScriptBindingDecl.h"

namespace
{

// Each case pairs a native declaration with the text ScriptStyleDecl must give: static dropped,
// char turned to uint8, std::string to string, each pointer mark to @, with spacing kept and
// trailing blanks trimmed.
TEST(BindingDecl, ScriptStyleOfNativeDeclarations)
{
  struct
  {
    const char* native;
    const char* script;
  } cases[] = {
      {"static float GetTriggered(char playerIndex, std::string inputName)",
       "float GetTriggered(uint8 playerIndex, string inputName)"},
      {"void Destroy(GameObject * c)", "void Destroy(GameObject @ c)"},
      {"static void SetMusicVolume(float volume)", "void SetMusicVolume(float volume)"},
      {"static GameObject* GetGameObjectByName(std::string name_, bool errorIfNotFound)",
       "GameObject@ GetGameObjectByName(string name_, bool errorIfNotFound)"},
      {"const std::string GetName() const", "const string GetName() const"},
      {"static void Exit(void)  ", "void Exit(void)"},
      {"CPhysics* selfCPhy", "CPhysics@ selfCPhy"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScriptStyleDecl(c.native), c.script);
}

TEST(BindingDecl, ReplaceAllGoesOnAfterEachInsertedText)
{
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // no endless loop on a growing match
  EXPECT_EQ(ReplaceAll("charchar", "char", "uint8"), "uint8uint8");
  // An empty pattern leaves the text as it was.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplacePointerMarks("A** b*"), "A@@ b@");
}

TEST(BindingDecl, RecordsAreListedOnceAndConversionLeavesThemAlone)
{
  const std::size_t before = ScriptBindingDeclList.size();
  // Static, so the address put on the global list outlives this test's body.
  static ScriptBindingDecl record("static int GetRandomInt(int min, int max)");
  static bool listed = false;
  ListBindingDecl(record, listed);
  // The second call finds the flag set by the first, so the record is not listed twice.
  ListBindingDecl(record, listed);
  ASSERT_EQ(ScriptBindingDeclList.size(), before + 1);
  EXPECT_EQ(ScriptBindingDeclList.back(), &record);
  // With a null argument, the record keeps its native text and gets no script text.
  ConvertBindingDecls(nullptr);
  EXPECT_EQ(record.mNativeDecl, "static int GetRandomInt(int min, int max)");
  EXPECT_EQ(record.mScriptDecl, "");
  // Unlists the record, so later tests see the list as it was.
  ScriptBindingDeclList.pop_back();
}

}  // namespace
