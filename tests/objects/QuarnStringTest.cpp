/*
 * Checks QuarnString, a buffer that stores an explicit length and capacity. The tests cover how
 * capacity is chosen from the length, the refusal of lengths that have no capacity, the empty and
 * embedded-zero cases, deep copies on copy and assignment, and assignment from the string's own
 * buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Config.h"
#include "core/Log.h"
#include "objects/QuarnString.h"

namespace
{

TEST(QuarnString, CapacityFollowsTheLength)
{
  struct
  {
    uint32_t length, capacity;
  } table[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 8}, {8, 9}, {9, 16}, {16, 17}, {17, 32}, {100, 128}};
  for (auto& row : table)
  {
    std::string text(row.length, 'x');
    QuarnString s;
    s.Assign(text.data(), row.length);
    EXPECT_EQ(s.length, row.length);
    EXPECT_EQ(s.capacity, row.capacity) << row.length;
    // Every byte between the end of the text and the capacity must be zero.
    for (uint32_t i = row.length; i < s.capacity; ++i)
      EXPECT_EQ(s.buffer[i], '\0');
  }
}

// Above 2^31 no capacity fits the rule: such lengths are refused, never
// looped on or cut.
TEST(QuarnString, LengthsWithoutACapacityAreRefused)
{
  struct
  {
    uint32_t length, capacity;
  } table[] = {{0x40000001u, 0x80000000u}, {0x80000000u, 0x80000001u}, {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
  for (auto& row : table)
    EXPECT_EQ(QuarnString::CapacityFor(row.length), row.capacity) << row.length;

  gConsoleEnabled = true;
  ResetLogForTests();
  QuarnString s("kept");
  const char bytes[8] = "ignored";
  s.Assign(bytes, 0x80000001u);  // the count is checked before any byte is read
  EXPECT_EQ(s.Str(), "kept");
  // The string keeps its old text and its capacity of 5, which comes from length 4.
  EXPECT_EQ(s.capacity, 5u);
  bool logged = false;
  for (const LogRecord& r : GetLogHistory())
    logged |= r.level == 3 && r.line.find("QuarnString: 2147483649 characters") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(QuarnString, NeverAssignedIsEmptyAndZeroBytesAreKept)
{
  QuarnString unset;
  EXPECT_EQ(unset.Str(), "");
  EXPECT_EQ(unset.Length(), 0u);
  // A string that was never assigned has no buffer, yet Str() still returns "".
  EXPECT_EQ(unset.buffer, nullptr);

  std::string withZero("ab\0cd", 5);
  QuarnString s;
  // The length comes from the std::string, so the zero byte in the middle is kept and not treated
  // as an end.
  s.FromStr(withZero);
  EXPECT_EQ(s.Length(), 5u);
  EXPECT_EQ(s.Str(), withZero);
}

TEST(QuarnString, CopiesOwnTheirBuffers)
{
  QuarnString a;
  a.FromStr("alpha");
  QuarnString b(a);
  EXPECT_NE(b.buffer, a.buffer);
  EXPECT_EQ(b.Str(), "alpha");
  QuarnString c;
  c.FromStr("something longer");
  c = a;
  EXPECT_NE(c.buffer, a.buffer);
  EXPECT_EQ(c.Str(), "alpha");
  // Assignment sizes the buffer from the source ("alpha", 5 characters, gives 8) instead of
  // keeping the larger old one.
  EXPECT_EQ(c.capacity, 8u);
  a.FromStr("changed");
  EXPECT_EQ(b.Str(), "alpha");

  QuarnString unset;
  c = unset;  // copying a string that was never assigned
  EXPECT_EQ(c.buffer, nullptr);
  EXPECT_EQ(c.Str(), "");
}

TEST(QuarnString, SelfAssignmentKeepsTheContents)
{
  QuarnString s;
  s.FromStr("self");
  QuarnString& alias = s;
  s = alias;
  EXPECT_EQ(s.Str(), "self");
  // Assigning from its own buffer must read the bytes before the old buffer is released.
  s.Assign(s.buffer, s.length);  // from its own buffer
  EXPECT_EQ(s.Str(), "self");
  // The same holds for an overlapping part of its own buffer.
  s.Assign(s.buffer + 1, 2);
  EXPECT_EQ(s.Str(), "el");
}

}  // namespace
