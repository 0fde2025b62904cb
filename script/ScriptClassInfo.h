#pragma once
// The record of one built script class: its module, callbacks, factory and
// member variables.

#include "script/AngelScriptFwd.h"
#include <list>
#include <set>
#include <string>

#include "script/ScriptCallPlans.h"
#include "script/ScriptGlobalVar.h"

struct ScriptClassInfo
{
  asIScriptModule* mModule = nullptr;
  asITypeInfo* mType = nullptr;  // the class named after the file
  bool mBuildFailed = true;      // cleared once the built module is fetched
  asIScriptFunction* mOnStart = nullptr;
  asIScriptFunction* mOnEnd = nullptr;
  asIScriptFunction* mOnUpdate = nullptr;
  asIScriptFunction* mFactory = nullptr;
  asIScriptFunction* mSetRegistrations = nullptr;
  asIScriptFunction* mOnCollisionEnter = nullptr;  // optional
  asIScriptFunction* mOnCollisionExit = nullptr;   // optional
  std::string mClassName;
  std::list<ScriptGlobalVar> mVariables;  // in the class's property order
  // Members whose saved value cannot be applied, reported once each.
  std::set<std::string> mReportedMembers;
  // How the engine's calls reach the class's methods, decided once each.
  ScriptCallPlans mCallPlans;
};
