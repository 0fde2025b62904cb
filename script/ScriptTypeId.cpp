/*
 * Looks up a type id by its declaration and caches it, repeating the lookup only when the engine
 * changes.
 */
#include "script/ScriptTypeId.h"

#include <angelscript.h>

using namespace AngelScript;

int ScriptTypeId::In(asIScriptEngine* engine)
{
  if (engine != mEngine)
  {
    mEngine = engine;
    mTypeId = engine ? engine->GetTypeIdByDecl(mDeclaration) : -1;
  }
  return mTypeId;
}
