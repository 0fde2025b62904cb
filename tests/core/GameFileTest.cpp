// Game files are read only from regular files, whole and up to a limit; a
// pipe, a device or a link to one is refused at once with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestScratch.h"
#include "core/GameFile.h"

namespace fs = std::filesystem;

namespace
{
// Removes whatever an earlier run left at the path, so the mkfifo, create_symlink and
// create_directory calls below do not meet an existing entry.
std::string Scratch(const std::string& name)
{
  const std::string path = TestScratchDir() + "/" + name;
  fs::remove_all(path);
  return path;
}
}  // namespace

TEST(GameFileTest, ReadsARegularFileWholeAndThroughALink)
{
  const std::string path = Scratch("plain.txt");
  // The tab and the zero byte check that the content comes back byte for byte and is not cut at a
  // NUL.
  const std::string text = std::string("label\tvalue\n") + '\0' + "after a zero byte\n";
  std::ofstream(path, std::ios::binary) << text;
  const std::string link = Scratch("plain_link.txt");
  // Reading through the link must give the same text, so a link to a regular file is followed and
  // accepted.
  fs::create_symlink(path, link);
  for (const std::string& name : {path, link})
  {
    std::string read, why;
    EXPECT_TRUE(GameFile::Read(name, read, why)) << why;
    EXPECT_EQ(read, text);
    EXPECT_TRUE(GameFile::Check(name, why)) << why;
  }
}

// Every one returns at once: none is waited on or read without end.
TEST(GameFileTest, RefusesWhatIsNoRegularFile)
{
  const std::string fifo = Scratch("pipe.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = Scratch("zero.ini");
  // A link is judged by what it points to: this one is refused like /dev/zero itself.
  fs::create_symlink("/dev/zero", zero);
  const std::string folder = Scratch("folder.ini");
  fs::create_directory(folder);
  struct
  {
    std::string path;
    const char* why;
  } cases[] = {
      {fifo, "not a regular file"},
      {zero, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {folder, "not a regular file"},
      {Scratch("missing.ini"), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    // The output starts as "old", so the check below shows that a refusal empties it.
    std::string read = "old", why;
    EXPECT_FALSE(GameFile::Read(c.path, read, why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(read, "");
    why.clear();
    EXPECT_FALSE(GameFile::Check(c.path, why));
    EXPECT_EQ(why, c.why);
    // OpenRegular gives -1 for every path that Read and Check refuse.
    EXPECT_EQ(GameFile::OpenRegular(c.path, why), -1);
  }
}

TEST(GameFileTest, StopsAtTheSizeLimit)
{
  const std::string path = Scratch("big.txt");
  // With 4097 bytes, a limit of 4096 refuses the file while a limit of 4097 reads it whole, so a
  // size equal to the limit is accepted.
  std::ofstream(path, std::ios::binary) << std::string(4097, 'x');
  std::string read, why;
  EXPECT_FALSE(GameFile::Read(path, read, why, 4096));
  EXPECT_EQ(why, "larger than 4096 bytes");
  EXPECT_EQ(read, "");
  EXPECT_FALSE(GameFile::Check(path, why, 4096));
  EXPECT_TRUE(GameFile::Read(path, read, why, 4097)) << why;
  EXPECT_EQ(read.size(), 4097u);
  // The default limit is told in MiB.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(GameFile::kSizeLimit + 1)), 0);
  EXPECT_FALSE(GameFile::Read(path, read, why));
  EXPECT_EQ(why, "larger than 64 MiB");
  fs::remove(path);
}

TEST(GameFileTest, AnUnreadableFileGivesTheSystemsReason)
{
  // Root passes file permission checks, so the refusal could not happen.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads any file";
  const std::string path = Scratch("locked.txt");
  std::ofstream(path) << "x";
  fs::permissions(path, fs::perms::none);
  std::string read, why;
  EXPECT_FALSE(GameFile::Read(path, read, why));
  EXPECT_EQ(why, "Permission denied");
  // Restoring the permissions lets remove_all in Scratch delete the file on the next run.
  fs::permissions(path, fs::perms::owner_all);
}
