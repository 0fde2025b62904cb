// The level tool: builds the game's levels in code and writes each through the
// engine's own map writer, so the maps always have the form the loader reads.
//
// A level is a C++ function in a file of its own, tools/levels/<Name>.cpp, that
// makes the level's objects on a LevelBuilder and saves them (see
// tools/LevelBuilder.h and tools/levels/StartMap.cpp). The build compiles every
// file of that folder into this tool, so a new level needs no change to CMake.
// Run from the game's folder (the repository root), where Assets/ is:
//
//   ninja -C build make_start_map && ./build/make_start_map
//
// writes every level as <Name>.xml there. With names (StartMap, Level2.xml)
// only those; with --out <folder> into that folder; --list names the levels.
// Every name a level writes is looked up in the folder the tool runs in (a
// game of its own may live anywhere): a level naming what is not there is
// not written, and the run fails (tools/LevelNameCheck.h).
// With --seeds <folder> it writes small fuzzing seeds instead: a map and a
// prefab of plain objects.
//
// The tool starts what the components need as the game does, headless: a
// device for the effects and textures, the sound system on a silent driver and
// the built-in meshes and material, which the renderers name in the file.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "core/startup/EngineHooks.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"
#include "objects/GameObject.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/Prefab.h"
#include "platform/win32/Win32.h"
#include "render/Renderer.h"
#include "services/AssetManager.h"
#include "services/AudioManager.h"
#include "tools/LevelRegistry.h"

namespace
{
namespace fs = std::filesystem;

// The game's sizes; the cameras' render textures are made at them.
constexpr unsigned kWidth = 1280, kHeight = 720;

LRESULT ToolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The engine's services the components use while a level is built, without a
// display or a speaker. Their start-up lines (the built-in assets have no files)
// are not the level's business and stay out of the output.
void StartEngineHeadless()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  win32::SetMessageBoxesSuppressed(true);
  Engine* engine = Engine::GetInstance();
  engine->WindowWidth = engine->mWidth = engine->ResolutionWidth = kWidth;
  engine->WindowHeight = engine->mHeight = engine->ResolutionHeight = kHeight;
  engine->mAspectRatio = 16.0f / 9.0f;

  LogMuted = true;
  std::streambuf* console = std::cout.rdbuf(nullptr);
  win32::EnsureVideo();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.lpfnWndProc = &ToolWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"BrivelLevelTool";
  RegisterClassExW(&windowClass);
  engine->mHwnd = CreateWindowExW(0, windowClass.lpszClassName, L"Brivel level tool", WS_OVERLAPPEDWINDOW, 0, 0, kWidth,
                                  kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
  Renderer* renderer = Renderer::getInstance();
  if (engine->mHwnd)
    renderer->Init(engine->mHwnd);
  engine->mRenderer = renderer;
  AssetManager::GetInstance()->Init();
  AudioManager::GetInstance()->Init();
  std::cout.rdbuf(console);
  LogMuted = false;
  if (!renderer->HasDevice())
    throw std::runtime_error("no graphics device to load the effects and textures with");

  PrepareArchives();
  RegisterEngineComponents();
}

// Error lines the engine logged from `first` on.
int ErrorsLoggedSince(size_t first)
{
  const std::vector<LogRecord> history = GetLogHistory();
  int errors = 0;
  for (size_t i = first; i < history.size(); ++i)
    errors += history[i].level >= 3 ? 1 : 0;
  return errors;
}

int WriteLevels(const fs::path& out, std::set<std::string> wanted)
{
  if (!fs::is_directory("Assets"))
    throw std::runtime_error("no Assets folder here: run the tool from the game's folder (the repository root)");
  const auto& levels = LevelRegistry::All();
  for (const std::string& name : wanted)
    if (!levels.count(name))
      throw std::runtime_error("no level " + name + " in tools/levels/ (--list names them)");
  // A game's own maps folder (--out maps) need not exist yet.
  fs::create_directories(out);
  StartEngineHeadless();
  const size_t logStart = GetLogHistory().size();
  int failed = 0;
  for (const auto& [name, build] : levels)
  {
    if (!wanted.empty() && !wanted.count(name))
      continue;
    LevelBuilder level(name, (out / (name + ".xml")).lexically_normal().string());
    try
    {
      build(level);
    }
    catch (const std::exception& e)
    {
      throw std::runtime_error("level " + name + ": " + e.what());
    }
    if (!level.Saved())
    {
      std::fprintf(stderr, "make_start_map: level %s did not call Save\n", name.c_str());
      ++failed;
      continue;
    }
    std::printf("Wrote %s\n", level.File().c_str());
  }
  if (const int errors = ErrorsLoggedSince(logStart))
  {
    std::fprintf(stderr, "make_start_map: the engine logged %d error(s) while the levels were built\n", errors);
    return 1;
  }
  return failed ? 1 : 0;
}

int WriteSeeds(const fs::path& folder)
{
  fs::create_directories(folder / "map");
  fs::create_directories(folder / "prefab");
  LevelBuilder level("two_objects", (folder / "map" / "two_objects.xml").string());
  GameObject* parent = level.Object("Parent", 1, 2, 0, 3, 4);
  GameObject* child = level.Object("Child", -1, 0.5f, 0, 1, 1);
  child->mParent = parent;
  child->transform->rotation = {0, 0, 0.25f};
  level.State().collisionTable[0][1] = level.State().collisionTable[1][0] = true;
  level.Save();

  // A prefab file is one object under "g"; written here without the prefab
  // folder's naming, straight into the corpus.
  const fs::path cwd = fs::current_path();
  const fs::path scratch = fs::temp_directory_path() / "brivel_seed_prefab";
  fs::create_directories(scratch / "Assets" / "Prefabs");
  fs::current_path(scratch);
  {
    Prefab prefab(parent);
  }
  fs::current_path(cwd);
  fs::copy_file(scratch / "Assets" / "Prefabs" / "Parent.prefab", folder / "prefab" / "parent.prefab",
                fs::copy_options::overwrite_existing);
  fs::remove_all(scratch);
  return 0;
}

int Run(const std::vector<std::string>& args)
{
  fs::path out = ".";
  std::set<std::string> wanted;
  for (size_t i = 0; i < args.size(); ++i)
  {
    const std::string& arg = args[i];
    if (arg == "--seeds" && i + 1 < args.size())
      return WriteSeeds(args[i + 1]);
    if (arg == "--list")
    {
      for (const auto& level : LevelRegistry::All())
        std::printf("%s\n", level.first.c_str());
      return 0;
    }
    if (arg == "--out" && i + 1 < args.size())
      out = args[++i];
    else if (!arg.empty() && arg[0] == '-')
      throw std::runtime_error("unknown option " + arg +
                               " (usage: make_start_map [--out folder] [level...] | --list | --seeds folder)");
    else
      wanted.insert(fs::path(arg).extension() == ".xml" ? fs::path(arg).stem().string() : arg);
  }
  return WriteLevels(out, wanted);
}
}  // namespace

int main(int argc, char** argv)
{
  InstallEngineHooks();
  gConsoleEnabled = true;
  try
  {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "make_start_map: %s\n", e.what());
    return 1;
  }
}
