// A script's integers wrap at their limits, a shift takes its count modulo
// the width and a switch finds cases at int's ends, in every build: the
// sanitizer build runs the same arithmetic to the end with the values the
// release build gives, whether the library computes it as the script runs or
// folds it while building the script.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ScriptTestSupport.h"

namespace
{

// Two's complement arithmetic, as the script's integers do it.
template <class Signed>
Signed Wrap(std::uint64_t bits)
{
  return static_cast<Signed>(bits);
}
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLongMin = std::numeric_limits<std::int64_t>::min();

// The hash people write for names, in 32 bits.
std::int32_t NameHash(const std::string& name)
{
  std::uint32_t hash = 7;
  for (unsigned char c : name)
    hash = hash * 31u + c;
  return static_cast<std::int32_t>(hash);
}

const char* const kName = "The quick brown fox jumps over the lazy dog";

class ScriptIntegerWrapTest : public ScriptTest
{
protected:
  template <class T>
  static T Value(Script* script, const std::string& member)
  {
    T out{};
    void* field = Member(script, member);
    EXPECT_NE(field, nullptr) << member;
    if (field)
      std::memcpy(&out, field, sizeof(T));
    return out;
  }
};

TEST_F(ScriptIntegerWrapTest, IntAndInt64WrapAtTheirLimitsAndShiftByTheirWidth)
{
  // The limits are members, so the arithmetic runs in the virtual machine;
  // the compiler folds the fold* lines' constants itself.
  WriteScript("WrapAtLimits.as", std::string(R"(int imax = 2147483647;
int imin = -2147483647 - 1;
int64 lmax = 9223372036854775807;
int64 lmin = -9223372036854775807 - 1;
int addI; int subI; int mulI; int negI; int incI; int decI; int sumI; int prodI; int hash;
int64 addL; int64 subL; int64 mulL; int64 negL; int64 incL; int64 decL; int64 sumL; int64 prodL;
uint wide = 40; uint wider = 70; int minus8 = -8; int64 minus8L = -8;
int shlI; int shrI; int sraI; int64 shlL; int64 shrL; int64 sraL;
int foldAddI; int foldMulI; int foldShlI; int64 foldAddL; int64 foldMulL; int64 foldShlL;
bool done;

void OnStart()
{
  addI = imax + 1;
  subI = imin - 1;
  mulI = imax * 3;
  negI = -imin;
  incI = imax; incI++;
  decI = imin; decI--;
  sumI = imax; sumI += imax;
  prodI = imin; prodI *= -1;
  addL = lmax + 1;
  subL = lmin - 1;
  mulL = lmax * 3;
  negL = -lmin;
  incL = lmax; incL++;
  decL = lmin; decL--;
  sumL = lmax; sumL += lmax;
  prodL = lmin; prodL *= -1;
  shlI = 1 << wide;
  shrI = minus8 >> wide;
  sraI = minus8 >>> wide;
  shlL = int64(1) << wider;
  shrL = minus8L >> wider;
  sraL = minus8L >>> wider;
  string name = ")") + kName + R"(";
  hash = 7;
  for (uint i = 0; i < name.length(); i++)
    hash = hash * 31 + name[i];
  foldAddI = 2147483647 + 1;
  foldMulI = 2147483647 * 3;
  foldShlI = 1 << 40;
  foldAddL = 9223372036854775807 + 1;
  foldMulL = 9223372036854775807 * 3;
  foldShlL = int64(1) << 70;
  done = true;
}
void OnUpdate() { }
void OnEnd() { }
)");
  Script* script = MakeScriptedAndUpdate("WrapAtLimits")->scripts[0];
  ASSERT_TRUE(script->Started()) << ::testing::PrintToString(Messages());
  ASSERT_TRUE(Value<bool>(script, "done")) << ::testing::PrintToString(Messages());
  const std::uint32_t umax = static_cast<std::uint32_t>(kIntMax);
  const std::uint64_t lumax = static_cast<std::uint64_t>(kLongMax);
  const struct
  {
    const char* member;
    std::int32_t expected;
  } ints[] = {
      {"addI", kIntMin},
      {"subI", kIntMax},
      {"mulI", Wrap<std::int32_t>(umax * 3u)},
      {"negI", kIntMin},
      {"incI", kIntMin},
      {"decI", kIntMax},
      {"sumI", -2},
      {"prodI", kIntMin},
      {"foldAddI", kIntMin},
      {"foldMulI", Wrap<std::int32_t>(umax * 3u)},
      {"hash", NameHash(kName)},
      // Counts of 40 and 70 are taken as 8 and 6.
      {"shlI", 1 << 8},
      {"shrI", static_cast<std::int32_t>(0xFFFFFFF8u >> 8)},
      {"sraI", -1},
      {"foldShlI", 1 << 8},
  };
  for (const auto& row : ints)
    EXPECT_EQ(Value<std::int32_t>(script, row.member), row.expected) << row.member;
  const struct
  {
    const char* member;
    std::int64_t expected;
  } longs[] = {
      {"addL", kLongMin},
      {"subL", kLongMax},
      {"mulL", Wrap<std::int64_t>(lumax * 3u)},
      {"negL", kLongMin},
      {"incL", kLongMin},
      {"decL", kLongMax},
      {"sumL", -2},
      {"prodL", kLongMin},
      {"foldAddL", kLongMin},
      {"foldMulL", Wrap<std::int64_t>(lumax * 3u)},
      {"shlL", 64},
      {"shrL", static_cast<std::int64_t>(0xFFFFFFFFFFFFFFF8u >> 6)},
      {"sraL", -1},
      {"foldShlL", 64},
  };
  for (const auto& row : longs)
    EXPECT_EQ(Value<std::int64_t>(script, row.member), row.expected) << row.member;
  EXPECT_EQ(CountLogLines("ERROR"), 0) << ::testing::PrintToString(Messages());
}

// Case values at both ends of int's range are found, whether the switch
// compares them one by one or jumps through a table of neighbours.
TEST_F(ScriptIntegerWrapTest, SwitchCasesAtTheLimitsOfIntMatch)
{
  WriteScript("CasesAtLimits.as", R"(string said;

string Pick(int v)
{
  switch (v)
  {
    case 2147483647: return "max";
    case 2147483646: return "max-1";
    case 2147483643: return "max-4";
    case -2147483648: return "min";
    case -2147483647: return "min+1";
    case 0: return "zero";
  }
  return "none";
}

string Table(int v)
{
  switch (v)
  {
    case 2147483645: return "a";
    case 2147483646: return "b";
    case 2147483647: return "c";
  }
  return "none";
}

void OnStart()
{
  array<int> values = {2147483647, 2147483646, 2147483645, 2147483643, -2147483647 - 1, -2147483647, 0, 7};
  for (uint i = 0; i < values.length(); i++)
    said += Pick(values[i]) + " ";
  said += "|";
  for (uint i = 0; i < 4; i++)
    said += " " + Table(values[i]);
}
void OnUpdate() { }
void OnEnd() { }
)");
  Script* script = MakeScriptedAndUpdate("CasesAtLimits")->scripts[0];
  ASSERT_TRUE(script->Started()) << ::testing::PrintToString(Messages());
  const auto* said = static_cast<const std::string*>(Member(script, "said"));
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(*said, "max max-1 none max-4 min min+1 zero none | c b a none");
}

}  // namespace
