/*
 * Tests the seeded random source and the CLight component: the diffuse colours picked by
 * SetDefaults, the factory's parsing of property text, cloning, and how GetLightProperties
 * combines the owning transform with the light's own fields. The factory test resets the component
 * registry on both sides so its registration does not leak into other tests.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <set>

#include "core/Random.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "render/CLight.h"

namespace
{

TEST(RandomTest, StaysInTheFifteenBitRangeAndRepeatsPerSeed)
{
  Random::Seed(12345);
  int lowest = Random::Max, highest = 0;
  for (int i = 0; i < 200000; ++i)
  {
    const int v = Random::Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, Random::Max);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  // The whole range is used, not just part of it.
  EXPECT_LT(lowest, 16);
  EXPECT_GT(highest, Random::Max - 16);

  // Reseeding with the same value must replay the same sequence, so seeded runs are reproducible.
  Random::Seed(7);
  const int a = Random::Next(), b = Random::Next();
  Random::Seed(7);
  EXPECT_EQ(Random::Next(), a);
  EXPECT_EQ(Random::Next(), b);

  for (int i = 0; i < 1000; ++i)
  {
    const float u = Random::Unit();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
}

TEST(LightTest, NewLightsGetBrightRandomDiffuseChannels)
{
  // A fixed seed keeps the 500 lights, and so the set of channel values seen, the same on every
  // run.
  Random::Seed(1);
  std::set<float> seen;
  for (int i = 0; i < 500; ++i)
  {
    CLight light;
    EXPECT_FLOAT_EQ(light.mDiffuse.r, 0.0f);  // the constructor alone leaves it black
    light.SetDefaults();
    for (float channel : {light.mDiffuse.r, light.mDiffuse.g, light.mDiffuse.b})
    {
      // Every channel lies in [127/256, 254/256], a span of 128 steps of 1/256, so no channel is
      // darker than about half brightness.
      ASSERT_GE(channel, 127.0f / 256.0f);
      ASSERT_LE(channel, 254.0f / 256.0f);
      seen.insert(channel);
    }
    EXPECT_FLOAT_EQ(light.mDiffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(light.mAmbient.a, 1.0f);
  }
  // Every one of the 128 steps turns up, the two ends included.
  EXPECT_EQ(seen.size(), 128u);
  EXPECT_TRUE(seen.count(127.0f / 256.0f));
  EXPECT_TRUE(seen.count(254.0f / 256.0f));
}

TEST(LightTest, FactoryCopiesOnlyTheScalarsItCanRead)
{
  // Scalars that cannot be read write nothing (the converter's 0 is not copied).
  ComponentRegistry::ResetForTests();
  RegisterCLight();
  // "far" cannot be read as a float, so mRange must keep the constructor's value, while "2" and
  // "3.5" are read into the int and float members.
  ObjectFactory::PropertyRecord light{"CLight", {{"mRange", "far"}, {"mLightType", "2"}, {"mSpot", "3.5"}}};
  auto* l = static_cast<CLight*>(ObjectFactory::GetInstance()->CreateComponent("CLight", true, light));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->mRange, CLight().mRange);
  EXPECT_EQ(l->mLightType, 2);
  EXPECT_EQ(l->mSpot, 3.5f);
  delete l;
  ComponentRegistry::ResetForTests();
}

TEST(LightTest, DefaultsAndCopy)
{
  CLight light;
  light.SetDefaults();
  EXPECT_FLOAT_EQ(light.mRange, 10.0f);
  EXPECT_FLOAT_EQ(light.mSpot, 0.0f);
  EXPECT_FLOAT_EQ(light.mAtt.z, 0.07f);
  EXPECT_EQ(light.mLightType, 1);
  EXPECT_EQ(light.myType, "CLight");

  // These fields are moved away from their defaults, including the nested mLightProperties, to
  // show that Clone copies the current state rather than rebuilding defaults.
  light.mRange = 3.0f;
  light.mLightType = 2;
  light.enabled = false;
  light.mLightProperties.mRange = 42.0f;
  CLight* copy = static_cast<CLight*>(light.Clone());
  EXPECT_FLOAT_EQ(copy->mRange, 3.0f);
  EXPECT_EQ(copy->mLightType, 2);
  EXPECT_FALSE(copy->enabled);
  EXPECT_FLOAT_EQ(copy->mDiffuse.g, light.mDiffuse.g);
  EXPECT_FLOAT_EQ(copy->mLightProperties.mRange, 42.0f);
  delete copy;
}

// A child light reports x and y through its parent's world matrix but its own z.
TEST(LightTest, PropertiesRecordTakesWorldXYAndLocalZ)
{
  GameObject parent("parent", nullptr, false);
  GameObject child("child", nullptr, false);
  child.mParent = &parent;
  parent.transform->position = {10.0f, 20.0f, 30.0f};
  child.transform->position = {1.0f, 2.0f, 3.0f};
  parent.transform->Update();
  child.transform->Update();

  CLight* light = new CLight();
  child.AddComponent(light, false, "CLight");
  light->SetDefaults();
  light->mAmbient = Color(0.1f, 0.2f, 0.3f, 1.0f);
  light->mRange = 7.0f;
  light->mSpot = 4.0f;
  light->mAtt = {1.0f, 2.0f, 3.0f};
  light->mLightType = 2;

  // The parent is at (10,20,30) and the child at (1,2,3), so world x and y come out as 11 and 22,
  // while z stays the child's local 3.
  const LightProperties p = light->GetLightProperties();
  EXPECT_FLOAT_EQ(p.mPosition.x, 11.0f);
  EXPECT_FLOAT_EQ(p.mPosition.y, 22.0f);
  EXPECT_FLOAT_EQ(p.mPosition.z, 3.0f);
  EXPECT_FLOAT_EQ(p.mDirection.z, -1.0f);  // the transform's own direction
  EXPECT_FLOAT_EQ(p.mAmbient.y, 0.2f);
  EXPECT_FLOAT_EQ(p.mDiffuse.x, light->mDiffuse.r);
  EXPECT_FLOAT_EQ(p.mRange, 7.0f);
  EXPECT_FLOAT_EQ(p.mSpot, 4.0f);
  EXPECT_FLOAT_EQ(p.mAtt.y, 2.0f);
  EXPECT_EQ(p.mLightType, 2);

  // Frees the components attached to the two stack objects before the objects go out of scope.
  for (GameObject* o : {&parent, &child})
    DeleteComponents(*o);
}

}  // namespace
