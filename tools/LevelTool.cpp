// The level tool's runner (tools/LevelTool.h): the engine started headless,
// the levels of one game built and written, or fuzzing seeds.

#include "tools/LevelTool.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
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
std::vector<std::string> ErrorLinesSince(std::uint32_t first)
{
  const std::vector<LogRecord> history = GetLogHistory();
  const size_t logged = std::min<size_t>(GetLogLineCount() - first, history.size());
  std::vector<std::string> errors;
  for (size_t i = history.size() - logged; i < history.size(); ++i)
    if (history[i].level >= 3)
      errors.push_back(history[i].line);
  return errors;
}

int ErrorsLoggedSince(std::uint32_t first) { return static_cast<int>(ErrorLinesSince(first).size()); }

// A graphics call's trace ("Shader(91): ... failed: CODE (0x...)") names no
// file; the line beside it does.
bool IsCallTrace(const std::string& line)
{
  static const std::regex trace(R"(\w+\(\d+\): .* failed: \S+ \(0x[0-9A-Fa-f]{8}\)$)");
  return std::regex_search(line, trace);
}

// What the engine's start-up told of the game folder: the engine files a game
// needs (its effects, the fallback image) that it lacks, each named.
std::vector<std::string> gStartProblems;

// Standard error set aside: a run without a display writes the engine's
// message boxes there, each repeating a line the log keeps.
class QuietStandardError
{
public:
  QuietStandardError()
  {
    std::fflush(stderr);
    mSaved = ::dup(STDERR_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0)
    {
      ::dup2(nothing, STDERR_FILENO);
      ::close(nothing);
    }
  }
  ~QuietStandardError()
  {
    std::fflush(stderr);
    if (mSaved >= 0)
    {
      ::dup2(mSaved, STDERR_FILENO);
      ::close(mSaved);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
  int mSaved = -1;
};

// The name the tool's lines start with: the program's own, as it was run
// (tools/levels.sh runs a game's tool under its own name).
std::string gToolName = "level tool";

// What a level that ends the process with a fatal signal gets: a line naming
// it, written from the signal handler. It is made before the level runs, so
// the handler only copies bytes (write(2) is safe in a handler; formatting
// and allocating are not), to standard error as it was when the tool
// started: a level runs with standard error set aside.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
char gCrashLine[1024];
size_t gCrashLineLength = 0;
volatile sig_atomic_t gLevelRunning = 0;
int gCrashOutput = STDERR_FILENO;
struct sigaction gPreviousActions[NSIG];

const char* SignalName(int signal)
{
  switch (signal)
  {
    case SIGSEGV:
      return "SIGSEGV, a bad memory access: a null or stale pointer";
    case SIGBUS:
      return "SIGBUS, a bad memory access";
    case SIGFPE:
      return "SIGFPE, an arithmetic fault: an integer division by zero";
    case SIGILL:
      return "SIGILL, an illegal instruction";
    case SIGABRT:
      return "SIGABRT: the program aborted, as an uncaught exception or a failed assertion does";
  }
  return "a fatal signal";
}

void WriteAllTo(int fd, const char* text, size_t length)
{
  while (length > 0)
  {
    const ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
  const int savedErrno = errno;
  if (gLevelRunning)
  {
    WriteAllTo(gCrashOutput, gCrashLine, gCrashLineLength);
    const char* name = SignalName(signal);
    WriteAllTo(gCrashOutput, name, std::strlen(name));
    static const char kEnd[] = "); no map or prefab was written\n";
    WriteAllTo(gCrashOutput, kEnd, sizeof kEnd - 1);
    gLevelRunning = 0;
  }
  // The process ends as it would have: the handler that was there before
  // (the default one, or a sanitizer's) takes the signal. A fault happens
  // again when the handler returns; a signal sent (abort) is sent again.
  ::sigaction(signal, &gPreviousActions[signal], nullptr);
  if (info == nullptr || info->si_code <= 0)
    ::raise(signal);
  errno = savedErrno;
}

void InstallFatalSignalReport()
{
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  const int output = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (output >= 0)
    gCrashOutput = output;
  // A level that recurses without end overflows the stack: the handler runs
  // on a stack of its own.
  static std::vector<char> handlerStack(std::max<size_t>(SIGSTKSZ, 64 * 1024));
  stack_t stack{};
  stack.ss_sp = handlerStack.data();
  stack.ss_size = handlerStack.size();
  ::sigaltstack(&stack, nullptr);
  struct sigaction action
  {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals)
    ::sigaction(signal, &action, &gPreviousActions[signal]);
}

// Names the level to the fatal-signal handler while it is built.
class RunningLevel
{
public:
  explicit RunningLevel(const std::string& name)
  {
    const std::string line = gToolName + ": level " + name + " ended the tool while it was being built (signal ";
    gCrashLineLength = std::min(line.size(), sizeof gCrashLine);
    std::memcpy(gCrashLine, line.data(), gCrashLineLength);
    gLevelRunning = 1;
  }
  ~RunningLevel() { gLevelRunning = 0; }
  RunningLevel(const RunningLevel&) = delete;
  RunningLevel& operator=(const RunningLevel&) = delete;
};

// A failed run's last line: what the game's folder holds is as it was.
int NothingWritten()
{
  std::fprintf(stderr, "%s: no map or prefab was written (the game's files are as they were)\n", gToolName.c_str());
  return 1;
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
  int failed = 0;
  // Told before the levels, which are still built: one run names all a
  // game folder lacks.
  if (!gStartProblems.empty())
  {
    std::fprintf(stderr,
                 "%s: the game folder %s lacks files the engine needs (copy them from the engine's Assets/ folder, "
                 "or start a game with tools/new-game.sh):\n",
                 gToolName.c_str(), fs::current_path(error).generic_string().c_str());
    for (const std::string& problem : gStartProblems)
      std::fprintf(stderr, "  %s\n", problem.c_str());
    ++failed;
  }
  // Every level is built before any file is written: a failing level leaves
  // the game's maps and prefabs as they were, all of them.
  std::vector<LevelFile> files;
  const std::uint32_t logStart = GetLogLineCount();
  int levelErrors = 0;
  for (const auto& [name, build] : levels)
  {
    if (!wanted.empty() && !wanted.count(name))
      continue;
    // Named to a fatal signal until the level is gone, its state too.
    const RunningLevel running(name);
    const std::uint32_t levelLogStart = GetLogLineCount();
    LevelBuilder level(name, (out / (name + ".xml")).lexically_normal().string(), LevelBuilder::Writing::Kept);
    std::string failure;
    try
    {
      // The engine's message boxes repeat on standard error what its log
      // lines say (by name) on standard output.
      QuietStandardError quiet;
      build(level);
    }
    catch (const std::exception& e)
    {
      // With what else the level names that the folder lacks: one run tells all.
      failure = e.what();
      std::string lacks;
      for (const std::string& problem : level.Lacks())
        if (failure.find(problem) == std::string::npos)
          lacks += "\n  " + problem;
      if (!lacks.empty())
        failure += "\nand it names what the game folder lacks:" + lacks;
    }
    catch (...)
    {
      failure = "it threw something that is not a std::exception";
    }
    if (!failure.empty())
    {
      std::fprintf(stderr, "%s: level %s: %s\n", gToolName.c_str(), name.c_str(), failure.c_str());
      return NothingWritten();
    }
    if (const int errors = ErrorsLoggedSince(levelLogStart))
    {
      std::fprintf(stderr, "%s: level %s: the engine logged %d error(s) while it was built (the lines above)\n",
                   gToolName.c_str(), name.c_str(), errors);
      levelErrors += errors;
      ++failed;
    }
    if (!level.Saved())
    {
      std::fprintf(stderr, "%s: level %s did not call Save\n", gToolName.c_str(), name.c_str());
      ++failed;
      continue;
    }
    files.insert(files.end(), level.Files().begin(), level.Files().end());
  }
  // What no level was building when it was logged: a level's state let go.
  if (const int errors = ErrorsLoggedSince(logStart) - levelErrors; errors > 0)
  {
    std::fprintf(stderr, "%s: the engine logged %d error(s) while the levels were built\n", gToolName.c_str(), errors);
    ++failed;
  }
  if (failed)
    return NothingWritten();
  for (const std::string& file : WriteLevelFiles(files))
    std::printf("Wrote %s\n", file.c_str());
  return 0;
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
      throw std::runtime_error("unknown option " + arg + " (usage: " + gToolName +
                               " [--out folder] [level...] | --list | --seeds folder)");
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

  // Kept out of the output but in the log's history: what start-up lacked
  // is told by the tool, file by file.
  const std::uint32_t first = GetLogLineCount();
  std::streambuf* console = std::cout.rdbuf(nullptr);
  std::optional<QuietStandardError> quiet(std::in_place);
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
  quiet.reset();
  std::cout.rdbuf(console);
  for (const std::string& line : ErrorLinesSince(first))
    if (!IsCallTrace(line))
      gStartProblems.push_back(line);
  if (!renderer->HasDevice())
    throw std::runtime_error("no graphics device to load the effects and textures with");

  PrepareArchives();
  RegisterEngineComponents();
}

int RunLevelTool(int argc, char** argv, const LevelToolGame& game)
{
  // Line by line, so what it wrote comes before a failure told on standard
  // error, also when both go to one file or pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc > 0 && argv[0] && !fs::path(argv[0]).filename().empty())
    gToolName = fs::path(argv[0]).filename().string();
  InstallFatalSignalReport();
  InstallEngineHooks();
  gConsoleEnabled = true;
  try
  {
    return Run(std::vector<std::string>(argv + 1, argv + argc), game);
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "%s: %s\n", gToolName.c_str(), e.what());
    return 1;
  }
}
