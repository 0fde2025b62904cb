#pragma once
// The engine-wide list of prefabs, looked up by exact name. On first use it
// fills itself from the prefab files the asset scan found, when Config.ini
// asks for it. Prefabs that leave the list are never destroyed: a duplicated
// prefab may still share their dormant object.

#include <list>
#include <string>
#include <vector>

#include "core/Task.h"

class Prefab;

class PrefabRegistry
{
public:
  Prefab* Find(const std::string& name);
  // Replaces a prefab of the same name ("Overwrote Previous Prefab").
  bool Add(Prefab* prefab);
  // Deletes the prefab's file, then takes it off the list.
  void Remove(Prefab* prefab);
  // Loads every ".prefab" file of the asset records into an empty registry;
  // false when the registry was not empty. A file that cannot be read is
  // logged and skipped.
  bool ScanPrefabFiles();
  void GetPrefabNames(std::list<std::string>& names);

  std::vector<Prefab*> mPrefabs;
  // Prefabs that left the list: kept alive (and reachable) for good.
  std::vector<Prefab*> mRetired;
};

// The registry, created (and scanned, when Config.ini says so) on first use.
PrefabRegistry* GetPrefabRegistry();
// Tests only: forgets the registry and frees its prefabs.
void ResetPrefabRegistryForTests();

// One prefab file to load; run directly by the scan, never queued.
class Task_LoadPrefab : public Task
{
public:
  Task_LoadPrefab(std::string name, std::string path) : mName(std::move(name)), mPath(std::move(path)) {}
  void Run() override;

  std::string mName;
  std::string mPath;
};
