/*
 * Each class writes its elements through one serialize template, in a fixed order and under fixed
 * names: a base part first, as a named element through base_object, then its own fields. Plain
 * values such as Float3, Color, matrices and handles are written in place. Links between objects
 * are raw pointers, which the archive writes in full the first time it meets each object and as a
 * reference after that. Pointers to Component, MatAttribNode and CollisionShape can reach derived
 * classes, which is why those bases are polymorphic and why the writer registers export keys. The
 * class versions and tracking settings declared after the namespace go into the archive's class
 * information; of the serialize functions, only CTextureAnimation's reads its version.
 */
#pragma once
// Plain classes shaped like the engine's archived ones, built on the archive
// library alone: the same class versions, export keys, element names and
// order, object tracking and standard containers, and nothing else. No engine
// header is included here, so what these write is the library's own form of
// those classes, against which the engine's reader and writer are tested.
// They only hold data: nothing is checked, guarded, rebuilt or re-bound.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

namespace standard
{
using boost::serialization::base_object;
using boost::serialization::make_nvp;

// Value types.

struct Float2
{
  // Coordinates are written as "t.x", "t.y" and so on; Float3 and Float4 use the same names, so
  // the three types differ only in how many elements they write.
  float x = 0, y = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("t.x", x) & make_nvp("t.y", y);
  }
};

struct Float3
{
  float x = 0, y = 0, z = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("t.x", x) & make_nvp("t.y", y) & make_nvp("t.z", z);
  }
};

struct Float4
{
  float x = 0, y = 0, z = 0, w = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("t.x", x) & make_nvp("t.y", y) & make_nvp("t.z", z) & make_nvp("t.w", w);
  }
};

struct Float4x4
{
  // The whole matrix is one element holding the 4x4 array, rows in order of the first index. Every
  // entry starts at 0.
  float m[4][4] = {};
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("t.m", m);
  }
};

struct Color
{
  // Alpha starts at 1 and the colour channels at 0, so a default Color is opaque black.
  float r = 0, g = 0, b = 0, a = 1;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("r", r) & make_nvp("g", g) & make_nvp("b", b) & make_nvp("a", a);
  }
};

struct Point4
{
  // Point4 starts with w = 1 and Vector4 with w = 0; otherwise both write the same single "v"
  // element of four floats.
  float v[4] = {0, 0, 0, 1};
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("v", v);
  }
};

struct Vector4
{
  float v[4] = {0, 0, 0, 0};
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("v", v);
  }
};

// The engine's string: its text, length and buffer size.
struct QuarnString
{
  std::string str;
  // length counts the characters of str. capacity is the buffer size, which starts at 1 for an
  // empty string.
  unsigned length = 0;
  unsigned capacity = 1;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("str", str) & make_nvp("length", length) & make_nvp("capacity", capacity);
  }
};

// The object model.

struct IRegisterable
{
  // Written as the IRegisterable base part of components, game objects and collision shapes,
  // starting at 1.
  uint32_t as_ref_count = 1;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("as_ref_count", as_ref_count);
  }
};

class GameObject;

// Abstract base of every component. Its virtual members make it polymorphic, so a Component
// pointer in GameObject's list writes the derived class under that class's export key.
class Component : public IRegisterable
{
public:
  virtual ~Component() = default;
  virtual void Update() = 0;
  bool enabled = true;
  // Back-pointer to the owning object. When components are written inside their GameObject, the
  // archive has already met that object, so this normally becomes a reference rather than a second
  // copy.
  GameObject* gameObject = nullptr;
  // The component's type name; the writer uses the same string as the key in the object's lookup
  // table.
  std::string myType;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("IRegisterable", base_object<IRegisterable>(*this));
    ar& make_nvp("enabled", enabled) & make_nvp("gameObject", gameObject) & make_nvp("myType", myType);
  }
};

// A transform's element nests three levels deep: an IRegisterable part inside a Component part
// inside the transform's own element.
class CTransform : public Component
{
public:
  void Update() override {}
  Float3 position, scale, rotation, mDirection;
  Float4x4 mScale, mRotation, mWorld;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("position", position) & make_nvp("scale", scale) & make_nvp("rotation", rotation);
    ar& make_nvp("mDirection", mDirection) & make_nvp("mScale", mScale) & make_nvp("mRotation", mRotation);
    ar& make_nvp("mWorld", mWorld);
  }
};

