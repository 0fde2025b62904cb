#include "tools/LevelBuilder.h"

#include <angelscript.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <boost/serialization/extended_type_info.hpp>

#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GUIViewModel.h"
#include "objects/ParentRings.h"
#include "persistence/FileReplace.h"
#include "persistence/MapWriter.h"
#include "persistence/Prefab.h"
#include "physics/CPhysics.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "render/CTextureAnimation.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptDefaultVarValue.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjectsPool.h"
#include "services/AssetManager.h"
#include "services/CSound.h"
#include "tools/LevelNameCheck.h"

using namespace AngelScript;

namespace
{
// More objects than any level here makes; past it the file order may follow
// the heap instead of the level.
constexpr int kOrderedObjects = 1024;
// The font atlas draws each letter in the middle of a square cell, its ink
// within the cell's middle half (texels 17 to 46 of 64). Letters are set 0.76
// of a cell apart: closer than their cells, but a letter's quad, which writes
// depth where it is transparent too, never reaches the next letter's ink.
constexpr float kLetterAdvance = 0.76f;
}  // namespace

LevelBuilder::LevelBuilder(std::string name, std::string file, Writing writing)
    : mName(std::move(name)), mFile(std::move(file)), mState(new BlankState()), mWriting(writing)
{
  ReserveStorageInOrder();
}

LevelBuilder::~LevelBuilder()
{
  mState->RebuildPropertyTable();
  mState->Shutdown();
}

BaseState& LevelBuilder::State() { return *mState; }

// The map writer lists a level's objects in address order. The slot table
// hands out released storage last-released first, so storage released from the
// highest address down comes back lowest first: objects made in a row then
// stand in the file in the order they were made, run after run.
void LevelBuilder::ReserveStorageInOrder()
{
  std::vector<GameObject*> storage;
  storage.reserve(kOrderedObjects);
  for (int i = 0; i < kOrderedObjects; ++i)
  {
    // Bare objects (no transform): releasing them leaves nothing behind.
    auto* g = new GameObject();
    mState->mManagedObjects.Insert(g);
    storage.push_back(g);
  }
  std::sort(storage.begin(), storage.end(), std::greater<GameObject*>());
  for (GameObject* g : storage)
    mState->mManagedObjects.Release(g);
}

GameObject* LevelBuilder::Object(const std::string& name, float x, float y, float z, float sx, float sy)
{
  GameObject* g = mState->mManagedObjects.Create(mState, true, name);
  g->transform->position = {x, y, z};
  g->transform->scale = {sx, sy, 1.0f};
  g->transform->Update();
  return g;
}

void LevelBuilder::CheckArchivable(const char* className)
{
  if (!boost::serialization::extended_type_info::find(className))
    Fail(std::string(className) + " cannot be written to a map by this build");
}

void LevelBuilder::Fail(const std::string& problem) { throw std::runtime_error(problem); }

void LevelBuilder::CheckObject(const GameObject* g, const std::string& call) const
{
  if (!g)
    Fail(call + " was given a null object (GameObject* nullptr)");
  // Looked up by address, never read: it may be gone.
  if (!mState->mManagedObjects.IsLive(g))
    Fail(call + " was given an object this level does not hold (one made by another level, or one it no " +
         "longer holds); give it one this level's Object made");
}

std::string LevelBuilder::CheckedScriptObject(const Script* script, const std::string& call) const
{
  if (!script)
    Fail(call + " was given a null script (Script* nullptr)");
  for (GameObject* g : mState->mManagedObjects.Live())
    if (auto* scripts = static_cast<CScript*>(g->FindComponent(CScript::ClassName(), false)))
      if (std::find(scripts->scripts.begin(), scripts->scripts.end(), script) != scripts->scripts.end())
        return g->mName;
  Fail(call + " was given a script no object of this level holds; give it one this level's AttachScript made");
}

CMeshRenderer* LevelBuilder::Sprite(GameObject* g, const std::string& texture, Color tint)
{
  CheckObject(g, "Sprite");
  CMeshRenderer* sprite = Add<CMeshRenderer>(g);
  sprite->mMaterial.SetTexture(texture);
  sprite->mMaterial.ForwardMessage("ChangeColor", &tint);
  return sprite;
}

CTextureAnimation* LevelBuilder::AnimatedSprite(GameObject* g, const std::string& sheet, Color tint)
{
  CheckObject(g, "AnimatedSprite");
  Sprite(g, sheet, tint);
  return Add<CTextureAnimation>(g);
}

