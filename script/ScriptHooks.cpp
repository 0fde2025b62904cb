#include "script/ScriptHooks.h"

#include <angelscript.h>

#include "core/Engine.h"
#include "render/CParticleEmitter.h"
#include "script/BroadcastArgPack.h"
#include "script/CScript.h"
#include "script/ScriptExtensions.h"
#include "script/ScriptHeader.h"
#include "script/ScriptManager.h"
#include "script/ScriptMessages.h"
#include "script/ScriptTypeId.h"
#include "script/ScriptWatchdog.h"

namespace
{
// Queues "OnParticleUpdate" with the particle as a "Particle@" on the script
// component's own queue. The message holds the particle like a script handle
// (through its pool), so it stays deliverable if the emitter goes first.
void PostToScriptComponent(Component* script, Particle* particle)
{
  auto* component = ComponentCast<CScript>(script);
  if (!component)
    return;
  static ScriptTypeId sParticle("Particle@");
  AngelScript::asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  const int typeId = sParticle.In(engine);
  BroadcastArgPack* argument = BroadcastArgPack::BorrowedHandle(particle, typeId);
  if (engine && typeId >= 0)
  {
    ScriptHandles::AddRef(ScriptHeader(particle));
    argument->owner = engine;  // let go through the script engine with the message
  }
  PostScriptMessage(component->mMessageQueue, component->gameObject, "OnParticleUpdate", argument);
}
}  // namespace

void InstallScriptHooks()
{
  CParticleEmitter::SetParticleUpdatePoster(&PostToScriptComponent);
  Engine::WindowHooks window = Engine::GetWindowHooks();
  window.minimized = [] { ScriptExtensions::BroadcastMessageToAll("OnWindowMinimized"); };
  // Scripts that loop must not hold up the end of the game.
  window.closing = &ScriptWatchdog::BeginClosing;
  Engine::SetWindowHooks(window);
}
