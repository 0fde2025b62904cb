// Methods and properties of game objects, components and their companion
// types for scripts, the ShapeType enumeration, and the casts between
// Component and the component classes.
#include <string>
#include <utility>

#include "objects/CTransform.h"
#include "objects/Component.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "objects/CollisionData.h"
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
#include "script/ScriptLiveCall.h"
#include "services/CSound.h"

using namespace AngelScript;

void RegisterCCameraAPI(ScriptAPIRegistrar& r)
{
  // Camera queries that return XMFLOAT3 and float by value. r.Methods registers them on the
  // CCamera type and also enters each one in the editor's look-up.
  static const ScriptAPIRow rows[] = {
      {"XMFLOAT3 GetLook()", "XMFLOAT3 GetLook() const", SCRIPT_METHOD(CCamera, GetLook)},
      {"float GetNearWindowWidth()", "float GetNearWindowWidth() const", SCRIPT_METHOD(CCamera, GetNearWindowWidth)},
      {"float GetNearWindowHeight()", "float GetNearWindowHeight() const", SCRIPT_METHOD(CCamera, GetNearWindowHeight)},
  };
  r.Methods("CCamera", rows);
}

void RegisterCMeshRendererAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"Material@ GetMaterial()", "Material* GetMaterial()", SCRIPT_METHOD(CMeshRenderer, GetMaterial)},
  };
  // GetMaterial hands scripts a Material handle; RegisterMaterialAPI below gives that type its
  // methods.
  r.Methods("CMeshRenderer", rows);
}

void RegisterCollisionDataAPI(ScriptAPIRegistrar& r)
{
  // Properties are bound by byte offset into CollisionData, so scripts read and write the native
  // fields in place. The script type in each row must describe the native field at that offset,
  // e.g. CPhysics@ for the CPhysics pointer at selfCPhy, or bool for isA.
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
  // Six name-value pairs: std::size gives 6. Enum registers the type and then each pair in order,
  // so scripts see the same integers as this table, IdNone as 0 through NumberOfShpaes as 5.
  r.Enum("ShapeType", values, std::size(values));
}

void RegisterComponentAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow methods[] = {
      {"bool isEnabled()", "bool isEnabled()", SCRIPT_METHOD(Component, isEnabled)},
      {"void setEnabled(bool v)", "void setEnabled(bool v)", SCRIPT_METHOD(Component, setEnabled)},
  };
  // gameObject is bound by offset, so a script reads the component's owner pointer directly from
  // the native object on each access.
  static const ScriptAPIProperty properties[] = {
      {"GameObject@ gameObject", "GameObject* gameObject", asOFFSET(Component, gameObject)},
  };
  // Methods before properties: each call records and lists its rows in order, so the two methods
  // reach ScriptBindingDeclList before gameObject.
  r.Methods("Component", methods);
  r.Properties("Component", properties);
}

void RegisterParticleAPI(ScriptAPIRegistrar& r)
{
  // Each particle field is exposed by offset, for reading and writing in place. Particle's casts
  // are registered with the engine types, not here.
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
// Each wrapper takes the CPhysics as its only parameter and copies the referenced float out.
float PhysicsInertia(CPhysics* p) { return p->GetInertia(); }
float PhysicsInvInertia(CPhysics* p) { return p->GetInvInertia(); }
}  // namespace

