// The script component: instances, the first update's order, later updates.
#include "ScriptTestSupport.h"

TEST_F(ScriptTest, FirstUpdateRunsRegistrationValuesStartThenUpdate)
{
  WriteScript("OrderProbe.as",
              "int counter = 7;\n"
              "void OnStart() { Log(\"start object=\" + (gameObject is null ? \"none\" : \"set\") +\n"
              "                     \" transform=\" + (transform is null ? \"none\" : \"set\") + \" counter=\" + counter); }\n"
              "void OnUpdate() { counter++; Log(\"update \" + counter); }\n"
              "void OnEnd() { Log(\"end\"); }\n");
  CScript* component = MakeScripted();
  component->AddScript("OrderProbe");
  ASSERT_EQ(component->scripts.size(), 1u);
  Script* script = component->scripts[0];
  EXPECT_TRUE(script->IsActive());
  EXPECT_EQ(script->scriptName, "OrderProbe.as");
  EXPECT_EQ(script->moduleName, "OrderProbe");

  component->Update();
  component->Update();
  // The saved value (zero by default) replaces the initialiser before OnStart.
  std::vector<std::string> expected = {"start object=set transform=set counter=0", "update 1", "update 2"};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(component->mContext, nullptr);
}
