#pragma once
// The call plans of one script class, by method name: each method's
// declaration is compared with what a kind of call passes once, and a
// refusal is reported once (with the script's name), not at every call.

#include "script/AngelScriptFwd.h"
#include <string>
#include <unordered_map>
#include <cstddef>
#include <deque>

#include "script/ScriptCallPlan.h"

class ScriptCallPlans
{
public:
  // Names looked up that the class has no method for are remembered up to
  // this many (a script may send messages under names it makes up).
  static constexpr std::size_t kMaxMissingNames = 256;

  // The plan for calling the method `name` of `type` with `passed`; null
  // when the class has no single method of that name (and `fallback` is
  // null). A refused plan is logged when it is made.
  const ScriptCallPlan* Find(asITypeInfo* type, const std::string& name, const ScriptCallPlan::Passed* passed,
                             int count, const std::string& scriptName, asIScriptFunction* fallback = nullptr);
  // The plan for `function` itself (looked up by its declaration).
  const ScriptCallPlan* ForFunction(asIScriptFunction* function, const ScriptCallPlan::Passed* passed, int count,
                                    const std::string& scriptName);

private:
  struct Method
  {
    asIScriptFunction* function = nullptr;
    std::deque<ScriptCallPlan> plans;  // one per kind of call seen; never moved
  };
  const ScriptCallPlan* PlanOf(Method& method, const ScriptCallPlan::Passed* passed, int count,
                               const std::string& scriptName);

  std::unordered_map<std::string, Method> mMethods;
  std::unordered_map<asIScriptFunction*, Method> mByFunction;
  std::size_t mMissingNames = 0;
};
