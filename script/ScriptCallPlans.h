#pragma once
// The call plans of one script class, by method name: each method's
// declaration is compared with what a kind of call passes once, and a
// refusal is reported once (with the script's name), not at every call.

#include "script/AngelScriptFwd.h"
#include <array>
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

  // Callbacks the engine calls from its own code, often (every contact of
  // every step): each has a plan of its own, apart from the plans by name, so
  // that a message of the same name (which may meet another method, or none)
  // never decides it.
  enum class Callback : unsigned char
  {
    CollisionEnter,  // "OnCollisionEnter"
    CollisionExit,   // "OnCollisionExit"
  };
  static constexpr int kCallbacks = 2;

  // The plan for calling the method `name` of `type` with `passed`; null
  // when the class has no single method of that name. A refused plan is
  // logged when it is made.
  const ScriptCallPlan* Find(asITypeInfo* type, const std::string& name, const ScriptCallPlan::Passed* passed,
                             int count, const std::string& scriptName);
  // The plan for `function` itself (looked up by its declaration).
  const ScriptCallPlan* ForFunction(asIScriptFunction* function, const ScriptCallPlan::Passed* passed, int count,
                                    const std::string& scriptName);
  // The plan for `callback` with one argument, `passed`: its method is the
  // one `declared` (found by the usual declaration), else the class's one
  // method of that name. Decided on the first call and kept, so later calls
  // look nothing up and allocate nothing. Null when the class has no such
  // method or cannot take the argument (told once, when decided, with the
  // declaration the callback needs).
  const ScriptCallPlan* ForCallback(Callback callback, asITypeInfo* type, asIScriptFunction* declared,
                                    const ScriptCallPlan::Passed& passed, const std::string& scriptName);

private:
  struct Method
  {
    asIScriptFunction* function = nullptr;
    std::deque<ScriptCallPlan> plans;  // one per kind of call seen; never moved
  };
  // A refused plan made here is logged as a message's refusal, or with
  // `callback` set, as that callback's, with the declaration it needs.
  const ScriptCallPlan* PlanOf(Method& method, const ScriptCallPlan::Passed* passed, int count,
                               const std::string& scriptName, const Callback* callback = nullptr);

  struct Decided
  {
    bool decided = false;
    const ScriptCallPlan* plan = nullptr;  // null: not called
  };

  std::array<Decided, kCallbacks> mCallbacks{};
  std::unordered_map<std::string, Method> mMethods;
  std::unordered_map<asIScriptFunction*, Method> mByFunction;
  std::size_t mMissingNames = 0;
};
