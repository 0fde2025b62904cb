// The script component: instances, the first update's order, later updates.
#include "ScriptTestSupport.h"
#include "objects/ComponentRegistry.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"

TEST_F(ScriptTest, FirstUpdateRunsRegistrationValuesStartThenUpdate)
{
  WriteScript(
      "OrderProbe.as",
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

  // The first Update runs OnStart and then OnUpdate before returning, so two updates log three
  // lines: the counter reads 7 in OnStart, 8 after the first update and 9 after the second.
  component->Update();
  component->Update();
  // No map gave the member a value: it keeps its initialiser through OnStart.
  std::vector<std::string> expected = {"start object=set transform=set counter=7", "update 8", "update 9"};
  EXPECT_EQ(Messages(), expected);
  // Between calls the component holds no context, so the one the calls used must have gone back
  // elsewhere.
  EXPECT_EQ(component->mContext, nullptr);
}

TEST_F(ScriptTest, ContextGoesBackPreparedOnlyAfterAFinishedCallReturningNothing)
{
  WriteScript("PoolProbe.as", Callbacks("probe") +
                                  "int Answer() { return 42; }\n"
                                  "void Fails() { array<int>@ none; none.resize(1); }\n"
                                  "void Quiet() { }\n");
  CScript* component = MakeScripted();
  component->AddScript("PoolProbe");
  component->Update();  // the start sequence
  ScriptObjectsPool* pool = ScriptObjectsPool::GetInstance();
  struct Case
  {
    const char* call;  // a method called by name, or null for an update
    bool keptPrepared;
  };
  // Traced: each update and Quiet finish a call that returns nothing and keep their prepared
  // context; Answer returns a value and Fails throws, so their contexts come back unprepared.
  const Case cases[] = {
      {nullptr, true}, {"Answer", false}, {nullptr, true}, {"Fails", false}, {"Quiet", true}, {nullptr, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.call ? c.call : "update");
    if (c.call)
      component->SendScriptMessage(c.call, nullptr);
    else
      component->Update();
    EXPECT_EQ(component->mContext, nullptr);
    ASSERT_FALSE(pool->mFreeContexts.empty());
    // The context just used is expected at the back of the free list, so the check reads the last
    // entry rather than searching the pool.
    asIScriptContext* returned = pool->mFreeContexts.back();
    // A finished context still holds its function, which the next check reads by name; an
    // uninitialised one has none, so the name is only checked when the context was kept prepared.
    EXPECT_EQ(returned->GetState(), c.keptPrepared ? asEXECUTION_FINISHED : asEXECUTION_UNINITIALIZED);
    if (c.keptPrepared)
    {
      EXPECT_STREQ(returned->GetFunction()->GetName(), c.call ? c.call : "OnUpdate");
    }
  }
  // One update from the start sequence plus the three null rows in the table gives the four update
  // lines.
  EXPECT_EQ(CountLogLines("probe update"), 4);
  // Only Fails throws; the other calls log no exception.
  EXPECT_EQ(CountLogLines("ERROR - exception Null pointer access in PoolProbe.as"), 1);
}

TEST_F(ScriptTest, TwoScriptsStartInAttachmentOrder)
{
  WriteScript("FirstOfTwo.as", Callbacks("first"));
  WriteScript("SecondOfTwo.as", Callbacks("second"));
  CScript* component = MakeScripted();
  component->AddScript("FirstOfTwo");
  // The name with and without the .as extension both attach a script.
  component->AddScript("SecondOfTwo.as");
  component->Update();
  component->Free();
  std::vector<std::string> expected = {"first start",   "first update", "second start",
                                       "second update", "first end",    "second end"};
  // Each script gets its start and then its update before the next one starts; Free then ends the
  // scripts in the order they were attached.
  EXPECT_EQ(Messages(), expected);
}

TEST_F(ScriptTest, CallsByNameReachOnlyClassesWithTheMethod)
{
  WriteScript("Pingable.as", Callbacks("pingable") +
                                 "void Ping() { Log(\"pinged\"); }\n"
                                 "void OnMouseClick() { Log(\"clicked\"); }\n");
  WriteScript("Deaf.as", Callbacks("deaf"));
  CScript* component = MakeScripted();
  component->AddScript("Deaf");
  component->AddScript("Pingable");
  component->Update();  // the mouse reaches started scripts only
  // The start and update lines are cleared so that only the lines from the calls below are
  // compared.
  ResetLogForTests();
  component->SendScriptMessage("Ping", nullptr);
  component->SendScriptMessage("NoSuchMethod", nullptr);
  component->OnMouseClick(nullptr);
  component->OnMouseEnter(nullptr);
  // Deaf lacks Ping and OnMouseClick, NoSuchMethod exists in neither script, and neither script
  // defines OnMouseEnter, so only Pingable logs, once for each method it has.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"pinged", "clicked"}));
}

TEST_F(ScriptTest, QueuedCallsWaitForTheSecondUpdate)
{
  WriteScript("Queued.as", Callbacks("queued") + "void Hello() { Log(\"hello\"); }\n");
  CScript* component = MakeScripted();
  component->AddScript("Queued");
  component->mMessageQueue.Push({component, {"Hello", nullptr}});
  component->Update();
  EXPECT_EQ(CountLogLines("hello"), 0);
  // The call pushed before the first Update is not delivered by it; the second Update delivers it
  // before that frame's OnUpdate, as the order of the expected lines shows.
  component->Update();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"queued start", "queued update", "hello", "queued update"}));
}

