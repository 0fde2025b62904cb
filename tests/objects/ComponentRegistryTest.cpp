/*
 * Exercises the component registry, a fixed-size table of name-to-creator entries.
 * RegisterComponentType fills the table, Create looks names up and runs their creators, and
 * GetNames lists the entries in registration order. The file also checks the engine's fixed
 * registration order and the member descriptors of CTransform. Every test starts and ends with
 * ComponentRegistry::ResetForTests, so registrations never carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "ObjectsTestSupport.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"

namespace
{

Component* MakeProbe() { return new ProbeComponent(); }
Component* MakeOther() { return new OtherProbe(); }

class ComponentRegistryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The console is enabled and the log history cleared so CountLogLinesEndingWith sees only
    // lines written by this test.
    gConsoleEnabled = true;
    ResetLogForTests();
    ComponentRegistry::ResetForTests();
  }
  void TearDown() override { ComponentRegistry::ResetForTests(); }
};

TEST_F(ComponentRegistryTest, FullTableLogsOnceAndKeepsItsEntries)
{
  // The 256 distinct names C0 to C255 fill the table exactly, so the next registration is dropped
  // with one log line and the earlier entries keep their order.
  for (int i = 0; i < 256; ++i)
    RegisterComponentType("C" + std::to_string(i), &MakeProbe);
  RegisterComponentType("OneTooMany", &MakeProbe);
  EXPECT_EQ(ComponentRegistry::count, 256);
  EXPECT_EQ(CountLogLinesEndingWith("Too many components, go complain to Trebin"), 1);
  EXPECT_EQ(ComponentRegistry::Create("OneTooMany"), nullptr);
  auto names = ComponentRegistry::GetNames();
  ASSERT_EQ(names.size(), 256u);
  EXPECT_EQ(names.front(), "C0");
  EXPECT_EQ(names.back(), "C255");
}

TEST_F(ComponentRegistryTest, NameLengthLimitAndExactComparison)
{
  // A 49-character name is stored as given, but a 50-character one is stored as "NAME_TOO_LONG",
  // so the limit falls between the two; the name registered twice is stored twice.
  const std::string name49(49, 'a');
  const std::string name50(50, 'b');
  RegisterComponentType(name49, &MakeProbe);
  RegisterComponentType(name50, &MakeOther);
  RegisterComponentType("Twice", &MakeProbe);
  RegisterComponentType("Twice", &MakeOther);
  EXPECT_EQ(ComponentRegistry::GetNames(), (std::vector<std::string>{name49, "NAME_TOO_LONG", "Twice", "Twice"}));

  struct
  {
    std::string name;
    bool created;
  } cases[] = {{name49, true},   {name50, false},   {"NAME_TOO_LONG", true},
               {"twice", false}, {"Twice ", false}, {"", false}};
  // Lookup is exact, so a wrong case, a trailing blank and the empty name all miss, and so does
  // the over-long name in its original form; only its stored replacement is found.
  for (auto& c : cases)
  {
    Component* made = ComponentRegistry::Create(c.name);
    EXPECT_EQ(made != nullptr, c.created) << c.name;
    delete made;
  }
  Component* long_ = ComponentRegistry::Create("NAME_TOO_LONG");
  // "NAME_TOO_LONG" was registered with MakeOther, so its creator yields an OtherProbe.
  EXPECT_NE(dynamic_cast<OtherProbe*>(long_), nullptr);
  delete long_;
  // Both "Twice" entries exist, but Create returns the MakeProbe product and not the OtherProbe.
  Component* twice = ComponentRegistry::Create("Twice");  // the first registration answers
  EXPECT_EQ(dynamic_cast<OtherProbe*>(twice), nullptr);
  delete twice;
}

TEST_F(ComponentRegistryTest, EngineOrderAndTheTransformsCreator)
{
  // Registrars handed over out of order still run in the engine's fixed order.
  RegisterComponentsInOrder({{"CTransform", &RegisterCTransform},
                             {"Extra", [] { RegisterComponentType("Extra", &MakeProbe); }},
                             {"CCamera", [] { RegisterComponentType("CCamera", &MakeProbe); }}});
  // "Extra" is placed after "CTransform", the last name of the 13-name engine list, so registrars
  // outside that list run after the listed ones.
  EXPECT_EQ(ComponentRegistry::GetNames(), (std::vector<std::string>{"CCamera", "CTransform", "Extra"}));
  EXPECT_EQ(EngineComponentOrder().front(), "CBackground");
  EXPECT_EQ(EngineComponentOrder().back(), "CTransform");
  EXPECT_EQ(EngineComponentOrder().size(), 13u);

  // The registered creator only constructs the object and never calls SetDefaults, which is why
  // myType is empty and scale is zero.
  Component* t = ComponentRegistry::Create("CTransform");
  auto* transform = dynamic_cast<CTransform*>(t);
  ASSERT_NE(transform, nullptr);
  EXPECT_TRUE(transform->myType.empty());  // only constructed: no defaults yet
  EXPECT_EQ(transform->scale.x, 0.0f);
  delete t;
}

TEST_F(ComponentRegistryTest, PropertyDescriptorsAddressTheirMembers)
{
  RegisterCTransform();
  auto props = GetComponentProperties("CTransform");
  // CTransform describes three XMFLOAT3 members in the order position, scale, rotation.
  ASSERT_EQ(props.size(), 3u);
  const char* names[] = {"position", "scale", "rotation"};
  CTransform t;
  t.SetDefaults();
  t.scale = XMFLOAT3(7, 8, 9);
  for (size_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(props[i].typeName, "XMFLOAT3");
    EXPECT_EQ(props[i].memberName, names[i]);
    EXPECT_EQ(props[i].memberSize, sizeof(XMFLOAT3));
  }
  // memberOffset counts bytes from the start of the object, so with scale set to (7, 8, 9) the
  // address built from props[1] reads y == 8.
  auto* scale = reinterpret_cast<XMFLOAT3*>(reinterpret_cast<char*>(&t) + props[1].memberOffset);
  EXPECT_EQ(scale->y, 8.0f);
  // A registered class with no descriptors, an unknown class and a wrong-case name all yield an
  // empty list, and setting properties of an unknown class fails.
  EXPECT_TRUE(GetComponentProperties("CScript").empty());
  EXPECT_TRUE(GetComponentProperties("NoSuchClass").empty());
  EXPECT_TRUE(GetComponentProperties("ctransform").empty());
  EXPECT_FALSE(SetComponentProperties("NoSuchClass", nullptr, 0));
}

}  // namespace
