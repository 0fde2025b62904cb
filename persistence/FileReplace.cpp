#include "persistence/FileReplace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <system_error>

#include "persistence/UnfinishedReplacements.h"

namespace fs = std::filesystem;

namespace
{
// A rename replaces a file whatever its own permissions say, so a file the
// user marked read-only is refused here, as writing it in place would be.
// The mode bits count as well as access(): root may write anything.
bool IsReadOnlyFile(const fs::path& target)
{
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (error || !fs::exists(status))
    return false;
  constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  return (status.permissions() & anyWrite) == fs::perms::none || ::access(target.c_str(), W_OK) != 0;
}

// Names tried beside the target: one something else already holds is passed
// over, and a run of them means something is wrong there.
constexpr int kTemporaryNames = 16;
constexpr char kTemporaryMark[] = ".tmp";

// Signals wait while a temporary file is made and listed, renamed or removed
// and struck off: a handler that removes the listed files
// (UnfinishedReplacements) finds each one listed or gone, never made and not
// yet listed.
class SignalsHeld
{
public:
  SignalsHeld()
  {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &mPrevious);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
  sigset_t mPrevious{};
};

// The temporary file is always created anew, never opened through whatever
// already stands at its name (a planted link, a stale file), so a save cannot
// be turned to write anywhere else: O_EXCL fails on anything at the name, a
// symbolic link included, and O_NOFOLLOW says so twice. The file made is
// listed in `listed` (signals held meanwhile). -1 with errno set when no name
// could be had.
int CreateTemporary(const fs::path& target, std::string& name, UnfinishedReplacements::Entry*& listed)
{
  for (int i = 0; i < kTemporaryNames; ++i)
  {
    name = target.string() + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(i);
    const SignalsHeld held;
    listed = UnfinishedReplacements::List(name);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0)
      return fd;
    const int error = errno;
    UnfinishedReplacements::StrikeOff(listed);
    listed = nullptr;
    if (error != EEXIST)
    {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

// Removes a temporary file that is not to be put in place.
void RemoveTemporary(const std::string& name, UnfinishedReplacements::Entry*& listed)
{
  const SignalsHeld held;
  ::unlink(name.c_str());
  UnfinishedReplacements::StrikeOff(listed);
  listed = nullptr;
}

// A decimal number as std::to_string writes it (no sign, no leading zero),
// up to `limit`; -1 for anything else.
long PlainNumber(const std::string& text, long limit)
{
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
    return -1;
  long value = 0;
  for (const char c : text)
  {
    if (c < '0' || c > '9')
      return -1;
    value = value * 10 + (c - '0');
  }
  return value <= limit ? value : -1;
}

// The process of a temporary file named for `target`, or -1 when the name is
// not one CreateTemporary makes for it.
long TemporaryOwner(const std::string& name, const std::string& target)
{
  const std::string prefix = target + kTemporaryMark;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return -1;
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string::npos)
    return -1;
  const long pid = PlainNumber(rest.substr(0, dash), INT_MAX);
  const long index = PlainNumber(rest.substr(dash + 1), kTemporaryNames - 1);
  return pid > 0 && index >= 0 ? pid : -1;
}

// A process that may still write: one running, also under another user.
bool IsRunning(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// The new file takes the permission bits of the one it replaces, so a save
// does not widen or narrow who may read it. Only those: a set-user-id,
// set-group-id or sticky bit is no part of a saved file's contents, and
// carried over it would make the new text run with its owner's rights.
// 0, or the reason it failed.
int KeepMode(int fd, const fs::path& target)
{
  struct stat st
  {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return 0;  // nothing to keep: a new file has the usual mode
  return ::fchmod(fd, st.st_mode & 0777) == 0 ? 0 : errno;
}

// 0 once the whole text is on disk, else the reason it is not.
int WriteAll(int fd, const std::string& text)
{
  size_t done = 0;
  while (done < text.size())
  {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return n < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(n);
  }
  // On disk before it takes the target's place.
  return ::fsync(fd) == 0 ? 0 : errno;
}
}  // namespace

bool FileSetReplacement::Stage(const fs::path& target, const std::string& text, std::string& problem)
{
  if (IsReadOnlyFile(target))
  {
    problem = "the file is read-only";
    return false;
  }
  // A rename would fail on it only once other files were in place.
  std::error_code statusError;
  if (fs::is_directory(fs::symlink_status(target, statusError)))
  {
    problem = std::strerror(EISDIR);
    return false;
  }
  std::string temporary;
  UnfinishedReplacements::Entry* listed = nullptr;
  const int fd = CreateTemporary(target, temporary, listed);
  if (fd < 0)
  {
    problem = std::strerror(errno);
    return false;
  }
  int error = KeepMode(fd, target);
  if (error == 0)
    error = WriteAll(fd, text);
  if (::close(fd) != 0 && error == 0)
    error = errno;
  if (error != 0)
  {
    RemoveTemporary(temporary, listed);
    problem = std::strerror(error);
    return false;
  }
  for (size_t i = mCommitted; i < mStaged.size(); ++i)
    if (mStaged[i].target.lexically_normal() == target.lexically_normal())
    {
      RemoveTemporary(mStaged[i].temporary, mStaged[i].listed);
      mStaged[i].temporary = temporary;
      mStaged[i].listed = listed;
      return true;
    }
  mStaged.push_back({target, temporary, listed});
  return true;
}

bool FileSetReplacement::Commit(std::string& problem)
{
  // The renames take no time to speak of: held together, they are not split
  // by an interrupt, which finds the set wholly staged or wholly in place.
  const SignalsHeld held;
  for (; mCommitted < mStaged.size(); ++mCommitted)
  {
    Staged& staged = mStaged[mCommitted];
    if (std::rename(staged.temporary.c_str(), staged.target.c_str()) != 0)
    {
      problem = std::strerror(errno);
      Discard();
      return false;
    }
    UnfinishedReplacements::StrikeOff(staged.listed);
    staged.listed = nullptr;
  }
  return true;
}

void FileSetReplacement::Discard()
{
  for (size_t i = mCommitted; i < mStaged.size(); ++i)
    if (!mStaged[i].temporary.empty())
    {
      RemoveTemporary(mStaged[i].temporary, mStaged[i].listed);
      mStaged[i].temporary.clear();
    }
}

FileSetReplacement::~FileSetReplacement() { Discard(); }

std::vector<fs::path> FileSetReplacement::Targets() const
{
  std::vector<fs::path> targets;
  for (const Staged& staged : mStaged)
    targets.push_back(staged.target);
  return targets;
}

std::vector<fs::path> FileSetReplacement::Committed() const
{
  std::vector<fs::path> targets = Targets();
  targets.resize(mCommitted);
  return targets;
}

std::vector<fs::path> FileSetReplacement::NotCommitted() const
{
  std::vector<fs::path> targets = Targets();
  targets.erase(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(mCommitted));
  return targets;
}

bool ReplaceFileContents(const fs::path& target, const std::string& text, std::string& problem)
{
  FileSetReplacement replacement;
  return replacement.Stage(target, text, problem) && replacement.Commit(problem);
}

std::vector<fs::path> LeftoverTemporaries(const fs::path& target)
{
  std::vector<fs::path> left;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error))
  {
    const long owner = TemporaryOwner(entries->path().filename().string(), name);
    std::error_code statusError;
    // Looked at as it is, never through a link.
    if (owner > 0 && fs::is_regular_file(entries->symlink_status(statusError)) && !IsRunning(owner))
      left.push_back(target.has_parent_path() ? folder / entries->path().filename() : entries->path().filename());
  }
  std::sort(left.begin(), left.end());
  return left;
}
