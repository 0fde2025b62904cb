// The object and component references are the main thread's: while a map
// loads on another thread they answer nothing, and they answer again once it
// has ended.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "editor/ComponentRef.h"
#include "editor/ObjectRef.h"
#include "render/CLight.h"

namespace
{
class ReferenceThreadsTest : public EditorTest
{};

TEST_F(ReferenceThreadsTest, WhileAMapLoadsElsewhereReferencesAnswerNothing)
{
  GameObject* object = Make("Lamp");
  CLight* light = object->AddComponent<CLight>();
  RunStateFrame();
  const ObjectRef objectRef = ObjectRef::Of(object);
  const ComponentRef lightRef = ComponentRef::Of(light);
  ASSERT_EQ(objectRef.Get(), object);
  ASSERT_EQ(lightRef.Get(), light);
  {
    const MapLoadOnAnotherThread load;
    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_EQ(objectRef.GetInAnyState(), nullptr);
    EXPECT_EQ(lightRef.Get(), nullptr);
    EXPECT_EQ(lightRef.GetInAnyState(), nullptr);
    EXPECT_EQ(ObjectRef::Of(object).Address(), nullptr);
    EXPECT_EQ(ComponentRef::Of(light).Owner().Address(), nullptr);
  }
  EXPECT_EQ(objectRef.Get(), object);
  EXPECT_EQ(lightRef.Get(), light);
  EXPECT_EQ(ComponentRef::Of(light).Get(), light);
}
}  // namespace
