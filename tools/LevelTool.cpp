// The level tool's runner (tools/LevelTool.h): the engine started headless,
// the levels of one game built and written, or fuzzing seeds.

#include "tools/LevelTool.h"

#include <algorithm>
#include <cstdint>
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

// Error lines the engine logged since the line count was `first`.
int ErrorsLoggedSince(std::uint32_t first)
{
  const std::vector<LogRecord> history = GetLogHistory();
  const size_t logged = std::min<size_t>(GetLogLineCount() - first, history.size());
  int errors = 0;
  for (size_t i = history.size() - logged; i < history.size(); ++i)
    errors += history[i].level >= 3 ? 1 : 0;
  return errors;
}

int WriteLevels(const LevelToolGame& game, const fs::path& out, std::set<std::string> wanted)
{
  std::error_code error;
  if (!fs::is_directory("Assets"))
    throw std::runtime_error("no Assets folder here: run the tool from the game's folder (" + game.folder + ")");
  // A tool holds one game's levels: anywhere else their names would be looked
  // up in another game's Assets/ and their maps written into its folder.
  if (!fs::equivalent(".", game.folder, error))
    throw std::runtime_error("this tool writes the levels of the game in " + game.folder + " (" + game.levels +
                             "), not of the game in " + fs::current_path(error).generic_string() +
                             ": build and run a game's own levels from its folder with " + game.script);
  const auto& levels = LevelRegistry::All();
  if (levels.empty())
    throw std::runtime_error("no level files in " + game.levels);
  for (const std::string& name : wanted)
    if (!levels.count(name))
      throw std::runtime_error("no level " + name + " in " + game.levels + " (--list names them)");
  if (wanted.empty())
  {
    std::string names;
    for (const auto& level : levels)
      names += (names.empty() ? "" : ", ") + level.first;
    std::printf("Levels of the game in %s (%s): %s\n", game.folder.c_str(), game.levels.c_str(), names.c_str());
  }
  // A game's own maps folder (--out maps) need not exist yet.
  fs::create_directories(out);
  StartLevelToolEngine();
  const size_t logStart = GetLogLineCount();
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
    for (const std::string& prefab : level.PrefabFiles())
      std::printf("Wrote %s\n", prefab.c_str());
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

int Run(const std::vector<std::string>& args, const LevelToolGame& game)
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
  return WriteLevels(game, out, wanted);
}
}  // namespace

// The engine's services the components use while a level is built, without a
// display or a speaker. Their start-up lines (the built-in assets have no files)
// are not the level's business and stay out of the output.
void StartLevelToolEngine()
{
  static bool started = false;
  if (started)
    return;
  started = true;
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

int RunLevelTool(int argc, char** argv, const LevelToolGame& game)
{
  InstallEngineHooks();
  gConsoleEnabled = true;
  try
  {
    return Run(std::vector<std::string>(argv + 1, argv + argc), game);
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "make_start_map: %s\n", e.what());
    return 1;
  }
}
