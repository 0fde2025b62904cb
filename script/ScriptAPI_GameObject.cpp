// Methods and properties of game objects, components and their companion
// types for scripts, the ShapeType enumeration, and the casts between
// Component and the component classes.
#include <string>
#include <utility>

#include "objects/CTransform.h"
#include "objects/Component.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/CollisionData.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "render/Particle.h"
#include "render/Material.h"
#include "script/CScript.h"
#include "script/CStateMachineController.h"
#include "script/QuarnState.h"
#include "script/ScriptAPIGroups.h"
#include "script/ScriptAPIRegistrar.h"
#include "services/CSound.h"

using namespace AngelScript;

void RegisterCCameraAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"XMFLOAT3 GetLook()", "XMFLOAT3 GetLook() const", asMETHOD(CCamera, GetLook), asCALL_THISCALL},
      {"float GetNearWindowWidth()", "float GetNearWindowWidth() const", asMETHOD(CCamera, GetNearWindowWidth),
       asCALL_THISCALL},
      {"float GetNearWindowHeight()", "float GetNearWindowHeight() const", asMETHOD(CCamera, GetNearWindowHeight),
       asCALL_THISCALL},
  };
  r.Methods("CCamera", rows);
}

void RegisterCMeshRendererAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"Material@ GetMaterial()", "Material* GetMaterial()", asMETHOD(CMeshRenderer, GetMaterial), asCALL_THISCALL},
  };
  r.Methods("CMeshRenderer", rows);
}

void RegisterCollisionDataAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIProperty rows[] = {
      {"GameObject@ collidedObj", "GameObject* collidedObj", asOFFSET(CollisionData, collidedObj)},
      {"CPhysics@ selfCPhy", "CPhysics* selfCPhy", asOFFSET(CollisionData, selfCPhy)},
      {"CPhysics@ collidedObjCPhy", "CPhysics* collidedObjCPhy", asOFFSET(CollisionData, collidedObjCPhy)},
      {"int indexA", "int indexA", asOFFSET(CollisionData, indexA)},
      {"int indexB", "int indexB", asOFFSET(CollisionData, indexB)},
      {"Vector normal", "Vector normal", asOFFSET(CollisionData, normal)},
      {"bool isA", "bool isA", asOFFSET(CollisionData, isA)},
  };
  r.Properties("CollisionData", rows);
}

void RegisterShapeTypeAPI(ScriptAPIRegistrar& r)
{
  static const std::pair<const char*, int> values[] = {{"IdNone", 0}, {"IdOBB", 1},     {"IdCircle", 2},
                                                       {"IdBox", 3},  {"IdGeneric", 4}, {"NumberOfShpaes", 5}};
  r.Enum("ShapeType", values, std::size(values));
}

void RegisterComponentAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow methods[] = {
      {"bool isEnabled()", "bool isEnabled()", asMETHOD(Component, isEnabled), asCALL_THISCALL},
      {"void setEnabled(bool v)", "void setEnabled(bool v)", asMETHOD(Component, setEnabled), asCALL_THISCALL},
  };
  static const ScriptAPIProperty properties[] = {
      {"GameObject@ gameObject", "GameObject* gameObject", asOFFSET(Component, gameObject)},
  };
  r.Methods("Component", methods);
  r.Properties("Component", properties);
}

void RegisterParticleAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIProperty rows[] = {
      {"Vector mPos", "Vector mPos", asOFFSET(Particle, mPos)},
      {"Vector mVelocity", "Vector mVelocity", asOFFSET(Particle, mVelocity)},
      {"float mLifetime", "float mLifetime", asOFFSET(Particle, mLifetime)},
      {"float mParticleSize", "float mParticleSize", asOFFSET(Particle, mParticleSize)},
      {"float mDeltaSize", "float mDeltaSize", asOFFSET(Particle, mDeltaSize)},
      {"Color mColor", "Color mColor", asOFFSET(Particle, mColor)},
      {"Color mDeltaColor", "Color mDeltaColor", asOFFSET(Particle, mDeltaColor)},
      {"bool mIsAlive", "bool mIsAlive", asOFFSET(Particle, mIsAlive)},
      {"Point3 mCustomData", "Point3 mCustomData", asOFFSET(Particle, mCustomData)},
  };
  r.Properties("Particle", rows);
}

namespace
{
// The physics getters return references; scripts get the value.
float PhysicsAngVelocity(CPhysics* p) { return p->GetAngVelocity(); }
float PhysicsInertia(CPhysics* p) { return p->GetInertia(); }
float PhysicsInvInertia(CPhysics* p) { return p->GetInvInertia(); }
}  // namespace

void RegisterCPhysicsAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow methods[] = {
      {"void SetMass(float mass)", "void SetMass(float mass)", asMETHOD(CPhysics, SetMass), asCALL_THISCALL},
      {"void SetInertia(float mass)", "void SetInertia(float mass)", asMETHOD(CPhysics, SetInertia), asCALL_THISCALL},
      {"void SetFriction(float friction)", "void SetFriction(float friction)", asMETHOD(CPhysics, SetFriction),
       asCALL_THISCALL},
      {"void SetRestitution(float res)", "void SetRestitution(float res)", asMETHOD(CPhysics, SetRestitution),
       asCALL_THISCALL},
      {"void AddForce(float x, float y, float z)", "void AddForce(float x, float y, float z)",
       asMETHOD(CPhysics, AddForce), asCALL_THISCALL},
      {"void SetRotation(float val)", "void SetRotation(float val)", asMETHOD(CPhysics, SetRotation), asCALL_THISCALL},
      {"void SetIsSleep(bool switcher)", "void SetIsSleep(bool switcher)", asMETHOD(CPhysics, SetIsSleep),
       asCALL_THISCALL},
      {"void SetForceToZero()", "void SetForceToZero()", asMETHOD(CPhysics, SetForceToZero), asCALL_THISCALL},
      {"float GetAngVelocity()", "const float& GetAngVelocity() const", asFUNCTION(PhysicsAngVelocity),
       asCALL_CDECL_OBJFIRST},
      {"float GetInertia()", "const float& GetInertia() const", asFUNCTION(PhysicsInertia), asCALL_CDECL_OBJFIRST},
      {"float GetInvInertia()", "const float& GetInvInertia() const", asFUNCTION(PhysicsInvInertia),
       asCALL_CDECL_OBJFIRST},
      {"float GetMass()", "const float GetMass() const", asMETHOD(CPhysics, GetMass), asCALL_THISCALL},
      {"float GetInverseMass()", "const float GetInverseMass() const", asMETHOD(CPhysics, GetInverseMass),
       asCALL_THISCALL},
      {"float GetFriction()", "const float GetFriction() const", asMETHOD(CPhysics, GetFriction), asCALL_THISCALL},
      {"float GetRotation()", "const float GetRotation() const", asMETHOD(CPhysics, GetRotation), asCALL_THISCALL},
      {"float GetRestitution()", "const float GetRestitution() const", asMETHOD(CPhysics, GetRestitution),
       asCALL_THISCALL},
      {"bool GetStatus()", "const bool GetStatus() const", asMETHOD(CPhysics, GetStatus), asCALL_THISCALL},
      {"bool GetIsControl()", "const bool GetIsControl() const", asMETHOD(CPhysics, GetIsControl), asCALL_THISCALL},
      {"bool GetIsCollision()", "const bool GetIsCollision()const", asMETHOD(CPhysics, GetIsCollision),
       asCALL_THISCALL},
      {"bool GetIsSleep()", "const bool GetIsSleep()const", asMETHOD(CPhysics, GetIsSleep), asCALL_THISCALL},
      {"void SetVelocity(float x, float y, float z)", "void SetVelocity(float x, float y, float z)",
       asMETHOD(CPhysics, SetVelocity), asCALL_THISCALL},
      {"void ClearAcceYtoZero()", "void ClearAcceYtoZero()", asMETHOD(CPhysics, ClearAcceYtoZero), asCALL_THISCALL},
  };
  static const ScriptAPIProperty properties[] = {
      {"bool mIsJump", "bool mIsJump", asOFFSET(CPhysics, mIsJump)},
  };
  r.Methods("CPhysics", methods);
  r.Properties("CPhysics", properties);
}

void RegisterCSoundAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"void Play()", "void Play()", asMETHOD(CSound, Play), asCALL_THISCALL},
      {"void Stop()", "void Stop()", asMETHOD(CSound, Stop), asCALL_THISCALL},
      {"void Pause()", "void Pause()", asMETHOD(CSound, Pause), asCALL_THISCALL},
      {"void UnPause()", "void UnPause()", asMETHOD(CSound, UnPause), asCALL_THISCALL},
      {"void SetSound( string &in  soundFile)", "void SetSound(const std::string& soundFile)",
       asMETHOD(CSound, SetSound), asCALL_THISCALL},
      {"void SetIsMusic(bool music)", "void SetIsMusic(bool music)", asMETHOD(CSound, SetIsMusic), asCALL_THISCALL},
      {"bool GetIsPlaying()", "bool GetIsPlaying()", asMETHOD(CSound, GetIsPlaying), asCALL_THISCALL},
  };
  r.Methods("CSound", rows);
}

void RegisterQuarnStateAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"string GetName()", "const std::string GetName() const", asMETHOD(QuarnState, GetName), asCALL_THISCALL},
      {"float GetTimeUntilNextState()", "float GetTimeUntilNextState() const",
       asMETHOD(QuarnState, GetTimeUntilNextState), asCALL_THISCALL},
      {"string GetNextState()", "const std::string GetNextState() const", asMETHOD(QuarnState, GetNextState),
       asCALL_THISCALL},
      {"void SetReturnToPreviousState()", "void SetReturnToPreviousState()",
       asMETHOD(QuarnState, SetReturnToPreviousState), asCALL_THISCALL},
      {"void SetTimeUntilNextState(float time)", "void SetTimeUntilNextState(float time)",
       asMETHOD(QuarnState, SetTimeUntilNextState), asCALL_THISCALL},
      {"void SetNextState(string next)", "void SetNextState(std::string next)", asMETHOD(QuarnState, SetNextState),
       asCALL_THISCALL},
  };
  r.Methods("QuarnState", rows);
}

void RegisterCStateMachineControllerAPI(ScriptAPIRegistrar& r)
{
  using M = CStateMachineController;
  static const ScriptAPIRow rows[] = {
      {"QuarnState@ AddState(string name, bool isCurrent)", "QuarnState* AddState(std::string name, bool isCurrent)",
       asMETHOD(M, AddState), asCALL_THISCALL},
      {"void SetCurrentState(string name)", "void SetCurrentState(std::string name)", asMETHOD(M, SetCurrentState),
       asCALL_THISCALL},
      {"QuarnState@ GetCurrentState()", "QuarnState* GetCurrentState() const", asMETHOD(M, GetCurrentState),
       asCALL_THISCALL},
      {"string GetCurrentStateName()", "std::string GetCurrentStateName() const", asMETHOD(M, GetCurrentStateName),
       asCALL_THISCALL},
      {"float GetCurrentStateTime()", "float GetCurrentStateTime() const", asMETHOD(M, GetCurrentStateTime),
       asCALL_THISCALL},
      {"float GetCurrentStatePercentage()", "float GetCurrentStatePercentage() const",
       asMETHOD(M, GetCurrentStatePercentage), asCALL_THISCALL},
      {"void Pause()", "void Pause()", asMETHOD(M, Pause), asCALL_THISCALL},
      {"void Resume()", "void Resume()", asMETHOD(M, Resume), asCALL_THISCALL},
      {"string GetLastStateName()", "const std::string GetLastStateName() const", asMETHOD(M, GetLastStateName),
       asCALL_THISCALL},
  };
  r.Methods("CStateMachineController", rows);
}

void RegisterCTextureAnimationAPI(ScriptAPIRegistrar& r)
{
  using A = CTextureAnimation;
  static const ScriptAPIRow rows[] = {
      {"void ChangeCurrentAnimation(string animationSetName)",
       "void ChangeCurrentAnimation(std::string animationSetName)",
       asMETHODPR(A, ChangeCurrentAnimation, (std::string), void), asCALL_THISCALL},
      {"void ChangeCurrentAnimation(uint index)", "void ChangeCurrentAnimation(unsigned int index)",
       asMETHODPR(A, ChangeCurrentAnimation, (unsigned int), void), asCALL_THISCALL},
      {"void PlayAnimation(string AnimationName)", "void PlayAnimation(std::string AnimationName)",
       asMETHODPR(A, PlayAnimation, (std::string), void), asCALL_THISCALL},
      {"void PlayAnimation(uint animIndex)", "void PlayAnimation(unsigned int animIndex)",
       asMETHODPR(A, PlayAnimation, (unsigned int), void), asCALL_THISCALL},
      {"void PauseCurrentAnimation()", "void PauseCurrentAnimation()", asMETHOD(A, PauseCurrentAnimation),
       asCALL_THISCALL},
      {"void StopCurrentAnimation()", "void StopCurrentAnimation()", asMETHOD(A, StopCurrentAnimation),
       asCALL_THISCALL},
      {"void FlipHorizontal(bool flip)", "void FlipHorizontal(bool flip)", asMETHOD(A, FlipHorizontal),
       asCALL_THISCALL},
      {"void FlipVertical(bool flip)", "void FlipVertical(bool flip)", asMETHOD(A, FlipVertical), asCALL_THISCALL},
  };
  r.Methods("CTextureAnimation", rows);
}

void RegisterCTransformAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"XMFLOAT3 GetForwardVector(void)", "XMFLOAT3 GetForwardVector(void)", asMETHOD(CTransform, GetForwardVector),
       asCALL_THISCALL},
      {"XMFLOAT3 GetUpVector(void)", "XMFLOAT3 GetUpVector(void)", asMETHOD(CTransform, GetUpVector), asCALL_THISCALL},
      {"XMFLOAT3 GetRightVector(void)", "XMFLOAT3 GetRightVector(void)", asMETHOD(CTransform, GetRightVector),
       asCALL_THISCALL},
      {"XMFLOAT3 GetGlobalPosition(void)", "XMFLOAT3 GetGlobalPosition(void)", asMETHOD(CTransform, GetGlobalPosition),
       asCALL_THISCALL},
  };
  r.Methods("CTransform", rows);
}

