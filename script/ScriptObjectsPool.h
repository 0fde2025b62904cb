#pragma once
// Every script class built so far, and the script contexts not in use.

#include "script/AngelScriptFwd.h"
#include <string>
#include <vector>

#include "objects/ISingleton.h"

struct ScriptClassInfo;

class ScriptObjectsPool : public ISingleton
{
public:
  static ScriptObjectsPool* GetInstance();

  // The class for a request name (a script name with or without ".as"),
  // built and cached on first request; null when the build fails (failed
  // builds are not cached, so a script fixed on disk builds next time).
  ScriptClassInfo* GetScriptClass(const std::string& requestName);
  // Builds one class from the prologue and the script file; null on failure.
  ScriptClassInfo* BuildScriptClass(const std::string& requestName);

  // An idle context (the last one handed back, else a new one), or null.
  asIScriptContext* TakeContext();
  // Unprepares the context and keeps it for reuse.
  void ReturnContext(asIScriptContext* context);

  std::vector<asIScriptContext*> mFreeContexts;
  std::vector<ScriptClassInfo*> mScriptClasses;  // owned, in build order
};

// Where script files and the shared prologue are read from (relative to the
// working directory).
inline constexpr const char* kScriptFolder = "Assets/Scripts/";
inline constexpr const char* kScriptPrologue = "_ASRegistrations_.as";

// The names derived from a request name: the file (with ".as") and the class.
std::string ScriptFileName(const std::string& requestName);
std::string ScriptClassName(const std::string& requestName);
