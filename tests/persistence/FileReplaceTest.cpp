// Replacing a file keeps who may read and write it, and nothing more: a
// set-user-id, set-group-id or sticky bit on the old file does not pass to
// the new text.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MapTestSupport.h"
#include "TestScratch.h"
#include "persistence/FileReplace.h"

namespace fs = std::filesystem;

namespace
{
TEST(FileReplaceTest, ReplacedFileKeepsOnlyItsPermissionBits)
{
  const fs::path folder = fs::path(TestScratchDir()) / "file_replace";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "level.xml";
  struct
  {
    mode_t before, after;
  } cases[] = {{04755, 0755}, {02750, 0750}, {06711, 0711}, {01777, 0777}, {07644, 0644}, {0640, 0640}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.before));
    fs::remove(file);
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
    struct stat st
    {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    ASSERT_EQ(st.st_mode & 07777, c.before) << "the scratch folder's file system drops the bits";
    std::string problem;
    ASSERT_TRUE(ReplaceFileContents(file, "new", problem)) << problem;
    EXPECT_EQ(ReadWholeFile(file.string()), "new");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
  }
  fs::remove_all(folder);
}
}  // namespace
