#include "script/BroadcastArgPack.h"

#include <angelscript.h>

#include "script/ScriptManager.h"

using namespace AngelScript;

void FreeBroadcastArgPack(BroadcastArgPack* pack)
{
  if (!pack)
    return;
  if (pack->value && !pack->isHandle)
  {
    asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
    asITypeInfo* type = (pack->typeId & asTYPEID_MASK_OBJECT) && engine ? engine->GetTypeInfoById(pack->typeId) : nullptr;
    if (type)
      engine->ReleaseScriptObject(pack->value, type);
    else
      delete[] static_cast<unsigned char*>(pack->value);
  }
  delete pack;
}
