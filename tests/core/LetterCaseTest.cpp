// The file meant by a name that differs from it only in letter case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestScratch.h"
#include "core/LetterCase.h"

namespace
{
namespace fs = std::filesystem;

TEST(LetterCase, FindsTheFileBesideTheNameThatDiffersOnlyInCase)
{
  const fs::path dir = fs::path(TestScratchDir()) / "letter_case";
  fs::remove_all(dir);
  fs::create_directories(dir / "Sub");
  for (const char* name : {"ScoreKeeper.as", "Crate.png", "CRATE.png", "Exact.txt"})
    std::ofstream(dir / name) << "x";
  const std::string d = dir.generic_string();
  struct
  {
    std::string asked;
    std::string found;
  } cases[] = {
      {d + "/Scorekeeper.as", d + "/ScoreKeeper.as"},
      {d + "/crate.png", d + "/CRATE.png"},  // of two, the first by name
      {d + "/Exact.txt", ""},                // there as asked: nothing to hint
      {d + "/Missing.as", ""},
      {d + "/sub", d + "/Sub"},  // folders too
      {d + "/NoFolder/x.as", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(SameNameOtherCase(c.asked), c.found);
    EXPECT_EQ(LetterCaseHint(c.asked), c.found.empty() ? "" : " (" + c.found + " differs only in letter case)");
  }
  fs::remove_all(dir);
}
}  // namespace