void RegisterCPhysicsAPI(ScriptAPIRegistrar& r)
{
  // Most rows bind CPhysics methods directly. The three reference-returning getters go to the
  // wrappers above instead. Their recorded native declaration (const float&) therefore differs
  // from the function actually called, while the script declaration is a plain float.
  static const ScriptAPIRow methods[] = {
      {"void SetMass(float mass)", "void SetMass(float mass)", SCRIPT_METHOD(CPhysics, SetMass)},
      {"void SetInertia(float mass)", "void SetInertia(float mass)", SCRIPT_METHOD(CPhysics, SetInertia)},
      {"void SetFriction(float friction)", "void SetFriction(float friction)", SCRIPT_METHOD(CPhysics, SetFriction)},
      {"void SetRestitution(float res)", "void SetRestitution(float res)", SCRIPT_METHOD(CPhysics, SetRestitution)},
      {"void AddForce(float x, float y, float z)", "void AddForce(float x, float y, float z)",
       SCRIPT_METHOD(CPhysics, AddForce)},
      {"void SetRotation(float val)", "void SetRotation(float val)", SCRIPT_METHOD(CPhysics, SetRotation)},
      {"void SetIsSleep(bool switcher)", "void SetIsSleep(bool switcher)", SCRIPT_METHOD(CPhysics, SetIsSleep)},
      {"void SetForceToZero()", "void SetForceToZero()", SCRIPT_METHOD(CPhysics, SetForceToZero)},
      {"float GetAngVelocity()", "const float& GetAngVelocity() const", SCRIPT_OBJFIRST(PhysicsAngVelocity)},
      {"float GetInertia()", "const float& GetInertia() const", SCRIPT_OBJFIRST(PhysicsInertia)},
      {"float GetInvInertia()", "const float& GetInvInertia() const", SCRIPT_OBJFIRST(PhysicsInvInertia)},
      {"float GetMass()", "const float GetMass() const", SCRIPT_METHOD(CPhysics, GetMass)},
      {"float GetInverseMass()", "const float GetInverseMass() const", SCRIPT_METHOD(CPhysics, GetInverseMass)},
      {"float GetFriction()", "const float GetFriction() const", SCRIPT_METHOD(CPhysics, GetFriction)},
      {"float GetRotation()", "const float GetRotation() const", SCRIPT_METHOD(CPhysics, GetRotation)},
      {"float GetRestitution()", "const float GetRestitution() const", SCRIPT_METHOD(CPhysics, GetRestitution)},
      {"bool GetStatus()", "const bool GetStatus() const", SCRIPT_METHOD(CPhysics, GetStatus)},
      {"bool GetIsControl()", "const bool GetIsControl() const", SCRIPT_METHOD(CPhysics, GetIsControl)},
      {"bool GetIsCollision()", "const bool GetIsCollision()const", SCRIPT_METHOD(CPhysics, GetIsCollision)},
      {"bool GetIsSleep()", "const bool GetIsSleep()const", SCRIPT_METHOD(CPhysics, GetIsSleep)},
      {"void SetVelocity(float x, float y, float z)", "void SetVelocity(float x, float y, float z)",
       SCRIPT_METHOD(CPhysics, SetVelocity)},
      {"void ClearAcceYtoZero()", "void ClearAcceYtoZero()", SCRIPT_METHOD(CPhysics, ClearAcceYtoZero)},
  };
  static const ScriptAPIProperty properties[] = {
      {"bool mIsJump", "bool mIsJump", asOFFSET(CPhysics, mIsJump)},
  };
  r.Methods("CPhysics", methods);
  // mIsJump is a plain bool field, read and written in place by offset.
  r.Properties("CPhysics", properties);
}

void RegisterCSoundAPI(ScriptAPIRegistrar& r)
{
  // SetSound takes the file name as string &in, bound to the native const std::string&. The script
  // passes a reference to its string, or to a temporary copy, which the method only reads.
  static const ScriptAPIRow rows[] = {
      {"void Play()", "void Play()", SCRIPT_METHOD(CSound, Play)},
      {"void Stop()", "void Stop()", SCRIPT_METHOD(CSound, Stop)},
      {"void Pause()", "void Pause()", SCRIPT_METHOD(CSound, Pause)},
      {"void UnPause()", "void UnPause()", SCRIPT_METHOD(CSound, UnPause)},
      {"void SetSound( string &in  soundFile)", "void SetSound(const std::string& soundFile)",
       SCRIPT_METHOD(CSound, SetSound)},
      {"void SetIsMusic(bool music)", "void SetIsMusic(bool music)", SCRIPT_METHOD(CSound, SetIsMusic)},
      {"bool GetIsPlaying()", "bool GetIsPlaying()", SCRIPT_METHOD(CSound, GetIsPlaying)},
  };
  r.Methods("CSound", rows);
}

void RegisterQuarnStateAPI(ScriptAPIRegistrar& r)
{
  // QuarnState handles come from CStateMachineController's AddState and GetCurrentState below; the
  // string getters return copies.
  static const ScriptAPIRow rows[] = {
      {"string GetName()", "const std::string GetName() const", SCRIPT_METHOD(QuarnState, GetName)},
      {"float GetTimeUntilNextState()", "float GetTimeUntilNextState() const",
       SCRIPT_METHOD(QuarnState, GetTimeUntilNextState)},
      {"string GetNextState()", "const std::string GetNextState() const", SCRIPT_METHOD(QuarnState, GetNextState)},
      {"void SetReturnToPreviousState()", "void SetReturnToPreviousState()",
       SCRIPT_METHOD(QuarnState, SetReturnToPreviousState)},
      {"void SetTimeUntilNextState(float time)", "void SetTimeUntilNextState(float time)",
       SCRIPT_METHOD(QuarnState, SetTimeUntilNextState)},
      {"void SetNextState(string next)", "void SetNextState(std::string next)",
       SCRIPT_METHOD(QuarnState, SetNextState)},
  };
  r.Methods("QuarnState", rows);
}

