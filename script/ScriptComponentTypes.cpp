// The thirteen component types as engine reference types, each with the
// members scripts read and write directly in the component's memory.
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "physics/CPhysics.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "script/CScript.h"
#include "script/ScriptDeclarationSink.h"
#include "script/ScriptEngineAPI.h"
#include "script/ScriptRegistration.h"
#include "services/CSound.h"

namespace
{
// Registers one component type: reference type, type-name list, look-up key.
template <class T>
void RegisterComponentType(asIScriptEngine* engine, const char* name)
{
  // This must come before any COMPONENT_MEMBER for the same name. The script engine attaches
  // properties only to a type it already knows, so a member line moved above its type's
  // registration would fail to register.
  RegisterEngineRefType<T>(engine, name);
  AddScriptTypeName(name);
  // Announces the type to the declaration sink even when it gets no members here; with no sink set
  // the call does nothing.
  DeclareScriptType(name);
}

// Needs a variable named engine in scope. It stringifies Class, so the class name also serves as
// the script type the property is added to; it suits only types registered under their own C++
// name. Example: COMPONENT_MEMBER(CSound, "float Volume", Volume) adds "float Volume" to "CSound"
// at CSound's offset of Volume, narrowed to int.
#define COMPONENT_MEMBER(Class, declaration, member) \
  RegisterScriptProperty(engine, #Class, declaration, static_cast<int>(COMPONENT_MEMBER_OFFSET(Class, member)))
}  // namespace

// Registers each type and then its members, type by type, and ends with the engine API, whose
// declarations can name any of these types.
void RegisterScriptComponentTypes(asIScriptEngine* engine)
{
  RegisterComponentType<CMeshRenderer>(engine, "CMeshRenderer");
  // The script name comes from the declaration text and the place from the member argument.
  // Scripts read and write the bytes at that offset as the declared type, so the two types must
  // agree exactly.
  COMPONENT_MEMBER(CMeshRenderer, "AssetHandleMesh mMesh", mMesh);
  COMPONENT_MEMBER(CMeshRenderer, "int blendState", blendState);

  RegisterComponentType<CCamera>(engine, "CCamera");
  COMPONENT_MEMBER(CCamera, "float mFoVmodifier", mFoVmodifier);
  COMPONENT_MEMBER(CCamera, "int mCamIndex", mCamIndex);
  // The script name keeps the C++ member's spelling; renaming the C++ member alone changes no
  // script, only the offset argument.
  COMPONENT_MEMBER(CCamera, "bool mClearrFrameBuffer", mClearrFrameBuffer);
  COMPONENT_MEMBER(CCamera, "bool mClearDepthBuffer", mClearDepthBuffer);
  COMPONENT_MEMBER(CCamera, "int mActiveProj", mActiveProj);
  COMPONENT_MEMBER(CCamera, "Color mClearColor", mClearColor);
  COMPONENT_MEMBER(CCamera, "bool RenderToTexture", RenderToTexture);
  COMPONENT_MEMBER(CCamera, "bool DispatchClickMessages", DispatchClickMessages);

  // No direct members: scripts can name the type but read nothing of it through a property here.
  RegisterComponentType<CScript>(engine, "CScript");

  RegisterComponentType<CSound>(engine, "CSound");
  COMPONENT_MEMBER(CSound, "float Volume", Volume);
  COMPONENT_MEMBER(CSound, "int LoopCount", LoopCount);
  COMPONENT_MEMBER(CSound, "bool isMusic", isMusic);

  RegisterComponentType<CBackground>(engine, "CBackground");

  RegisterComponentType<CParticleEmitter>(engine, "CParticleEmitter");
  COMPONENT_MEMBER(CParticleEmitter, "bool mIsEmitting", mIsEmitting);
  COMPONENT_MEMBER(CParticleEmitter, "bool mAreParticlesDynamic", mAreParticlesDynamic);
  COMPONENT_MEMBER(CParticleEmitter, "bool mDrawEmissionBox", mDrawEmissionBox);
  COMPONENT_MEMBER(CParticleEmitter, "bool mDrawBoundingBox", mDrawBoundingBox);
  COMPONENT_MEMBER(CParticleEmitter, "int mMaxParticles", mMaxParticles);
  COMPONENT_MEMBER(CParticleEmitter, "float mEmissionAngle", mEmissionAngle);
  COMPONENT_MEMBER(CParticleEmitter, "float mEmitTimer", mEmitTimer);
  COMPONENT_MEMBER(CParticleEmitter, "float mParticlesPerSecond", mParticlesPerSecond);
  COMPONENT_MEMBER(CParticleEmitter, "float mMinSpeed", mMinSpeed);
  COMPONENT_MEMBER(CParticleEmitter, "float mMaxSpeed", mMaxSpeed);
  COMPONENT_MEMBER(CParticleEmitter, "float mMinLifetime", mMinLifetime);
  COMPONENT_MEMBER(CParticleEmitter, "float mMaxLifetime", mMaxLifetime);
  COMPONENT_MEMBER(CParticleEmitter, "float mStartSize", mStartSize);
  COMPONENT_MEMBER(CParticleEmitter, "float mEndSize", mEndSize);
  COMPONENT_MEMBER(CParticleEmitter, "float mEBoxWidth", mEBoxWidth);
  COMPONENT_MEMBER(CParticleEmitter, "float mEBoxHeight", mEBoxHeight);
  COMPONENT_MEMBER(CParticleEmitter, "Color mStartColor", mStartColor);
  COMPONENT_MEMBER(CParticleEmitter, "Color mEndColor", mEndColor);
  COMPONENT_MEMBER(CParticleEmitter, "XMFLOAT3 mAcceleration", mAcceleration);

  RegisterComponentType<CFontRenderer>(engine, "CFontRenderer");
  COMPONENT_MEMBER(CFontRenderer, "Color font_Color", font_Color);
  COMPONENT_MEMBER(CFontRenderer, "float font_Size", font_Size);
  COMPONENT_MEMBER(CFontRenderer, "float character_Spacing", character_Spacing);
  COMPONENT_MEMBER(CFontRenderer, "float line_Spacing", line_Spacing);
  COMPONENT_MEMBER(CFontRenderer, "int tab_Space", tab_Space);
  COMPONENT_MEMBER(CFontRenderer, "XMFLOAT3 anchor_Point", anchor_Point);
  COMPONENT_MEMBER(CFontRenderer, "QuarnString text", text);

  // Its class adds no script members: the component part is all it needs.
  RegisterComponentType<Component>(engine, "CStateMachineController");

  RegisterComponentType<CPhysics>(engine, "CPhysics");
  // Scripts can write any int here; no range is checked on this path.
  COMPONENT_MEMBER(CPhysics, "int mCollisionShapeInt", mCollisionShapeInt);
  COMPONENT_MEMBER(CPhysics, "int mCollisionID", mCollisionID);
  COMPONENT_MEMBER(CPhysics, "float mInertia", mInertia);
  COMPONENT_MEMBER(CPhysics, "float mMass", mMass);
  COMPONENT_MEMBER(CPhysics, "float mFriction", mFriction);
  COMPONENT_MEMBER(CPhysics, "float mDampingX", mDampingX);
  COMPONENT_MEMBER(CPhysics, "float mDampingY", mDampingY);
  COMPONENT_MEMBER(CPhysics, "float mDampingRot", mDampingRot);
  COMPONENT_MEMBER(CPhysics, "float mRestitution", mRestitution);
  COMPONENT_MEMBER(CPhysics, "float mWidthScale", mWidthScale);
  COMPONENT_MEMBER(CPhysics, "float mHeightScale", mHeightScale);
  COMPONENT_MEMBER(CPhysics, "float mOffsetCenterX", mOffsetCenterX);
  COMPONENT_MEMBER(CPhysics, "float mOffsetCenterY", mOffsetCenterY);
  COMPONENT_MEMBER(CPhysics, "float dtScale", dtScale);
  COMPONENT_MEMBER(CPhysics, "bool mIsControl", mIsControl);
  COMPONENT_MEMBER(CPhysics, "bool mIsActive", mIsActive);
  COMPONENT_MEMBER(CPhysics, "bool mIsForceActive", mIsForceActive);
  COMPONENT_MEMBER(CPhysics, "bool mIsSleep", mIsSleep);
  COMPONENT_MEMBER(CPhysics, "bool mIsTriggered", mIsTriggered);
  COMPONENT_MEMBER(CPhysics, "bool mIsJoint", mIsJoint);
  COMPONENT_MEMBER(CPhysics, "bool mIsGravityOn", mIsGravityOn);

  RegisterComponentType<CTextureAnimation>(engine, "CTextureAnimation");
  COMPONENT_MEMBER(CTextureAnimation, "float mAnimationTimeScale", mAnimationTimeScale);

  RegisterComponentType<CLight>(engine, "CLight");
  COMPONENT_MEMBER(CLight, "Color mAmbient", mAmbient);
  COMPONENT_MEMBER(CLight, "Color mDiffuse", mDiffuse);
  COMPONENT_MEMBER(CLight, "float mRange", mRange);
  COMPONENT_MEMBER(CLight, "float mSpot", mSpot);
  COMPONENT_MEMBER(CLight, "XMFLOAT3 mAtt", mAtt);
  COMPONENT_MEMBER(CLight, "int mLightType", mLightType);

  RegisterComponentType<CParticleRenderer>(engine, "CParticleRenderer");
  // Same declarations as CMeshRenderer's, but the offsets are CParticleRenderer's own, so the two
  // classes need not share a layout.
  COMPONENT_MEMBER(CParticleRenderer, "AssetHandleMesh mMesh", mMesh);
  COMPONENT_MEMBER(CParticleRenderer, "int blendState", blendState);

  using namespace AngelScript;

  RegisterComponentType<CTransform>(engine, "CTransform");
  COMPONENT_MEMBER(CTransform, "XMFLOAT3 position", position);
  COMPONENT_MEMBER(CTransform, "XMFLOAT3 scale", scale);
  COMPONENT_MEMBER(CTransform, "XMFLOAT3 rotation", rotation);

  // Last, because the API's declarations name component types registered above, and the script
  // engine rejects a declaration that names an unknown type.
  RegisterEngineAPI(engine);
}