CFontRenderer* LevelBuilder::Text(GameObject* g, const std::string& text, float size, Color colour)
{
  CheckObject(g, "Text");
  CFontRenderer* font = Add<CFontRenderer>(g);
  font->text.FromStr(text);
  font->font_Size = size;
  font->character_Spacing = (kLetterAdvance - 1.0f) * size;
  // The glyphs' vertex colour and the material's tint are both font_Color,
  // and the tint counts twice: the text shows 2 x font_Color squared.
  font->font_Color =
      Color(std::sqrt(colour.r / 2), std::sqrt(colour.g / 2), std::sqrt(colour.b / 2), std::sqrt(colour.a));
  return font;
}

CPhysics* LevelBuilder::Body(GameObject* g, float mass)
{
  CheckObject(g, "Body");
  CPhysics* body = Add<CPhysics>(g);
  body->SetMass(mass);
  return body;
}

CSound* LevelBuilder::Sound(GameObject* g, const std::string& file)
{
  CheckObject(g, "Sound");
  CSound* sound = Add<CSound>(g);
  sound->SetSound("Assets/Sounds/" + file);
  return sound;
}

Script* LevelBuilder::AttachScript(GameObject* g, const std::string& file)
{
  CheckObject(g, "AttachScript");
  // A state machine brings its own script component along.
  auto* scripts = static_cast<CScript*>(g->FindComponent(CScript::ClassName(), false));
  if (!scripts)
    scripts = Add<CScript>(g);
  auto* script = new Script();
  script->scriptName = file;
  script->myCScript = scripts;
  scripts->scripts.push_back(script);
  return script;
}

CMeshRenderer* LevelBuilder::Mesh(GameObject* g, const std::string& mesh)
{
  CheckObject(g, "Mesh");
  if (const std::string problem = LevelNameCheck().MeshProblem(g->mName, mesh); !problem.empty())
    Fail(problem);
  auto* renderer = static_cast<CMeshRenderer*>(g->FindComponent(CMeshRenderer::ClassName(), false));
  if (!renderer)
    renderer = Add<CMeshRenderer>(g);
  AssetManager* assets = AssetManager::GetInstance();
  if (renderer->mMesh.mId != 0)
    assets->Release(renderer->mMesh);  // assigning a handle does not give back its old use
  renderer->mMesh = assets->GetMesh(mesh);
  return renderer;
}

namespace
{
// The members of a script class, for a message.
std::string MemberList(const ScriptClassInfo& info)
{
  std::string list;
  for (const ScriptGlobalVar& var : info.mVariables)
    list += (list.empty() ? "" : ", ") + var.typeName + " " + var.name;
  return list.empty() ? "none" : list;
}

// The member types a map keeps a value for, as the engine decides it: a
// converter under the name a script member of that type records, for a type
// a member holds by value, whose value the engine applies.
std::string StoredValueTypes()
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  std::vector<std::string> names;
  for (const auto& [name, model] : GetViewModelRegistry())
  {
    const int typeId = engine ? engine->GetTypeIdByDecl(name.c_str()) : -1;
    if (typeId < 0)
      continue;
    ScriptDefaultVarValue entry;
    entry.ASvar.typeID = typeId;
    entry.ASvar.isPrimitive = (typeId & asTYPEID_MASK_OBJECT) == 0;
    if (entry.ASvar.isPrimitive)
      entry.ASvar.typeName = engine->GetTypeDeclaration(typeId, false);
    else if (asITypeInfo* type = engine->GetTypeInfoById(typeId); type && (type->GetFlags() & asOBJ_VALUE))
      entry.ASvar.typeName = type->GetName();
    if (entry.ASvar.typeName == name && entry.ValueKind() != ScriptDefaultVarValue::Kind::None)
      names.push_back(name);
  }
  std::string list;
  for (size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return list;
}

// Whether the text the map keeps reads back as the value the level's text gave.
bool KeptAsGiven(GUIViewModel& model, const ScriptDefaultVarValue& entry, const std::string& kept)
{
  if (entry.ValueKind() != ScriptDefaultVarValue::Kind::Bytes)
    return true;  // texts: kept as they are
  void* again = model.FromString(kept);
  const bool same = again && std::memcmp(again, entry.mValue, std::min(entry.ASvar.dataSize, model.elementSize)) == 0;
  if (again)
    model.Delete(again);
  return same;
}
}  // namespace

