#include "script/ScriptObjectsPool.h"

#include <angelscript.h>
#include <scriptbuilder.h>

#include <algorithm>
#include <filesystem>

#include "core/GameFile.h"
#include "core/LetterCase.h"
#include "core/Log.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptIncludes.h"
#include "script/ScriptManager.h"
#include "script/ScriptSectionCheck.h"
#include "script/ScriptWatchdog.h"

using namespace AngelScript;

namespace
{
// Only a regular file of a sane size is read: a pipe or a device could
// block the build or never end. The reason is logged with the path.
bool ReadWholeFile(const std::string& path, std::string& text)
{
  std::error_code error;
  std::string why;
  if (GameFile::Read(path, text, why))
    return true;
  if (std::filesystem::exists(path, error))
    Log(3, path + ": " + why);
  return false;
}

// A script name must stay inside the scripts folder: map files name scripts,
// so a name may not climb out of it or point elsewhere on disk.
bool StaysInScriptFolder(const std::string& fileName)
{
  if (fileName.empty() || fileName[0] == '/' || fileName[0] == '\\' || fileName.find(':') != std::string::npos)
    return false;
  std::string part;
  for (size_t i = 0; i <= fileName.size(); ++i)
  {
    if (i == fileName.size() || fileName[i] == '/' || fileName[i] == '\\')
    {
      if (part == "..")
        return false;
      part.clear();
    }
    else
      part += fileName[i];
  }
  return true;
}

// The script file's text; false when there is no such file in the folder or
// it cannot be read. Quiet: a failed build is told once, by ReportMissingScript.
bool ReadScriptFile(const std::string& fileName, std::string& content)
{
  std::string why;
  return StaysInScriptFolder(fileName) && GameFile::Read(std::string(kScriptFolder) + fileName, content, why);
}

// A missing script is reported as missing, with the file that was probably
// meant, and not built: a wrapper around nothing would only be reported as a
// class without its callbacks.
void ReportMissingScript(const std::string& fileName)
{
  const std::string path = std::string(kScriptFolder) + fileName;
  // A file that is there but cannot be read (a pipe, a folder): its reason.
  std::error_code error;
  if (StaysInScriptFolder(fileName) && std::filesystem::exists(path, error))
  {
    std::string text;
    ReadWholeFile(path, text);
    return;
  }
  Log(3, path + " not found" + (StaysInScriptFolder(fileName) ? LetterCaseHint(path) : std::string()));
}

// What one build of a class reads besides its includes: the script file (or
// its absence) and the prologue. A failed build is not repeated, nor
// reported again, until this or an include changes.
std::string BuildInputs(bool found, const std::string& scriptText)
{
  // Read quietly: the build itself tells what is wrong with the prologue.
  std::string prologue, why;
  GameFile::Read(std::string(kScriptFolder) + kScriptPrologue, prologue, why);
  return (found ? "found:" : "missing:") + std::to_string(scriptText.size()) + ":" + scriptText + prologue;
}

// True when each include reads as it did.
bool IncludesUnchanged(const ScriptIncludes::Files& includes)
{
  return std::all_of(includes.begin(), includes.end(),
                     [](const auto& include) { return ScriptIncludes::StateOf(include.first) == include.second; });
}

// The wrapper's lines in front of the prologue: "class C {" and the constructor.
constexpr int kWrapperLines = 2;

// The wrapper class around prologue and script: "class C {", an empty
// default constructor, both texts unchanged, "}". `prologueLines` receives
// the prologue's line breaks, `ownText` where the script's text begins.
std::string ComposeClassText(const std::string& className, const std::string& scriptText, int& prologueLines,
                             size_t& ownText)
{
  std::string text = "class " + className + " {\n" + className + "() { }\n";
  std::string prologue;
  std::error_code error;
  if (ReadWholeFile(std::string(kScriptFolder) + kScriptPrologue, prologue))
    text += prologue;
  else if (!std::filesystem::exists(std::string(kScriptFolder) + kScriptPrologue, error))
  {
    // Named as it always was, then the file and the folder it was looked for in.
    const std::string folder = (std::filesystem::current_path(error) / kScriptFolder).lexically_normal().string();
    const std::string path = std::string(kScriptFolder) + kScriptPrologue;
    Log(3, "_ASRegistrations.as not found: no file " + std::string(kScriptPrologue) + " in " + folder +
               LetterCaseHint(path));
  }
  prologueLines = static_cast<int>(std::count(prologue.begin(), prologue.end(), '\n'));
  ownText = text.size();
  text += scriptText;
  // A last line without its line break (a // comment) would swallow the brace.
  if (!text.empty() && text.back() != '\n')
    text += '\n';
  return text + "}";
}

// Records the class's member variables in property order.
void RecordVariables(asIScriptEngine* engine, asITypeInfo* type, ScriptClassInfo& info)
{
  info.mVariables.clear();
  for (asUINT j = 0; j < type->GetPropertyCount(); ++j)
  {
    const char* name = nullptr;
    int typeId = 0;
    int offset = 0;
    type->GetProperty(j, &name, &typeId, nullptr, nullptr, &offset);
    if (offset == 0)
    {
      Log(0, std::string("Memory address not found for variable: ") + (name ? name : ""));
      continue;
    }
    ScriptGlobalVar var;
    var.name = name ? name : "";
    var.typeID = typeId;
    var.memOffset = offset;
    var.propertyIndex = j;
    if (asITypeInfo* objectType = (typeId & asTYPEID_MASK_OBJECT) ? engine->GetTypeInfoById(typeId) : nullptr)
    {
      var.typeName = objectType->GetName();
      var.dataSize = objectType->GetSize();
      var.isPrimitive = false;
    }
    else
    {
      var.typeName = engine->GetTypeDeclaration(typeId, false);
      var.dataSize = static_cast<unsigned>(engine->GetSizeOfPrimitiveType(typeId));
      var.isPrimitive = true;
    }
    info.mVariables.push_back(var);
  }
}

// Finds the callbacks and the factory; the first required one missing is
// reported and fails the class.
bool FindCallbacks(asITypeInfo* type, const std::string& fileName, ScriptClassInfo& info)
{
  struct Required
  {
    asIScriptFunction** slot;
    std::string declaration;
    std::string missing;
  };
  const std::string className = type->GetName();
  const Required required[] = {
      {&info.mOnStart, "void OnStart()", "does not contain a void OnStart()"},
      {&info.mOnEnd, "void OnEnd()", "does not contain a void OnEnd()"},
      {&info.mOnUpdate, "void OnUpdate()", "does not contain a void OnUpdate()"},
      {&info.mSetRegistrations, "void ___SetRegistrations___(GameObject@+ gObj, CTransform@+ trans)",
       "does not contain a generic register function"},
  };
  for (const Required& r : required)
  {
    *r.slot = type->GetMethodByDecl(r.declaration.c_str(), true);
    if (!*r.slot)
    {
      Log(3, "ERROR - " + fileName + " " + r.missing);
      return false;
    }
  }
  info.mFactory = type->GetFactoryByDecl((className + "@ " + className + "()").c_str());
  if (!info.mFactory)
  {
    Log(3, "ERROR - " + fileName + " does not contain a generic factory function");
    return false;
  }
  info.mOnCollisionEnter = type->GetMethodByDecl("void OnCollisionEnter(CollisionData@+)", true);
  info.mOnCollisionExit = type->GetMethodByDecl("void OnCollisionExit(CollisionData@+)", true);
  return true;
}
}  // namespace

