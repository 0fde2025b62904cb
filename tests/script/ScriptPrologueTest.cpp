// A game folder without the shared prologue: the line that says so names the
// file it looked for and the folder it looked in.
#include "ScriptTestSupport.h"

namespace
{
TEST_F(ScriptTest, AMissingPrologueIsNamedWithTheFolderLookedIn)
{
  std::filesystem::remove(mDir / "Assets/Scripts/_ASRegistrations_.as");
  WriteScript("NoPrologue.as", Callbacks("no prologue"));
  CScript* component = MakeScripted();
  component->AddScript("NoPrologue");
  const std::string folder = (std::filesystem::current_path() / "Assets/Scripts/").lexically_normal().string();
  EXPECT_EQ(CountLogLines("_ASRegistrations.as not found: no file _ASRegistrations_.as in " + folder), 1)
      << ::testing::PrintToString(Messages());
}
}  // namespace
