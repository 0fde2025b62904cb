#include "bench/StartupChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "bench/DrawCheck.h"

extern char** environ;

namespace startup
{

namespace
{
// The child writes its report here; the parent puts the pipe's end there.
constexpr int kReportFd = 3;

struct Child
{
  ChildMain run;
  ChildCheck check;
};

std::map<std::string, Child>& Children()
{
  static std::map<std::string, Child> children;
  return children;
}

// The child's exit status when its check found nothing drawn.
constexpr int kNothingDrawn = 3;

// Starts one child and waits for its report; the seconds until the report,
// or a negative value when it failed. `drew` is false when the child's check
// found its first frame empty.
double SpawnAndWait(const char* name, bool& drew)
{
  drew = true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return -1.0;
  std::string self(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0)
    return -1.0;
  self.resize(static_cast<size_t>(length));
  std::string flag = std::string("--startup-child=") + name;
  char* argv[] = {self.data(), flag.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
  // The engine's start-up lines would mix into the benchmark's table.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char report = 0;
  const bool reported = spawned == 0 && read(fds[0], &report, 1) == 1 && report == 'y';
  const auto end = std::chrono::steady_clock::now();
  close(fds[0]);
  int status = 0;
  if (spawned == 0)
    waitpid(pid, &status, 0);
  drew = !(WIFEXITED(status) && WEXITSTATUS(status) == kNothingDrawn);
  if (!reported)
    return -1.0;
  return std::chrono::duration<double>(end - start).count();
}
}  // namespace

bool RegisterChild(const char* name, ChildMain run, ChildCheck check)
{
  Children()[name] = {run, check};
  return true;
}

int RunChild(const char* name)
{
  auto found = Children().find(name);
  const bool ok = found != Children().end() && found->second.run();
  const char report = ok ? 'y' : 'n';
  if (write(kReportFd, &report, 1) != 1)
    return 2;
  if (ok && found->second.check && !found->second.check())
    _exit(kNothingDrawn);
  // Tearing down is not part of start-up: leave at once.
  _exit(ok ? 0 : 1);
}

void TimeChild(benchmark::State& state, const char* name)
{
  for (auto _ : state)
  {
    bool drew = true;
    const double seconds = SpawnAndWait(name, drew);
    if (seconds < 0)
    {
      state.SkipWithError("the start-up child failed (no OpenGL 3.3 here?)");
      return;
    }
    if (!drew)
    {
      benchcheck::Fail(state, "the start-up child's first frame shows nothing");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

}  // namespace startup