std::string ScriptFileName(const std::string& requestName)
{
  return requestName.find(".as") != std::string::npos ? requestName : requestName + ".as";
}

std::string ScriptClassName(const std::string& requestName)
{
  if (requestName.find(".as") == std::string::npos)
    return requestName;
  return requestName.substr(0, requestName.size() >= 3 ? requestName.size() - 3 : 0);
}

ScriptClassInfo* ScriptObjectsPool::GetScriptClass(const std::string& requestName)
{
  for (ScriptClassInfo* info : mScriptClasses)
    if (info->mModule && requestName == info->mModule->GetName())
      return info;
  const std::string fileName = ScriptFileName(requestName);
  std::string text;
  const bool found = ReadScriptFile(fileName, text);
  FailedBuild inputs{BuildInputs(found, text), {}};
  auto failed = mFailedBuilds.find(requestName);
  if (failed != mFailedBuilds.end() && failed->second.inputs == inputs.inputs &&
      IncludesUnchanged(failed->second.includes))
  {
    // Every object using a broken script asks for it: the first was told.
    mLastFailureReported = false;
    return nullptr;
  }
  mLastFailureReported = true;
  ScriptClassInfo* info = nullptr;
  if (found)
    info = BuildClass(requestName, text, &inputs.includes);
  else
    ReportMissingScript(fileName);
  if (!info)
  {
    mFailedBuilds[requestName] = std::move(inputs);
    return nullptr;
  }
  mFailedBuilds.erase(requestName);
  mScriptClasses.push_back(info);
  return info;
}

ScriptClassInfo* ScriptObjectsPool::BuildScriptClass(const std::string& requestName)
{
  const std::string fileName = ScriptFileName(requestName);
  std::string text;
  if (!ReadScriptFile(fileName, text))
  {
    ReportMissingScript(fileName);
    return nullptr;
  }
  return BuildClass(requestName, text);
}