void LevelBuilder::StoreValue(Script* script, const std::string& member, const std::string& text)
{
  const std::string object = CheckedScriptObject(script, "StoreValue");
  // A missing script is told with the rest at Save, so one run names all the
  // level lacks; the value waits for the script.
  if (const std::string problem = LevelNameCheck().ScriptProblem(object, script->scriptName); !problem.empty())
  {
    Note(problem);
    return;
  }
  ScriptClassInfo* info = ScriptObjectsPool::GetInstance()->GetScriptClass(script->scriptName);
  if (!info)
    Fail("the script " + script->scriptName + " on the object \"" + object + "\" does not build (the lines above say " +
         "why), so its member " + member + " cannot be given a value");
  auto var = std::find_if(info->mVariables.begin(), info->mVariables.end(),
                          [&member](const ScriptGlobalVar& v) { return v.name == member; });
  if (var == info->mVariables.end())
    Fail("the script " + script->scriptName + " on the object \"" + object + "\" has no member " + member +
         " (its members: " + MemberList(*info) + ")");
  ScriptDefaultVarValue entry;
  entry.ASvar = *var;
  entry.savedDefault = text;
  GUIViewModel* model = FindViewModel(var->typeName);
  if (!model || entry.ValueKind() == ScriptDefaultVarValue::Kind::None)
    Fail("the member " + member + " of " + script->scriptName + " is a " + var->typeName +
         ", which a map keeps no value for (stored values exist for " + StoredValueTypes() + " members)");
  const std::string given = "the value \"" + text + "\" for the member " + member + " of " + script->scriptName;
  // The engine's own converter decides, as the game will read the map.
  if (!model->ReadsWhole(text))
    Fail(given + " is not a value of the type " + var->typeName + " as the engine reads it" +
         (var->typeName == "bool" ? " (0 or 1)" : ""));
  entry.CreateValue(script->scriptName);
  if (!entry.mValue)
    Fail(given + " does not convert to a " + var->typeName);
  // The map keeps the converter's text of the value, not the level's text.
  const std::string kept = model->ToString(entry.mValue);
  if (kept.empty())
    Fail(given + " stores nothing: a map keeps an empty text as no value, and the member keeps its own initialiser");
  if (!KeptAsGiven(*model, entry, kept))
    Fail(given + " would be kept in the map as \"" + kept + "\" (a map keeps six significant digits): write that, " +
         "or a value with fewer digits");
  // A second value for the same member replaces the first.
  script->globalVarDefaults.remove_if(
      [&member](const ScriptDefaultVarValue& stored) { return stored.ASvar.name == member; });
  script->globalVarDefaults.push_back(entry);
}

void LevelBuilder::MakePrefab(GameObject* g)
{
  CheckObject(g, "MakePrefab");
  const std::string name = g->mName;
  try
  {
    Prefab::PathFor(name);
  }
  catch (const std::invalid_argument& e)
  {
    Fail("the object \"" + name + "\" cannot be a prefab: " + e.what());
  }
  // A prefab is one object: a parent or a child would be written into the
  // file with it (or left pointing at an object the map no longer has).
  if (g->mParent)
    Fail("the object \"" + name + "\" cannot be a prefab: it has a parent");
  for (GameObject* other : mState->mManagedObjects.Live())
    if (other && other->mParent == g)
      Fail("the object \"" + name + "\" cannot be a prefab: \"" + other->mName + "\" is its child");
  for (GameObject* made : mPrefabs)
    if (made == g || made->mName == name)
      Fail("the level makes two prefabs named \"" + name + "\"");
  // What it names is checked with the level's objects at Save.
  mPrefabs.push_back(g);
}

void LevelBuilder::RenderPrefabs()
{
  for (GameObject* g : mPrefabs)
  {
    const std::string path = Prefab::PathFor(g->mName);
    try
    {
      mFiles.push_back({path, WritePrefabText(*g, path)});
    }
    catch (const std::exception& e)
    {
      Fail("the prefab \"" + g->mName + "\" was not written to " + path + ": " + e.what());
    }
    mPrefabFiles.push_back(path);
  }
  // Out of the level: the map holds the level's other objects.
  for (GameObject* g : mPrefabs)
    Destroy(g);
  mState->FlushDeleteQueue();
  mPrefabs.clear();
}

void LevelBuilder::Note(const std::string& problem)
{
  if (std::find(mProblems.begin(), mProblems.end(), problem) == mProblems.end())
    mProblems.push_back(problem);
}

