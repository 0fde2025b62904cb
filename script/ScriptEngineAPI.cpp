// Stand-in for the engine API for scripts: only the types that every script
// class needs to build (the game object and the collision record handed to
// the registration and collision calls). The full interface replaces this file.
#include "script/ScriptEngineAPI.h"

#include "objects/GameObject.h"
#include "physics/CollisionData.h"
#include "script/ScriptRegistration.h"

using namespace AngelScript;

void RegisterEngineAPI(asIScriptEngine* engine)
{
  RegisterEngineRefType<CollisionData>(engine, "CollisionData");
  RegisterEngineRefType<GameObject>(engine, "GameObject");
}

void RegisterBroadcastMessageAny(asIScriptEngine*) {}
