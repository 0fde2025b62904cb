// The level tool's runner (tools/LevelTool.h): the engine started headless,
// the levels of one game built and written, or fuzzing seeds.

#include "tools/LevelTool.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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
#include "persistence/FileReplace.h"
#include "persistence/Prefab.h"
#include "persistence/UnfinishedReplacements.h"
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
// it, written from the signal handler. Its parts are made before the level
// runs, so the handler only copies bytes (write(2) is safe in a handler;
// formatting and allocating are not), to standard error as it was when the
// tool started: a level runs with standard error set aside.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What stops the tool from outside: Ctrl-C, Ctrl-\, kill, a closed terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
char gToolNameText[256];
size_t gToolNameLength = 0;
char gLevelName[512];
size_t gLevelNameLength = 0;
volatile sig_atomic_t gLevelRunning = 0;
int gCrashOutput = STDERR_FILENO;
struct sigaction gPreviousActions[NSIG];
// The thread that builds the levels and writes the files: a stop signal is
// handled there, between the steps of a write, never beside it.
pthread_t gToolThread;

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
    case SIGINT:
      return "SIGINT, an interrupt: Ctrl-C";
    case SIGTERM:
      return "SIGTERM, a request to end: kill";
    case SIGHUP:
      return "SIGHUP, the terminal was closed";
    case SIGQUIT:
      return "SIGQUIT, a quit: Ctrl-\\";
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

void WriteText(const char* text) { WriteAllTo(gCrashOutput, text, std::strlen(text)); }

// "<tool>: level <name> ", the start of a line about the level being built.
void WriteLevelStart()
{
  WriteAllTo(gCrashOutput, gToolNameText, gToolNameLength);
  WriteText(": level ");
  WriteAllTo(gCrashOutput, gLevelName, gLevelNameLength);
  WriteText(" ");
}

// The signal's own action (the default one, or a sanitizer's) takes it from
// here: the process ends as it would have without the tool's handler. A
// fault happens again when the handler returns; a signal that was sent
// (abort, kill, Ctrl-C) is sent again, taken as the handler returns.
void PassOn(int signal, bool again)
{
  ::sigaction(signal, &gPreviousActions[signal], nullptr);
  if (again)
    ::raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
  const int savedErrno = errno;
  // What a crash while the files were written leaves half made.
  UnfinishedReplacements::RemoveAll();
  if (gLevelRunning)
  {
    WriteLevelStart();
    WriteText("ended the tool while it was being built (signal ");
    WriteText(SignalName(signal));
    WriteText("); no map or prefab was written\n");
    gLevelRunning = 0;
  }
  PassOn(signal, info == nullptr || info->si_code <= 0);
  errno = savedErrno;
}

// Ctrl-C and the like: the files not yet in place lose their temporary
// files, the level being built is named, and the tool ends by the signal.
void OnStopSignal(int signal, siginfo_t*, void*)
{
  const int savedErrno = errno;
  // Taken where the files are written: there a write is never half listed.
  if (!::pthread_equal(::pthread_self(), gToolThread))
  {
    ::pthread_kill(gToolThread, signal);
    errno = savedErrno;
    return;
  }
  // Files are renamed into place all together with signals held, so a
  // temporary file still there means no file was replaced.
  const size_t removed = UnfinishedReplacements::RemoveAll();
  if (gLevelRunning)
  {
    WriteLevelStart();
    WriteText("was being built when the tool was stopped (signal ");
    WriteText(SignalName(signal));
    WriteText("); no map or prefab was written\n");
    gLevelRunning = 0;
  }
  else if (removed > 0)
  {
    WriteAllTo(gCrashOutput, gToolNameText, gToolNameLength);
    WriteText(": stopped while the files were written (signal ");
    WriteText(SignalName(signal));
    WriteText("); no map or prefab was written, and the temporary files beside them were removed\n");
  }
  PassOn(signal, true);
  errno = savedErrno;
}

void CopyName(const std::string& name, char* buffer, size_t size, size_t& length)
{
  length = std::min(name.size(), size);
  std::memcpy(buffer, name.data(), length);
}

void InstallSignalReport()
{
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  CopyName(gToolName, gToolNameText, sizeof gToolNameText, gToolNameLength);
  gToolThread = ::pthread_self();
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
  // One stop at a time; a stop signal the tool was started with ignored
  // (nohup, a background job of a script) stays ignored.
  action.sa_sigaction = &OnStopSignal;
  // A thread the signal passes through goes on with what it was doing.
  action.sa_flags |= SA_RESTART;
  for (const int signal : kStopSignals)
    sigaddset(&action.sa_mask, signal);
  for (const int signal : kStopSignals)
  {
    ::sigaction(signal, nullptr, &gPreviousActions[signal]);
    if (gPreviousActions[signal].sa_handler != SIG_IGN)
      ::sigaction(signal, &action, nullptr);
  }
  // A file-size limit (ulimit -f, a quota) fails a write with its reason, as
  // a full disk does, instead of ending the tool with the file half written.
  std::signal(SIGXFSZ, SIG_IGN);
}

// Names the level to the signal handlers while it is built.
class RunningLevel
{
public:
  explicit RunningLevel(const std::string& name)
  {
    CopyName(name, gLevelName, sizeof gLevelName, gLevelNameLength);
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

// True when `folder` is the game's folder (the working one) or inside it,
// as its links lead.
bool InGameFolder(const fs::path& folder)
{
  std::error_code error;
  const fs::path real = fs::canonical(folder.empty() ? fs::path(".") : folder, error);
  if (error)
    return false;
  const fs::path game = fs::canonical(".", error);
  if (error)
    return false;
  const fs::path inside = real.lexically_relative(game);
  return !inside.empty() && *inside.begin() != "..";
}

// The temporary files an earlier run that was killed outright (SIGKILL) left
// beside the files this run writes, removed and named; only those of a run
// no longer running, and only in the game's folder.
void RemoveLeftovers(const std::vector<LevelFile>& files)
{
  std::set<std::string> targets;
  for (const LevelFile& file : files)
    targets.insert(fs::path(file.path).lexically_normal().string());
  std::string removed;
  for (const std::string& target : targets)
  {
    if (!InGameFolder(fs::path(target).parent_path()))
      continue;
    for (const fs::path& left : LeftoverTemporaries(target))
      if (::unlink(left.c_str()) == 0)
        removed += (removed.empty() ? "" : ", ") + left.string();
  }
  if (!removed.empty())
    std::printf("Removed %s: temporary files of an earlier run that was killed\n", removed.c_str());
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
  RemoveLeftovers(files);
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
  InstallSignalReport();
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
