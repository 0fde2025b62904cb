#include "script/ScriptCallPlans.h"

#include <angelscript.h>

#include "core/Log.h"

using namespace AngelScript;

const ScriptCallPlan* ScriptCallPlans::Find(asITypeInfo* type, const std::string& name,
                                            const ScriptCallPlan::Passed* passed, int count,
                                            const std::string& scriptName)
{
  auto found = mMethods.find(name);
  if (found == mMethods.end())
  {
    asIScriptFunction* function = type ? type->GetMethodByName(name.c_str(), true) : nullptr;
    if (!function && mMissingNames >= kMaxMissingNames)
      return nullptr;
    mMissingNames += function ? 0 : 1;
    found = mMethods.emplace(name, Method{function, {}}).first;
  }
  if (!found->second.function)
    return nullptr;
  return PlanOf(found->second, passed, count, scriptName);
}

const ScriptCallPlan* ScriptCallPlans::ForFunction(asIScriptFunction* function, const ScriptCallPlan::Passed* passed,
                                                   int count, const std::string& scriptName)
{
  if (!function)
    return nullptr;
  Method& method = mByFunction[function];
  method.function = function;
  return PlanOf(method, passed, count, scriptName);
}

const ScriptCallPlan* ScriptCallPlans::ForCallback(Callback callback, asITypeInfo* type, asIScriptFunction* declared,
                                                   const ScriptCallPlan::Passed& passed, const std::string& scriptName)
{
  Decided& kept = mCallbacks[static_cast<int>(callback)];
  if (kept.decided && (!kept.plan || kept.plan->Matches(&passed, 1))) [[likely]]
    return kept.plan;
  static constexpr const char* kNames[kCallbacks] = {"OnCollisionEnter", "OnCollisionExit"};
  asIScriptFunction* function = declared;
  if (!function && type)
    function = type->GetMethodByName(kNames[static_cast<int>(callback)], true);
  const ScriptCallPlan* plan = ForFunction(function, &passed, 1, scriptName);
  kept = {true, plan && !plan->Refused() ? plan : nullptr};
  return kept.plan;
}

const ScriptCallPlan* ScriptCallPlans::PlanOf(Method& method, const ScriptCallPlan::Passed* passed, int count,
                                              const std::string& scriptName)
{
  for (const ScriptCallPlan& plan : method.plans)
    if (plan.Matches(passed, count))
      return &plan;
  ScriptCallPlan& plan = method.plans.emplace_back(method.function, passed, count);
  if (plan.Refused())
    Log(3, plan.RefusalLine(scriptName));
  return &plan;
}