void RegisterGameObjectAPI(ScriptAPIRegistrar& r)
{
  using G = GameObject;
  static const ScriptAPIRow first[] = {
      {"GameObject@ Duplicate()", "GameObject* Duplicate()", asMETHOD(G, Duplicate), asCALL_THISCALL},
      {"void SetFlag(string f)", "void SetFlag(std::string f)", asMETHOD(G, SetFlag), asCALL_THISCALL},
      {"void ClearFlag(string f)", "void ClearFlag(std::string f)", asMETHOD(G, ClearFlag), asCALL_THISCALL},
      {"bool GetFlag(string f)", "bool GetFlag(std::string f)", asMETHOD(G, GetFlag), asCALL_THISCALL},
      {"uint GetID()", "unsigned GetID()", asMETHOD(G, GetID), asCALL_THISCALL},
  };
  static const ScriptAPIProperty transform[] = {
      {"CTransform@ transform", "CTransform* transform", asOFFSET(G, transform)},
  };
  static const ScriptAPIRow rest[] = {
      {"Component@ RequireComponentByName(string name)", "Component* RequireComponentByName(std::string name)",
       asMETHOD(G, RequireComponentByName), asCALL_THISCALL},
      {"Component@ AddComponentByName(string name)", "Component* AddComponentByName(std::string name)",
       asMETHOD(G, AddComponentByName), asCALL_THISCALL},
      {"bool HasComponentByName(string name)", "bool HasComponentByName(std::string name)",
       asMETHOD(G, HasComponentByName), asCALL_THISCALL},
      {"Component@ GetComponentByName(string name)", "Component* GetComponentByName(std::string name)",
       asMETHOD(G, GetComponentByName), asCALL_THISCALL},
      {"string GetName(void)", "std::string GetName(void) const", asMETHOD(G, GetName), asCALL_THISCALL},
      {"string SetName(string s)", "std::string SetName(std::string s)", asMETHOD(G, SetName), asCALL_THISCALL},
  };
  r.Methods("GameObject", first);
  r.Properties("GameObject", transform);
  r.Methods("GameObject", rest);
}

void RegisterMaterialAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"void SetTextureOffset(XMFLOAT2 &in  uvOffset, int textureIndex)",
       "void SetTextureOffset(XMFLOAT2& uvOffset, int textureIndex)", asMETHOD(Material, SetTextureOffset),
       asCALL_THISCALL},
      {"void SetTextureScale(XMFLOAT2 &in  uvScale, int textureIndex)",
       "void SetTextureScale(XMFLOAT2& uvScale, int textureIndex)", asMETHOD(Material, SetTextureScale),
       asCALL_THISCALL},
      {"uint GetTextureWidth(uint textureIndex)", "unsigned GetTextureWidth(unsigned textureIndex)",
       asMETHOD(Material, GetTextureWidth), asCALL_THISCALL},
      {"uint GetTextureHeight(uint textureIndex)", "unsigned GetTextureHeight(unsigned textureIndex)",
       asMETHOD(Material, GetTextureHeight), asCALL_THISCALL},
      {"float GetColorAlpha()", "float GetColorAlpha()", asMETHOD(Material, GetColorAlpha), asCALL_THISCALL},
      {"void SetColorAlpha(float alpha)", "void SetColorAlpha(float alpha)", asMETHOD(Material, SetColorAlpha),
       asCALL_THISCALL},
  };
  r.Methods("Material", rows);
}

namespace
{
template <class T>
void ComponentCasts(ScriptAPIRegistrar& r, const char* name)
{
  r.DownCast<T, Component>("Component", name);
  r.UpCast<Component, T>(name, "Component");
}
}  // namespace

void RegisterComponentCasts(ScriptAPIRegistrar& r)
{
  ComponentCasts<CMeshRenderer>(r, "CMeshRenderer");
  ComponentCasts<CCamera>(r, "CCamera");
  ComponentCasts<CScript>(r, "CScript");
  ComponentCasts<CSound>(r, "CSound");
  ComponentCasts<CBackground>(r, "CBackground");
  ComponentCasts<CParticleEmitter>(r, "CParticleEmitter");
  ComponentCasts<CFontRenderer>(r, "CFontRenderer");
  ComponentCasts<CStateMachineController>(r, "CStateMachineController");
  ComponentCasts<CPhysics>(r, "CPhysics");
  ComponentCasts<CTextureAnimation>(r, "CTextureAnimation");
  ComponentCasts<CLight>(r, "CLight");
  ComponentCasts<CParticleRenderer>(r, "CParticleRenderer");
  ComponentCasts<CTransform>(r, "CTransform");
}
