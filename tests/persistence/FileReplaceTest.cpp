// Replacing a file keeps who may read and write it, and nothing more: a
// set-user-id, set-group-id or sticky bit on the old file does not pass to
// the new text. Files replaced together are replaced all or none as far as
// renames allow, and say which were done. Temporary files not yet in place
// are listed for a signal handler to remove; those a killed process left are
// found by their exact name, and only when that process is gone.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "TestScratch.h"
#include "WorkingFolder.h"
#include "persistence/FileReplace.h"
#include "persistence/UnfinishedReplacements.h"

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

// A file that cannot be staged leaves every file of the set as it was; a
// rename that fails after others names those done, and the rest keep their
// text; a file staged twice takes the later text. No temporary file is left.
TEST(FileReplaceTest, ASetIsReplacedWholeOrSaysWhatWasDone)
{
  const fs::path folder = fs::path(TestScratchDir()) / "file_set_replace";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<fs::path> files = {folder / "a.xml", folder / "b.xml", folder / "c.xml"};
  for (const fs::path& file : files)
    std::ofstream(file) << "old " << file.stem().string();
  const auto texts = [&] {
    std::vector<std::string> read;
    for (const fs::path& file : files)
      read.push_back(ReadWholeFile(file.string()));
    return read;
  };
  const auto fileCount = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
  const std::vector<std::string> old = {"old a", "old b", "old c"};
  std::string problem;
  {
    FileSetReplacement set;
    ASSERT_TRUE(set.Stage(files[0], "new a", problem)) << problem;
    ASSERT_EQ(::chmod(files[1].c_str(), 0444), 0);
    EXPECT_FALSE(set.Stage(files[1], "new b", problem));
    EXPECT_EQ(problem, "the file is read-only");
    ASSERT_EQ(::chmod(files[1].c_str(), 0644), 0);
  }
  EXPECT_EQ(texts(), old);
  EXPECT_EQ(fileCount(), 3);
  {
    FileSetReplacement set;
    for (const fs::path& file : files)
      ASSERT_TRUE(set.Stage(file, "new " + file.stem().string(), problem)) << problem;
    EXPECT_EQ(fileCount(), 6);
    // b's text taken away before it is put in place: its rename fails.
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("b.xml.tmp", 0) == 0)
        fs::remove(entry.path());
    EXPECT_FALSE(set.Commit(problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(set.Committed(), std::vector<fs::path>{files[0]});
    EXPECT_EQ(set.NotCommitted(), (std::vector<fs::path>{files[1], files[2]}));
  }
  EXPECT_EQ(texts(), (std::vector<std::string>{"new a", "old b", "old c"}));
  EXPECT_EQ(fileCount(), 3);
  {
    FileSetReplacement set;
    ASSERT_TRUE(set.Stage(files[2], "first", problem)) << problem;
    ASSERT_TRUE(set.Stage(folder / "." / "c.xml", "second", problem)) << problem;
    EXPECT_EQ(set.Targets(), std::vector<fs::path>{files[2]});
    EXPECT_TRUE(set.Commit(problem)) << problem;
  }
  EXPECT_EQ(ReadWholeFile(files[2].string()), "second");
  EXPECT_EQ(fileCount(), 3);
  fs::remove_all(folder);
}

// What a signal handler removes is exactly the staged files not yet in
// place: the old texts stay, and nothing is left beside them.
TEST(FileReplaceTest, StagedFilesAreListedForAHandlerUntilTheyAreInPlace)
{
  const fs::path folder = fs::path(TestScratchDir()) / "file_set_listed";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path a = folder / "a.xml", b = folder / "b.xml";
  std::ofstream(a) << "old a";
  std::ofstream(b) << "old b";
  const auto fileCount = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
  const size_t listedBefore = UnfinishedReplacements::Count();
  std::string problem;
  {
    FileSetReplacement set;
    ASSERT_TRUE(set.Stage(a, "new a", problem)) << problem;
    ASSERT_TRUE(set.Stage(b, "new b", problem)) << problem;
    ASSERT_TRUE(set.Stage(b, "newer b", problem)) << problem;
    EXPECT_EQ(UnfinishedReplacements::Count(), listedBefore + 2);
    EXPECT_EQ(fileCount(), 4);
    // As the handler of a signal that ends the process does.
    EXPECT_EQ(UnfinishedReplacements::RemoveAll(), 2u);
    EXPECT_EQ(UnfinishedReplacements::Count(), listedBefore);
    EXPECT_EQ(fileCount(), 2);
    EXPECT_FALSE(set.Commit(problem));
  }
  EXPECT_EQ(ReadWholeFile(a.string()), "old a");
  EXPECT_EQ(ReadWholeFile(b.string()), "old b");
  {
    FileSetReplacement set;
    ASSERT_TRUE(set.Stage(a, "new a", problem)) << problem;
    ASSERT_TRUE(set.Commit(problem)) << problem;
    ASSERT_TRUE(set.Stage(b, "new b", problem)) << problem;
    EXPECT_EQ(UnfinishedReplacements::Count(), listedBefore + 1);
  }
  EXPECT_EQ(UnfinishedReplacements::Count(), listedBefore) << "a set dropped uncommitted strikes off its files";
  EXPECT_EQ(UnfinishedReplacements::RemoveAll(), 0u);
  EXPECT_EQ(ReadWholeFile(a.string()), "new a");
  EXPECT_EQ(ReadWholeFile(b.string()), "old b");
  EXPECT_EQ(fileCount(), 2);
  fs::remove_all(folder);
}

// A process that has ended: one of the test's own, waited for.
pid_t EndedProcess()
{
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A leftover is a regular file beside the target, named exactly as a
// replacement of that target names its temporary files, by a process that
// no longer runs; anything else there is someone else's and stays.
TEST(FileReplaceTest, LeftoversAreTheExactNamesOfEndedProcessesOnly)
{
  const fs::path folder = fs::path(TestScratchDir()) / "file_leftovers";
  const fs::path outside = fs::path(TestScratchDir()) / "file_leftovers_outside";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(outside) << "not the tool's";
  const std::string ended = std::to_string(EndedProcess());
  const std::string running = std::to_string(::getpid());
  enum Kind
  {
    File,
    Link,
    Folder
  };
  const struct
  {
    std::string name;
    Kind kind;
    bool leftover;
  } cases[] = {
      {"a.xml.tmp" + ended + "-0", File, true},      {"a.xml.tmp" + ended + "-15", File, true},
      {"a.xml.tmp" + ended + "-16", File, false},    {"a.xml.tmp" + running + "-0", File, false},
      {"a.xml.tmp" + ended + "-0.bak", File, false}, {"a.xml.tmp0" + ended + "-1", File, false},
      {"a.xml.tmp" + ended + "-01", File, false},    {"a.xml.tmp" + ended + "-", File, false},
      {"a.xml.tmp-" + ended + "-1", File, false},    {"xa.xml.tmp" + ended + "-0", File, false},
      {"b.xml.tmp" + ended + "-0", File, false},     {"a.xml.tmp" + ended + "-2", Link, false},
      {"a.xml.tmp" + ended + "-3", Folder, false},
  };
  std::vector<fs::path> expected;
  for (const auto& c : cases)
  {
    if (c.kind == File)
      std::ofstream(folder / c.name) << "left";
    else if (c.kind == Link)
      fs::create_symlink(outside, folder / c.name);
    else
      fs::create_directory(folder / c.name);
    if (c.leftover)
      expected.push_back(folder / c.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(LeftoverTemporaries(folder / "a.xml"), expected);
  // A target named without a folder is looked for in the working one, and
  // its leftovers are named the same way.
  {
    const WorkingFolder in(folder);
    EXPECT_EQ(LeftoverTemporaries("b.xml"), std::vector<fs::path>{"b.xml.tmp" + ended + "-0"});
  }
  EXPECT_EQ(ReadWholeFile(outside.string()), "not the tool's");
  EXPECT_EQ(LeftoverTemporaries(folder / "none" / "a.xml"), std::vector<fs::path>{});
  fs::remove_all(folder);
  fs::remove(outside);
}
}  // namespace
