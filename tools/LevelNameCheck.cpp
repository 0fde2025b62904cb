/*
 * Checks each name a level's objects and prefab registry hold against the game folder, returning
 * one readable problem line per name that is missing or unreadable. Problems walks the state's
 * live objects through ObjectProblems, which picks scripts, textures, meshes and sounds out of
 * their components and hands each to its own check, then checks every registered prefab name. The
 * script, texture, sound and prefab checks first refuse names ScriptStaysInFolder rejects, then
 * ask the engine whether it can read the file, and only on failure explain why: an unreadable
 * file's reason, or the folder looked in with a letter-case hint. Meshes are matched against the
 * asset manager's registered meshes instead of files. An empty string always means no problem.
 */
#include "tools/LevelNameCheck.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <list>
#include <stdexcept>
#include <system_error>

#include "core/GameFile.h"
#include "core/LetterCase.h"
#include "objects/BaseState.h"
#include "objects/GameObject.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleRenderer.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptObjectsPool.h"
#include "services/AssetFolders.h"
#include "services/AssetManager.h"
#include "services/CSound.h"
#include "services/Texture2D.h"

namespace
{
namespace fs = std::filesystem;

// The folder as the user finds it on disk.
std::string Shown(const fs::path& folder)
{
  // The error_code form keeps a path that cannot be made absolute from throwing; the text only
  // ever goes into a message.
  std::error_code error;
  return fs::absolute(folder, error).lexically_normal().generic_string();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The built-in meshes (meshes are registered, never read from files).
std::vector<std::string> MeshNames()
{
  std::vector<std::string> names;
  for (const auto& [id, asset] : AssetManager::GetInstance()->mAssetsById)
    if (asset && asset->type == TypeMesh)
      names.push_back(asset->mName);
  // Sorted by name so MeshProblem lists the known meshes in the same order whatever order the ids
  // give.
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

namespace
{
// Why the regular file at `path` cannot be read by the engine, when it is
// there in some form; empty when it is not there at all.
std::string UnreadableReason(const std::string& path, std::uintmax_t limit)
{
  std::error_code error;
  std::string why;
  // Empty both when nothing is at the path and when the engine reads it, so callers tell a missing
  // file apart from an unreadable one.
  if (!fs::exists(path, error) || GameFile::Check(path, why, limit))
    return std::string();
  return why;
}
}  // namespace

std::string LevelNameCheck::FileProblem(const std::string& object, const std::string& kind, const std::string& name,
                                        const std::string& folder) const
{
  const std::string named = "the object " + Quoted(object) + " names the " + kind + " " + Quoted(name);
  // Held to the rule the engine holds script names to: the game folder is
  // what ships, so a name may not reach outside it.
  if (!ScriptStaysInFolder(name))
    return named + ", which lies outside the game folder (a name may not be an absolute path or hold a \"..\" part)";
  // A name the asset manager resolves is found; nothing more is asked.
  if (!AssetManager::GetInstance()->ResolvePath(name).empty())
    return std::string();
  // A name with a folder is looked up there; a bare name in the kind's folder
  // (and the other asset folders).
  const fs::path where = fs::path(name).has_parent_path() ? fs::path(name).parent_path() : fs::path(folder);
  std::string hint = LetterCaseHint(name);
  // Assets get no size limit here, unlike scripts and prefabs; only whether the file is there and
  // readable counts.
  std::string why = UnreadableReason(name, std::numeric_limits<std::uintmax_t>::max());
  // The first hint and the first reason found are kept; later asset folders only fill what is
  // still empty.
  for (const char* assetFolder : kAssetSearchFolders)
  {
    if (hint.empty())
      hint = LetterCaseHint(assetFolder + name);
    if (why.empty())
      why = UnreadableReason(assetFolder + name, std::numeric_limits<std::uintmax_t>::max());
  }
  // A file that is there but unreadable is reported ahead of a missing one.
  if (!why.empty())
    return named + ", which the engine cannot read: " + why;
  return named + ", which is not in " + Shown(where) + hint;
}

std::string LevelNameCheck::ScriptProblem(const std::string& object, const std::string& scriptName) const
{
  const std::string named = "the object " + Quoted(object) + " names the script " + Quoted(scriptName);
  const std::string fileName = ScriptFileName(scriptName);
  // The file name ScriptFileName derives is what is held to the folder rule, not the raw script
  // name.
  if (!ScriptStaysInFolder(fileName))
    return named + ", which the engine refuses: a script name may not be an absolute path or hold a \"..\" part " +
           "(scripts are read from " + Shown(fs::path(kScriptFolder).parent_path()) + " only)";
  const std::string path = std::string(kScriptFolder) + fileName;
  std::string why;
  if (GameFile::Check(path, why))
    return std::string();
  // The check failed, so this tells whether the file exists in some unreadable form, using the
  // same size limit scripts are read with.
  if (const std::string unreadable = UnreadableReason(path, GameFile::kSizeLimit); !unreadable.empty())
    return named + ", which the engine cannot read: " + unreadable;
  return named + ", which is not in " + Shown(fs::path(path).parent_path()) + LetterCaseHint(path);
}

std::string LevelNameCheck::TextureProblem(const std::string& object, const std::string& texture) const
{
  return FileProblem(object, "texture", texture, "Assets/Textures");
}

std::string LevelNameCheck::SoundProblem(const std::string& object, const std::string& sound) const
{
  return FileProblem(object, "sound", sound, "Assets/Sounds");
}

std::string LevelNameCheck::MeshProblem(const std::string& object, const std::string& mesh) const
{
  const std::vector<std::string> meshes = MeshNames();
  // An exact match only; a name differing just in letter case still fails and gets the hint below.
  if (std::find(meshes.begin(), meshes.end(), mesh) != meshes.end())
    return std::string();
  std::string known;
  std::string hint;
  for (const std::string& name : meshes)
  {
    known += (known.empty() ? "" : ", ") + name;
    // The first mesh equal but for case becomes the hint, while every mesh goes into the known
    // list.
    if (hint.empty() && EqualButForCase(name, mesh))
      hint = " (" + name + " differs only in letter case)";
  }
  return "the object " + Quoted(object) + " names the mesh " + Quoted(mesh) +
         ", which is not one of the engine's built-in meshes (meshes are not files; they are " + known + ")" + hint;
}

std::string LevelNameCheck::PrefabProblem(const std::string& prefab) const
{
  std::string path;
  try
  {
    // A prefab name that cannot become a file name is a problem line, not an exception out of the
    // whole check.
    path = Prefab::PathFor(prefab);
  }
  catch (const std::invalid_argument& e)
  {
    return "the map lists the prefab " + Quoted(prefab) + ", which cannot name a file: " + e.what();
  }
  std::string why;
  // Prefab files are held to the archive size limit, not the script one.
  if (GameFile::Check(path, why, GameFile::kArchiveSizeLimit))
    return std::string();
  if (const std::string unreadable = UnreadableReason(path, GameFile::kArchiveSizeLimit); !unreadable.empty())
    return "the map lists the prefab " + Quoted(prefab) + ", whose file " + path +
           " the engine cannot read: " + unreadable;
  return "the map lists the prefab " + Quoted(prefab) + ", whose file " + fs::path(path).filename().string() +
         " is not in " + Shown(fs::path(path).parent_path()) + LetterCaseHint(path);
}

void LevelNameCheck::ObjectProblems(GameObject& g, std::vector<std::string>& problems) const
{
  // Drops the empty results, so each check that found nothing adds no line.
  auto note = [&problems](const std::string& problem) {
    if (!problem.empty())
      problems.push_back(problem);
  };
  for (Component* c : g.mComponents)
  {
    // Every cast is tried on each component; one that is none of these types names nothing and is
    // passed over.
    if (auto* scripts = dynamic_cast<CScript*>(c))
      for (Script* script : scripts->scripts)
        note(ScriptProblem(g.mName, script->scriptName));
    if (auto* renderer = dynamic_cast<CMeshRenderer*>(c))
    {
      if (Texture2D* texture = renderer->mMaterial.GetTexture())
        note(TextureProblem(g.mName, texture->mName));
      // A mesh asked for by a name the engine lacks leaves the handle empty.
      if (renderer->mMesh.mId == 0)
        note("the object " + Quoted(g.mName) +
             " has a renderer without a mesh (set it with level.Mesh, which names what is missing)");
    }
    if (auto* particles = dynamic_cast<CParticleRenderer*>(c))
      if (Texture2D* texture = particles->mMaterial.GetTexture())
        note(TextureProblem(g.mName, texture->mName));
    // A sound component may be left for a script to fill.
    if (auto* sound = dynamic_cast<CSound*>(c); sound && !sound->mSound.mAssetName.empty())
      note(SoundProblem(g.mName, sound->mSound.mAssetName));
  }
}

std::vector<std::string> LevelNameCheck::Problems(BaseState& state) const
{
  std::vector<std::string> problems;
  for (GameObject* g : state.mManagedObjects.Live())
    if (g)
      ObjectProblems(*g, problems);
  std::list<std::string> prefabs;
  GetPrefabRegistry()->GetPrefabNames(prefabs);
  for (const std::string& prefab : prefabs)
    if (std::string problem = PrefabProblem(prefab); !problem.empty())
      problems.push_back(problem);
  // Object problems come first, in the live list's order, then prefab problems in the registry's
  // order.
  return problems;
}