// Holds nothing by ownership: its transform, components and parent are raw pointers into the
// writer's arena.
class GameObject : public IRegisterable
{
public:
  virtual ~GameObject() = default;
  std::string mName;
  // The transform pointer is written before mComponents, so the transform's full contents sit in
  // this element, and its entries in the list and the table are references.
  CTransform* transform = nullptr;
  std::vector<Component*> mComponents;
  // A std::map, so it is written sorted by key, not in the order components were added: CLight
  // comes before CMeshRenderer and CTransform.
  std::map<std::string, Component*> mComponentLookupTable;
  // Null for a top-level object; in the writer's map, Sparks points at Hero.
  GameObject* mParent = nullptr;
  bool isManaged = true;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("IRegisterable", base_object<IRegisterable>(*this));
    ar& make_nvp("mName", mName) & make_nvp("transform", transform) & make_nvp("mComponents", mComponents);
    ar& make_nvp("mComponentLookupTable", mComponentLookupTable) & make_nvp("mParent", mParent);
    ar& make_nvp("isManaged", isManaged);
  }
};

struct SlotTable
{
  // Each object is written in full where it first appears in the list. m_numOfObjects is written
  // after the list and is not derived from it, so the caller must keep it equal to the list's
  // size.
  std::list<GameObject*> validObjects;
  uint32_t m_numOfObjects = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("validObjects", validObjects) & make_nvp("m_numOfObjects", m_numOfObjects);
  }
};

struct BaseState
{
  // Ten by ten, all false by default, and written as one nested array element.
  bool collisionTable[10][10] = {};
  // The writer leaves this list empty, so it is written with no items.
  std::list<std::string> loadedPrefabs;
  SlotTable mManagedObjects;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("collisionTable", collisionTable) & make_nvp("loadedPrefabs", loadedPrefabs);
    ar& make_nvp("mManagedObjects", mManagedObjects);
  }
};

// Assets, handles and materials.

struct Asset : IRegisterable
{
  // The serialize below writes no IRegisterable part, so as_ref_count does not appear in an
  // asset's element. The virtual destructor makes Material polymorphic, as CTextureAnimation holds
  // a Material pointer.
  virtual ~Asset() = default;
  std::string mName;
  int type = 0;
  unsigned mUseCounter = 0;
  bool mAutoUnload = true;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("mName", mName) & make_nvp("type", type) & make_nvp("mUseCounter", mUseCounter);
    ar& make_nvp("mAutoUnload", mAutoUnload);
  }
};

struct IAssetHandle
{
  // mId comes from the writer's asset=id arguments, or is 0 without one; mAssetName is the asset's
  // name.
  unsigned mId = 0;
  std::string mAssetName;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("mId", mId) & make_nvp("mAssetName", mAssetName);
  }
};

// One handle class per asset class, as the engine's handle template has.
template <class T>
struct AssetHandle : IAssetHandle
{
  // Writes only its IAssetHandle base part, so handles of every asset kind have the same elements.
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("IAssetHandle", base_object<IAssetHandle>(*this));
  }
};
// Mesh, Sound and Texture2D are only declared. They serve as the T of AssetHandle, giving one
// handle class, with its own version entry, per asset kind.
struct Mesh;
struct Sound;
struct Texture2D;

class MatAttribNode
{
public:
  // The virtual destructor makes the node classes polymorphic, so MaterialImpl's node pointers
  // write each node under its derived export key.
  virtual ~MatAttribNode() = default;
  std::string mAttribName;
  int mNodeType = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("mAttribName", mAttribName) & make_nvp("mNodeType", mNodeType);
  }
};

class ColorNode : public MatAttribNode
{
public:
  Color color;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("MatAttribNode", base_object<MatAttribNode>(*this)) & make_nvp("color", color);
  }
};

class TextureNode : public MatAttribNode
{
public:
  AssetHandle<Texture2D> mTexture;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("MatAttribNode", base_object<MatAttribNode>(*this)) & make_nvp("mTexture", mTexture);
  }
};

