// The designer's member values: matched to the class, parsed once, written
// into the instance before OnStart.
#include <cstring>

#include "ScriptTestSupport.h"
#include "objects/QuarnString.h"
#include "objects/ValueTypes.h"

namespace
{
// An entry as a map file brings it: described by name, type name and size,
// with a type id of another build and its value as text.
ScriptDefaultVarValue Loaded(const std::string& name, const std::string& typeName, unsigned size, bool primitive,
                             const std::string& text)
{
  ScriptDefaultVarValue entry;
  entry.ASvar.name = name;
  entry.ASvar.typeName = typeName;
  entry.ASvar.dataSize = size;
  entry.ASvar.isPrimitive = primitive;
  entry.ASvar.typeID = 424242;
  entry.savedDefault = text;
  return entry;
}

const char* const kAllTypes =
    "int i = 11; float f = 11; double d = 11; bool b = true; uint u = 11; Color c; XMFLOAT2 x2; XMFLOAT3 x3;\n"
    "XMFLOAT4 x4; Point3 p; QuarnString q; string s = 'own'; AssetHandleMesh@ mesh; int added = 5;\n";
}  // namespace

class SavedValuesTest : public ScriptTest
{
protected:
  // A script of the class with the given saved entries, attached and started.
  Script* Start(const std::string& className, std::list<ScriptDefaultVarValue> entries)
  {
    CScript* component = MakeScripted();
    auto* script = new Script;
    script->myCScript = component;
    script->scriptName = className;
    script->globalVarDefaults = std::move(entries);
    component->scripts.push_back(script);
    component->Initialize();
    component->Update();
    return script;
  }
  template <class T>
  static T Value(Script* script, const std::string& member)
  {
    T out;
    std::memcpy(static_cast<void*>(&out), Member(script, member), sizeof(T));
    return out;
  }
};

TEST_F(SavedValuesTest, EveryConverterTypeReachesTheLiveInstance)
{
  WriteScript("AllTypes.as", std::string(kAllTypes) +
                                 "void OnStart() { Log('start i=' + i + ' q=' + q.Str() + ' s=' + s); }\n"
                                 "void OnUpdate() { }\nvoid OnEnd() { }\n");
  Script* script = Start("AllTypes", {
                                         Loaded("i", "int", 4, true, "-7"),
                                         Loaded("f", "float", 4, true, "2.5"),
                                         Loaded("d", "double", 8, true, "0.125"),
                                         Loaded("b", "bool", 1, true, "0"),
                                         Loaded("u", "uint", 4, true, "9"),
                                         Loaded("c", "Color", sizeof(Color), false, "0.1, 0.2, 0.3, 0.4"),
                                         Loaded("x2", "XMFLOAT2", sizeof(XMFLOAT2), false, "1, 2"),
                                         Loaded("x3", "XMFLOAT3", sizeof(XMFLOAT3), false, "1, 2, 3"),
                                         Loaded("x4", "XMFLOAT4", sizeof(XMFLOAT4), false, "1, 2, 3, 4"),
                                         Loaded("p", "Point3", sizeof(Point3), false, "4, 5, 6"),
                                         Loaded("q", "QuarnString", sizeof(QuarnString), false, "hello there"),
                                         Loaded("s", "string", sizeof(std::string), false, "ignored"),
                                     });
  ASSERT_TRUE(script->IsActive());
  EXPECT_EQ(Value<int>(script, "i"), -7);
  EXPECT_EQ(Value<float>(script, "f"), 2.5f);
  EXPECT_EQ(Value<double>(script, "d"), 0.125);
  EXPECT_EQ(Value<bool>(script, "b"), false);
  EXPECT_EQ(Value<unsigned>(script, "u"), 0u);  // "uint" has no converter
  EXPECT_EQ(Value<int>(script, "added"), 5);    // a member without a saved value keeps its initialiser
  Color c = Value<Color>(script, "c");
  EXPECT_FLOAT_EQ(c.b, 0.3f);
  EXPECT_FLOAT_EQ(c.a, 0.4f);
  EXPECT_EQ(Value<XMFLOAT2>(script, "x2").y, 2.0f);
  EXPECT_EQ(Value<XMFLOAT3>(script, "x3").z, 3.0f);
  EXPECT_EQ(Value<XMFLOAT4>(script, "x4").w, 4.0f);
  EXPECT_EQ(Value<Point3>(script, "p").y, 5.0f);
  auto* q = static_cast<QuarnString*>(Member(script, "q"));
  EXPECT_EQ(q->Str(), "hello there");
  // The instance's string owns its buffer: not the entry's.
  for (const ScriptDefaultVarValue& e : script->globalVarDefaults)
  {
    if (e.ASvar.name == "q")
    {
      EXPECT_NE(static_cast<QuarnString*>(e.mValue)->buffer, q->buffer);
    }
    // No block a converter would misread: handles and unassignable objects.
    if (e.ASvar.name == "s" || e.ASvar.name == "mesh")
    {
      EXPECT_EQ(e.mValue, nullptr) << e.ASvar.name;
    }
  }
  // A member no converter can assign keeps its own value and is reported.
  EXPECT_EQ(*static_cast<std::string*>(Member(script, "s")), "own");
  EXPECT_EQ(CountLogLines("start i=-7 q=hello there s=own"), 1);
  EXPECT_EQ(CountLogLines("Saved value of s (string) in AllTypes.as not applied: no converter for that type"), 1);
  // One entry per recorded member, matched ones first in their old order.
  ASSERT_EQ(script->globalVarDefaults.size(), script->mClassInfo->mVariables.size());
  EXPECT_EQ(script->globalVarDefaults.front().ASvar.name, "i");
  EXPECT_EQ(std::next(script->globalVarDefaults.begin(), 12)->ASvar.name, "gameObject");
  EXPECT_EQ(script->globalVarDefaults.back().ASvar.name, "added");
}

