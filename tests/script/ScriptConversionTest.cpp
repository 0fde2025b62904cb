// A float or double converted to an integer type gives the truncated value
// whenever that fits the type, as the script runs and where the compiler
// folds a constant; NaN, the infinities and values that do not fit give one
// value for each type, the same in every build, and the sanitizer build runs
// such scripts to the end. An integer constant at the top of its type
// converts to the nearest float, which the compiler converts back to see
// whether the value changed.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "ScriptTestSupport.h"

namespace
{

// A member of the script read back as the decimal text of its type.
std::string Read(const void* field, const std::string& type)
{
  auto read = [field](auto value) {
    std::memcpy(&value, field, sizeof(value));
    return std::to_string(value);
  };
  if (type == "int8")
    return read(std::int8_t{});
  if (type == "int16")
    return read(std::int16_t{});
  if (type == "int")
    return read(std::int32_t{});
  if (type == "int64")
    return read(std::int64_t{});
  if (type == "uint8")
    return read(std::uint8_t{});
  if (type == "uint16")
    return read(std::uint16_t{});
  if (type == "uint")
    return read(std::uint32_t{});
  return read(std::uint64_t{});
}

// Values that do not fit, NaN and the infinities: int and int64 give their
// smallest value, uint and uint64 the same bits (2^31, 2^63); the 8- and
// 16-bit types keep the low bits of the int or uint conversion, so 0.
const char* const kIntOut = "-2147483648";
const char* const kInt64Out = "-9223372036854775808";
const char* const kUintOut = "2147483648";
const char* const kUint64Out = "9223372036854775808";

const struct
{
  const char* type;   // the integer type converted to
  const char* from;   // float or double
  const char* value;  // the value as written in the script
  const char* expected;
} kConversions[] = {
    // A seed, a count, a time from the game, each larger than int.
    {"uint", "float", "3000000000.0f", "3000000000"},
    {"uint64", "double", "1.8e19", "18000000000000000000"},
    {"uint", "float", "4294967040.0f", "4294967040"},
    {"int", "float", "sqrt(-0.5f) * 32", kIntOut},
    // Both ends of each type, and just past them.
    {"int8", "float", "127.9f", "127"},
    {"int8", "float", "-128.9f", "-128"},
    {"int8", "float", "128.0f", "-128"},
    {"int8", "double", "-129.0", "127"},
    {"int8", "float", "300.0f", "44"},
    {"int16", "float", "32767.0f", "32767"},
    {"int16", "double", "-32768.0", "-32768"},
    {"int16", "float", "32768.0f", "-32768"},
    {"int16", "double", "-32769.0", "32767"},
    {"int", "float", "2147483520.0f", "2147483520"},
    {"int", "float", "-2147483648.0f", "-2147483648"},
    {"int", "float", "2147483648.0f", kIntOut},
    {"int", "float", "-2147483904.0f", kIntOut},
    {"int", "double", "2147483647.5", "2147483647"},
    {"int", "double", "-2147483648.5", "-2147483648"},
    {"int", "double", "2147483648.0", kIntOut},
    {"int", "double", "-2147483649.0", kIntOut},
    {"int64", "float", "9223371487098961920.0f", "9223371487098961920"},
    {"int64", "float", "-9223372036854775808.0f", "-9223372036854775808"},
    {"int64", "float", "9223372036854775808.0f", kInt64Out},
    {"int64", "double", "2.0 ** 63 - 1024.0", "9223372036854774784"},
    {"int64", "double", "3000000000.5", "3000000000"},
    {"int64", "double", "-1.5", "-1"},
    {"int64", "double", "-(2.0 ** 63)", "-9223372036854775808"},
    {"int64", "double", "2.0 ** 63", kInt64Out},
    {"int64", "double", "-(2.0 ** 63) - 2048.0", kInt64Out},
    {"uint8", "float", "255.5f", "255"},
    {"uint8", "double", "-0.9", "0"},
    {"uint8", "float", "256.0f", "0"},
    {"uint16", "double", "65535.0", "65535"},
    {"uint16", "float", "65536.0f", "0"},
    {"uint", "double", "4294967295.9", "4294967295"},
    {"uint", "float", "-0.9f", "0"},
    {"uint", "float", "4294967296.0f", kUintOut},
    {"uint", "double", "4294967296.0", kUintOut},
    {"uint64", "float", "18446742974197923840.0f", "18446742974197923840"},
    {"uint64", "double", "2.0 ** 64 - 2048.0", "18446744073709549568"},
    {"uint64", "double", "0.0", "0"},
    {"uint64", "float", "18446744073709551616.0f", kUint64Out},
    {"uint64", "double", "2.0 ** 64", kUint64Out},
    // Negative values to unsigned types convert as through the signed type
    // of the same width, and past its smallest value as a value too large.
    {"uint8", "float", "-1.0f", "255"},
    {"uint16", "double", "-1.0", "65535"},
    {"uint", "float", "-1.0f", "4294967295"},
    {"uint", "double", "-2147483648.0", "2147483648"},
    {"uint", "double", "-3000000000.0", kUintOut},
    {"uint64", "double", "-1.0", "18446744073709551615"},
    {"uint64", "double", "-(2.0 ** 63)", "9223372036854775808"},
    {"uint64", "float", "-1e30f", kUint64Out},
    // NaN and the infinities (folded: the compiler's own float arithmetic).
    {"int8", "float", "(3e38f * 10.0f) - (3e38f * 10.0f)", "0"},
    {"int16", "double", "-(1e300 * 1e300)", "0"},
    {"int", "float", "(3e38f * 10.0f) - (3e38f * 10.0f)", kIntOut},
    {"int", "double", "1e300 * 1e300", kIntOut},
    {"int", "float", "-(3e38f * 10.0f)", kIntOut},
    {"int", "double", "1e30", kIntOut},
    {"int", "double", "-1e30", kIntOut},
    {"int64", "double", "(1e300 * 1e300) * 0.0", kInt64Out},
    {"int64", "float", "3e38f * 10.0f", kInt64Out},
    {"int64", "double", "-(1e300 * 1e300)", kInt64Out},
    {"uint8", "double", "1e300 * 1e300", "0"},
    {"uint8", "float", "(3e38f * 10.0f) * 0.0f", "0"},
    {"uint16", "float", "(3e38f * 10.0f) * 0.0f", "0"},
    {"uint", "double", "(1e300 * 1e300) * 0.0", kUintOut},
    {"uint", "float", "3e38f * 10.0f", kUintOut},
    {"uint", "double", "-(1e300 * 1e300)", kUintOut},
    {"uint64", "float", "(3e38f * 10.0f) - (3e38f * 10.0f)", kUint64Out},
    {"uint64", "double", "1e300 * 1e300", kUint64Out},
    {"uint64", "float", "-(3e38f * 10.0f)", kUint64Out},
};

class ScriptConversionTest : public ScriptTest
{};

template <class Row>
bool IsKept(const Row& row)
{
  return std::string(row.type) == "int64" && std::string(row.from) == "double";
}

// Each row twice: `run<i>` converts a member holding the value as the script
// runs (OnStart), `fold<i>` converts the value as written, which the compiler
// folds while it builds the script (sqrt's row excepted: it calls a function).
// A double row to int64 a third time: `kept<i>` is retrieved as int64 from an
// any that holds the double, which converts as int64(double) does.
TEST_F(ScriptConversionTest, FloatsToIntegersGiveTheValueThatFitsAndOneValueOtherwise)
{
  std::string members;
  std::string body;
  for (size_t i = 0; i < std::size(kConversions); ++i)
  {
    const auto& row = kConversions[i];
    const std::string n = std::to_string(i);
    members += std::string(row.from) + " value" + n + " = " + row.value + ";\n" + row.type + " run" + n + ";\n" +
               row.type + " fold" + n + " = " + row.type + "(" + row.value + ");\n";
    body += "  run" + n + " = " + row.type + "(value" + n + ");\n";
    if (IsKept(row))
    {
      members += "int64 kept" + n + ";\n";
      body += "  { any held; held.store(value" + n + "); held.retrieve(kept" + n + "); }\n";
    }
  }
  WriteScript("Conversions.as", members + "bool done;\nvoid OnStart()\n{\n" + body +
                                    "  done = true;\n}\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  Script* script = MakeScriptedAndUpdate("Conversions")->scripts[0];
  ASSERT_TRUE(script->Started()) << ::testing::PrintToString(Messages());
  const void* done = Member(script, "done");
  ASSERT_TRUE(done && *static_cast<const bool*>(done)) << ::testing::PrintToString(Messages());
  for (size_t i = 0; i < std::size(kConversions); ++i)
  {
    const auto& row = kConversions[i];
    SCOPED_TRACE(std::string(row.type) + "(" + row.from + " " + row.value + ")");
    for (const char* form : {"run", "fold", "kept"})
    {
      if (std::string(form) == "kept" && !IsKept(row))
        continue;
      const void* field = Member(script, form + std::to_string(i));
      ASSERT_NE(field, nullptr) << form;
      EXPECT_EQ(Read(field, row.type), row.expected) << form;
    }
  }
  EXPECT_EQ(CountLogLines("ERROR"), 0) << ::testing::PrintToString(Messages());
}

// An integer constant converted to float or double, which the compiler
// converts back to see whether the value changed: at the top of int, int64
// and uint the nearest float lies past the type's top.
TEST_F(ScriptConversionTest, IntegerConstantsAtTheTopConvertToTheNearestFloat)
{
  const struct
  {
    const char* type;   // float or double
    const char* value;  // the integer constant as written
    double expected;
  } rows[] = {
      {"float", "2147483647", 2147483648.0},
      {"float", "-2147483647 - 1", -2147483648.0},
      {"double", "2147483647", 2147483647.0},
      {"float", "9223372036854775807", 9223372036854775808.0},
      {"double", "9223372036854775807", 9223372036854775808.0},
      {"float", "uint(4294967295)", 4294967296.0},
      {"double", "uint(4294967295)", 4294967295.0},
  };
  std::string members;
  for (size_t i = 0; i < std::size(rows); ++i)
    members +=
        std::string(rows[i].type) + " near" + std::to_string(i) + " = " + rows[i].type + "(" + rows[i].value + ");\n";
  WriteScript("NearestFloats.as", members + Callbacks("NearestFloats"));
  Script* script = MakeScriptedAndUpdate("NearestFloats")->scripts[0];
  ASSERT_TRUE(script->Started()) << ::testing::PrintToString(Messages());
  for (size_t i = 0; i < std::size(rows); ++i)
  {
    SCOPED_TRACE(std::string(rows[i].type) + "(" + rows[i].value + ")");
    const void* field = Member(script, "near" + std::to_string(i));
    ASSERT_NE(field, nullptr);
    // A script's members sit at multiples of 4: a double is copied out.
    if (std::string(rows[i].type) == "float")
    {
      float value = 0;
      std::memcpy(&value, field, sizeof(value));
      EXPECT_EQ(value, static_cast<float>(rows[i].expected));
    }
    else
    {
      double value = 0;
      std::memcpy(&value, field, sizeof(value));
      EXPECT_EQ(value, rows[i].expected);
    }
  }
}

}  // namespace
