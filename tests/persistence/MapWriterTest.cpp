// The map writer used by the level tool, the tests and the benchmarks: a map
// is replaced whole or not at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "FileSizeLimit.h"
#include "MapTestSupport.h"

namespace fs = std::filesystem;

namespace
{
using MapWriterTest = MapTest;

TEST_F(MapWriterTest, WriteThatFailsPartWayLeavesTheOldMapWhole)
{
  const fs::path folder = fs::path(TestScratchDir()) / "map_writer";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "Level.xml").string();
  {
    MapSource source;
    source.Add("Old", 1);
    WriteMapFile(*source.state, path);
  }
  const std::string old = ReadWholeFile(path);
  ASSERT_GT(old.size(), 4096u);

  MapSource bigger;
  for (int i = 0; i < 4; ++i)
    bigger.Add("New" + std::to_string(i), i);
  try
  {
    FileSizeLimit limit(4096);
    WriteMapFile(*bigger.state, path);
    ADD_FAILURE() << "the write went through";
  }
  catch (const std::runtime_error& e)
  {
    EXPECT_NE(std::string(e.what()).find("could not write map file " + path + " (File too large)"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";

  // Without the limit the new map replaces the old one.
  WriteMapFile(*bigger.state, path);
  EXPECT_EQ(ReadWholeFile(path), bigger.Text());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
