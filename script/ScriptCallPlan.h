#pragma once
// How one call the engine makes reaches a script method: decided once from
// the method's declaration and what the engine passes (how many arguments,
// each one's type and whether it is a handle, an object or a number), then
// reused for every call of that kind. A method that cannot take what is
// passed soundly (an argument it needs is missing, a reference it would
// write through, another type) is not called.

#include "script/AngelScriptFwd.h"
#include <array>
#include <string>

class ScriptCallPlan
{
public:
  static constexpr int kMaxArguments = 2;

  // What the engine passes in one argument.
  enum class Kind : unsigned char
  {
    None,
    Handle,  // an object the engine keeps alive for the call
    Object,  // a copy of an object value the message owns
    Number,  // a primitive value (converted to the parameter's type)
  };
  // How one argument is set.
  enum class Delivery : unsigned char
  {
    HandleByValue,      // the object, as a handle the method releases
    HandleByReference,  // the address of a handle the engine holds ("@ &in")
    Address,            // the address of the object or value ("&in")
    Number,             // the address of the converted number ("&in")
  };
  struct Passed
  {
    Kind kind = Kind::None;
    int typeId = 0;
    bool operator==(const Passed&) const = default;
  };

  // References the engine holds for handles passed by reference, one per
  // argument, given back after the call. They belong to the call, not to the
  // plan: a plan is shared by every call of its kind and never changes once
  // made (the class records holding the plans live until the process ends,
  // so a plan outlives every call that uses it).
  struct Held
  {
    std::array<void*, kMaxArguments> object{};
    std::array<asITypeInfo*, kMaxArguments> type{};
    asIScriptEngine* engine = nullptr;
  };

  ScriptCallPlan() = default;
  // Compares `function`'s parameters with `passed` (`count` of them).
  ScriptCallPlan(asIScriptFunction* function, const Passed* passed, int count);

  bool Matches(const Passed* passed, int count) const;
  bool Refused() const { return !mWhy.empty(); }
  // The one line a refusal is reported with, naming the method, the script
  // and why; under `head` when given, else under the head of the refusal.
  std::string RefusalLine(const std::string& scriptName, const char* head = nullptr) const;

  // Sets argument `index` of the call prepared on `context` to `object` as
  // the plan says; a handle by reference points at `held`, which takes a
  // reference of its own. The script engine's result.
  int SetObject(asIScriptContext* context, int index, void* object, Held& held) const;
  // After the call: gives back what `held` holds (the method may have
  // replaced it).
  static void ReleaseHeld(Held& held);

  asIScriptFunction* Function() const { return mFunction; }
  int Count() const { return mCount; }
  Delivery DeliveryOf(int index) const { return mDelivery[index]; }
  int ParamTypeId(int index) const { return mParamTypeId[index]; }

private:
  void Decide(int index);
  void Refuse(const char* head, std::string why);

  asIScriptFunction* mFunction = nullptr;
  int mCount = 0;
  std::array<Passed, kMaxArguments> mPassed{};
  std::array<Delivery, kMaxArguments> mDelivery{};
  std::array<int, kMaxArguments> mParamTypeId{};
  const char* mHead = nullptr;
  std::string mWhy;  // empty while the call can be made
};