void RegisterCStateMachineControllerAPI(ScriptAPIRegistrar& r)
{
  using M = CStateMachineController;
  // AddState and GetCurrentState return QuarnState handles, so QuarnState must be a registered
  // type before these declarations are parsed. The names are strings passed by value.
  static const ScriptAPIRow rows[] = {
      {"QuarnState@ AddState(string name, bool isCurrent)", "QuarnState* AddState(std::string name, bool isCurrent)",
       SCRIPT_METHOD(M, AddState)},
      {"void SetCurrentState(string name)", "void SetCurrentState(std::string name)",
       SCRIPT_METHOD(M, SetCurrentState)},
      {"QuarnState@ GetCurrentState()", "QuarnState* GetCurrentState() const", SCRIPT_METHOD(M, GetCurrentState)},
      {"string GetCurrentStateName()", "std::string GetCurrentStateName() const",
       SCRIPT_METHOD(M, GetCurrentStateName)},
      {"float GetCurrentStateTime()", "float GetCurrentStateTime() const", SCRIPT_METHOD(M, GetCurrentStateTime)},
      {"float GetCurrentStatePercentage()", "float GetCurrentStatePercentage() const",
       SCRIPT_METHOD(M, GetCurrentStatePercentage)},
      {"void Pause()", "void Pause()", SCRIPT_METHOD(M, Pause)},
      {"void Resume()", "void Resume()", SCRIPT_METHOD(M, Resume)},
      {"string GetLastStateName()", "const std::string GetLastStateName() const", SCRIPT_METHOD(M, GetLastStateName)},
  };
  r.Methods("CStateMachineController", rows);
}

void RegisterCTextureAnimationAPI(ScriptAPIRegistrar& r)
{
  using A = CTextureAnimation;
  // Both animation calls are overloaded natively. The explicit parameter list picks each overload,
  // and scripts get two matching overloads, one taking a string name and one a uint index, chosen
  // by the argument the script passes.
  static const ScriptAPIRow rows[] = {
      {"void ChangeCurrentAnimation(string animationSetName)",
       "void ChangeCurrentAnimation(std::string animationSetName)",
       SCRIPT_METHODPR(A, ChangeCurrentAnimation, (std::string), void)},
      {"void ChangeCurrentAnimation(uint index)", "void ChangeCurrentAnimation(unsigned int index)",
       SCRIPT_METHODPR(A, ChangeCurrentAnimation, (unsigned int), void)},
      {"void PlayAnimation(string AnimationName)", "void PlayAnimation(std::string AnimationName)",
       SCRIPT_METHODPR(A, PlayAnimation, (std::string), void)},
      {"void PlayAnimation(uint animIndex)", "void PlayAnimation(unsigned int animIndex)",
       SCRIPT_METHODPR(A, PlayAnimation, (unsigned int), void)},
      {"void PauseCurrentAnimation()", "void PauseCurrentAnimation()", SCRIPT_METHOD(A, PauseCurrentAnimation)},
      {"void StopCurrentAnimation()", "void StopCurrentAnimation()", SCRIPT_METHOD(A, StopCurrentAnimation)},
      {"void FlipHorizontal(bool flip)", "void FlipHorizontal(bool flip)", SCRIPT_METHOD(A, FlipHorizontal)},
      {"void FlipVertical(bool flip)", "void FlipVertical(bool flip)", SCRIPT_METHOD(A, FlipVertical)},
  };
  r.Methods("CTextureAnimation", rows);
}

void RegisterCTransformAPI(ScriptAPIRegistrar& r)
{
  // Direction and position queries, each returning XMFLOAT3 by value.
  static const ScriptAPIRow rows[] = {
      {"XMFLOAT3 GetForwardVector(void)", "XMFLOAT3 GetForwardVector(void)",
       SCRIPT_METHOD(CTransform, GetForwardVector)},
      {"XMFLOAT3 GetUpVector(void)", "XMFLOAT3 GetUpVector(void)", SCRIPT_METHOD(CTransform, GetUpVector)},
      {"XMFLOAT3 GetRightVector(void)", "XMFLOAT3 GetRightVector(void)", SCRIPT_METHOD(CTransform, GetRightVector)},
      {"XMFLOAT3 GetGlobalPosition(void)", "XMFLOAT3 GetGlobalPosition(void)",
       SCRIPT_METHOD(CTransform, GetGlobalPosition)},
  };
  r.Methods("CTransform", rows);
}

