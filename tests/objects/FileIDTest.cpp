/*
 * Checks FileID, which identifies a file by the file it reaches rather than by the text of its
 * path. A direct path, a path through "sub/../." and a symlink all compare equal, while a
 * different file compares unequal. A missing file, a directory and a FIFO each throw
 * FileIDException naming the path. Each test builds and removes its own temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "objects/FileID.h"

namespace
{

namespace fs = std::filesystem;

class FileIDTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The process id in the directory name keeps concurrent test processes apart.
    dir = fs::temp_directory_path() / ("brivel_fileid_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "one.txt") << "1";
    std::ofstream(dir / "two.txt") << "2";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FileIDTest, SameFileThroughTwoPathsHasOneIdentity)
{
  FileID direct((dir / "one.txt").string());
  FileID roundabout((dir / "sub" / ".." / "." / "one.txt").string());
  fs::create_symlink(dir / "one.txt", dir / "sub" / "link.txt");
  FileID linked((dir / "sub" / "link.txt").string());
  FileID other((dir / "two.txt").string());
  EXPECT_EQ(direct, roundabout);
  EXPECT_EQ(direct, linked);
  EXPECT_NE(direct, other);
  // path keeps the text exactly as passed in, without normalisation, even though equality ignores
  // it.
  EXPECT_EQ(roundabout.path, (dir / "sub" / ".." / "." / "one.txt").string());
}

TEST_F(FileIDTest, MissingFilesAndFoldersThrowWithThePath)
{
  // A pipe is no file either, and must not block the caller waiting for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const std::string paths[] = {(dir / "missing.txt").string(), dir.string(), (dir / "pipe").string()};
  for (const std::string& p : paths)
  {
    try
    {
      FileID id(p);
      ADD_FAILURE() << p;
    }
    catch (const FileIDException& e)
    {
      // The message is the path as given followed by " could not be found!".
      EXPECT_EQ(std::string(e.what()), p + " could not be found!");
    }
  }
}

TEST_F(FileIDTest, DefaultIdentitiesAreEqual)
{
  // Default-constructed ids carry the path "UNASSIGNED" and a zero volume serial, and two such ids
  // compare equal.
  FileID a, b;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.path, "UNASSIGNED");
  EXPECT_EQ(a.volumeSerial, 0u);
}

}  // namespace