class UVTransformNode : public MatAttribNode
{
public:
  Float2 mTextureOffset, mTextureScale;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("MatAttribNode", base_object<MatAttribNode>(*this));
    ar& make_nvp("mTextureOffset", mTextureOffset) & make_nvp("mTextureScale", mTextureScale);
  }
};

class ShaderNode : public MatAttribNode
{
public:
  QuarnString mShaderName;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("MatAttribNode", base_object<MatAttribNode>(*this)) & make_nvp("mShaderName", mShaderName);
  }
};

struct MaterialImpl
{
  // The nodes are kept in the material's order. Nothing else points at a node, so each one is
  // written in full here.
  std::vector<MatAttribNode*> mAttributes;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("mAttributes", mAttributes);
  }
};

class Material : public Asset
{
public:
  // Written after the Asset base part. A Material appears by value inside renderers and through a
  // pointer in CTextureAnimation.
  MaterialImpl mMaterialData;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Asset", base_object<Asset>(*this)) & make_nvp("mMaterialData", mMaterialData);
  }
};

// Components.

class CMeshRenderer : public Component
{
public:
  void Update() override {}
  AssetHandle<Mesh> mMesh;
  // Held by value, so each renderer writes its own complete material; a CTextureAnimation on the
  // same object may point at this member.
  Material mMaterial;
  int blendState = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("mMesh", mMesh) & make_nvp("mMaterial", mMaterial) & make_nvp("blendState", blendState);
  }
};

// A component class with nothing of its own: its element is the base part.
template <int Kind>
class MemberlessComponent : public Component
{
public:
  // Kind only makes CBackground (0) and CStateMachineController (1) distinct classes, so each has
  // its own export key and version entry. Their elements hold nothing but the Component part.
  void Update() override {}
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
  }
};
using CBackground = MemberlessComponent<0>;
using CStateMachineController = MemberlessComponent<1>;

struct ScriptGlobalVar
{
  // Nine fields, written in declaration order; the writer leaves name_space empty and isConst
  // false.
  std::string name, name_space;
  int typeID = 0;
  std::string typeName;
  bool isConst = false;
  unsigned dataSize = 0;
  bool isPrimitive = false;
  int memOffset = 0;
  unsigned propertyIndex = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("name", name) & make_nvp("name_space", name_space) & make_nvp("typeID", typeID);
    ar& make_nvp("typeName", typeName) & make_nvp("isConst", isConst) & make_nvp("dataSize", dataSize);
    ar& make_nvp("isPrimitive", isPrimitive) & make_nvp("memOffset", memOffset);
    ar& make_nvp("propertyIndex", propertyIndex);
  }
};

struct ScriptDefaultVarValue
{
  // The variable's description, followed by its saved default as text.
  ScriptGlobalVar ASvar;
  std::string savedDefault;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("ASvar", ASvar) & make_nvp("savedDefault", savedDefault);
  }
};

class CScript;

struct Script
{
  std::string scriptName, moduleName, scriptPath;
  // Written as a 64-bit integer; the writer leaves it at 0.
  int64_t lastWriteTime = 0;
  // Back-pointer to the CScript whose list holds this script, normally already being written when
  // this pointer is reached.
  CScript* myCScript = nullptr;
  // A std::list of values, not pointers, so each saved default is written in place.
  std::list<ScriptDefaultVarValue> globalVarDefaults;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("scriptName", scriptName) & make_nvp("moduleName", moduleName);
    ar& make_nvp("scriptPath", scriptPath) & make_nvp("lastWriteTime", lastWriteTime);
    ar& make_nvp("myCScript", myCScript) & make_nvp("globalVarDefaults", globalVarDefaults);
  }
};

class CScript : public Component
{
public:
  void Update() override {}
  // Script pointers. Each script is written in full at its first appearance, which is inside this
  // list.
  std::vector<Script*> scripts;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this)) & make_nvp("scripts", scripts);
  }
};

