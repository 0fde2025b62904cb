// Builds the sample game's start level in code and writes it through the
// engine's own archive writer, so StartMap.xml always has the form the map
// loader reads. Run from the repository root:
//   ./build/make_start_map [StartMap.xml]
// The level: a camera, a background, a light, a ground, a falling monster
// with a script, a spinning one, a stack of crates and a ball at rest, a spark
// emitter and a title. A component
// class this build cannot archive is left out (and named on the console).
// With --seeds <folder> it writes small fuzzing seeds instead: a map and a
// prefab of plain objects.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include <boost/serialization/extended_type_info.hpp>

#include "core/Config.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/EngineComponents.h"
#include "objects/GameObject.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/MapWriter.h"
#include "persistence/Prefab.h"
#include "physics/CPhysics.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "script/CScript.h"
#include "script/CStateMachineController.h"
#include "script/Script.h"
#include "services/AssetManager.h"
#include "services/CSound.h"

namespace
{
GameObject* AddObject(BaseState* state, const std::string& name, float x, float y, float z, float sx, float sy)
{
  GameObject* g = state->mManagedObjects.Create(state, true, name);
  g->transform->position = {x, y, z};
  g->transform->scale = {sx, sy, 1.0f};
  g->transform->Update();
  return g;
}

void FreeState(BaseState* state)
{
  state->RebuildPropertyTable();
  state->Shutdown();
}

int WriteSeeds(const std::filesystem::path& folder)
{
  std::filesystem::create_directories(folder / "map");
  std::filesystem::create_directories(folder / "prefab");
  auto* state = new BlankState();
  GameObject* parent = AddObject(state, "Parent", 1, 2, 0, 3, 4);
  GameObject* child = AddObject(state, "Child", -1, 0.5f, 0, 1, 1);
  child->mParent = parent;
  child->transform->rotation = {0, 0, 0.25f};
  state->collisionTable[0][1] = state->collisionTable[1][0] = true;
  WriteMapFile(*state, (folder / "map" / "two_objects.xml").string());

  // A prefab file is one object under "g"; written here without the prefab
  // folder's naming, straight into the corpus.
  std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::path scratch = std::filesystem::temp_directory_path() / "brivel_seed_prefab";
  std::filesystem::create_directories(scratch / "Assets" / "Prefabs");
  std::filesystem::current_path(scratch);
  {
    Prefab prefab(parent);
  }
  std::filesystem::current_path(cwd);
  std::filesystem::copy_file(scratch / "Assets" / "Prefabs" / "Parent.prefab", folder / "prefab" / "parent.prefab",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(scratch);
  FreeState(state);
  return 0;
}

// A component of class T on the object, when this build can archive T (its
// export key is registered); null otherwise, and the level goes without it.
template <class T>
T* Add(GameObject* g)
{
  if (!boost::serialization::extended_type_info::find(T::ClassName()))
  {
    std::printf("  %s: no archive in this build, left out\n", T::ClassName());
    return nullptr;
  }
  T* c = new T();
  if (!g->AddComponent(c, true, T::ClassName()))
  {
    delete c;
    return nullptr;
  }
  return c;
}

CMeshRenderer* Sprite(GameObject* g, const char* texture, Color tint)
{
  CMeshRenderer* sprite = Add<CMeshRenderer>(g);
  if (!sprite)
    return nullptr;
  if (texture)
    sprite->mMaterial.SetTexture(texture);
  sprite->mMaterial.ForwardMessage("ChangeColor", &tint);
  return sprite;
}

void AttachScript(GameObject* g, const char* file)
{
  // A state machine brings its own script component along.
  CScript* scripts = g->GetComponent<CScript>();
  if (!scripts)
    scripts = Add<CScript>(g);
  if (!scripts)
    return;
  auto* script = new Script();
  script->scriptName = file;
  script->myCScript = scripts;
  scripts->scripts.push_back(script);
}

CPhysics* Body(GameObject* g, float mass)
{
  CPhysics* body = Add<CPhysics>(g);
  if (body)
    body->SetMass(mass);  // 0: a static body
  return body;
}

// Three crates stacked on the ground at the right and a ball beside them, at
// rest from the start. The crates do not turn (inertia 0): a column of
// turning boxes taller than two creeps and topples under the engine's contact
// solver. The ball rolls (the inertia of a disc of mass 1).
void AddCratesAndBall(BaseState* state, float groundTop)
{
  for (int i = 0; i < 3; ++i)
  {
    GameObject* crate = AddObject(state, "Crate" + std::to_string(i + 1), 3.0f, groundTop + 0.5f + i, 0, 1, 1);
    Sprite(crate, "White.png", Color(0.7f, 0.5f, 0.3f, 1.0f));
    if (CPhysics* body = Body(crate, 1.0f))
      body->SetFriction(0.6f);
  }
  GameObject* ball = AddObject(state, "Ball", 5.5f, groundTop + 0.5f, 0, 1, 1);
  Sprite(ball, "Spark.png", Color(1.0f, 0.8f, 0.3f, 1.0f));
  if (CPhysics* body = Body(ball, 1.0f))
  {
    body->mCollisionShapeInt = 2;  // a circle of the object's width
    body->SetInertia(0.125f);
    body->SetFriction(0.6f);
  }
}

CSound* Sound(GameObject* g, const char* file)
{
  CSound* sound = Add<CSound>(g);
  if (sound)
    sound->SetSound(std::string("Assets/Sounds/") + file);
  return sound;
}

// The first level counts down on its director and then loads the second,
// which is the same level without the director.
int WriteLevel(const std::string& path, bool firstLevel)
{
  PrepareArchives();
  RegisterEngineComponents();
  // The built-in meshes and material, which the renderers name in the file.
  static const bool assetsReady = (AssetManager::GetInstance()->Init(), true);
  (void)assetsReady;
  auto* state = new BlankState();

  GameObject* camera = AddObject(state, "Main Camera", 0, 0, -10, 1, 1);
  if (CCamera* c = Add<CCamera>(camera))
  {
    c->mClearColor = Color(0.05f, 0.07f, 0.12f, 1.0f);
    c->UpdateProjection(16.0f / 9.0f);  // no window here; the engine sets it again on load
  }

  GameObject* background = AddObject(state, "Background", 0, 0, 40, 1, 1);
  Add<CBackground>(background);
  Sprite(background, "White.png", Color(0.16f, 0.22f, 0.36f, 1.0f));

  GameObject* light = AddObject(state, "Sun", -3, 3, -2, 1, 1);
  if (CLight* l = Add<CLight>(light))
  {
    l->mAmbient = Color(0.35f, 0.35f, 0.4f, 1.0f);
    l->mDiffuse = Color(1.0f, 0.9f, 0.7f, 1.0f);
    l->mRange = 30.0f;
  }

  GameObject* ground = AddObject(state, "Ground", 0, -3.6f, 0, 14, 0.8f);
  Sprite(ground, "White.png", Color(0.25f, 0.55f, 0.25f, 1.0f));
  Body(ground, 0.0f);
  AddCratesAndBall(state, -3.2f);

  GameObject* monster = AddObject(state, "Monster", 0, 2.5f, 0, 1.5f, 1.5f);
  Sprite(monster, "Monster.png", Color(1, 1, 1, 1));
  Body(monster, 1.0f);
  AttachScript(monster, "Greeter.as");

  GameObject* spinner = AddObject(state, "Spinner", 4.5f, 1.0f, 0, 1, 1);
  Sprite(spinner, "Monster.png", Color(1.0f, 0.6f, 0.6f, 1.0f));
  AttachScript(spinner, "Spinner.as");

  GameObject* sparks = AddObject(state, "Sparks", -4.5f, -2.8f, 0, 1, 1);
  if (CParticleEmitter* e = Add<CParticleEmitter>(sparks))
  {
    e->mParticlesPerSecond = 40.0f;
    e->mMaxParticles = 200;
    e->mStartSize = 0.3f;
    e->mEndSize = 0.05f;
  }

  GameObject* title = AddObject(state, "Title", -3.2f, 3.8f, 0, 1, 1);
  if (CFontRenderer* text = Add<CFontRenderer>(title))
  {
    text->text.FromStr(firstLevel ? "Brivel" : "Brivel - level 2");
    text->font_Size = 0.8f;
    text->font_Color = Color(1.0f, 0.95f, 0.8f, 1.0f);
  }

  // Arrow keys or the first pad walk the player; Space or A jumps.
  GameObject* player = AddObject(state, "Player", -2.0f, -1.5f, 0, 1, 1);
  Sprite(player, "Monster.png", Color(0.6f, 1.0f, 0.6f, 1.0f));
  Body(player, 1.0f);
  Sound(player, "Jump.ogg");
  AttachScript(player, "PlayerController.as");

  if (firstLevel)
  {
    GameObject* director = AddObject(state, "Director", 1.5f, 3.8f, 0, 1, 1);
    if (CFontRenderer* text = Add<CFontRenderer>(director))
    {
      text->font_Size = 0.5f;
      text->font_Color = Color(0.8f, 0.9f, 1.0f, 1.0f);
    }
    Add<CStateMachineController>(director);
    Sound(director, "Coin.ogg");
    AttachScript(director, "LevelDirector.as");
  }

  WriteMapFile(*state, path);
  FreeState(state);
  std::printf("Wrote %s\n", path.c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv)
{
  gConsoleEnabled = true;
  try
  {
    if (argc >= 3 && std::string(argv[1]) == "--seeds")
      return WriteSeeds(argv[2]);
    const std::string path = argc >= 2 ? argv[1] : "StartMap.xml";
    const std::string next = (std::filesystem::path(path).parent_path() / "Level2.xml").string();
    return WriteLevel(path, true) != 0 ? 1 : WriteLevel(next, false);
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "make_start_map: %s\n", e.what());
    return 1;
  }
}
