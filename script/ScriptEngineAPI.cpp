/*
 * Registers the script engine API through one registrar, group by group, with the component casts
 * last. It also adds a BroadcastMessage taking an any argument, whose wrapper gives back the
 * references the script passes in.
 */
#include "script/ScriptEngineAPI.h"

#include <scriptany.h>

#include <string>

#include "objects/GameObject.h"
#include "script/ScriptAPIGroups.h"
#include "script/ScriptAPIRegistrar.h"
#include "script/ScriptHeader.h"
#include "script/ScriptMessages.h"

using namespace AngelScript;

void RegisterEngineAPI(asIScriptEngine* engine)
{
  // One registrar carries the engine through every group call below; the types go first so that
  // later groups can name them.
  ScriptAPIRegistrar r(engine);
  RegisterEngineAPITypes(r);

  RegisterAudioExtAPI(r);
  RegisterObjectHelperAPI(r);
  RegisterCCameraAPI(r);
  RegisterCMeshRendererAPI(r);
  RegisterCollisionDataAPI(r);
  RegisterShapeTypeAPI(r);
  RegisterComponentAPI(r);
  RegisterParticleAPI(r);
  RegisterCPhysicsAPI(r);
  RegisterCSoundAPI(r);
  RegisterQuarnStateAPI(r);
  RegisterCStateMachineControllerAPI(r);
  RegisterCTextureAnimationAPI(r);
  RegisterCTransformAPI(r);
  RegisterEngineExtAPI(r);
  RegisterFrameControllerAPI(r);
  RegisterGameObjectAPI(r);
  RegisterNoneAPI(r);
  RegisterInputAPI(r);
  RegisterMaterialAPI(r);
  RegisterObjectFactoryAPI(r);
  RegisterPhysicEngineAPI(r);
  RegisterRendererAPI(r);
  RegisterRendererExtAPI(r);
  RegisterScriptExtensionsAPI(r);
  RegisterStateSerializerAPI(r);

  // Casts come after every group has registered the types they convert between.
  RegisterComponentCasts(r);
}

namespace
{
// The script hands over its references to the object and the any; both are
// given back here.
void BroadcastMessageAny(GameObject* target, std::string functionName, CScriptAny* argument)
{
  BroadcastMessageWithArg(target, functionName, argument);
  // A script may pass null for either handle, so each release is guarded.
  if (argument)
    argument->Release();
  if (target)
    ScriptHandles::Release(ScriptHeader(target));
}
}  // namespace

void RegisterBroadcastMessageAny(asIScriptEngine* engine)
{
  engine->RegisterGlobalFunction("void BroadcastMessage(GameObject @, string, any@)", asFUNCTION(BroadcastMessageAny),
                                 asCALL_CDECL);
}