TEST_F(ScriptTest, ScriptExceptionIsLoggedWithNameLineAndCallStackEveryFrame)
{
  WriteScript("Throws.as",
              "array<int>@ nothing;\nvoid OnStart() { }\nvoid OnEnd() { }\n"
              "void OnUpdate()\n{\n  Log(\"before\");\n  nothing.resize(2);\n}\n");
  CScript* component = MakeScripted();
  component->AddScript("Throws");
  ::testing::internal::CaptureStdout();
  component->Update();
  component->Update();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountLogLines("before"), 2);
  // The script's own line and file, in the log and in the call stack.
  EXPECT_EQ(CountLogLines("ERROR - exception Null pointer access in Throws.as at 7"), 2);
  EXPECT_NE(out.find("Throws.as:void Throws::OnUpdate():7,3"), std::string::npos) << out;
  // An exception does not deactivate the script, which is why it throws again on the next frame.
  EXPECT_TRUE(component->scripts[0]->IsActive());
}

TEST_F(ScriptTest, BrokenScriptIsReportedOnceAndThenRunsNothing)
{
  WriteScript("Unbuildable.as", Callbacks("unbuildable") + "void Oops() { undefined_call(); }\n");
  CScript* component = MakeScripted();
  // The Script is attached directly and built only by Initialize, so the build errors are the
  // first lines logged.
  auto* script = new Script;
  script->myCScript = component;
  script->scriptName = "Unbuildable";
  component->scripts.push_back(script);
  component->Initialize();
  EXPECT_GE(IndexOf("ERR0 Unbuildable.as[4,"), 0);
  // The compiler's own message comes first, then the build error and then the hint to check the
  // script.
  EXPECT_GT(IndexOf("ERROR - Errors found in script Unbuildable.as while building"), IndexOf("ERR0 Unbuildable.as["));
  EXPECT_GT(IndexOf("Check script Unbuildable for issues."), IndexOf("ERROR - Errors found in script"));
  // From here on the broken script adds nothing to the log, whether it is updated or called by
  // name.
  const size_t logged = Messages().size();
  component->Update();
  component->Update();
  component->SendScriptMessage("Oops", nullptr);
  EXPECT_EQ(Messages().size(), logged);
  EXPECT_FALSE(script->IsActive());
}

// Five coins sharing one broken script, and five sharing a missing one: each
// script is reported once, for the first coin, and none of the coins runs.
TEST_F(ScriptTest, ScriptSharedByManyObjectsIsReportedOncePerBuild)
{
  WriteScript("BrokenCoin.as", Callbacks("coin") + "void Oops() { undefined_call(); }\n");
  std::vector<CScript*> coins;
  for (int i = 0; i < 5; ++i)
    for (const char* name : {"BrokenCoin.as", "VanishedCoin.as"})
    {
      CScript* component = MakeScripted("Coin");
      auto* script = new Script;
      script->myCScript = component;
      script->scriptName = name;
      component->scripts.push_back(script);
      coins.push_back(component);
    }
  for (CScript* coin : coins)
    coin->Initialize();
  // Each script is reported once across its five components, and the log line carries the .as name
  // even though the .as extension was left off when the script was attached.
  EXPECT_EQ(CountLogLines("ERR0 BrokenCoin.as[4,"), 1);
  EXPECT_EQ(CountLogLines("ERROR - Errors found in script BrokenCoin.as while building"), 1);
  EXPECT_EQ(CountLogLines("Check script BrokenCoin.as for issues."), 1);
  EXPECT_EQ(CountLogLines("Assets/Scripts/VanishedCoin.as not found"), 1);
  EXPECT_EQ(CountLogLines("Check script VanishedCoin.as for issues."), 1);
  EXPECT_EQ(CountLogLines("does not contain"), 0);
  for (CScript* coin : coins)
    EXPECT_FALSE(coin->scripts[0]->IsActive());
}

