#pragma once
// Every script class built so far, and the script contexts not in use.

#include "script/AngelScriptFwd.h"
#include <map>
#include <string>
#include <vector>

#include "core/ISingleton.h"
#include "script/ScriptIncludes.h"

struct ScriptClassInfo;

class ScriptObjectsPool : public ISingleton
{
public:
  // Made on first use. Scripts run on the main thread only; a plain pointer
  // spares every call's take and return the check of a guarded static.
  static ScriptObjectsPool* GetInstance()
  {
    if (!sInstance) [[unlikely]]
      sInstance = new ScriptObjectsPool;
    return sInstance;
  }

  // The class for a request name (a script name with or without ".as"),
  // built and cached on first request; null when the build fails. A failed
  // build is reported once: it is tried again (and reported again) only once
  // a file it read (the script file, the prologue or an include) has
  // changed, so a script fixed on disk builds next time, and five objects
  // with one broken script give one report.
  ScriptClassInfo* GetScriptClass(const std::string& requestName);
  // After a request that gave null: whether that request reported why (false
  // when it met a failure reported before).
  bool LastFailureReported() const { return mLastFailureReported; }
  // Builds one class from the prologue and the script file; null on failure.
  // A missing file is reported as such and nothing is built.
  ScriptClassInfo* BuildScriptClass(const std::string& requestName);
  // The same with the script's text given instead of read from its file (the
  // caller owns the record; nothing is cached).
  ScriptClassInfo* BuildScriptClassFromText(const std::string& requestName, const std::string& scriptText);

  // An idle context (the last one handed back, else a new one), or null.
  asIScriptContext* TakeContext()
  {
    if (mFreeContexts.empty())
      return CreateContext();
    asIScriptContext* context = mFreeContexts.back();
    mFreeContexts.pop_back();
    return context;
  }
  // Keeps the context for reuse: unprepared, unless it just finished a call
  // of a function returning nothing (preparing the same function again skips
  // most of the set-up). Such a context still holds a reference to the script
  // object the call ran on.
  void ReturnContext(asIScriptContext* context);
  // Unprepares the idle contexts kept prepared after a finished call, so that
  // they let go of the objects their calls ran on. Run before a script lets
  // go of its instance, which would otherwise live on, unseen, until that
  // context is prepared again.
  void ReleaseFinishedCalls();

  // The same for a caller that knows what the context last ran and whether
  // that call finished, so the context is asked nothing. Every update of a
  // class ends here, so the usual case is kept inline.
  void ReturnContext(asIScriptContext* context, asIScriptFunction* ran, bool finished)
  {
    if (context && finished && ran == mLastVoidFunction && ran)
      mFreeContexts.push_back(context);
    else
      ReturnOtherContext(context, ran, finished);
  }

  // Where a line of a script section comes from. A class's section is named
  // after its script file and numbered so that the file's own lines keep
  // their numbers; the wrapper and the prologue in front of them come out
  // at 0 and below, and are mapped back here to the prologue's own lines.
  // Lines of any other section are returned as they are.
  struct SourceLine
  {
    std::string file;
    int line = 0;
  };
  SourceLine Locate(const char* section, int line) const;

  std::vector<asIScriptContext*> mFreeContexts;
  std::vector<ScriptClassInfo*> mScriptClasses;  // owned, in build order

private:
  // `read` (when given) receives the includes the build read.
  ScriptClassInfo* BuildClass(const std::string& requestName, const std::string& scriptText,
                              ScriptIncludes::Files* read = nullptr);
  asIScriptContext* CreateContext();
  void ReturnOtherContext(asIScriptContext* context, asIScriptFunction* ran, bool finished);

  asIScriptFunction* mLastVoidFunction = nullptr;  // last function seen returning nothing
  // Lines of the prologue in each class section, by section name.
  std::map<std::string, int> mPrologueLines;
  // What a failed build read: the script file and the prologue, and every
  // include (includes of includes too).
  struct FailedBuild
  {
    std::string inputs;
    ScriptIncludes::Files includes;
  };
  // Each failed build, by request name.
  std::map<std::string, FailedBuild> mFailedBuilds;
  bool mLastFailureReported = true;
  static inline ScriptObjectsPool* sInstance = nullptr;
};

// Where script files and the shared prologue are read from (relative to the
// working directory).
inline constexpr const char* kScriptFolder = "Assets/Scripts/";
inline constexpr const char* kScriptPrologue = "_ASRegistrations_.as";
// Files an include chain may hold, one including the next; the builder
// recurses once per link, and a longer chain is refused.
inline constexpr unsigned kMaxIncludeDepth = 64;

// The names derived from a request name: the file (with ".as") and the class.
std::string ScriptFileName(const std::string& requestName);
std::string ScriptClassName(const std::string& requestName);
// True when the script file name stays inside the scripts folder (no absolute
// path, drive or ".." part): a script a map names is read only then.
bool ScriptStaysInFolder(const std::string& fileName);
