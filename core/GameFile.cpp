#include "core/GameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
const char* const kNotRegular = "not a regular file";

std::string TooLarge(std::uintmax_t limit)
{
  constexpr std::uintmax_t kMiB = std::uintmax_t(1) << 20;
  if (limit >= kMiB && limit % kMiB == 0)
    return "larger than " + std::to_string(limit / kMiB) + " MiB";
  return "larger than " + std::to_string(limit) + " bytes";
}
}  // namespace

GameFile::Descriptor::~Descriptor()
{
  if (mFd >= 0)
    ::close(mFd);
}

int GameFile::OpenRegular(const std::string& path, std::string& problem)
{
  // Asked of the name first, so no device is ever opened...
  struct stat st
  {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
  {
    problem = path.empty() ? std::strerror(ENOENT) : std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(st.st_mode))
  {
    problem = kNotRegular;
    return -1;
  }
  // ...and of what was opened, which is what is read. O_NONBLOCK keeps the
  // open of a pipe swapped in meanwhile from waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
  {
    problem = std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
  {
    problem = kNotRegular;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool GameFile::SizeWithin(int fd, std::uintmax_t limit, std::uintmax_t& size, std::string& problem)
{
  struct stat st
  {};
  if (::fstat(fd, &st) != 0)
  {
    problem = std::strerror(errno);
    return false;
  }
  size = static_cast<std::uintmax_t>(st.st_size);
  if (size > limit)
  {
    problem = TooLarge(limit);
    return false;
  }
  return true;
}

bool GameFile::Check(const std::string& path, std::string& problem, std::uintmax_t limit)
{
  Descriptor fd(OpenRegular(path, problem));
  std::uintmax_t size = 0;
  return fd.Get() >= 0 && SizeWithin(fd.Get(), limit, size, problem);
}

bool GameFile::Read(const std::string& path, std::string& text, std::string& problem, std::uintmax_t limit)
{
  text.clear();
  Descriptor fd(OpenRegular(path, problem));
  return fd.Get() >= 0 && ReadOpened(fd.Get(), text, problem, limit);
}

bool GameFile::ReadOpened(int fd, std::string& text, std::string& problem, std::uintmax_t limit)
{
  text.clear();
  std::uintmax_t size = 0;
  if (!SizeWithin(fd, limit, size, problem))
    return false;
  text.reserve(static_cast<size_t>(size));
  // The size is only a hint: the file may grow while it is read, so the
  // limit is kept on what arrives.
  char chunk[1 << 16];
  for (;;)
  {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
    {
      problem = std::strerror(errno);
      text.clear();
      return false;
    }
    if (n == 0)
      return true;
    if (text.size() + static_cast<size_t>(n) > limit)
    {
      problem = TooLarge(limit);
      text.clear();
      return false;
    }
    text.append(chunk, static_cast<size_t>(n));
  }
}
