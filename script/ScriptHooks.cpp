#include "script/ScriptHooks.h"

#include <angelscript.h>

#include "core/Engine.h"
#include "render/CParticleEmitter.h"
#include "script/BroadcastArgPack.h"
#include "script/CScript.h"
#include "script/ScriptExtensions.h"
#include "script/ScriptManager.h"
#include "script/ScriptMessages.h"
#include "script/ScriptWatchdog.h"

namespace
{
// Queues "OnParticleUpdate" with the particle as a borrowed "Particle@" on the
// script component's own queue. The particle stays in the emitter's pool.
void PostToScriptComponent(Component* script, Particle* particle)
{
  auto* component = static_cast<CScript*>(script);
  static AngelScript::asIScriptEngine* sEngine = nullptr;
  static int sTypeId = -1;
  AngelScript::asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  if (engine != sEngine)
  {
    sEngine = engine;
    sTypeId = engine ? engine->GetTypeIdByDecl("Particle@") : -1;
  }
  PostScriptMessage(component->mMessageQueue, component->gameObject, "OnParticleUpdate",
                    BroadcastArgPack::BorrowedHandle(particle, sTypeId));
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
