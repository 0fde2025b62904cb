/*
 * Caches call plans per script class: by method name, by function, and for the two collision
 * callbacks. This way each argument pattern is checked once and each refusal is logged once. Find,
 * ForFunction and ForCallback all go through PlanOf, which reuses a matching plan or builds and
 * keeps a new one.
 */
#include "script/ScriptCallPlans.h"

#include <angelscript.h>

#include <cstring>

#include "core/Log.h"

using namespace AngelScript;

namespace
{
constexpr const char* kCallbackNames[ScriptCallPlans::kCallbacks] = {"OnCollisionEnter", "OnCollisionExit"};
// The one declaration each callback is looked up by first.
constexpr const char* kCallbackDeclarations[ScriptCallPlans::kCallbacks] = {
    "void OnCollisionEnter(CollisionData@+ data)", "void OnCollisionExit(CollisionData@+ data)"};
constexpr const char* kCallbackRefused = "Collision callback not called";

// How many methods of `type` are named `name`.
int MethodsNamed(asITypeInfo* type, const char* name)
{
  int count = 0;
  for (asUINT i = 0; type && i < type->GetMethodCount(); ++i)
  {
    const asIScriptFunction* method = type->GetMethodByIndex(i, true);
    count += method && std::strcmp(method->GetName(), name) == 0;
  }
  return count;
}
}  // namespace

const ScriptCallPlan* ScriptCallPlans::Find(asITypeInfo* type, const std::string& name,
                                            const ScriptCallPlan::Passed* passed, int count,
                                            const std::string& scriptName)
{
  auto found = mMethods.find(name);
  if (found == mMethods.end())
  {
    asIScriptFunction* function = type ? type->GetMethodByName(name.c_str(), true) : nullptr;
    // Missing names are stored as null entries, so later lookups return null without asking the
    // type. Once kMaxMissingNames are stored, further missing names are not remembered.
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
  // A kept result is reused when it is null or its plan matches the passed argument. Otherwise the
  // lookup runs again.
  if (kept.decided && (!kept.plan || kept.plan->Matches(&passed, 1))) [[likely]]
    return kept.plan;
  const int which = static_cast<int>(callback);
  asIScriptFunction* function = declared;
  // The declared function comes first. A name lookup finds nothing for an overloaded name, and
  // then the overload count explains why in the log.
  if (!function && type)
    function = type->GetMethodByName(kCallbackNames[which], true);
  const ScriptCallPlan* plan = nullptr;
  if (function)
  {
    Method& method = mByFunction[function];
    method.function = function;
    plan = PlanOf(method, &passed, 1, scriptName, &callback);
  }
  else if (const int overloads = MethodsNamed(type, kCallbackNames[which]); overloads > 1)
    Log(3, std::string(kCallbackRefused) + ": " + kCallbackNames[which] + " (declared " + std::to_string(overloads) +
               " times in " + scriptName + ", none of them as " + kCallbackDeclarations[which] + ")");
  // A refused plan is kept as null, so later calls skip the callback without logging again.
  kept = {true, plan && !plan->Refused() ? plan : nullptr};
  return kept.plan;
}

const ScriptCallPlan* ScriptCallPlans::PlanOf(Method& method, const ScriptCallPlan::Passed* passed, int count,
                                              const std::string& scriptName, const Callback* callback)
{
  for (const ScriptCallPlan& plan : method.plans)
    if (plan.Matches(passed, count))
      return &plan;
  // A refused plan is kept too, so the same pattern later finds it and logs nothing more.
  ScriptCallPlan& plan = method.plans.emplace_back(method.function, passed, count);
  if (!plan.Refused())
    return &plan;
  if (callback)
    Log(3, plan.RefusalLine(scriptName, kCallbackRefused) + ": it needs " +
               kCallbackDeclarations[static_cast<int>(*callback)]);
  else
    Log(3, plan.RefusalLine(scriptName));
  // Returned even when refused, so callers of Find and ForFunction must check Refused().
  return &plan;
}
