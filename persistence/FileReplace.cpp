#include "persistence/FileReplace.h"

#include <unistd.h>

#include <fstream>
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
}  // namespace

bool ReplaceFileContents(const fs::path& target, const std::string& text, std::string& problem)
{
  if (IsReadOnlyFile(target))
  {
    problem = "the file is read-only";
    return false;
  }
  fs::path temp = target;
  temp += ".tmp" + std::to_string(::getpid());
  std::error_code ignored;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out)
      out << text;
    out.close();
    if (!out)
    {
      fs::remove(temp, ignored);
      problem = "the file could not be written";
      return false;
    }
  }
  std::error_code error;
  fs::rename(temp, target, error);
  if (error)
  {
    fs::remove(temp, ignored);
    problem = error.message();
    return false;
  }
  return true;
}
