// The one check for names that become file names.
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "core/FileStem.h"

namespace
{
// Each accepted name and each refused one runs under SCOPED_TRACE, so a failing case names the
// exact string.
TEST(FileStem, PlainNamesPassAndEveryWayOutOfTheFolderIsRefused)
{
  // Spaces, an inner dot, a lone underscore or dash and bytes above 0x7F all pass, so the check
  // does not limit names to ASCII letters and digits.
  for (const std::string name : {"Crate", "Crate 2", "a.b", "Kiste \xc3\xa4", "_", "-"})
  {
    SCOPED_TRACE(name);
    // On failure, the streamed FileStemProblem text shows the reason the name was refused.
    EXPECT_TRUE(IsSafeFileStem(name)) << FileStemProblem(name);
  }
  EXPECT_FALSE(IsSafeFileStem("x..y"));  // ".." anywhere, as the prefab paths always refused
  const std::string unsafe[] = {"",     "../x",  "..",      "a/b", "/tmp/x",
                                "a\\b", "C:\\x", ".hidden", ".",   std::string("a\0b", 3)};
  for (const std::string& name : unsafe)
  {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsSafeFileStem(name));
  }
}

TEST(FileStem, ARefusedNameIsLoggedOnceWithWhatItWasFor)
{
  const LogCapture log;
  EXPECT_TRUE(CheckFileStem("Crate", "prefab"));
  // An accepted name writes nothing to the log.
  EXPECT_EQ(log.All(), "");
  EXPECT_FALSE(CheckFileStem(std::string("a\0b", 3), "script"));
  // The NUL appears in the quoted name as the escape \0, and Count requires exactly one matching
  // line.
  EXPECT_EQ(log.Count("Refused script name \"a\\0b\": a file name cannot hold '/', '\\' or NUL"), 1) << log.All();
  EXPECT_FALSE(CheckFileStem(".x", "prefab"));
  EXPECT_EQ(log.Count("Refused prefab name \".x\": a file name cannot begin with '.'"), 1) << log.All();
}
}  // namespace
