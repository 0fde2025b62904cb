#include "persistence/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{
// Names tried beside the target; a name something else already holds is
// passed over, and a run of them means something is wrong there.
constexpr int kTemporaryNames = 16;

std::string Reason(int error) { return std::strerror(error); }

// A file created for this write alone: O_EXCL fails on anything at the name,
// a symbolic link included, and O_NOFOLLOW says so twice.
int CreateTemporary(const std::filesystem::path& target, std::string& name)
{
  int lastError = EEXIST;
  for (int i = 0; i < kTemporaryNames; ++i)
  {
    name = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(i);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0)
      return fd;
    lastError = errno;
    if (lastError != EEXIST)
      break;
  }
  throw std::runtime_error(Reason(lastError));
}

// The whole text, or the reason it could not all be written.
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

void ReplaceFileContents(const std::filesystem::path& target, const std::string& text)
{
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  int error = WriteAll(fd, text);
  if (::close(fd) != 0 && error == 0)
    error = errno;
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
    error = errno;
  if (error != 0)
  {
    ::unlink(temporary.c_str());
    throw std::runtime_error(Reason(error));
  }
}
