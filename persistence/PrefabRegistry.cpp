/*
 * Keeps the engine's single prefab registry and loads prefab files into it. GetPrefabRegistry
 * creates it on first call and, when gLoadPrefabsAtStart is set, scans the asset records, running
 * one Task_LoadPrefab per file; each task reads a Prefab and adds it through GetPrefabRegistry.
 * Prefabs that are replaced or removed move to mRetired instead of being deleted. The object
 * factory reaches Find and Instantiate through hooks installed during static initialization.
 */
#include "persistence/PrefabRegistry.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "core/Config.h"
#include "core/FileStem.h"
#include "core/LetterCase.h"
#include "core/Log.h"
#include "objects/FileIDException.h"
#include "objects/ObjectFactory.h"
#include "persistence/Prefab.h"
#include "services/AvailableAsset.h"

namespace fs = std::filesystem;

namespace
{
PrefabRegistry* gRegistry = nullptr;

// Where a prefab of that name was looked for, told when the registry has
// none: its folder, and why the file there (or one named but for letter
// case) was not the one.
std::string PrefabPlace(const std::string& name)
{
  // For example, "Crate" with no file gives ", looked in Assets/Prefabs" plus any letter-case
  // hint; a file that exists but was not loaded is named, with a note when start-up loading is
  // off.
  if (const char* problem = FileStemProblem(name))
    return std::string(", which no prefab file can be named (") + problem + ")";
  const std::string path = Prefab::PathFor(name);
  std::string place = ", looked in " + fs::path(path).parent_path().generic_string();
  std::error_code error;
  if (!fs::exists(path, error))
    return place + LetterCaseHint(path);
  place += " (" + path + " is there but was not loaded";
  return place + (gLoadPrefabsAtStart ? ")" : ": Config.ini does not load prefabs at start)");
}

// The object factory finds and applies prefabs through the registry.
const bool gHooksInstalled = [] {
  ObjectFactory::GetInstance()->SetPrefabHooks([](const std::string& name) { return GetPrefabRegistry()->Find(name); },
                                               [](Prefab* prefab, GameObject* obj) { prefab->Instantiate(obj); },
                                               PrefabPlace);
  return true;
}();
}  // namespace

PrefabRegistry* GetPrefabRegistry()
{
  (void)gHooksInstalled;
  if (gRegistry)
    return gRegistry;
  // Assigned before the scan, so each Task_LoadPrefab::Run that calls GetPrefabRegistry gets this
  // registry instead of creating another.
  gRegistry = new PrefabRegistry();
  if (gLoadPrefabsAtStart)
    gRegistry->ScanPrefabFiles();
  return gRegistry;
}

void ResetPrefabRegistryForTests()
{
  if (!gRegistry)
    return;
  // A set, so a pointer that sits in both lists is deleted only once.
  std::set<Prefab*> all(gRegistry->mPrefabs.begin(), gRegistry->mPrefabs.end());
  all.insert(gRegistry->mRetired.begin(), gRegistry->mRetired.end());
  for (Prefab* p : all)
    delete p;
  delete gRegistry;
  gRegistry = nullptr;
}

Prefab* PrefabRegistry::Find(const std::string& name)
{
  for (Prefab* p : mPrefabs)
    if (p->mName == name)
      return p;
  return nullptr;
}

bool PrefabRegistry::Add(Prefab* prefab)
{
  // The old prefab is retired, not deleted, since copies may share its dormant object; Add returns
  // true in every case.
  if (Prefab* old = Find(prefab->mName))
  {
    std::erase(mPrefabs, old);
    mRetired.push_back(old);
    Log(0, "Overwrote Previous Prefab");
  }
  mPrefabs.push_back(prefab);
  return true;
}

void PrefabRegistry::Remove(Prefab* prefab)
{
  try
  {
    // A prefab without a file (never written, or transient) has nothing to delete.
    if (!prefab->mPath.empty())
      fs::remove(fs::current_path() / prefab->mPath);
    // If removing the file throws, the catch skips this step and the prefab stays listed.
    if (std::erase(mPrefabs, prefab))
      mRetired.push_back(prefab);
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR deleting prefab from filesystem: ") + e.what());
  }
}

bool PrefabRegistry::ScanPrefabFiles()
{
  if (!mPrefabs.empty())
    return false;
  for (AvailableAsset* record : AvailableAsset::GetAllOfType(TypePrefab))
  {
    // The prefab's name is the file's stem, for example "Crate" for "Crate.prefab".
    Task_LoadPrefab task(fs::path(record->mName).stem().string(), std::string());
    try
    {
      task.mPath = record->GetFileID().path;
    }
    catch (const FileIDException& e)
    {
      Log(3, e.what());
      continue;
    }
    // One unreadable file must not cost the prefabs after it.
    try
    {
      task.Run();
    }
    catch (const std::exception& e)
    {
      Log(3, "ERROR loading prefab " + task.mPath + ": " + e.what());
    }
  }
  return true;
}

void PrefabRegistry::GetPrefabNames(std::list<std::string>& names)
{
  for (Prefab* p : mPrefabs)
    names.push_back(p->mName);
}

void Task_LoadPrefab::Run()
{
  auto prefab = std::make_unique<Prefab>();
  prefab->mName = mName;
  prefab->mPath = mPath;
  prefab->LoadFromFile();
  GetPrefabRegistry()->Add(prefab.release());
}