void RegisterGameObjectAPI(ScriptAPIRegistrar& r)
{
  using G = GameObject;
  static const ScriptAPIRow first[] = {
      {"GameObject@ Duplicate()", "GameObject* Duplicate()", SCRIPT_METHOD(G, Duplicate)},
      {"void SetFlag(string f)", "void SetFlag(std::string f)", SCRIPT_METHOD(G, SetFlag)},
      {"void ClearFlag(string f)", "void ClearFlag(std::string f)", SCRIPT_METHOD(G, ClearFlag)},
      {"bool GetFlag(string f)", "bool GetFlag(std::string f)", SCRIPT_METHOD(G, GetFlag)},
      {"uint GetID()", "unsigned GetID()", SCRIPT_METHOD(G, GetID)},
  };
  // transform is bound by offset, so scripts read the object's current CTransform pointer on each
  // access.
  static const ScriptAPIProperty transform[] = {
      {"CTransform@ transform", "CTransform* transform", asOFFSET(G, transform)},
  };
  // The component look-ups go by class name as a string and return a Component handle. Scripts
  // turn that handle into a specific component through the casts registered by
  // RegisterComponentCasts.
  static const ScriptAPIRow rest[] = {
      {"Component@ RequireComponentByName(string name)", "Component* RequireComponentByName(std::string name)",
       SCRIPT_METHOD(G, RequireComponentByName)},
      {"Component@ AddComponentByName(string name)", "Component* AddComponentByName(std::string name)",
       SCRIPT_METHOD(G, AddComponentByName)},
      {"bool HasComponentByName(string name)", "bool HasComponentByName(std::string name)",
       SCRIPT_METHOD(G, HasComponentByName)},
      {"Component@ GetComponentByName(string name)", "Component* GetComponentByName(std::string name)",
       SCRIPT_METHOD(G, GetComponentByName)},
      {"string GetName(void)", "std::string GetName(void) const", SCRIPT_METHOD(G, GetName)},
      {"string SetName(string s)", "std::string SetName(std::string s)", SCRIPT_METHOD(G, SetName)},
  };
  // Registered in three steps: methods, then the transform property, then the remaining methods.
  // Their records reach ScriptBindingDeclList in that order; reordering the calls reorders the
  // list but not what scripts can call.
  r.Methods("GameObject", first);
  r.Properties("GameObject", transform);
  r.Methods("GameObject", rest);
}

void RegisterMaterialAPI(ScriptAPIRegistrar& r)
{
  // The &in XMFLOAT2 parameters are bound to native non-const references. With &in the method may
  // receive a copy, so a change it makes to the argument does not reach the script's value.
  static const ScriptAPIRow rows[] = {
      {"void SetTextureOffset(XMFLOAT2 &in  uvOffset, int textureIndex)",
       "void SetTextureOffset(XMFLOAT2& uvOffset, int textureIndex)", SCRIPT_METHOD(Material, SetTextureOffset)},
      {"void SetTextureScale(XMFLOAT2 &in  uvScale, int textureIndex)",
       "void SetTextureScale(XMFLOAT2& uvScale, int textureIndex)", SCRIPT_METHOD(Material, SetTextureScale)},
      {"uint GetTextureWidth(uint textureIndex)", "unsigned GetTextureWidth(unsigned textureIndex)",
       SCRIPT_METHOD(Material, GetTextureWidth)},
      {"uint GetTextureHeight(uint textureIndex)", "unsigned GetTextureHeight(unsigned textureIndex)",
       SCRIPT_METHOD(Material, GetTextureHeight)},
      {"float GetColorAlpha()", "float GetColorAlpha()", SCRIPT_METHOD(Material, GetColorAlpha)},
      {"void SetColorAlpha(float alpha)", "void SetColorAlpha(float alpha)", SCRIPT_METHOD(Material, SetColorAlpha)},
  };
  r.Methods("Material", rows);
}

namespace
{
// For component class T, two casts are registered. The first is an implicit cast on Component to
// T, through ScriptRefCast's dynamic_cast. The second is an implicit cast on T back to Component,
// which returns the same object. Both refuse an object that has ended. Example: a Component handle
// to a CSound gives null when cast to CPhysics, and gives the sound when cast to CSound.
template <class T>
void ComponentCasts(ScriptAPIRegistrar& r, const char* name)
{
  // Registered as a method on "Component", so that type must be registered first; "To@
  // opImplCast()" lets scripts assign a Component handle to a T handle.
  r.DownCast<T, Component>("Component", name);
  // Registered on T itself, so each name passed in must already be an engine type; a refused
  // registration only reaches the log.
  r.UpCast<Component, T>(name, "Component");
}
}  // namespace

void RegisterComponentCasts(ScriptAPIRegistrar& r)
{
  // Thirteen component classes, each with both casts. A component class left out of this list has
  // no cast registered here between it and Component.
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