class CCamera : public Component
{
public:
  void Update() override {}
  float mFoVmodifier = 0;
  Color mClearColor;
  int mActiveProj = 0, mCamIndex = 0;
  // Both clear flags default to true; the writer's camera turns off only mClearDepthBuffer.
  bool mClearDepthBuffer = true, mClearrFrameBuffer = true;
  Float3 mUp, mRight, mLook;
  float mFovY = 0, mNearZ = 0, mFarZ = 0, mAspect = 0, mNearWindowHeight = 0, mFarWindowHeight = 0;
  Float4x4 mView, mProj;
  // Both default to true; the writer's camera turns off DispatchClickMessages and leaves
  // RenderToTexture on.
  bool RenderToTexture = true, DispatchClickMessages = true;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("mFoVmodifier", mFoVmodifier) & make_nvp("mClearColor", mClearColor);
    ar& make_nvp("mActiveProj", mActiveProj) & make_nvp("mCamIndex", mCamIndex);
    ar& make_nvp("mClearDepthBuffer", mClearDepthBuffer) & make_nvp("mClearrFrameBuffer", mClearrFrameBuffer);
    ar& make_nvp("mUp", mUp) & make_nvp("mRight", mRight) & make_nvp("mLook", mLook);
    ar& make_nvp("mFovY", mFovY) & make_nvp("mNearZ", mNearZ) & make_nvp("mFarZ", mFarZ);
    ar& make_nvp("mAspect", mAspect) & make_nvp("mNearWindowHeight", mNearWindowHeight);
    ar& make_nvp("mFarWindowHeight", mFarWindowHeight) & make_nvp("mView", mView) & make_nvp("mProj", mProj);
    ar& make_nvp("RenderToTexture", RenderToTexture) & make_nvp("DispatchClickMessages", DispatchClickMessages);
  }
};

class CSound : public Component
{
public:
  void Update() override {}
  AssetHandle<Sound> mSound;
  float Volume = 1;
  int LoopCount = 0;
  // The writer leaves isPlaying false and sets isMusic.
  bool isPlaying = false, isMusic = false;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this)) & make_nvp("mSound", mSound);
    ar& make_nvp("Volume", Volume) & make_nvp("LoopCount", LoopCount) & make_nvp("isPlaying", isPlaying);
    ar& make_nvp("isMusic", isMusic);
  }
};

class CParticleEmitter : public Component
{
public:
  void Update() override {}
  // mIsEmitting starts true, and both drawing flags start false.
  bool mIsEmitting = true, mDrawBoundingBox = false, mDrawEmissionBox = false;
  int mMaxParticles = 0;
  float mEmissionAngle = 0, mParticlesPerSecond = 0, mMinSpeed = 0, mMaxSpeed = 0, mMinLifetime = 0, mMaxLifetime = 0,
        mStartSize = 0, mEndSize = 0;
  Color mStartColor, mEndColor;
  Float3 mAcceleration;
  float mEBoxWidth = 0, mEBoxHeight = 0;
  bool mAreParticlesDynamic = false;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("mIsEmitting", mIsEmitting) & make_nvp("mDrawBoundingBox", mDrawBoundingBox);
    ar& make_nvp("mDrawEmissionBox", mDrawEmissionBox) & make_nvp("mMaxParticles", mMaxParticles);
    ar& make_nvp("mEmissionAngle", mEmissionAngle) & make_nvp("mParticlesPerSecond", mParticlesPerSecond);
    ar& make_nvp("mMinSpeed", mMinSpeed) & make_nvp("mMaxSpeed", mMaxSpeed);
    ar& make_nvp("mMinLifetime", mMinLifetime) & make_nvp("mMaxLifetime", mMaxLifetime);
    ar& make_nvp("mStartSize", mStartSize) & make_nvp("mEndSize", mEndSize);
    ar& make_nvp("mStartColor", mStartColor) & make_nvp("mEndColor", mEndColor);
    ar& make_nvp("mAcceleration", mAcceleration) & make_nvp("mEBoxWidth", mEBoxWidth);
    ar& make_nvp("mEBoxHeight", mEBoxHeight) & make_nvp("mAreParticlesDynamic", mAreParticlesDynamic);
  }
};

// Writes the same three elements as CMeshRenderer but does not derive from it, so its element has
// a Component base part rather than a CMeshRenderer one.
class CParticleRenderer : public Component
{
public:
  void Update() override {}
  AssetHandle<Mesh> mMesh;
  Material mMaterial;
  int blendState = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("mMesh", mMesh) & make_nvp("mMaterial", mMaterial) & make_nvp("blendState", blendState);
  }
};

