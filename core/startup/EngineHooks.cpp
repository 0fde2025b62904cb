/*
 * Calls each layer's hook installer once, from core up through the editor, so a layer's hooks
 * exist before any layer above installs its own.
 */
#include "core/startup/EngineHooks.h"

#include "core/CoreHooks.h"
#include "editor/EditorHooks.h"
#include "persistence/PersistenceHooks.h"
#include "physics/PhysicsHooks.h"
#include "render/RenderHooks.h"
#include "script/ScriptHooks.h"
#include "services/ServicesHooks.h"

void InstallEngineHooks()
{
  InstallCoreHooks();
  InstallServicesHooks();
  InstallRenderHooks();
  InstallPhysicsHooks();
  InstallScriptHooks();
  InstallPersistenceHooks();
  InstallEditorHooks();
}
