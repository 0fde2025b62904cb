#include "tools/LevelBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <boost/serialization/extended_type_info.hpp>

#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "persistence/MapWriter.h"
#include "physics/CPhysics.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "render/CTextureAnimation.h"
#include "objects/GUIViewModel.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptDefaultVarValue.h"
#include "script/ScriptObjectsPool.h"
#include "services/AssetManager.h"
#include "services/CSound.h"
#include "tools/LevelNameCheck.h"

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

LevelBuilder::LevelBuilder(std::string name, std::string file)
    : mName(std::move(name)), mFile(std::move(file)), mState(new BlankState())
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

CMeshRenderer* LevelBuilder::Sprite(GameObject* g, const std::string& texture, Color tint)
{
  CMeshRenderer* sprite = Add<CMeshRenderer>(g);
  sprite->mMaterial.SetTexture(texture);
  sprite->mMaterial.ForwardMessage("ChangeColor", &tint);
  return sprite;
}

CTextureAnimation* LevelBuilder::AnimatedSprite(GameObject* g, const std::string& sheet, Color tint)
{
  Sprite(g, sheet, tint);
  return Add<CTextureAnimation>(g);
}

CFontRenderer* LevelBuilder::Text(GameObject* g, const std::string& text, float size, Color colour)
{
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
  CPhysics* body = Add<CPhysics>(g);
  body->SetMass(mass);
  return body;
}

CSound* LevelBuilder::Sound(GameObject* g, const std::string& file)
{
  CSound* sound = Add<CSound>(g);
  sound->SetSound("Assets/Sounds/" + file);
  return sound;
}

Script* LevelBuilder::AttachScript(GameObject* g, const std::string& file)
{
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

// The engine's converters read what a number begins with ("4x2" gives 4, as a
// typed field would); a level file is source text, so the tool asks for the
// whole text to be the value: every part a number, nothing left over.
bool IsWholeNumber(std::string text, bool integral, double low, double high)
{
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos)
    return false;
  text = text.substr(first, last - first + 1);
  char* end = nullptr;
  errno = 0;
  const double value =
      integral ? static_cast<double>(std::strtoll(text.c_str(), &end, 10)) : std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value) && value >= low && value <= high;
}

bool IsWholeValue(const std::string& type, const std::string& text)
{
  static const std::map<std::string, int> kListSizes = {{"XMFLOAT2", 2}, {"XMFLOAT3", 3}, {"XMFLOAT4", 4},
                                                        {"XMVECTOR", 4}, {"Color", 4},    {"Point3", 3}};
  static const std::map<std::string, std::pair<double, double>> kIntegers = {
      {"int8", {-128, 127}}, {"int16", {-32768, 32767}}, {"int", {-2147483648.0, 2147483647.0}},
      {"uint8", {0, 255}},   {"uint16", {0, 65535}},     {"uint", {0, 4294967295.0}}};
  const double huge = std::numeric_limits<double>::max();
  if (const auto integer = kIntegers.find(type); integer != kIntegers.end())
    return IsWholeNumber(text, true, integer->second.first, integer->second.second);
  if (type == "float" || type == "double")
    return IsWholeNumber(text, false, -huge, huge);
  if (type == "bool")
    return text == "0" || text == "1";
  const auto list = kListSizes.find(type);
  if (list == kListSizes.end())
    return true;  // text types take any text
  if (text == "0")
    return true;
  int parts = 0;
  for (size_t start = 0;; ++parts)
  {
    const size_t comma = text.find(',', start);
    if (!IsWholeNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), false, -huge,
                       huge))
      return false;
    if (comma == std::string::npos)
      return parts + 1 == list->second;
    start = comma + 1;
  }
}
}  // namespace

void LevelBuilder::StoreValue(Script* script, const std::string& member, const std::string& text)
{
  const std::string object = script->myCScript && script->myCScript->gameObject ? script->myCScript->gameObject->mName
                                                                                : std::string("(no object)");
  if (const std::string problem = LevelNameCheck().ScriptProblem(object, script->scriptName); !problem.empty())
    Fail(problem);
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
         ", which a map keeps no value for (stored values exist for int, float, double, bool, Color, XMFLOAT2/3/4, " +
         "Point3 and QuarnString members)");
  void* parsed = model->FromString(text);
  const bool converts = parsed && LastConversionSucceeded && IsWholeValue(var->typeName, text);
  if (parsed)
    model->Delete(parsed);
  if (!converts)
    Fail("the value \"" + text + "\" for the member " + member + " of " + script->scriptName +
         " is not a value of the type " + var->typeName + (var->typeName == "bool" ? " (0 or 1)" : ""));
  entry.CreateValue(script->scriptName);
  // A second value for the same member replaces the first.
  script->globalVarDefaults.remove_if(
      [&member](const ScriptDefaultVarValue& stored) { return stored.ASvar.name == member; });
  script->globalVarDefaults.push_back(entry);
}

void LevelBuilder::Save()
{
  const std::vector<std::string> problems = LevelNameCheck().Problems(*mState);
  if (!problems.empty())
  {
    std::error_code error;
    std::string text = "it names what the game folder " + std::filesystem::current_path(error).generic_string() +
                       " lacks, so " + mFile + " was not written:";
    for (const std::string& problem : problems)
      text += "\n  " + problem;
    Fail(text);
  }
  WriteMapFile(*mState, mFile);
  mSaved = true;
}
