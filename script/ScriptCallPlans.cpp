#include "script/ScriptCallPlans.h"

#include <angelscript.h>

#include "core/Log.h"

using namespace AngelScript;

const ScriptCallPlan* ScriptCallPlans::Find(asITypeInfo* type, const std::string& name,
                                            const ScriptCallPlan::Passed* passed, int count,
                                            const std::string& scriptName, asIScriptFunction* fallback)
{
  auto found = mMethods.find(name);
  if (found == mMethods.end())
  {
    asIScriptFunction* function = type ? type->GetMethodByName(name.c_str(), true) : nullptr;
    if (!function)
      function = fallback;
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
