#include "script/ScriptLiveCall.h"

using namespace AngelScript;

void RefuseGoneObject()
{
  if (asIScriptContext* context = asGetActiveContext())
    context->SetException("Object no longer exists");
}