ScriptClassInfo* ScriptObjectsPool::BuildScriptClassFromText(const std::string& requestName,
                                                             const std::string& scriptText)
{
  return BuildClass(requestName, scriptText);
}

ScriptClassInfo* ScriptObjectsPool::BuildClass(const std::string& requestName, const std::string& scriptText,
                                               ScriptIncludes::Files* read)
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  const std::string fileName = ScriptFileName(requestName);
  const std::string className = ScriptClassName(requestName);

  CScriptBuilder builder;
  ScriptIncludes includes(builder);
  const ScriptBuildCounts counts;  // the script and its includes share the limits on functions and types
  if (!engine || builder.StartNewModule(engine, requestName.c_str()) < 0)
  {
    Log(3, "ERROR - Could not start new module");
    return nullptr;
  }
  int prologueLines = 0;
  size_t ownText = 0;
  std::string text = ComposeClassText(className, scriptText, prologueLines, ownText);
  // The section carries the script's file name and counts from the file's
  // first line, so every message and exception names the author's own line.
  const int lineOffset = -(kWrapperLines + prologueLines);
  mPrologueLines[fileName] = prologueLines;
  if (!PrepareScriptSection(engine, fileName, text, lineOffset, true, ownText))
  {
    Log(3, "ERROR - Errors found in script " + fileName + " while building");
    return nullptr;
  }
  includes.AddSection(fileName, text, lineOffset);
  const int added =
      builder.AddSectionFromMemory(fileName.c_str(), text.c_str(), static_cast<unsigned>(text.size()), lineOffset);
  if (read)
    *read = includes.Read();
  if (added < 0)
  {
    Log(3, "Error - Could not build module from file string");
    return nullptr;
  }
  if (builder.BuildModule() < 0)
  {
    Log(3, "ERROR - Errors found in script " + fileName + " while building");
    return nullptr;
  }

  auto* info = new ScriptClassInfo;
  info->mModule = engine->GetModule(requestName.c_str(), asGM_ONLY_IF_EXISTS);
  info->mBuildFailed = false;
  info->mClassName = className;
  // Only the class named after the file counts: classes an include brings in
  // sit beside it in the module.
  info->mType = info->mModule ? info->mModule->GetTypeInfoByName(className.c_str()) : nullptr;
  if (!info->mType)
  {
    Log(3, "ERROR - " + fileName + " does not declare the class " + className);
    delete info;
    return nullptr;
  }
  if (!FindCallbacks(info->mType, fileName, *info))
  {
    delete info;
    return nullptr;
  }
  RecordVariables(engine, info->mType, *info);
  return info;
}

ScriptObjectsPool::SourceLine ScriptObjectsPool::Locate(const char* section, int line) const
{
  SourceLine where{section ? section : "", line};
  if (line > 0)
    return where;
  auto found = mPrologueLines.find(where.file);
  if (found == mPrologueLines.end())
    return where;
  // At 0 and below: the prologue's lines, or before them the wrapper's,
  // which are given as the script's first line.
  const int prologueLine = line + found->second;
  if (prologueLine >= 1)
    return {kScriptPrologue, prologueLine};
  where.line = 1;
  return where;
}

asIScriptContext* ScriptObjectsPool::CreateContext()
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  asIScriptContext* context = engine ? engine->CreateContext() : nullptr;
  if (!context)
    return nullptr;
  context->SetExceptionCallback(asFUNCTION(ScriptManager::OnContextException), nullptr, asCALL_CDECL);
  ScriptWatchdog::WatchContext(context);
  return context;
}

void ScriptObjectsPool::ReturnContext(asIScriptContext* context)
{
  if (context)
    ReturnContext(context, context->GetFunction(), context->GetState() == asEXECUTION_FINISHED);
}

void ScriptObjectsPool::ReturnOtherContext(asIScriptContext* context, asIScriptFunction* ran, bool finished)
{
  if (!context)
    return;
  if (finished && ran && ran != mLastVoidFunction && ran->GetReturnTypeId() == asTYPEID_VOID)
    mLastVoidFunction = ran;
  if (!finished || !ran || ran != mLastVoidFunction)
    context->Unprepare();
  mFreeContexts.push_back(context);
}

void ScriptObjectsPool::ReleaseFinishedCalls()
{
  for (asIScriptContext* context : mFreeContexts)
    if (context->GetState() == asEXECUTION_FINISHED)
      context->Unprepare();
}

bool ScriptStaysInFolder(const std::string& fileName) { return StaysInScriptFolder(fileName); }
