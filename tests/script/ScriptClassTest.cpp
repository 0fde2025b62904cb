// Building script classes from the prologue and a script file.
#include "ScriptTestSupport.h"

TEST_F(ScriptTest, ClassFromFileWithPrologueHasItsCallbacks)
{
  WriteScript("BuildPlain.as", Callbacks("plain"));
  WriteScript("BuildCollides.as", Callbacks("collides") +
                                      "void OnCollisionEnter(CollisionData@+ data) { }\n"
                                      "void OnCollisionExit(CollisionData@+ data) { }\n");
  ScriptClassInfo* plain = ScriptObjectsPool::GetInstance()->GetScriptClass("BuildPlain");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->mBuildFailed);
  EXPECT_EQ(plain->mClassName, "BuildPlain");
  EXPECT_STREQ(plain->mModule->GetName(), "BuildPlain");
  for (asIScriptFunction* f : {plain->mOnStart, plain->mOnEnd, plain->mOnUpdate, plain->mSetRegistrations, plain->mFactory})
    ASSERT_NE(f, nullptr);
  EXPECT_STREQ(plain->mSetRegistrations->GetName(), "___SetRegistrations___");
  EXPECT_EQ(plain->mOnCollisionEnter, nullptr);
  EXPECT_EQ(plain->mOnCollisionExit, nullptr);

  ScriptClassInfo* collides = ScriptObjectsPool::GetInstance()->GetScriptClass("BuildCollides.as");
  ASSERT_NE(collides, nullptr);
  EXPECT_EQ(collides->mClassName, "BuildCollides");
  EXPECT_NE(collides->mOnCollisionEnter, nullptr);
  EXPECT_NE(collides->mOnCollisionExit, nullptr);
}