// Derives from CMeshRenderer, so its element opens with a CMeshRenderer part, which holds the
// mesh, material and blendState, before the text fields.
class CFontRenderer : public CMeshRenderer
{
public:
  QuarnString text;
  Color font_Color;
  float font_Size = 1, character_Spacing = 0, line_Spacing = 0;
  int tab_Space = 1;
  Float3 anchor_Point;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("CMeshRenderer", base_object<CMeshRenderer>(*this));
    ar& make_nvp("text", text) & make_nvp("font_Color", font_Color) & make_nvp("font_Size", font_Size);
    ar& make_nvp("character_Spacing", character_Spacing) & make_nvp("line_Spacing", line_Spacing);
    ar& make_nvp("tab_Space", tab_Space) & make_nvp("anchor_Point", anchor_Point) & make_nvp("text", text);
  }
};

struct LightProperties
{
  // Float4 values, written as t.x to t.w; CLight's own colours are Color values, written as r, g,
  // b, a.
  Float4 mAmbient, mDiffuse;
  float mRange = 0;
  Float3 mDirection;
  float mSpot = 0;
  Float3 mAtt;
  int mLightType = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("mAmbient", mAmbient) & make_nvp("mDiffuse", mDiffuse) & make_nvp("mRange", mRange);
    ar& make_nvp("mDirection", mDirection) & make_nvp("mSpot", mSpot) & make_nvp("mAtt", mAtt);
    ar& make_nvp("mLightType", mLightType);
  }
};

class CLight : public Component
{
public:
  void Update() override {}
  // The component's own colours and light values, set independently of the copies in
  // mLightProperties.
  Color mAmbient, mDiffuse;
  float mRange = 0, mSpot = 0;
  Float3 mAtt;
  int mLightType = 0;
  LightProperties mLightProperties;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("mAmbient", mAmbient) & make_nvp("mDiffuse", mDiffuse) & make_nvp("mRange", mRange);
    ar& make_nvp("mSpot", mSpot) & make_nvp("mAtt", mAtt) & make_nvp("mLightType", mLightType);
    ar& make_nvp("mLightProperties", mLightProperties);
  }
};

struct SpriteAnimation
{
  std::string name;
  unsigned frameCount = 0;
  float frameWidth = 0;
  int loopType = 0;
  float animationSpeed = 0;
  unsigned nextAnimationIndex = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("name", name) & make_nvp("frameCount", frameCount) & make_nvp("frameWidth", frameWidth);
    ar& make_nvp("loopType", loopType) & make_nvp("animationSpeed", animationSpeed);
    ar& make_nvp("nextAnimationIndex", nextAnimationIndex);
  }
};

struct SpriteAnimationSet
{
  // Written in key order by std::map; mAnimationsByIndex keeps the order by index.
  std::map<std::string, SpriteAnimation> mAnimations;
  std::vector<std::string> mAnimationsByIndex;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("mAnimations", mAnimations) & make_nvp("mAnimationsByIndex", mAnimationsByIndex);
  }
};

class CTextureAnimation : public Component
{
public:
  void Update() override {}
  bool mIsPlaying = false;
  // Points at a material held elsewhere; in the writer, this is the mesh renderer's member on the
  // same object.
  Material* mMaterial = nullptr;
  float mAnimationTimeScale = 1;
  unsigned mCurrentFrame = 0;
  // The writer allocates the set separately, so it is written in full at this pointer.
  SpriteAnimationSet* mAnimationSet = nullptr;
  SpriteAnimation* mCurrentAnimation = nullptr;
  template <class A>
  void serialize(A& ar, unsigned version)
  {
    // The version passed in is CTextureAnimation's declared class version, 3, so the check below
    // skips mCurrentAnimation.
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("mIsPlaying", mIsPlaying) & make_nvp("mMaterial", mMaterial);
    ar& make_nvp("mAnimationTimeScale", mAnimationTimeScale) & make_nvp("mCurrentFrame", mCurrentFrame);
    ar& make_nvp("mAnimationSet", mAnimationSet);
    // Held by version 2 files only; never written now.
    if (version == 2)
      ar& make_nvp("mCurrentAnimation", mCurrentAnimation);
  }
};

class CPhysics;

