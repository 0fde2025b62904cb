// Writes archives through the archive library alone (StandardClasses.h), for
// the tests to read with the engine's reader and to compare with the text of
// the engine's writer:
//   standard_archive_writer scripts|nodes|map <out-file> [asset=id ...] [--order name,name,...]
// "scripts": a prefab object whose script component holds two scripts,
// followed by a light; "nodes": a prefab object whose mesh renderer holds a
// material's node list, followed by a light; "map": a map whose objects hold
// every component class between them. An asset handle is written with the id
// given for its asset name (0 when none is given), as a running engine would
// write it. --order lists the map's objects in the order to write them.

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/export.hpp>

#include "StandardClasses.h"

// Builds fixed scenes of the standard classes in memory and writes one of them as an XML archive
// to the given path. Run first reads the asset ids into gAssetIds and the optional object order,
// and only then builds the scene, so every handle made while building already sees its id. Every
// object comes from one Arena, and all links between objects are raw pointers into it, so the
// archive's object tracking meets each object at a single address however many pointers lead to
// it. Write serializes the whole scene into memory before it touches the file. The export keys
// below register the listed classes under those names, which the archive records when it writes
// one of them through a base pointer such as Component*, MatAttribNode* or CollisionShape*.
BOOST_CLASS_EXPORT_GUID(standard::CMeshRenderer, "CMeshRenderer")
BOOST_CLASS_EXPORT_GUID(standard::CCamera, "CCamera")
BOOST_CLASS_EXPORT_GUID(standard::CScript, "CScript")
BOOST_CLASS_EXPORT_GUID(standard::CSound, "CSound")
BOOST_CLASS_EXPORT_GUID(standard::CBackground, "CBackground")
BOOST_CLASS_EXPORT_GUID(standard::CParticleEmitter, "CParticleEmitter")
BOOST_CLASS_EXPORT_GUID(standard::CFontRenderer, "CFontRenderer")
BOOST_CLASS_EXPORT_GUID(standard::CStateMachineController, "CStateMachineController")
BOOST_CLASS_EXPORT_GUID(standard::CPhysics, "CPhysics")
BOOST_CLASS_EXPORT_GUID(standard::CTextureAnimation, "CTextureAnimation")
BOOST_CLASS_EXPORT_GUID(standard::CLight, "CLight")
BOOST_CLASS_EXPORT_GUID(standard::CParticleRenderer, "CParticleRenderer")
BOOST_CLASS_EXPORT_GUID(standard::Box, "Box")
BOOST_CLASS_EXPORT_GUID(standard::Circle, "Circle")
BOOST_CLASS_EXPORT_GUID(standard::OBB, "OBB")
BOOST_CLASS_EXPORT_GUID(standard::UVTransformNode, "UVTransformNode")
BOOST_CLASS_EXPORT_GUID(standard::ColorNode, "ColorNode")
BOOST_CLASS_EXPORT_GUID(standard::TextureNode, "TextureNode")
BOOST_CLASS_EXPORT_GUID(standard::ShaderNode, "ShaderNode")

