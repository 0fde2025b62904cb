/*
 * Decides once, per method and argument pattern, how each argument of a script call is set. If the
 * call cannot be made, it records why. The constructor copies the passed kinds and checks the
 * parameter count, then Decide picks a Delivery per argument until the first refusal. SetObject
 * applies that delivery on a prepared context, and for a handle by reference it adds a reference
 * kept in Held, which ReleaseHeld gives back afterwards.
 */
#include "script/ScriptCallPlan.h"

#include <angelscript.h>

#include "script/BroadcastArgPack.h"

using namespace AngelScript;

namespace
{
// The line heads of refusals; messages keep the heads they always had.
constexpr const char* kRefused = "Script call refused";
constexpr const char* kTooManyParams = "Too many params for broadcast message call";
constexpr const char* kTypeMismatch = "Parameter type does not match input for broadcast message call";
constexpr const char* kByValue = "ERROR: Object passed is not valid";
constexpr const char* kNoParameter = "ERROR: Too many arguments in function call";

// The type without its handle marks.
int BaseType(int typeId) { return typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST); }

std::string TypeText(asIScriptEngine* engine, int typeId)
{
  const char* text = engine ? engine->GetTypeDeclaration(typeId, true) : nullptr;
  return text ? text : "value of an unknown type";
}

std::string ArgumentsText(int count) { return count == 1 ? "1 argument" : std::to_string(count) + " arguments"; }
}  // namespace

ScriptCallPlan::ScriptCallPlan(asIScriptFunction* function, const Passed* passed, int count) : mFunction(function)
{
  // Clamping to 0..kMaxArguments keeps the copy inside mPassed: a count of 5 keeps 2, and -1 keeps
  // none.
  mCount = count < 0 ? 0 : (count > kMaxArguments ? kMaxArguments : count);
  for (int i = 0; i < mCount; ++i)
    mPassed[i] = passed[i];
  if (!function)
  {
    Refuse(kRefused, "no such method");
    return;
  }
  const int params = static_cast<int>(function->GetParamCount());
  // Too few arguments: with 2 parameters and 1 argument, the reason reads "takes 2 parameters, the
  // call carries 1 argument".
  if (params > mCount)
  {
    if (params > 1)
      Refuse(kTooManyParams,
             "takes " + std::to_string(params) + " parameters, the call carries " + ArgumentsText(mCount));
    else
      Refuse(kRefused, "needs an argument the call did not carry");
    return;
  }
  if (params < mCount)
  {
    // With 0 parameters and 2 arguments, the reason reads "takes no parameter, the call carries 2
    // arguments".
    Refuse(kNoParameter, (params == 0 ? std::string("takes no parameter") : "takes " + ArgumentsText(params)) +
                             ", the call carries " + ArgumentsText(mCount));
    return;
  }
  // Stops at the first refusal, so mWhy names the earliest failing argument.
  for (int i = 0; i < mCount && !Refused(); ++i)
    Decide(i);
}

void ScriptCallPlan::Decide(int index)
{
  int paramType = 0;
  asDWORD flags = 0;
  mFunction->GetParam(static_cast<asUINT>(index), &paramType, &flags);
  mParamTypeId[index] = paramType;
  const Passed& passed = mPassed[index];
  const asDWORD reference = flags & asTM_INOUTREF;
  asIScriptEngine* engine = mFunction->GetEngine();
  const std::string carried = ", the call carries " + TypeText(engine, passed.typeId);
  if (reference == asTM_OUTREF)
  {
    Refuse(kRefused, "declares its parameter &out: an output parameter receives nothing from the call");
    return;
  }
  // A number reaches only a primitive parameter taken by reference. An int passed to "int &in"
  // becomes Delivery::Number, while a plain "int" parameter is refused.
  if (passed.kind == Kind::Number)
  {
    if (!IsPrimitiveTypeId(engine, paramType))
      Refuse(kTypeMismatch, "takes " + TypeText(engine, paramType) + carried);
    else if (reference == asTM_NONE)
      Refuse(kByValue, "takes its parameter by value: a call's argument reaches a parameter declared &in");
    else
      mDelivery[index] = Delivery::Number;
    return;
  }
  // A handle or an object: the same object type, a handle only where the
  // call does not drop a const.
  const bool sameType = (paramType & asTYPEID_MASK_OBJECT) && BaseType(paramType) == BaseType(passed.typeId);
  // A const handle passed to a parameter that is neither a const handle nor flagged const would
  // drop the const, so it is refused.
  const bool dropsConst =
      (passed.typeId & asTYPEID_HANDLETOCONST) && !(paramType & asTYPEID_HANDLETOCONST) && !(flags & asTM_CONST);
  if (!sameType || dropsConst)
  {
    Refuse(kTypeMismatch, "takes " + TypeText(engine, paramType) + carried);
    return;
  }
  // A handle parameter accepts either reference mode. A non-handle object parameter must be a
  // reference, because Address passes the object's address.
  if (paramType & asTYPEID_OBJHANDLE)
    mDelivery[index] = reference == asTM_NONE ? Delivery::HandleByValue : Delivery::HandleByReference;
  else if (reference == asTM_NONE)
    Refuse(kByValue, "takes its parameter by value: a call's argument reaches a parameter declared &in or a handle");
  else
    mDelivery[index] = Delivery::Address;
}

void ScriptCallPlan::Refuse(const char* head, std::string why)
{
  mHead = head;
  mWhy = std::move(why);
}

bool ScriptCallPlan::Matches(const Passed* passed, int count) const
{
  if (count != mCount)
    return false;
  for (int i = 0; i < count; ++i)
    if (!(passed[i] == mPassed[i]))
      return false;
  return true;
}

std::string ScriptCallPlan::RefusalLine(const std::string& scriptName, const char* head) const
{
  const char* name = mFunction ? mFunction->GetName() : "?";
  const char* declaration = mFunction ? mFunction->GetDeclaration(false, false, true) : name;
  // The head passed in comes first, then the refusal's own head, then kRefused.
  if (!head)
    head = mHead ? mHead : kRefused;
  return std::string(head) + ": " + name + " (" + declaration + " in " + scriptName + " " + mWhy + ")";
}

int ScriptCallPlan::SetObject(asIScriptContext* context, int index, void* object, Held& held) const
{
  const auto arg = static_cast<asUINT>(index);
  switch (mDelivery[index])
  {
    case Delivery::HandleByValue:
      return context->SetArgObject(arg, object);  // the method's own reference
    case Delivery::HandleByReference:
    {
      held.engine = context->GetEngine();
      held.type[index] = held.engine->GetTypeInfoById(mParamTypeId[index]);
      if (object)
        held.engine->AddRefScriptObject(object, held.type[index]);
      held.object[index] = object;
      // Passes the address of held's slot rather than the object, so an "@ &in" parameter reads a
      // handle whose extra reference the engine owns until ReleaseHeld.
      return context->SetArgAddress(arg, &held.object[index]);
    }
    case Delivery::Address:
      return context->SetArgAddress(arg, object);
    default:
      return asINVALID_ARG;
  }
}

void ScriptCallPlan::ReleaseHeld(Held& held)
{
  for (int i = 0; i < kMaxArguments; ++i)
  {
    // Each slot is nulled after release, so a second call releases nothing.
    if (held.object[i] && held.engine)
      held.engine->ReleaseScriptObject(held.object[i], held.type[i]);
    held.object[i] = nullptr;
  }
}
