#include "persistence/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <system_error>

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

// The temporary file is always created anew, never opened through whatever
// already stands at its name (a planted link, a stale file), so a save cannot
// be turned to write anywhere else: O_EXCL fails on anything at the name, a
// symbolic link included, and O_NOFOLLOW says so twice. -1 with errno set
// when no name could be had.
int CreateTemporary(const fs::path& target, std::string& name)
{
  for (int i = 0; i < kTemporaryNames; ++i)
  {
    name = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(i);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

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
  const int fd = CreateTemporary(target, temporary);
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
    ::unlink(temporary.c_str());
    problem = std::strerror(error);
    return false;
  }
  for (size_t i = mCommitted; i < mStaged.size(); ++i)
    if (mStaged[i].target.lexically_normal() == target.lexically_normal())
    {
      ::unlink(mStaged[i].temporary.c_str());
      mStaged[i].temporary = temporary;
      return true;
    }
  mStaged.push_back({target, temporary});
  return true;
}

bool FileSetReplacement::Commit(std::string& problem)
{
  for (; mCommitted < mStaged.size(); ++mCommitted)
  {
    const Staged& staged = mStaged[mCommitted];
    if (std::rename(staged.temporary.c_str(), staged.target.c_str()) != 0)
    {
      problem = std::strerror(errno);
      Discard();
      return false;
    }
  }
  return true;
}

void FileSetReplacement::Discard()
{
  for (size_t i = mCommitted; i < mStaged.size(); ++i)
    if (!mStaged[i].temporary.empty())
    {
      ::unlink(mStaged[i].temporary.c_str());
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