// Abstract base of the shapes. The pure virtual Update makes it polymorphic, so CPhysics's shape
// pointer writes the derived class under its export key.
class CollisionShape : public IRegisterable
{
public:
  virtual ~CollisionShape() = default;
  virtual void Update() = 0;
  int id = 0;
  // Back-pointer to the owning body, which is already being written when its mCollisionData is
  // reached.
  CPhysics* cphysics = nullptr;
  bool IsActivate = true;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("IRegisterable", base_object<IRegisterable>(*this));
    ar& make_nvp("id", id) & make_nvp("cphysics", cphysics) & make_nvp("IsActivate", IsActivate);
  }
};

// Adds nothing of its own; its element holds only the CollisionShape part.
class OBB : public CollisionShape
{
public:
  void Update() override {}
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("CollisionShape", base_object<CollisionShape>(*this));
  }
};

class Box : public CollisionShape
{
public:
  void Update() override {}
  // Three-element arrays for the max and min corners, both starting at 0.
  float max[3] = {}, min[3] = {};
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("CollisionShape", base_object<CollisionShape>(*this));
    ar& make_nvp("max", max) & make_nvp("min", min);
  }
};

class Circle : public CollisionShape
{
public:
  void Update() override {}
  float mRadius = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("CollisionShape", base_object<CollisionShape>(*this)) & make_nvp("mRadius", mRadius);
  }
};

class CPhysics : public Component
{
public:
  void Update() override {}
  // Fields are written in declaration order, which fixes the element order; mCollisionData sits
  // between mIsSleep and mDampingRot.
  float mInertia = 0, mMass = 0, mFriction = 0, mDampingX = 0, mDampingY = 0, mRotation = 0, mRestitution = 0,
        mAngVelocity = 0;
  Point4 mPosition, mPrevPosition;
  Vector4 mVelocity, mAcceleration, mAccumulatedForce, mAngAccel, mAngPos;
  float mMotion = 0, mI_Mass = 0, mInveInertia = 0, mPreRotation = 0;
  bool mIsCollision = false, mIsForceActive = false, mIsActive = true, mIsStatic = false, mIsControl = false,
       mIsSleep = false;
  // Polymorphic pointer to the shape, written in full here the first time it is met; the shape's
  // cphysics points back at this body.
  CollisionShape* mCollisionData = nullptr;
  float mDampingRot = 0;
  bool mIsTriggered = false;
  float mWidthScale = 1, mHeightScale = 1;
  // Starts at 1, and the writer never changes it.
  int mCollisionShapeInt = 1;
  bool mIsJoint = false;
  float mOffsetCenterX = 0, mOffsetCenterY = 0;
  bool mIsGravityOn = true, mIsMovingStatic = false;
  int mCollisionID = 0;
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& make_nvp("Component", base_object<Component>(*this));
    ar& make_nvp("mInertia", mInertia) & make_nvp("mMass", mMass) & make_nvp("mFriction", mFriction);
    ar& make_nvp("mDampingX", mDampingX) & make_nvp("mDampingY", mDampingY) & make_nvp("mRotation", mRotation);
    ar& make_nvp("mRestitution", mRestitution) & make_nvp("mAngVelocity", mAngVelocity);
    ar& make_nvp("mPosition", mPosition) & make_nvp("mPrevPosition", mPrevPosition);
    ar& make_nvp("mVelocity", mVelocity) & make_nvp("mAcceleration", mAcceleration);
    ar& make_nvp("mAccumulatedForce", mAccumulatedForce) & make_nvp("mAngAccel", mAngAccel);
    ar& make_nvp("mAngPos", mAngPos) & make_nvp("mMotion", mMotion) & make_nvp("mI_Mass", mI_Mass);
    ar& make_nvp("mInveInertia", mInveInertia) & make_nvp("mPreRotation", mPreRotation);
    ar& make_nvp("mIsCollision", mIsCollision) & make_nvp("mIsForceActive", mIsForceActive);
    ar& make_nvp("mIsActive", mIsActive) & make_nvp("mIsStatic", mIsStatic) & make_nvp("mIsControl", mIsControl);
    ar& make_nvp("mIsSleep", mIsSleep) & make_nvp("mCollisionData", mCollisionData);
    ar& make_nvp("mDampingRot", mDampingRot) & make_nvp("mIsTriggered", mIsTriggered);
    ar& make_nvp("mWidthScale", mWidthScale) & make_nvp("mHeightScale", mHeightScale);
    ar& make_nvp("mCollisionShapeInt", mCollisionShapeInt) & make_nvp("mIsJoint", mIsJoint);
    ar& make_nvp("mOffsetCenterX", mOffsetCenterX) & make_nvp("mOffsetCenterY", mOffsetCenterY);
    ar& make_nvp("mIsGravityOn", mIsGravityOn) & make_nvp("mIsMovingStatic", mIsMovingStatic);
    ar& make_nvp("mCollisionID", mCollisionID);
  }
};

}  // namespace standard

