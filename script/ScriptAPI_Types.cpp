// The engine reference types of the script interface beyond the components,
// in their fixed order, with the casts of the collision record and the particle.
#include "core/FrameController.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "objects/CollisionData.h"
#include "render/Material.h"
#include "render/Particle.h"
#include "render/Renderer.h"
#include "script/QuarnState.h"
#include "script/ScriptAPIGroups.h"
#include "script/ScriptAPIRegistrar.h"

void RegisterEngineAPITypes(ScriptAPIRegistrar& r)
{
  // Group types are never instantiated: their stubs only have to exist.
  r.ReferenceType<IRegisterable>("AudioExt");
  r.ReferenceType<IRegisterable>("ObjectHelper");
  r.ReferenceType<CollisionData>("CollisionData");
  r.DownCast<CollisionData, IRegisterable>("IRegisterable", "CollisionData");
  r.UpCast<IRegisterable, CollisionData>("CollisionData", "IRegisterable");
  r.ReferenceType<IRegisterable>("CollisionShape");
  r.ReferenceType<Component>("Component");
  r.ReferenceType<Particle>("Particle");
  r.DownCast<Particle, IRegisterable>("IRegisterable", "Particle");
  r.UpCast<IRegisterable, Particle>("Particle", "IRegisterable");
  r.ReferenceType<QuarnState>("QuarnState");
  r.ReferenceType<IRegisterable>("EngineExt");
  r.ReferenceType<IRegisterable>("FrameController");
  r.ReferenceType<GameObject>("GameObject");
  r.ReferenceType<IRegisterable>("NONE");
  r.ReferenceType<IRegisterable>("Input");
  r.ReferenceType<Material>("Material");
  r.ReferenceType<IRegisterable>("ObjectFactory");
  r.ReferenceType<IRegisterable>("PhysicEngine");
  r.ReferenceType<IRegisterable>("Renderer");
  r.ReferenceType<IRegisterable>("RendererExt");
  r.ReferenceType<IRegisterable>("ScriptExtensions");
  r.ReferenceType<IRegisterable>("StateSerializer_Bindor");
}
