// A test's stay in another working folder: the folder the test started in
// comes back however the test ends, a failed ASSERT's early return included.
#pragma once

#include <filesystem>
#include <system_error>

class WorkingFolder
{
public:
  explicit WorkingFolder(const std::filesystem::path& folder) : mPrevious(std::filesystem::current_path())
  {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder()
  {
    std::error_code ignored;
    std::filesystem::current_path(mPrevious, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
  std::filesystem::path mPrevious;
};