namespace
{
using namespace standard;

// Everything a scene makes lives until the program ends.
class Arena
{
public:
  // Value-initializes a new T, keeps it in mOwned and hands out only the raw pointer. Nothing is
  // freed until the Arena is destroyed at the end of Run, which is after Write has finished with
  // every pointer.
  template <class T>
  T* Make()
  {
    auto owned = std::make_shared<T>();
    mOwned.push_back(owned);
    return owned.get();
  }

private:
  // shared_ptr<void> still carries the deleter of the type it was made from, so each object is
  // destroyed as its own type when the arena goes.
  std::vector<std::shared_ptr<void>> mOwned;
};

// Asset name to id, filled from the asset=id arguments before any scene is built; Handle only
// reads it.
std::map<std::string, unsigned> gAssetIds;

// Makes a handle for the named asset with the id given on the command line, or 0 for a name that
// was not given. Example: with the argument Quad.mesh=5, Handle<Mesh>("Quad.mesh") gets mId 5,
// while Handle<Mesh>("TextMesh") without such an argument gets 0.
template <class T>
AssetHandle<T> Handle(const std::string& name)
{
  AssetHandle<T> handle;
  handle.mAssetName = name;
  auto found = gAssetIds.find(name);
  handle.mId = found == gAssetIds.end() ? 0 : found->second;
  return handle;
}

// The engine's buffer size for a text: the smallest power of two above its
// length, one more than the length when that is a power of two.
QuarnString Quarn(const std::string& text)
{
  QuarnString s;
  s.str = text;
  s.length = static_cast<unsigned>(text.size());
  // Worked: "Score: 10" has length 9, and 9 & 8 is not 0, so the loop takes capacity through 1, 2,
  // 4, 8 and stops at 16. A length of 8 passes the test (8 & 7 == 0) and gives 9. An empty text
  // fails the first test, and the loop stops at once with capacity 1, the same as QuarnString's
  // default.
  if (s.length != 0 && (s.length & (s.length - 1)) == 0)
    s.capacity = s.length + 1;
  else
    for (s.capacity = 1; s.capacity <= s.length; s.capacity <<= 1)
    {}
  return s;
}

Float3 F3(float x, float y, float z) { return Float3{x, y, z}; }
Color RGBA(float r, float g, float b, float a) { return Color{r, g, b, a}; }

// Every entry off the diagonal stays 0, because Float4x4 starts all zero.
Float4x4 Diagonal(float a, float b, float c, float d)
{
  Float4x4 m;
  m.m[0][0] = a;
  m.m[1][1] = b;
  m.m[2][2] = c;
  m.m[3][3] = d;
  return m;
}

// An object with its transform, as the engine's objects are built: the
// transform is also the first entry of the component list.
GameObject* Object(Arena& arena, const std::string& name, Float3 position, Float3 scale)
{
  // The transform is reached three ways: through transform, as the first list entry, and under
  // "CTransform" in the lookup table. It must therefore be one arena object, so that the archive
  // writes it in full once and refers to it everywhere else.
  auto* g = arena.Make<GameObject>();
  g->mName = name;
  auto* t = arena.Make<CTransform>();
  t->gameObject = g;
  t->myType = "CTransform";
  t->position = position;
  t->scale = scale;
  t->mDirection = F3(1, 0, 0);
  // mWorld is the scale diagonal with the position in row 3. For the Hero, scale (2,2,1) and
  // position (0,1,0) give a diagonal of 2, 2, 1, 1 and m[3][1] = 1.
  t->mScale = Diagonal(scale.x, scale.y, scale.z, 1);
  t->mRotation = Diagonal(1, 1, 1, 1);
  t->mWorld = Diagonal(scale.x, scale.y, scale.z, 1);
  t->mWorld.m[3][0] = position.x;
  t->mWorld.m[3][1] = position.y;
  t->mWorld.m[3][2] = position.z;
  g->transform = t;
  g->mComponents.push_back(t);
  g->mComponentLookupTable["CTransform"] = t;
  return g;
}

// Adds a component of class T under the given type name, used both as myType and as the lookup
// key. A second component with the same name would stay in mComponents, but only the later one
// would be left in the table. The scenes here add each name at most once per object.
template <class T>
T* Add(Arena& arena, GameObject* g, const char* type)
{
  T* c = arena.Make<T>();
  c->gameObject = g;
  c->myType = type;
  g->mComponents.push_back(c);
  g->mComponentLookupTable[type] = c;
  return c;
}

// A material as the engine keeps it: its shader's four nodes, in order.
void Paint(Arena& arena, Material& material, const std::string& texture, Color tint, Float2 offset, Float2 scale)
{
  // The nodes go into the material in the order shader, diffuse texture, tint colour, UV
  // transform, with node types 4, 2, 1 and 3. They are written through MatAttribNode pointers,
  // which is why each node class has an export key above.
  material.type = 2;
  auto* shader = arena.Make<ShaderNode>();
  shader->mAttribName = "ShaderNode";
  shader->mNodeType = 4;
  shader->mShaderName = Quarn("QuarnColor.fx");
  auto* diffuse = arena.Make<TextureNode>();
  diffuse->mAttribName = "diffuseTexture";
  diffuse->mNodeType = 2;
  diffuse->mTexture = Handle<Texture2D>(texture);
  auto* colour = arena.Make<ColorNode>();
  colour->mAttribName = "tintColor";
  colour->mNodeType = 1;
  colour->color = tint;
  auto* uv = arena.Make<UVTransformNode>();
  uv->mAttribName = "uvTransform";
  uv->mNodeType = 3;
  uv->mTextureOffset = offset;
  uv->mTextureScale = scale;
  material.mMaterialData.mAttributes = {shader, diffuse, colour, uv};
}

ScriptDefaultVarValue SavedValue(const std::string& name, int typeID, const std::string& typeName, int offset,
                                 unsigned index, const std::string& text)
{
  // Every saved value made here is described as a 4-byte primitive. name_space stays empty and
  // isConst stays false, and the default is kept as text such as "2.5".
  ScriptDefaultVarValue value;
  value.ASvar.name = name;
  value.ASvar.typeID = typeID;
  value.ASvar.typeName = typeName;
  value.ASvar.dataSize = 4;
  value.ASvar.isPrimitive = true;
  value.ASvar.memOffset = offset;
  value.ASvar.propertyIndex = index;
  value.savedDefault = text;
  return value;
}

Script* AttachScript(Arena& arena, CScript* holder, const std::string& module)
{
  // The script's name, module and path all come from the module name: "Spinner" gives Spinner.as
  // and Assets\Scripts\Spinner.as. myCScript points back at the holder, which the archive is
  // already writing when it reaches this pointer.
  auto* script = arena.Make<Script>();
  script->scriptName = module + ".as";
  script->moduleName = module;
  script->scriptPath = "Assets\\Scripts\\" + module + ".as";
  script->myCScript = holder;
  holder->scripts.push_back(script);
  return script;
}

CLight* Light(Arena& arena, GameObject* g)
{
  // Every field of the light and of its LightProperties gets a value here, and the two sets differ
  // from each other; for example, mRange is 12 on the light and 3 in LightProperties.
  auto* light = Add<CLight>(arena, g, "CLight");
  light->mAmbient = RGBA(0.25f, 0.25f, 0.25f, 1);
  light->mDiffuse = RGBA(1, 0.5f, 0.25f, 1);
  light->mRange = 12;
  light->mSpot = 0.5f;
  light->mAtt = F3(0, 0.125f, 0.0625f);
  light->mLightType = 2;
  light->mLightProperties.mAmbient = Float4{0.125f, 0.125f, 0.125f, 1};
  light->mLightProperties.mDiffuse = Float4{0.5f, 0.5f, 1, 1};
  light->mLightProperties.mRange = 3;
  light->mLightProperties.mDirection = F3(0, -1, 0);
  light->mLightProperties.mSpot = 4;
  light->mLightProperties.mAtt = F3(1, 0, 0);
  light->mLightProperties.mLightType = 1;
  return light;
}

GameObject* ScriptedObject(Arena& arena)
{
  // Components in list order are transform, script holder and light. Spinner carries two saved
  // defaults and Greeter none, so the archive holds both a filled and an empty globalVarDefaults
  // list.
  GameObject* g = Object(arena, "Scripted", F3(1, 2, 3), F3(1, 1, 1));
  auto* scripts = Add<CScript>(arena, g, "CScript");
  Script* spinner = AttachScript(arena, scripts, "Spinner");
  spinner->globalVarDefaults.push_back(SavedValue("speed", 10, "float", 48, 0, "2.5"));
  spinner->globalVarDefaults.push_back(SavedValue("turns", 4, "int", 52, 1, "7"));
  AttachScript(arena, scripts, "Greeter");
  Light(arena, g);
  return g;
}

GameObject* PaintedObject(Arena& arena)
{
  // Components in list order are transform, mesh renderer and light.
  GameObject* g = Object(arena, "Painted", F3(-1, 0.5f, 0), F3(2, 2, 1));
  auto* renderer = Add<CMeshRenderer>(arena, g, "CMeshRenderer");
  renderer->mMesh = Handle<Mesh>("Quad.mesh");
  Paint(arena, renderer->mMaterial, "Monster.png", RGBA(1, 0.5f, 0.25f, 1), Float2{0.25f, 0.5f}, Float2{2, 1});
  renderer->blendState = 1;
  Light(arena, g);
  return g;
}

void Fill(Vector4& v, float x, float y, float z, float w)
{
  v.v[0] = x;
  v.v[1] = y;
  v.v[2] = z;
  v.v[3] = w;
}

CPhysics* Body(Arena& arena, GameObject* g, float mass)
{
  // Of CPhysics's own flags and scalars, only mIsActive, mIsStatic, mIsSleep and
  // mCollisionShapeInt keep their defaults (true, false, false, 1). mCollisionData is set later,
  // by GiveShape.
  auto* body = Add<CPhysics>(arena, g, "CPhysics");
  body->mInertia = 2;
  body->mMass = mass;
  body->mFriction = 0.75f;
  body->mDampingX = 0.5f;
  body->mDampingY = 0.25f;
  body->mRotation = 0.125f;
  body->mRestitution = 0.375f;
  body->mAngVelocity = -1;
  // mPosition takes only x and y of the transform, so its z stays 0 and its w stays at Point4's
  // default of 1. mPrevPosition has only its first lane set.
  body->mPosition.v[0] = g->transform->position.x;
  body->mPosition.v[1] = g->transform->position.y;
  body->mPrevPosition.v[0] = 9;
  Fill(body->mVelocity, 1, 2, 0, 0);
  Fill(body->mAcceleration, 0, -9.5f, 0, 0);
  Fill(body->mAccumulatedForce, 3, 0, 0, 0);
  Fill(body->mAngAccel, 0, 0, 1, 0);
  Fill(body->mAngPos, 0, 0, 2, 0);
  body->mMotion = 0.5f;
  // Inverse mass, with 0 for a zero mass instead of a division: a mass of 4 gives 0.25, and the
  // Crate's mass of 0 gives 0.
  body->mI_Mass = mass > 0 ? 1 / mass : 0;
  body->mInveInertia = 0.5f;
  body->mPreRotation = 0.0625f;
  body->mIsCollision = true;
  body->mIsForceActive = true;
  body->mIsControl = true;
  body->mDampingRot = 0.875f;
  body->mIsTriggered = true;
  body->mWidthScale = 1.5f;
  body->mHeightScale = 0.5f;
  body->mIsJoint = true;
  body->mOffsetCenterX = 0.25f;
  body->mOffsetCenterY = -0.25f;
  body->mIsGravityOn = false;
  body->mIsMovingStatic = true;
  body->mCollisionID = 3;
  return body;
}

template <class Shape>
Shape* GiveShape(Arena& arena, CPhysics* body, int id)
{
  auto* shape = arena.Make<Shape>();
  shape->id = id;
  shape->cphysics = body;
  body->mCollisionData = shape;
  return shape;
}

// frameWidth is fixed at 16 for every animation made here.
SpriteAnimation Animation(const std::string& name, unsigned frames, int loop, float speed, unsigned next)
{
  SpriteAnimation a;
  a.name = name;
  a.frameCount = frames;
  a.frameWidth = 16;
  a.loopType = loop;
  a.animationSpeed = speed;
  a.nextAnimationIndex = next;
  return a;
}

// Builds five objects that between them carry every exported component, node and shape class. They
// are returned in the default write order: Hero, View, Sparks, Crate, Ball.
std::vector<GameObject*> MapObjects(Arena& arena)
{
  GameObject* hero = Object(arena, "Hero", F3(0, 1, 0), F3(2, 2, 1));
  auto* renderer = Add<CMeshRenderer>(arena, hero, "CMeshRenderer");
  renderer->mMesh = Handle<Mesh>("Quad.mesh");
  Paint(arena, renderer->mMaterial, "Monster.png", RGBA(1, 1, 1, 0.5f), Float2{0, 0}, Float2{1, 1});
  auto* animation = Add<CTextureAnimation>(arena, hero, "CTextureAnimation");
  animation->mIsPlaying = true;
  // Points into the renderer's own material rather than at a separate one. The renderer was added
  // first, so in the component list the material's full contents come before this pointer to it.
  animation->mMaterial = &renderer->mMaterial;
  animation->mAnimationTimeScale = 0.5f;
  animation->mCurrentFrame = 2;
  animation->mAnimationSet = arena.Make<SpriteAnimationSet>();
  // mAnimations is a std::map, so it is written in key order, Hop before Idle. The index order
  // Idle, Hop is therefore kept separately in mAnimationsByIndex. mCurrentAnimation stays null.
  animation->mAnimationSet->mAnimations["Idle"] = Animation("Idle", 4, 1, 8, 0);
  animation->mAnimationSet->mAnimations["Hop"] = Animation("Hop", 6, 3, 12, 0);
  animation->mAnimationSet->mAnimationsByIndex = {"Idle", "Hop"};
  CPhysics* heroBody = Body(arena, hero, 4);
  GiveShape<OBB>(arena, heroBody, 1);
  auto* sound = Add<CSound>(arena, hero, "CSound");
  sound->mSound = Handle<Sound>("Assets/Sounds/Jump.ogg");
  sound->Volume = 0.5f;
  sound->LoopCount = 3;
  sound->isMusic = true;
  Light(arena, hero);

  GameObject* view = Object(arena, "View", F3(0, 0, -10), F3(1, 1, 1));
  auto* camera = Add<CCamera>(arena, view, "CCamera");
  camera->mFoVmodifier = 7.5f;
  camera->mClearColor = RGBA(0.125f, 0.25f, 0.5f, 1);
  camera->mActiveProj = 1;
  camera->mCamIndex = 3;
  camera->mClearDepthBuffer = false;
  camera->mUp = F3(0, 1, 0);
  camera->mRight = F3(1, 0, 0);
  camera->mLook = F3(0, 0, 1);
  camera->mFovY = 0.75f;
  camera->mNearZ = 0.5f;
  camera->mFarZ = 1000;
  camera->mAspect = 1.75f;
  camera->mNearWindowHeight = 0.25f;
  camera->mFarWindowHeight = 500;
  camera->mView = Diagonal(1, 1, 1, 1);
  camera->mView.m[3][2] = 10;
  camera->mProj = Diagonal(0.125f, 0.25f, 0.001f, 1);
  camera->DispatchClickMessages = false;
  Add<CBackground>(arena, view, "CBackground");
  // CFontRenderer derives from CMeshRenderer, so mMesh and the material that Paint fills are the
  // inherited renderer members.
  auto* font = Add<CFontRenderer>(arena, view, "CFontRenderer");
  font->mMesh = Handle<Mesh>("TextMesh");
  Paint(arena, font->mMaterial, "White.png", RGBA(1, 1, 1, 1), Float2{0, 0}, Float2{1, 1});
  font->text = Quarn("Score: 10");
  font->font_Color = RGBA(1, 0.875f, 0.75f, 1);
  font->font_Size = 2;
  font->character_Spacing = 0.125f;
  font->line_Spacing = 0.25f;
  font->tab_Space = 4;
  font->anchor_Point = F3(-1, 0.5f, 0);
  Add<CStateMachineController>(arena, view, "CStateMachineController");
  auto* scripts = Add<CScript>(arena, view, "CScript");
  Script* director = AttachScript(arena, scripts, "LevelDirector");
  director->globalVarDefaults.push_back(SavedValue("countdown", 10, "float", 40, 0, "3.5"));

  GameObject* sparks = Object(arena, "Sparks", F3(-4, -2, 0), F3(1, 1, 1));
  // Sparks is a child of Hero. In the default order Hero is written first, and this pointer refers
  // back to it. When --order puts Sparks ahead of Hero, the archive first meets Hero at this
  // pointer and writes it there in full.
  sparks->mParent = hero;
  auto* emitter = Add<CParticleEmitter>(arena, sparks, "CParticleEmitter");
  emitter->mDrawBoundingBox = true;
  emitter->mMaxParticles = 64;
  emitter->mEmissionAngle = 30;
  emitter->mParticlesPerSecond = 40;
  emitter->mMinSpeed = 1;
  emitter->mMaxSpeed = 2.5f;
  emitter->mMinLifetime = 0.5f;
  emitter->mMaxLifetime = 1.5f;
  emitter->mStartSize = 0.25f;
  emitter->mEndSize = 0.0625f;
  emitter->mStartColor = RGBA(1, 0.5f, 0, 1);
  emitter->mEndColor = RGBA(1, 0, 0, 0);
  emitter->mAcceleration = F3(0, -2, 0);
  emitter->mEBoxWidth = 0.5f;
  emitter->mEBoxHeight = 0.25f;
  emitter->mAreParticlesDynamic = true;
  auto* particles = Add<CParticleRenderer>(arena, sparks, "CParticleRenderer");
  particles->mMesh = Handle<Mesh>("ParticleMesh");
  Paint(arena, particles->mMaterial, "Spark.png", RGBA(1, 1, 0.5f, 1), Float2{0, 0}, Float2{1, 1});
  particles->blendState = 1;

  // Shapes as the engine leaves them after each pass: a box spans the
  // object's transform in x and y, a circle's radius is half its x scale.
  GameObject* crate = Object(arena, "Crate", F3(3, 0, 0), F3(1, 2, 1));
  // Worked from the Crate's transform, position (3,0,0) and scale (1,2,1): x spans 3 ± 0.5, y
  // spans 0 ± 1, and z gets ±0.5 from its scale of 1. The body has mass 0, so its mI_Mass is 0.
  auto* box = GiveShape<Box>(arena, Body(arena, crate, 0), 3);
  box->max[0] = 3.5f;
  box->max[1] = 1;
  box->max[2] = 0.5f;
  box->min[0] = 2.5f;
  box->min[1] = -1;
  box->min[2] = -0.5f;

  GameObject* ball = Object(arena, "Ball", F3(-3, 0, 0), F3(3, 3, 1));
  // A scale of 3 in x gives radius 1.5.
  GiveShape<Circle>(arena, Body(arena, ball, 1), 2)->mRadius = 1.5f;
  return {hero, view, sparks, crate, ball};
}

template <class T>
void Write(const std::string& path, const char* name, const T& value)
{
  // The archive writes its closing tags when it is destroyed, so it lives in its own scope and the
  // text is taken only after that. Because serialization goes into memory first, an exception
  // while archiving leaves the output file untouched.
  std::ostringstream text;
  {
    boost::archive::xml_oarchive ar(text);
    ar << boost::serialization::make_nvp(name, value);
  }
  // Binary mode keeps the line endings exactly as the archive wrote them. Testing the stream after
  // close also catches a failure while flushing. The exception reaches main, which exits with code
  // 1.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text.str();
  out.close();
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

// Splits on commas and keeps empty pieces between them: "Ball,,Hero" gives Ball, an empty name and
// Hero. A trailing comma adds nothing, and an empty list gives no names. An empty name matches no
// object, since every object has a name.
std::vector<std::string> Split(const std::string& list)
{
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(list);
  while (std::getline(in, part, ','))
    parts.push_back(part);
  return parts;
}

// Exit codes are 2 for too few arguments or an unknown kind, 0 once an archive is written, and 1
// from main when anything throws.
int Run(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s scripts|nodes|map <out-file> [asset=id ...] [--order a,b,...]\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], path = argv[2];
  std::vector<std::string> order;
  for (int i = 3; i < argc; ++i)
  {
    const std::string arg = argv[i];
    // A --order with no following argument is not taken as an order; it has no '=', so it is
    // ignored like any other argument without one. A later --order replaces an earlier one. The
    // last '=' splits an asset argument, so "a=b=7" maps "a=b" to 7. A repeated name keeps its
    // last id, and a value that std::stoul cannot read throws, ending the run with code 1.
    if (arg == "--order" && i + 1 < argc)
      order = Split(argv[++i]);
    else if (const size_t eq = arg.rfind('='); eq != std::string::npos)
      gAssetIds[arg.substr(0, eq)] = static_cast<unsigned>(std::stoul(arg.substr(eq + 1)));
  }

  Arena arena;
  if (kind == "scripts")
  {
    Write(path, "g", *ScriptedObject(arena));
    return 0;
  }
  if (kind == "nodes")
  {
    Write(path, "g", *PaintedObject(arena));
    return 0;
  }
  // An unknown kind is rejected only here, after the arguments are read, and no file is written.
  if (kind != "map")
    return 2;
  BaseState state;
  // The whole diagonal of the table is set, plus the pair 0,1 in both directions; every other
  // entry stays false.
  for (int i = 0; i < 10; ++i)
    state.collisionTable[i][i] = true;
  state.collisionTable[0][1] = state.collisionTable[1][0] = true;
  std::vector<GameObject*> objects = MapObjects(arena);
  // Each listed name moves the first still-unplaced object of that name to the list, in the listed
  // order. Unknown names are skipped, and so are repeated ones, because a moved object leaves
  // objects. The rest follow in their default order: --order Ball,Hero writes Ball, Hero, View,
  // Sparks, Crate.
  for (const std::string& name : order)
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->mName == name)
      {
        state.mManagedObjects.validObjects.push_back(objects[i]);
        objects.erase(objects.begin() + static_cast<long>(i));
        break;
      }
  state.mManagedObjects.validObjects.insert(state.mManagedObjects.validObjects.end(), objects.begin(), objects.end());
  // The count is taken from the finished list. Every object ends up in the list exactly once, so
  // it is 5 whatever the order.
  state.mManagedObjects.m_numOfObjects = static_cast<uint32_t>(state.mManagedObjects.validObjects.size());
  // The map's root element is named b; the prefab object kinds use g.
  Write(path, "b", state);
  return 0;
}
}  // namespace

// Turns any std::exception from Run, such as an unreadable asset id or a failed write, into a
// message on stderr and exit code 1.
int main(int argc, char** argv)
{
  try
  {
    return Run(argc, argv);
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "standard_archive_writer: %s\n", e.what());
    return 1;
  }
}