TEST_F(ScriptTest, ErrorLinesCarryTheRunningScriptAndLine)
{
  WriteScript("Prefixed.as",
              "void OnStart() { }\nvoid OnEnd() { }\nvoid OnUpdate()\n{\n"
              "  TestLogError(\"boom\");\n  Log(\"plain\");\n}\n");
  CScript* component = MakeScripted();
  component->AddScript("Prefixed");
  component->Update();
  EXPECT_EQ(CountLogLines("[Prefixed.as@5] boom"), 1);
  EXPECT_EQ(IndexOf("] plain"), -1);  // level 2: no prefix
  EXPECT_GE(IndexOf("plain"), 0);
  ResetLogForTests();
  // Outside any script call the same logging carries no prefix, and the marker of the running
  // script is null once the update has returned.
  Log(3, "outside");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"outside"}));
  EXPECT_EQ(gExecutingScript, nullptr);
}

TEST_F(ScriptTest, CallIntoABusyComponentIsDroppedAndTheRunningCallGoesOn)
{
  WriteScript("Reentrant.as",
              "void OnStart() { }\nvoid OnEnd() { }\nvoid Other() { Log(\"other ran\"); }\n"
              "void OnUpdate()\n{\n  TestSendToOwnComponent(\"Other\");\n  TestLogError(\"after\");\n}\n");
  CScript* component = MakeScripted();
  component->AddScript("Reentrant");
  component->Update();
  EXPECT_EQ(CountLogLines("ERROR: Script in use, could not execute new function"), 1);
  EXPECT_EQ(CountLogLines("other ran"), 0);
  // The refused call neither released the running context nor the marker.
  EXPECT_EQ(CountLogLines("[Reentrant.as@7] after"), 1);
  EXPECT_EQ(component->mContext, nullptr);
  EXPECT_EQ(gExecutingScript, nullptr);
  // The context went back to the pool once and is usable again.
  component->SendScriptMessage("Other", nullptr);
  // Other now runs, which shows the refused call left the component free for the next call.
  EXPECT_EQ(CountLogLines("other ran"), 1);
}

TEST_F(ScriptTest, ScriptRemovedDuringItsOwnCallFinishesThenEnds)
{
  WriteScript("RemovesItself.as",
              "void OnStart() { }\nvoid OnEnd() { Log(\"ended\"); }\n"
              "void OnUpdate() { TestRemoveRunningScript(); Log(\"still running\"); }\n");
  WriteScript("StaysOn.as", Callbacks("stays"));
  CScript* component = MakeScripted();
  component->AddScript("RemovesItself");
  component->AddScript("StaysOn");
  component->Update();
  // The running OnUpdate finishes its own log line before the script's OnEnd runs.
  EXPECT_LT(IndexOf("still running"), IndexOf("ended"));
  ASSERT_EQ(component->scripts.size(), 1u);
  EXPECT_EQ(component->scripts[0]->scriptName, "StaysOn.as");
  EXPECT_EQ(gExecutingScript, nullptr);
  // Only StaysOn is left, so this second update adds a StaysOn update but no second still running
  // line.
  component->Update();
  EXPECT_EQ(CountLogLines("still running"), 1);
  EXPECT_EQ(CountLogLines("stays update"), 1);  // the index loop skipped it once, never twice
}

TEST_F(ScriptTest, ReloadStartsAFreshInstanceWithoutEndingTheOld)
{
  WriteScript("Reloaded.as",
              "int updates;\n" + Callbacks("reloaded") + "void Count() { updates++; Log(\"count \" + updates); }\n");
  CScript* component = MakeScripted();
  component->AddScript("Reloaded");
  component->Update();
  component->SendScriptMessage("Count", nullptr);
  asIScriptObject* first = component->scripts[0]->mInstance;
  // Reload gives the script a new instance and runs its start again without running OnEnd for the
  // old instance.
  ASSERT_TRUE(component->scripts[0]->Reload());
  EXPECT_NE(component->scripts[0]->mInstance, first);
  component->Update();
  component->SendScriptMessage("Count", nullptr);
  // The member updates starts over in the new instance, so Count logs 1 again, and no reloaded end
  // line appears.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"reloaded start", "reloaded update", "count 1", "reloaded start",
                                                  "reloaded update", "count 1"}));
}

