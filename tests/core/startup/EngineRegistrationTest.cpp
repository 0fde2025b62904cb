// Every engine component class, registered by start-up in its fixed order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/startup/RegisterEngineComponents.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"

namespace
{

// The registry is global, so it is emptied before and after each test to keep registrations from
// leaking between tests.
class EngineRegistrationTest : public ::testing::Test
{
protected:
  void SetUp() override { ComponentRegistry::ResetForTests(); }
  void TearDown() override { ComponentRegistry::ResetForTests(); }
};

TEST_F(EngineRegistrationTest, EngineRegistrationTwiceListsEveryClassOnce)
{
  RegisterEngineComponents();
  const std::vector<std::string> once = ComponentRegistry::GetNames();
  ASSERT_FALSE(once.empty());
  // A second registration must add no duplicates and must not change the order.
  RegisterEngineComponents();
  EXPECT_EQ(ComponentRegistry::GetNames(), once);
  EXPECT_EQ(GetComponentProperties("CTransform").size(), 3u);
}

TEST_F(EngineRegistrationTest, EngineRegistrationListsTheClassesInOrder)
{
  RegisterEngineComponents();
  auto names = ComponentRegistry::GetNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "CTransform");
  // Whatever subset this build holds keeps the engine's relative order.
  const auto& order = EngineComponentOrder();
  // Every registered name must appear in EngineComponentOrder at a position no earlier than the
  // one before it.
  size_t last = 0;
  for (const std::string& n : names)
  {
    auto it = std::find(order.begin(), order.end(), n);
    ASSERT_NE(it, order.end()) << n;
    size_t pos = static_cast<size_t>(it - order.begin());
    EXPECT_GE(pos, last) << n;
    last = pos;
  }
}

}  // namespace
