#include "script/ScriptManager.h"

#include <angelscript.h>

#include <cstdio>
#include <string>

#include "core/Log.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptRegistration.h"

using namespace AngelScript;

namespace
{
// The running script's name and line for the log's level-3 prefix.
bool ExecutingScriptLocation(std::string& scriptName, int& line)
{
  Script* script = gExecutingScript;
  if (!script)
    return false;
  scriptName = script->scriptName;
  asIScriptContext* context = script->myCScript ? script->myCScript->mContext : nullptr;
  if (!context || context->GetState() != asEXECUTION_ACTIVE)
    context = asGetActiveContext();
  line = context ? context->GetLineNumber() : 0;
  return true;
}
}  // namespace

ScriptManager* ScriptManager::GetInstance()
{
  static ScriptManager* instance = [] {
    auto* manager = new ScriptManager;
    manager->Init();
    return manager;
  }();
  return instance;
}

void ScriptManager::Init()
{
  mEngine = asCreateScriptEngine();
  if (!mEngine)
  {
    Log(3, "ERROR - the script engine could not be created; no script will run");
    return;
  }
  mEngine->SetMessageCallback(asFUNCTION(ScriptManager::MessageCallback), nullptr, asCALL_CDECL);
  mEngine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
  SetLogScriptLocation(&ExecutingScriptLocation);
  RegisterScriptAPI(mEngine);
}

void ScriptManager::MessageCallback(const asSMessageInfo* msg, void*)
{
  std::string text;
  switch (msg->type)
  {
    case asMSGTYPE_ERROR:
      text = "ERR0 ";
      break;
    case asMSGTYPE_WARNING:
      text = "WARN ";
      break;
    case asMSGTYPE_INFORMATION:
      text = "INFO ";
      break;
  }
  text += std::string(msg->section ? msg->section : "") + "[" + std::to_string(msg->row) + "," +
          std::to_string(msg->col) + "] " + (msg->message ? msg->message : "") + "\n";
  Log(2, text);
}

void ScriptManager::PrintCallStack(asIScriptContext* context)
{
  if (!context)
    return;
  for (asUINT level = 0; level < context->GetCallstackSize(); ++level)
  {
    asIScriptFunction* function = context->GetFunction(level);
    int column = 0;
    const char* section = nullptr;
    int line = context->GetLineNumber(level, &column, &section);
    std::printf("%s:%s:%d,%d\n", section ? section : "", function ? function->GetDeclaration(true, false) : "", line,
                column);
  }
  std::fflush(stdout);
}
