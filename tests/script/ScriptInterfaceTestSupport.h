#pragma once
// A script engine with the whole engine interface registered, an empty
// active state on the shared stack, and snippets of script run against both.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "objects/BlankState.h"
#include "objects/ComponentRegistry.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "editor/IntellisenseRegistry.h"
#include "script/ScriptRegistration.h"

inline void RegisterFullScriptAPI(AngelScript::asIScriptEngine* engine) { RegisterScriptAPI(engine); }

class ScriptInterfaceFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gConsoleEnabled = true;
    ResetLogForTests();
    ClearStack();
    ComponentRegistry::ResetForTests();
    RegisterEngineComponents();
    state = new BlankState();
    GSM::GetInstance()->PushState(state);
    state->active = true;
    // Registering fills the process-wide editor tables again: keep them as
    // the engine's own registration left them.
    savedTypeNames = ScriptTypeNameList;
    savedLookUp = IntellisenseRegistry;
    engine = AngelScript::asCreateScriptEngine();
    engine->SetMessageCallback(AngelScript::asFUNCTION(Collect), &messages, AngelScript::asCALL_CDECL);
    RegisterFullScriptAPI(engine);
  }
  void TearDown() override
  {
    engine->ShutDownAndRelease();
    ScriptTypeNameList = savedTypeNames;
    IntellisenseRegistry = savedLookUp;
    ClearStack();
    ComponentRegistry::ResetForTests();
  }
  static void ClearStack()
  {
    GSM* gsm = GSM::GetInstance();
    while (!gsm->mStates.empty())
      gsm->RemoveState(gsm->mStates.back());
  }
  GameObject* Make(const std::string& name) { return state->mManagedObjects.Create(state, true, name); }

  // Runs `body` as the body of a function with a string `result` in scope;
  // returns what it left in `result`.
  std::string Run(const std::string& body)
  {
    AngelScript::asIScriptModule* module = engine->GetModule("snippet", AngelScript::asGM_ALWAYS_CREATE);
    module->AddScriptSection("snippet", ("string result;\nvoid run() {\n" + body + "\n}\n").c_str());
    if (module->Build() < 0)
    {
      ADD_FAILURE() << "does not compile: " << body << "\n" << Errors();
      return "<no build>";
    }
    AngelScript::asIScriptContext* context = engine->CreateContext();
    context->Prepare(module->GetFunctionByName("run"));
    const int result = context->Execute();
    std::string out;
    if (result == AngelScript::asEXECUTION_FINISHED)
      out = *static_cast<std::string*>(module->GetAddressOfGlobalVar(0));
    else if (result == AngelScript::asEXECUTION_EXCEPTION)
      out = std::string("exception: ") + context->GetExceptionString();
    context->Release();
    return out;
  }
  // True when `code` fails to compile (compile errors are expected there).
  bool Refused(const std::string& code)
  {
    AngelScript::asIScriptModule* module = engine->GetModule("refused", AngelScript::asGM_ALWAYS_CREATE);
    module->AddScriptSection("refused", code.c_str());
    const bool refused = module->Build() < 0;
    messages.clear();
    return refused;
  }
  std::string Errors() const
  {
    std::string all;
    for (const auto& m : messages)
      all += m + "\n";
    return all;
  }

  static void Collect(const AngelScript::asSMessageInfo* msg, void* sink)
  {
    if (msg->type == AngelScript::asMSGTYPE_ERROR)
      static_cast<std::vector<std::string>*>(sink)->push_back(std::string(msg->section) + "(" +
                                                              std::to_string(msg->row) + "): " + msg->message);
  }

  AngelScript::asIScriptEngine* engine = nullptr;
  std::vector<std::string> messages;  // error messages only
  BlankState* state = nullptr;
  std::list<std::string> savedTypeNames;
  IntellisenseMap savedLookUp;
};