TEST_F(SavedValuesTest, StaleEntriesAreDroppedAndUnreadableOnesZeroed)
{
  WriteScript("Stale.as",
              "int kept = 3; float renamed = 3; Color tint; int count = 3;\n"
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  Script* script = Start("Stale", {
                                      Loaded("kept", "float", 4, true, "1.5"),  // now an int: dropped
                                      Loaded("oldName", "float", 4, true, "1.5"),
                                      Loaded("tint", "Color", sizeof(Color), false, "1, 2"),  // too few parts
                                      Loaded("count", "int", 4, true, "many"),
                                  });
  // A dropped entry leaves its member to the class's initialiser.
  EXPECT_EQ(Value<int>(script, "kept"), 3);
  EXPECT_EQ(Value<float>(script, "renamed"), 3.0f);
  EXPECT_EQ(Value<Color>(script, "tint").r, 0.0f);
  EXPECT_EQ(Value<int>(script, "count"), 0);
  EXPECT_EQ(CountLogLines("Saved value \"1, 2\" of tint in Stale.as is not a Color; zeros are used"), 1);
  EXPECT_EQ(CountLogLines("Saved value \"many\" of count in Stale.as is not a int; zeros are used"), 1);
  for (const ScriptDefaultVarValue& e : script->globalVarDefaults)
    EXPECT_NE(e.ASvar.name, "oldName");
}

TEST_F(SavedValuesTest, ReloadAndCopiesKeepTheValueBlocks)
{
  WriteScript("Kept.as",
              "float speed; QuarnString label;\n"
              "void OnStart() { Log('speed ' + speed + ' ' + label.Str()); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n");
  Script* script = Start("Kept", {Loaded("speed", "float", 4, true, "4"),
                                  Loaded("label", "QuarnString", sizeof(QuarnString), false, "fast")});
  // A loaded text is parsed once: later texts do not replace the block.
  for (ScriptDefaultVarValue& e : script->globalVarDefaults)
    e.savedDefault = "0";
  ASSERT_TRUE(script->Reload());
  script->myCScript->Update();
  EXPECT_EQ(CountLogLines("speed 4 fast"), 2);

  auto* copy = static_cast<CScript*>(script->myCScript->Clone());
  copy->Initialize();
  copy->Update();
  EXPECT_EQ(CountLogLines("speed 4 fast"), 3);
  delete copy;
}

// One rule for every kind: a stored text that is not wholly a value of the
// member's type is logged in one line and the member gets zeros (a value type
// that owns memory keeps its own value), whatever the converter would make of
// it.
TEST_F(SavedValuesTest, EveryKindOfUnreadableTextIsLoggedTheSameWay)
{
  WriteScript("Bad.as",
              "int i = 3; float f = 3; double d = 3; bool b; uint8 u8 = 3; int64 i64 = 3; Color c; XMFLOAT3 x3;\n"
              "Rect r; Point3 p; bool good;\n"
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  struct Case
  {
    const char* member;
    const char* type;
    unsigned size;
    bool primitive;
    const char* text;
  };
  const Case cases[] = {
      {"i", "int", 4, true, "12abc"},
      {"i", "int", 4, true, "99999999999"},
      {"f", "float", 4, true, "nan"},
      {"f", "float", 4, true, "-1e39"},
      {"d", "double", 8, true, "inf"},
      {"b", "bool", 1, true, "2"},
      {"b", "bool", 1, true, "false"},
      {"u8", "uint8", 1, true, "300"},
      {"i64", "int64", 8, true, "x"},
      {"c", "Color", sizeof(Color), false, "nan, inf, -1e39, 5"},
      {"x3", "XMFLOAT3", sizeof(XMFLOAT3), false, "1,,2"},
      {"r", "Rect", sizeof(Rect), false, "1, 2, 3, 4"},
      {"p", "Point3", sizeof(Point3), false, "a, 2, 3"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.member) + " = " + c.text);
    ResetLogForTests();
    Script* script =
        Start("Bad", {Loaded(c.member, c.type, c.size, c.primitive, c.text), Loaded("good", "bool", 1, true, "1")});
    ASSERT_TRUE(script->IsActive());
    std::vector<unsigned char> zeros(c.size, 0);
    EXPECT_EQ(std::memcmp(Member(script, c.member), zeros.data(), c.size), 0);
    EXPECT_TRUE(Value<bool>(script, "good"));
    const std::string line =
        std::string("Saved value \"") + c.text + "\" of " + c.member + " in Bad.as is not a " + c.type;
    EXPECT_EQ(CountLogLines(line), 1);
    EXPECT_EQ(CountLogLines("; zeros are used"), 1);
  }
}