std::vector<std::string> LevelBuilder::Lacks() const
{
  std::vector<std::string> problems = mProblems;
  for (const std::string& problem : LevelNameCheck().Problems(*mState))
    if (std::find(problems.begin(), problems.end(), problem) == problems.end())
      problems.push_back(problem);
  return problems;
}

std::vector<std::string> LevelBuilder::ParentProblems() const
{
  // In the order of the map, which is the order the level made them in.
  const std::vector<GameObject*>& objects = mState->mManagedObjects.LiveList();
  std::vector<std::string> problems;
  // The map reader would drop a link of each ring; the game would run with
  // parents the level never set.
  std::unordered_set<const GameObject*> inRings;
  for (const std::vector<GameObject*>& ring : ParentRings::Find(objects))
  {
    problems.push_back("the parents form a ring: " + ParentRings::Describe(ring, "\""));
    inRings.insert(ring.begin(), ring.end());
  }
  // A parent this level does not hold would be written into the map whole,
  // and dropped by its reader; its address is only looked up, never read.
  for (const GameObject* g : objects)
    if (g->mParent && !mState->mManagedObjects.IsLive(g->mParent))
      problems.push_back("the object \"" + g->mName + "\" has a parent this level does not hold (one made by " +
                         "another level, or one it no longer holds)");
  // Linked after MakePrefab: a prefab's object leaves the level, taking its
  // children along, and its file would hold its parent.
  const std::unordered_set<const GameObject*> prefabs(mPrefabs.begin(), mPrefabs.end());
  for (const GameObject* g : objects)
  {
    if (!g->mParent || inRings.count(g))
      continue;
    if (prefabs.count(g))
      problems.push_back("the object \"" + g->mName + "\" cannot be a prefab: it has a parent");
    if (prefabs.count(g->mParent))
      problems.push_back("the object \"" + g->mParent->mName + "\" cannot be a prefab: \"" + g->mName +
                         "\" is its child");
  }
  return problems;
}

void LevelBuilder::Save()
{
  if (const std::vector<std::string> problems = ParentProblems(); !problems.empty())
  {
    std::string text = "its objects' parents would not load as it set them, so " + mFile + " was not written:";
    for (const std::string& problem : problems)
      text += "\n  " + problem;
    Fail(text);
  }
  const std::vector<std::string> problems = Lacks();
  if (!problems.empty())
  {
    std::error_code error;
    std::string text = "it names what the game folder " + std::filesystem::current_path(error).generic_string() +
                       " lacks, so " + mFile + " was not written:";
    for (const std::string& problem : problems)
      text += "\n  " + problem;
    Fail(text);
  }
  // Saved again, the level keeps the prefabs it made before and has one map.
  RenderPrefabs();
  std::erase_if(mFiles, [this](const LevelFile& file) { return file.path == mFile; });
  mFiles.push_back({mFile, WriteMapText(*mState)});
  if (mWriting == Writing::OnSave)
    WriteLevelFiles(mFiles);
  mSaved = true;
}

namespace
{
std::string ListOf(const std::vector<std::string>& names)
{
  std::string list;
  for (size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return list;
}
}  // namespace

std::vector<std::string> WriteLevelFiles(const std::vector<LevelFile>& files)
{
  FileSetReplacement replacement;
  for (const LevelFile& file : files)
  {
    std::string problem;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
      std::filesystem::create_directories(folder, error);
    if (error)
      problem = "its folder could not be made: " + error.message();
    if (problem.empty() && replacement.Stage(file.path, file.text, problem))
      continue;
    throw std::runtime_error("could not write " + file.path + " (" + problem + "), so no map or prefab was written");
  }
  std::string problem;
  if (!replacement.Commit(problem))
  {
    std::vector<std::string> written, left;
    for (const std::filesystem::path& path : replacement.Committed())
      written.push_back(path.string());
    for (const std::filesystem::path& path : replacement.NotCommitted())
      left.push_back(path.string());
    const auto were = [](const std::vector<std::string>& names) { return names.size() > 1 ? " were" : " was"; };
    throw std::runtime_error("could not put " + left.front() + " in place (" + problem + ") after its text was " +
                             "written beside it: " + (written.empty() ? std::string("nothing") : ListOf(written)) +
                             were(written) + " written, and " + ListOf(left) + were(left) + " left as " +
                             (left.size() > 1 ? "they were" : "it was"));
  }
  std::vector<std::string> written;
  for (const std::filesystem::path& path : replacement.Targets())
    written.push_back(path.string());
  return written;
}