// Class versions, as every file of the engine records them.
BOOST_CLASS_VERSION(standard::Color, 1)
BOOST_CLASS_VERSION(standard::Point4, 1)
BOOST_CLASS_VERSION(standard::Vector4, 1)
BOOST_CLASS_VERSION(standard::QuarnString, 2)
BOOST_CLASS_VERSION(standard::IRegisterable, 1)
BOOST_CLASS_VERSION(standard::Component, 3)
BOOST_CLASS_VERSION(standard::CTransform, 1)
BOOST_CLASS_VERSION(standard::GameObject, 3)
BOOST_CLASS_VERSION(standard::SlotTable, 1)
BOOST_CLASS_VERSION(standard::BaseState, 4)
BOOST_CLASS_VERSION(standard::Asset, 1)
BOOST_CLASS_VERSION(standard::IAssetHandle, 1)
BOOST_CLASS_VERSION(standard::AssetHandle<standard::Mesh>, 1)
BOOST_CLASS_VERSION(standard::AssetHandle<standard::Sound>, 1)
BOOST_CLASS_VERSION(standard::AssetHandle<standard::Texture2D>, 1)
BOOST_CLASS_VERSION(standard::MatAttribNode, 1)
BOOST_CLASS_VERSION(standard::ColorNode, 1)
BOOST_CLASS_VERSION(standard::TextureNode, 1)
BOOST_CLASS_VERSION(standard::UVTransformNode, 1)
BOOST_CLASS_VERSION(standard::ShaderNode, 1)
BOOST_CLASS_VERSION(standard::MaterialImpl, 1)
BOOST_CLASS_VERSION(standard::Material, 2)
BOOST_CLASS_VERSION(standard::CMeshRenderer, 2)
BOOST_CLASS_VERSION(standard::CBackground, 1)
BOOST_CLASS_VERSION(standard::CStateMachineController, 1)
BOOST_CLASS_VERSION(standard::ScriptGlobalVar, 2)
BOOST_CLASS_VERSION(standard::ScriptDefaultVarValue, 1)
BOOST_CLASS_VERSION(standard::Script, 2)
BOOST_CLASS_VERSION(standard::CScript, 2)
BOOST_CLASS_VERSION(standard::CCamera, 3)
BOOST_CLASS_VERSION(standard::CSound, 4)
BOOST_CLASS_VERSION(standard::CParticleEmitter, 3)
BOOST_CLASS_VERSION(standard::CParticleRenderer, 1)
BOOST_CLASS_VERSION(standard::CFontRenderer, 1)
BOOST_CLASS_VERSION(standard::LightProperties, 1)
BOOST_CLASS_VERSION(standard::CLight, 1)
BOOST_CLASS_VERSION(standard::SpriteAnimation, 1)
BOOST_CLASS_VERSION(standard::SpriteAnimationSet, 1)
BOOST_CLASS_VERSION(standard::CTextureAnimation, 3)
BOOST_CLASS_VERSION(standard::CollisionShape, 1)
BOOST_CLASS_VERSION(standard::OBB, 1)
BOOST_CLASS_VERSION(standard::Box, 1)
BOOST_CLASS_VERSION(standard::Circle, 1)
BOOST_CLASS_VERSION(standard::CPhysics, 9)

// Tracked although no pointer to them is archived: the engine's format holds
// them with object numbers.
BOOST_CLASS_TRACKING(standard::MaterialImpl, boost::serialization::track_always)
BOOST_CLASS_TRACKING(standard::ScriptGlobalVar, boost::serialization::track_always)
BOOST_CLASS_TRACKING(standard::ScriptDefaultVarValue, boost::serialization::track_always)
