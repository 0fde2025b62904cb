// The sample game's scripts, attached to objects of a running level.
#include "ScriptTestSupport.h"
#include "objects/BlankState.h"

// Each test gets a live BlankState whose objects run the sample game's scripts, copied into this
// test's own script folder so that tests can add scripts beside them.
class SampleScriptsTest : public ScriptTest
{
protected:
  void SetUp() override
  {
    // The base set-up runs before the copy, which writes under mDir.
    ScriptTest::SetUp();
    // The game's own script folder, copied so a broken script can join it.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts"))
      std::filesystem::copy_file(entry.path(), mDir / "Assets/Scripts" / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    mLevel = new BlankState;
    mLevel->active = true;
  }
  void TearDown() override
  {
    // The level is shut down before the base tear-down, the reverse of the order SetUp built them
    // in.
    mLevel->Shutdown();
    ScriptTest::TearDown();
  }
  GameObject* AddScripted(const std::string& name, const std::vector<std::string>& scripts)
  {
    // Each object is created in mLevel and added to it, then given one CScript component that
    // holds every named script in the order given.
    GameObject* object = mLevel->mManagedObjects.Create(mLevel, true, name);
    mLevel->AddObject(object, true);
    auto* component = new CScript;
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    for (const std::string& script : scripts)
      component->AddScript(script);
    return object;
  }
  void RunFrames(int frames)
  {
    // One frame is one mLevel->Update(), so 120 frames turn Spinner by 0.02 * 120 = 2.4, within
    // 1e-3 for the float sums.
    for (int i = 0; i < frames; ++i)
      mLevel->Update();
  }

  BlankState* mLevel = nullptr;
};

TEST_F(SampleScriptsTest, GameScriptsLogFromStartAndUpdate)
{
  AddScripted("Greeter", {"Greeter"});
  GameObject* spinner = AddScripted("Spinner", {"Spinner", "TemplateScript"});
  RunFrames(120);
  EXPECT_EQ(CountLogLines("Greeter: started"), 1);
  const std::vector<std::string> messages = Messages();
  // Counted as whole messages, so that "Greeter: update 10" to "update 19" and "update 100" to
  // "update 119" do not count as update 1.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Greeter: update 1"), 1);
  EXPECT_EQ(CountLogLines("Greeter: update 120"), 1);
  EXPECT_EQ(CountLogLines("Spinner: turning by 0.02 per frame"), 1);
  EXPECT_NEAR(spinner->transform->rotation.z, 2.4f, 1e-3f);
  EXPECT_EQ(CountLogLines("ERR0"), 0);
}

TEST_F(SampleScriptsTest, BrokenScriptInTheGameFolderIsReportedAndTheGameRunsOn)
{
  WriteScript("BrokenSample.as", "void OnStart() { Log(\"never\") }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  AddScripted("Broken", {"BrokenSample"});
  AddScripted("Greeter", {"Greeter"});
  RunFrames(3);
  EXPECT_GE(IndexOf("ERR0 BrokenSample.as[1,"), 0);
  EXPECT_EQ(CountLogLines("ERROR - Errors found in script BrokenSample.as while building"), 1);
  EXPECT_EQ(CountLogLines("Caution: Script has errors."), 1);
  // Greeter still starts beside the broken script, and the broken OnStart never logs.
  EXPECT_EQ(CountLogLines("Greeter: started"), 1);
  EXPECT_EQ(CountLogLines("never"), 0);
}
