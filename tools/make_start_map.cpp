// Builds the sample game's start level in code and writes it through the
// engine's own archive writer, so StartMap.xml always has the form the map
// loader reads. Run from the repository root:
//   ./build/make_start_map [StartMap.xml]
// With --seeds <folder> it writes small fuzzing seeds instead: a map and a
// prefab of plain objects.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "core/Config.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "persistence/MapWriter.h"
#include "persistence/Prefab.h"

namespace {
GameObject* AddObject(BaseState* state, const std::string& name, float x, float y, float sx, float sy)
{
  GameObject* g = state->mManagedObjects.Create(state, true, name);
  g->transform->position = {x, y, 0.0f};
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
  GameObject* parent = AddObject(state, "Parent", 1, 2, 3, 4);
  GameObject* child = AddObject(state, "Child", -1, 0.5f, 1, 1);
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

int WriteStartMap(const std::string& path)
{
  auto* state = new BlankState();
  AddObject(state, "Ground", 0, -3, 16, 1);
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
    if (argc >= 3 && std::string(argv[1]) == "--seeds") return WriteSeeds(argv[2]);
    return WriteStartMap(argc >= 2 ? argv[1] : "StartMap.xml");
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "make_start_map: %s\n", e.what());
    return 1;
  }
}