TEST_F(ScriptTest, InstanceEndsWithItsScriptNotWithTheNextCall)
{
  // Every way a script lets go of its instance: the instance's own destructor
  // runs at once, even though the instance's last call just finished.
  WriteScript("Ends.as", "QuarnString label;\n~Ends() { Log(\"instance gone\"); }\n" + Callbacks("ends"));
  const std::pair<const char*, void (*)(CScript*)> ways[] = {
      {"removed", [](CScript* c) { c->RemoveScript("Ends.as"); }},
      {"reloaded", [](CScript* c) { ASSERT_TRUE(c->scripts[0]->Reload()); }},
      {"component deleted", [](CScript* c) { delete c; }},
  };
  // For each way the component is created afresh and updated, and the log is cleared, so the
  // destructor's line is counted alone.
  for (const auto& [way, end] : ways)
  {
    auto* component = new CScript();
    component->SetDefaults();
    component->AddScript("Ends");
    component->Update();
    ResetLogForTests();
    end(component);
    EXPECT_EQ(CountLogLines("instance gone"), 1) << way;
    // The deleting way has already freed the component, so only the other two ways delete it here.
    if (std::string(way) != "component deleted")
      delete component;
  }
}

TEST_F(ScriptTest, CollisionsReachOnlyClassesWithTheMethod)
{
  WriteScript("Bumps.as",
              Callbacks("bumps") +
                  "void OnCollisionEnter(CollisionData@+ data) { Log(data is null ? \"null\" : \"bump\"); }\n");
  WriteScript("Ignores.as", Callbacks("ignores"));
  CScript* component = MakeScripted();
  component->AddScript("Ignores");
  component->AddScript("Bumps");
  component->Update();  // contacts reach started scripts
  ResetLogForTests();
  component->OnCollisionEnter(CollisionData());
  component->OnCollisionExit(CollisionData());
  // Only Bumps defines OnCollisionEnter and it receives a non-null handle; neither script defines
  // OnCollisionExit, so the two contacts log one line.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"bump"}));
}

TEST_F(ScriptTest, EditorAddAndRemoveReportWhatCannotBeDone)
{
  CScript* component = MakeScripted();
  component->AddScript(Script::kDormantName);
  component->AddScript("NeverWritten");
  ASSERT_EQ(component->scripts.size(), 2u);
  EXPECT_FALSE(component->scripts[0]->IsActive());
  EXPECT_EQ(CountLogLines("ERROR: Script added without a script file (dormant script)"), 1);
  // The dormant script and the missing file each add one not-loaded line and one caution line,
  // hence two of each.
  EXPECT_EQ(CountLogLines("Script was not loaded - check errors then reload to activate"), 2);
  EXPECT_EQ(CountLogLines("Caution: Script has errors."), 2);
  component->RemoveScript("NoSuchScript");
  EXPECT_EQ(CountLogLines("Script not found: NoSuchScript"), 1);
  component->RemoveScript("NeverWritten.as");
  // Removing by the .as name drops the missing script, leaving only the dormant one.
  EXPECT_EQ(component->scripts.size(), 1u);
}

TEST_F(ScriptTest, ClonedComponentGetsItsOwnInstancesOnInitialize)
{
  WriteScript("Cloned.as", "int hits;\n" + Callbacks("cloned") + "void Hit() { hits++; Log(\"hits \" + hits); }\n");
  CScript* original = MakeScripted();
  original->AddScript("Cloned");
  auto* copy = static_cast<CScript*>(original->Clone());
  ASSERT_EQ(copy->scripts.size(), 1u);
  // The clone's scripts point at the copy but stay inactive until the copy is initialised.
  EXPECT_FALSE(copy->scripts[0]->IsActive());
  EXPECT_EQ(copy->scripts[0]->myCScript, copy);
  copy->Initialize();
  original->SendScriptMessage("Hit", nullptr);
  original->SendScriptMessage("Hit", nullptr);
  copy->SendScriptMessage("Hit", nullptr);
  EXPECT_EQ(CountLogLines("hits 2"), 1);
  // The two components keep separate hit counts: the original logs 1 and 2 and the copy logs 1, so
  // hits 1 appears twice.
  EXPECT_EQ(CountLogLines("hits 1"), 2);
  delete copy;
  // Deleting the copy ends only its own instance; the original is still alive at this point, so
  // one end line is logged.
  EXPECT_EQ(CountLogLines("cloned end"), 1);
}

TEST(ScriptComponentRegistry, CScriptIsCreatedByNameWithoutDescriptors)
{
  ComponentRegistry::ResetForTests();
  RegisterEngineComponents();
  Component* created = ComponentRegistry::Create("CScript");
  ASSERT_NE(created, nullptr);
  EXPECT_NE(dynamic_cast<CScript*>(created), nullptr);
  delete created;
  // CScript registers no property descriptors, yet the registry still creates it by name.
  EXPECT_TRUE(GetComponentProperties("CScript").empty());
}
