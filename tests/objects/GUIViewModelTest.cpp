/*
 * Exercises the GUIViewModel converters, looked up by type name with FindViewModel. FromString
 * turns text into a new heap value, ToString writes it back, Delete frees it and AssignTo copies
 * it into a field. Each FromString also sets the global LastConversionSucceeded, which callers
 * read straight after the call, as RoundTrip does. The tables fix how lenient parsing is: numeric
 * prefixes are accepted, empty vector fields read as zero, a lone "0" fills a whole vector, and
 * too few or too many fields return null.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "objects/Color.h"
#include "objects/GUIViewModel.h"
#include "objects/Point3.h"
#include "objects/QuarnString.h"
#include "platform/dxmath/DirectXMath.h"

namespace
{

// Reads `text` as `type` and writes the value back; "<null>" when nothing came back.
std::string RoundTrip(const std::string& type, const std::string& text, bool& ok)
{
  // Every type name used with RoundTrip is registered; a null view model would be dereferenced
  // here.
  GUIViewModel* vm = FindViewModel(type);
  void* v = vm->FromString(text);
  ok = LastConversionSucceeded;
  // A null value means the text was rejected outright, so there is nothing to write back or free.
  if (!v)
    return "<null>";
  std::string out = vm->ToString(v);
  vm->Delete(v);
  return out;
}

TEST(GUIViewModel, EveryConverterIsRegisteredWithItsElementSize)
{
  struct
  {
    const char* name;
    size_t size;
  } table[] = {{"float", 4},
               {"int", 4},
               {"unsigned", 4},
               {"char", 1},
               {"double", 8},
               {"short", 2},
               {"XMFLOAT2", 8},
               {"XMFLOAT3", 12},
               {"XMFLOAT4", 16},
               {"Point3", 16},
               {"QuarnString", sizeof(QuarnString)},
               {"bool", 1},
               {"XMVECTOR", 16},
               {"Color", 16}};
  // The object model's own types; the asset handles' converters come with the
  // renderer (tests/render/GVMAssetHandleTest.cpp).
  EXPECT_EQ(GetViewModelRegistry().size(), 14u);
  // The 14 registry entries are exactly the table's rows, and each reports the element size of its
  // C++ type.
  for (auto& row : table)
  {
    GUIViewModel* vm = FindViewModel(row.name);
    ASSERT_NE(vm, nullptr) << row.name;
    EXPECT_EQ(vm->typeName, row.name);
    EXPECT_EQ(vm->elementSize, row.size) << row.name;
  }
  // Type names are matched case-sensitively.
  EXPECT_EQ(FindViewModel("Float"), nullptr);
  EXPECT_EQ(FindViewModel("xmfloat3"), nullptr);
}

TEST(GUIViewModel, TextFormsBothWays)
{
  struct
  {
    const char* type;
    const char* in;
    const char* out;
    bool ok;
  } table[] = {
      {"float", "1.5", "1.5", true},
      {"float", "0.1", "0.1", true},
      {"float", " 2.000", "2", true},
      {"float", "3.14159265", "3.14159", true},
      {"float", "abc", "0", false},
      {"float", "-0.5xyz", "-0.5", true},
      {"double", "2.5e-3", "0.0025", true},
      {"double", "1e20", "1e+20", true},
      {"int", "12abc", "12", true},
      {"int", "abc", "0", false},
      {"int", "", "0", false},
      {"int", "-42", "-42", true},
      {"unsigned", "4000000000", "4000000000", true},
      {"unsigned", "none", "0", false},
      {"short", "-7", "-7", true},
      {"short", "x", "0", false},
      {"char", "  q", "q", true},
      {"bool", "0", "0", true},
      {"bool", "1", "1", true},
      {"bool", "false", "1", true},
      {"bool", "", "1", true},
      {"XMFLOAT3", "1.5,2,-3", "1.5, 2, -3", true},
      {"XMFLOAT3", "1,,2", "1, 0, 2", true},
      {"XMFLOAT3", "1, 2", "<null>", false},
      {"XMFLOAT3", "0", "0, 0, 0", true},
      {"XMFLOAT3", " 1 ,\t2 , 3 ", "1, 2, 3", true},
      {"XMFLOAT2", "1, 2,", "1, 2", true},
      {"XMFLOAT2", "abc, 2", "0, 2", true},
      {"XMFLOAT2", "", "<null>", false},
      {"XMFLOAT2", ",", "<null>", false},
      {"XMFLOAT4", "1, 2, 3", "<null>", false},
      {"XMVECTOR", "1.5, -2, 0, 8", "1.5, -2, 0, 8", true},
      {"XMVECTOR", "1, 2, 3, 4, 5", "<null>", false},
      {"XMFLOAT4", "1, 2, 3, 4", "1, 2, 3, 4", true},
      {"XMVECTOR", "0", "0, 0, 0, 0", true},
      {"Color", "0", "0, 0, 0, 1", true},
      {"Color", " 0", "<null>", false},
      {"Color", "0.5, 0.25, 1, 1", "0.5, 0.25, 1, 1", true},
      {"Point3", "1, 2, 3", "1, 2, 3", true},
      {"Point3", "1, 2, 3, 4", "<null>", false},
      {"QuarnString", "hello world", "hello world", true},
      {"QuarnString", "", "", true},
  };
  // For example, float "abc" reads as 0 and fails, but "-0.5xyz" reads its prefix and succeeds.
  // float prints six significant digits, so "3.14159265" becomes "3.14159". For bool, only "0"
  // among the rows gives 0, while "false" and "" both give 1.
  for (auto& row : table)
  {
    bool ok = false;
    EXPECT_EQ(RoundTrip(row.type, row.in, ok), row.out) << row.type << " '" << row.in << "'";
    EXPECT_EQ(ok, row.ok) << row.type << " '" << row.in << "'";
  }
}

TEST(GUIViewModel, VectorValuesCarryTheirHiddenComponents)
{
  GUIViewModel* point = FindViewModel("Point3");
  auto* p = static_cast<Point3*>(point->FromString("1, 2, 3"));
  ASSERT_NE(p, nullptr);
  // Point3 gets w = 1 both from three fields and from a lone "0".
  EXPECT_EQ(p->w, 1.0f);
  point->Delete(p);
  auto* zero = static_cast<Point3*>(point->FromString("0"));
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->x, 0.0f);
  EXPECT_EQ(zero->w, 1.0f);
  point->Delete(zero);
  Point3 written(1, 2, 3, 7);
  // ToString writes only x, y and z, so the w of 7 is not shown.
  EXPECT_EQ(point->ToString(&written), "1, 2, 3");
  EXPECT_EQ(ColorToText(1, 0.5f, 0, 1), "1, 0.5, 0, 1");
  // The largest unsigned value prints in full, not as a negative number.
  EXPECT_EQ(UnsignedToString(4294967295u), "4294967295");

  // A char text with nothing but blanks reads as the zero character and fails.
  GUIViewModel* ch = FindViewModel("char");
  auto* c = static_cast<char*>(ch->FromString(" \t"));
  EXPECT_FALSE(LastConversionSucceeded);
  EXPECT_EQ(*c, '\0');
  // The zero character is still allocated, so it must be freed like any other value.
  ch->Delete(c);
}

TEST(GUIViewModel, StringValuesAreAssignedWithTheirOwnBuffer)
{
  GUIViewModel* vm = FindViewModel("QuarnString");
  void* v = vm->FromString(std::string("ab\0cd", 5));  // up to the first zero byte
  QuarnString field;
  field.FromStr("old");
  // AssignTo copies into the field's own buffer, so the field still reads "ab" after the temporary
  // value is deleted.
  ASSERT_TRUE(vm->AssignTo(&field, v));
  vm->Delete(v);
  EXPECT_EQ(field.Str(), "ab");
  int plain = 5;
  // The int converter refuses AssignTo and returns false.
  EXPECT_FALSE(FindViewModel("int")->AssignTo(&plain, &plain));
}

}  // namespace
