#include "script/ScriptManager.h"

#include <angelscript.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptObjectsPool.h"
#include "script/ScriptRegistration.h"
#include "script/ScriptWatchdog.h"

using namespace AngelScript;

namespace
{
// The line a context is at, as the script's own file and line.
void ContextLocation(asIScriptContext* context, std::string& file, int& line)
{
  const char* section = nullptr;
  const int at = context->GetLineNumber(0, nullptr, &section);
  const ScriptObjectsPool::SourceLine where = ScriptObjectsPool::GetInstance()->Locate(section, at);
  file = ScriptManager::DisplayFileName(where.file);
  line = where.line;
}

bool IsRunning(asIScriptContext* context)
{
  return context && (context->GetState() == asEXECUTION_ACTIVE || context->GetState() == asEXECUTION_SUSPENDED);
}

// The running script's file and line for the log's level-3 prefix: those of
// the code running now, whoever started it (a destructor the garbage
// collector runs nested in another script's call names its own file).
bool ExecutingScriptLocation(std::string& scriptName, int& line)
{
  Script* script = gExecutingScript;
  asIScriptContext* own = script && script->myCScript ? script->myCScript->mContext : nullptr;
  asIScriptContext* context = nullptr;
  if (asIScriptContext* active = asGetActiveContext())
    context = active;
  else if (IsRunning(own))
    context = own;
  if (context && context->GetFunction(0))
  {
    ContextLocation(context, scriptName, line);
    return true;
  }
  if (!script)
    return false;
  scriptName = script->scriptName;
  line = 0;
  return true;
}

// Contexts the library asks for to run script code of its own (globals'
// initialisers, destructors, the garbage collector's): from the pool, and
// watched while they are out.
asIScriptContext* RequestLibraryContext(asIScriptEngine*, void*)
{
  asIScriptContext* context = ScriptObjectsPool::GetInstance()->TakeContext();
  if (!context)
    return nullptr;
  if (!ScriptWatchdog::BeginLibraryCall(context))
  {
    ScriptObjectsPool::GetInstance()->ReturnContext(context, nullptr, false);
    return nullptr;  // after the close's time: the library skips the code
  }
  return context;
}

void ReturnLibraryContext(asIScriptEngine*, asIScriptContext* context, void*)
{
  ScriptWatchdog::EndLibraryCall(context);
  // Unprepared: the context must hold nothing of the call it ran.
  ScriptObjectsPool::GetInstance()->ReturnContext(context, nullptr, false);
}
}  // namespace

void ScriptManager::OnContextException(asIScriptContext* context, void*)
{
  // A call Run started reports its own exceptions when it returns; in a call
  // the watchdog stopped, an exception is the stop's doing, reported already.
  if (context->WillExceptionBeCaught() || (!context->IsNested() && !ScriptWatchdog::IsLibraryContext(context)) ||
      ScriptWatchdog::CallStopped())
    return;
  const char* section = nullptr;
  const int at = context->GetExceptionLineNumber(nullptr, &section);
  const ScriptObjectsPool::SourceLine where = ScriptObjectsPool::GetInstance()->Locate(section, at);
  asIScriptFunction* function = context->GetExceptionFunction();
  Log(3, "ERROR - exception " + std::string(context->GetExceptionString()) + " in " +
             (function ? DisplayFunctionName(function) + " in " : std::string()) + DisplayFileName(where.file) +
             " at line " + std::to_string(where.line));
}

std::string ScriptManager::DisplayFileName(const std::string& file)
{
  if (file.empty() || file.front() != '/')
    return file;
  std::error_code error;
  const std::filesystem::path relative =
      std::filesystem::path(file).lexically_proximate(std::filesystem::current_path(error));
  const std::string shown = relative.generic_string();
  return error || shown.empty() || shown.rfind("..", 0) == 0 ? file : shown;
}

std::string ScriptManager::DisplayFunctionName(const asIScriptFunction* function)
{
  return function ? DisplayFunctionName(function->GetDeclaration(true, false)) : "a script function";
}

std::string ScriptManager::DisplayFunctionName(const std::string& declaration)
{
  // An anonymous function is named "$<the declaration of the function it is
  // written in>$<n>", or "$<variable>$<n>" in a global variable's initial
  // value; one written inside another carries that one's name in turn.
  std::string outer = declaration;
  for (;;)
  {
    const size_t first = outer.find('$');
    const size_t last = outer.rfind('$');
    if (first == std::string::npos || first == last)
      break;
    outer = outer.substr(first + 1, last - first - 1);
  }
  if (outer == declaration)
    return declaration;
  const size_t parameters = outer.find('(');
  if (parameters == std::string::npos)
    return "the anonymous function in the initial value of " + outer;
  const size_t space = outer.rfind(' ', parameters);
  std::string name = outer.substr(space == std::string::npos ? 0 : space + 1,
                                  parameters - (space == std::string::npos ? 0 : space + 1));
  const size_t scope = name.rfind("::");
  if (scope != std::string::npos)
    name = name.substr(0, scope) + "'s " + name.substr(scope + 2);
  return "the anonymous function in " + name;
}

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
  // No cue on every line: every loop's turn and every function entered still
  // reach the watchdog's line callback (code without either always ends),
  // and errors still name their line, while a loop runs twice as fast.
  mEngine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
  // Endless recursion ends in a "Stack overflow" script exception instead of
  // growing the call stack until memory runs out.
  mEngine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxScriptCallDepth);
  ScriptWatchdog::Start();
  mEngine->SetContextCallbacks(&RequestLibraryContext, &ReturnLibraryContext, nullptr);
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
  // The function whose errors follow, as its author knows it.
  std::string message = msg->message ? msg->message : "";
  constexpr std::string_view kCompiling = "Compiling ";
  if (msg->type == asMSGTYPE_INFORMATION && message.rfind(kCompiling, 0) == 0)
    message = std::string(kCompiling) + DisplayFunctionName(message.substr(kCompiling.size()));
  text += DisplayFileName(where.file) + "[" + std::to_string(where.line) + "," + std::to_string(msg->col) + "] " +
          message + "\n";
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
  return ScriptManager::DisplayFileName(where.file) + ":" +
         (function ? ScriptManager::DisplayFunctionName(function) : "") + ":" + std::to_string(where.line) + "," +
         std::to_string(column) + "\n";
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
