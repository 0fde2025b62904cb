#pragma once
// Owner of the process's one AngelScript engine. Creating it registers the
// whole script interface and routes every compiler and engine message to the
// log.

#include <string>

#include "script/AngelScriptFwd.h"
#include "core/ISingleton.h"

class ScriptManager : public ISingleton
{
public:
  // Nested script calls one script call may make (recursion included) before
  // it raises a "Stack overflow" script exception.
  static constexpr unsigned kMaxScriptCallDepth = 10000;

  // Creates the manager and runs Init on the first call.
  static ScriptManager* GetInstance();
  // Creates and configures the engine, then registers the script interface.
  void Init();

  // The engine's message callback: one level-2 log line per message.
  static void MessageCallback(const asSMessageInfo* msg, void* param);
  // Levels of a call stack shown at each end; between them one line says how
  // many were left out (a stack overflow is ten thousand levels deep).
  static constexpr unsigned kCallStackEndLevels = 5;
  // The context's call stack, one line per level shown, innermost first.
  static std::string CallStackText(asIScriptContext* context);
  // The exception callback of every context: an exception in code the
  // library runs (a destructor, a global's initialiser), which the library
  // drops, is logged with its file and line.
  static void OnContextException(asIScriptContext* context, void*);
  // A script file as log lines name it: an included file (added under its
  // absolute path) relative to the working folder, as its #include names it.
  static std::string DisplayFileName(const std::string& file);
  // A function as log lines name it: its declaration ("int Item::opCmp(const
  // Item&in) const"), or for an anonymous function, which the library names
  // after the function around it ("bool $void W::OnUpdate()$0(...)"), "the
  // anonymous function in W's OnUpdate". Null gives "a script function".
  static std::string DisplayFunctionName(const asIScriptFunction* function);
  // The same for a declaration as the library writes it.
  static std::string DisplayFunctionName(const std::string& declaration);

  asIScriptEngine* mEngine = nullptr;  // lives until the process ends
};
