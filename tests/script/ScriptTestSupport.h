#pragma once
// Script tests run in a scratch folder of their own holding Assets/Scripts
// with the sample game's prologue; each test writes the script files it
// needs. Script classes stay cached for the whole process, so every test
// uses script names of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <angelscript.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "TestScratch.h"
#include "core/Config.h"
#include "core/Log.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjectsPool.h"
#include "LogCapture.h"

using namespace AngelScript;

// Engine functions scripts in these tests call: a level-3 log line, a call
// back into the running script's own component, the removal of the running
// script from its component.
// Strings come by value: a copy in the engine's memory (ScriptLiveCall.h).
inline void TestLogError(std::string text) { Log(3, text); }
inline void TestSendToOwnComponent(std::string method)
{
  if (gExecutingScript && gExecutingScript->myCScript)
    gExecutingScript->myCScript->SendScriptMessage(method, nullptr);
}
inline void TestRemoveRunningScript()
{
  if (gExecutingScript && gExecutingScript->myCScript)
    gExecutingScript->myCScript->RemoveScript(gExecutingScript->scriptName);
}
inline void RegisterTestFunctions()
{
  static const bool registered = [] {
    asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
    engine->RegisterGlobalFunction("void TestLogError(string)", asFUNCTION(TestLogError), asCALL_CDECL);
    engine->RegisterGlobalFunction("void TestSendToOwnComponent(string)", asFUNCTION(TestSendToOwnComponent),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("void TestRemoveRunningScript()", asFUNCTION(TestRemoveRunningScript), asCALL_CDECL);
    return true;
  }();
  (void)registered;
}

class ScriptTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    RegisterTestFunctions();
    mOldDir = std::filesystem::current_path();
    mDir = std::filesystem::path(TestScratchDir()) / "scripts";
    std::filesystem::create_directories(mDir / "Assets" / "Scripts");
    std::filesystem::copy_file(std::filesystem::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts/_ASRegistrations_.as",
                               mDir / "Assets/Scripts/_ASRegistrations_.as",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(mDir);
    mWasConsole = gConsoleEnabled;
    gConsoleEnabled = true;
    ResetLogForTests();
  }

  void TearDown() override
  {
    for (GameObject* object : mObjects)
    {
      DeleteComponents(*object);
      delete object;
    }
    mObjects.clear();
    std::filesystem::current_path(mOldDir);
    gConsoleEnabled = mWasConsole;
    ResetLogForTests();
  }

  // Writes Assets/Scripts/<file> in the scratch folder.
  void WriteScript(const std::string& file, const std::string& text)
  {
    std::ofstream(mDir / "Assets/Scripts" / file, std::ios::binary) << text;
  }

  // An object outside any level with a transform and a script component.
  CScript* MakeScripted(const std::string& name = "Scripted")
  {
    auto* object = new GameObject(name, nullptr, false);
    mObjects.push_back(object);
    auto* component = new CScript();
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    return component;
  }

  // The same with the script Assets/Scripts/<script>.as attached and one
  // update run: built, and started when it builds.
  CScript* MakeScriptedAndUpdate(const std::string& script)
  {
    CScript* component = MakeScripted();
    component->AddScript(script);
    component->Update();
    return component;
  }

  // The messages logged since the test began (time stamps cut off).
  static std::vector<std::string> Messages()
  {
    std::vector<std::string> out;
    for (const LogRecord& r : GetLogHistory())
      out.push_back(r.line.size() > 11 ? r.line.substr(11) : r.line);
    return out;
  }
  // Index of the first message containing `text`, or -1.
  static int IndexOf(const std::string& text)
  {
    std::vector<std::string> messages = Messages();
    for (size_t i = 0; i < messages.size(); ++i)
      if (messages[i].find(text) != std::string::npos)
        return static_cast<int>(i);
    return -1;
  }

  // The address of the instance's member of that name, or null.
  static void* Member(Script* script, const std::string& name)
  {
    if (!script || !script->mInstance)
      return nullptr;
    for (asUINT i = 0; i < script->mInstance->GetPropertyCount(); ++i)
      if (name == script->mInstance->GetPropertyName(i))
        return script->mInstance->GetAddressOfProperty(i);
    return nullptr;
  }

  std::filesystem::path mOldDir;
  std::filesystem::path mDir;
  bool mWasConsole = false;
  std::vector<GameObject*> mObjects;
};

// Scripts on objects of a level: an active state on the shared stack and the
// component classes registered, both undone afterwards.
class ScriptLevelTest : public ScriptTest
{
protected:
  void SetUp() override
  {
    ScriptTest::SetUp();
    ClearStack();
    ComponentRegistry::ResetForTests();
    RegisterEngineComponents();
    state = PushState();
  }
  void TearDown() override
  {
    ClearStack();
    ComponentRegistry::ResetForTests();
    ScriptTest::TearDown();
  }
  static void ClearStack() { GSM::GetInstance()->RemoveAllStates(); }
  static BlankState* PushState()
  {
    auto* s = new BlankState();
    GSM::GetInstance()->PushState(s);
    s->active = true;
    return s;
  }
  // A managed object of `in` with a script component running `scriptName`.
  static GameObject* MakeWithScript(BaseState* in, const std::string& name, const std::string& scriptName)
  {
    GameObject* object = in->mManagedObjects.Create(in, true, name);
    static_cast<CScript*>(object->AddComponentByName("CScript"))->AddScript(scriptName);
    return object;
  }
  // Calls a method of the object's scripts by name, at once.
  static void Send(GameObject* object, const std::string& method)
  {
    static_cast<CScript*>(object->GetComponentByName("CScript"))->SendScriptMessage(method, nullptr);
  }

  BlankState* state = nullptr;
};

// The usual three callbacks, each logging its name with a tag.
inline std::string Callbacks(const std::string& tag)
{
  return "void OnStart() { Log(\"" + tag +
         " start\"); }\n"
         "void OnUpdate() { Log(\"" +
         tag +
         " update\"); }\n"
         "void OnEnd() { Log(\"" +
         tag + " end\"); }\n";
}
