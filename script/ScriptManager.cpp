#include "script/ScriptManager.h"

#include <angelscript.h>

#include <string>

#include "core/Log.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptObjectsPool.h"
#include "script/ScriptRegistration.h"
#include "script/ScriptWatchdog.h"

using namespace AngelScript;

namespace
{
// The running script's name and line for the log's level-3 prefix. A call
// the watchdog has just stopped is still suspended at its line.
bool ExecutingScriptLocation(std::string& scriptName, int& line)
{
  Script* script = gExecutingScript;
  if (!script)
    return false;
  scriptName = script->scriptName;
  asIScriptContext* context = script->myCScript ? script->myCScript->mContext : nullptr;
  if (!context || (context->GetState() != asEXECUTION_ACTIVE && context->GetState() != asEXECUTION_SUSPENDED))
    context = asGetActiveContext();
  line = 0;
  if (context)
  {
    const char* section = nullptr;
    line = context->GetLineNumber(0, nullptr, &section);
    line = ScriptObjectsPool::GetInstance()->Locate(section, line).line;
  }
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
  // Line cues let a running call be suspended at any line: the watchdog
  // stops calls that never end, and errors name the line they happened on.
  mEngine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 0);
  // Endless recursion ends in a "Stack overflow" script exception instead of
  // growing the call stack until memory runs out.
  mEngine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxScriptCallDepth);
  ScriptWatchdog::Start();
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
  // The script's own file and line, not the composed class text's.
  const ScriptObjectsPool::SourceLine where = ScriptObjectsPool::GetInstance()->Locate(msg->section, msg->row);
  text += where.file + "[" + std::to_string(where.line) + "," + std::to_string(msg->col) + "] " +
          (msg->message ? msg->message : "") + "\n";
  Log(2, text);
}

namespace
{
std::string CallStackLine(asIScriptContext* context, asUINT level)
{
  asIScriptFunction* function = context->GetFunction(level);
  int column = 0;
  const char* section = nullptr;
  // Level 0 of a call that raised an exception is where the exception was
  // raised; the context itself has moved on to the function's end.
  const int line = level == 0 && context->GetState() == asEXECUTION_EXCEPTION
                       ? context->GetExceptionLineNumber(&column, &section)
                       : context->GetLineNumber(level, &column, &section);
  const ScriptObjectsPool::SourceLine where = ScriptObjectsPool::GetInstance()->Locate(section, line);
  return where.file + ":" + (function ? function->GetDeclaration(true, false) : "") + ":" + std::to_string(where.line) +
         "," + std::to_string(column) + "\n";
}
}  // namespace

std::string ScriptManager::CallStackText(asIScriptContext* context)
{
  std::string text;
  if (!context)
    return text;
  const asUINT size = context->GetCallstackSize();
  for (asUINT level = 0; level < size; ++level)
  {
    if (level == kCallStackEndLevels && size > 2 * kCallStackEndLevels)
    {
      const asUINT left = size - 2 * kCallStackEndLevels;
      text += "... " + std::to_string(left) + " more levels left out ...\n";
      level = size - kCallStackEndLevels;
    }
    text += CallStackLine(context, level);
  }
  return text;
}
