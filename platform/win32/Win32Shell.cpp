// Opening a file with the shell's default verb, on the desktop's opener.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win32/Win32.h"

extern char** environ;

namespace
{
constexpr const char* kOpener = "xdg-open";

bool IsOpenVerb(const char* verb) { return verb == nullptr || *verb == '\0' || std::strcmp(verb, "open") == 0; }

// The file as the opener gets it: absolute, so that a name beginning with
// '-' cannot be taken for an option and the opened application does not
// depend on our working directory.
std::string AbsoluteFile(const char* file, const char* directory)
{
  std::filesystem::path path(file);
  if (path.is_relative() && directory != nullptr && *directory != '\0')
    path = std::filesystem::path(directory) / path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path.string() : absolute.string();
}

// The opener runs with the signal state of a fresh process: what the engine
// ignores or blocks (a broken pipe, a file-size signal) is not its business.
void ResetSignals(posix_spawnattr_t& attributes)
{
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Its own session: closing the engine's terminal does not close the editor
  // the opener started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
}
}  // namespace

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info)
{
  if (info == nullptr || info->lpFile == nullptr || *info->lpFile == '\0' || !IsOpenVerb(info->lpVerb))
    return FALSE;
  if (info->lpParameters != nullptr && *info->lpParameters != '\0')
    return FALSE;
  std::string file = AbsoluteFile(info->lpFile, info->lpDirectory);
  std::string program = kOpener;
  char* argv[] = {program.data(), file.data(), nullptr};

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  ResetSignals(attributes);
  pid_t pid = 0;
  const int result = posix_spawnp(&pid, kOpener, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (result != 0)
    return FALSE;
  // The opener may run as long as the application it starts: it is waited
  // for on a thread of its own, so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {}
  }).detach();
  return TRUE;
}
