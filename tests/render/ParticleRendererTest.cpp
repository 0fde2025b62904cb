/*
 * Tests the particle renderer's static helpers and the registration of the particle components. It
 * covers how particles become quads in a mesh, how the emitter and renderer add each other to an
 * object, the reflected property descriptors, and how an emitter's reach area is tested against a
 * camera's view. The mesh and visibility tests call static functions on hand-made particles,
 * emitters and cameras. The others work through GameObject and ComponentRegistry, which the
 * descriptor test resets before and after its checks.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "render/CCamera.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "render/Mesh.h"
#include "render/Particle.h"
#include "tests/render/ScopedAssetRegistry.h"

namespace
{

TEST(ParticleRenderer, MeshHoldsOneSquareQuadPerParticle)
{
  Particle a, b;
  a.mPos = Vector(1, 2, 3, 0);
  a.mParticleSize = 0.5f;
  a.mColor = Color(1, 0, 0, 0.5f);
  b.mPos = Vector(-4, 0, 0, 0);
  b.mParticleSize = 2;
  const std::vector<Particle*> particles = {&a, &b};
  Mesh mesh("ParticleMesh", true);

  // Each particle becomes two triangles of six unshared vertices indexed 0 to 5, so two particles
  // give 12 of each. The quad is centred on mPos with a half side of mParticleSize, so a at (1, 2)
  // with size 0.5 spans x 0.5 to 1.5 and y 1.5 to 2.5, at z = 3.
  CParticleRenderer::FillParticleMesh(mesh, particles, 0, 2);
  ASSERT_EQ(mesh.mVertices.size(), 12u);
  ASSERT_EQ(mesh.mIndices.size(), 12u);
  struct Corner
  {
    // v is 1 on the bottom edge and 0 on the top. The triangles run bottom-left, top-left,
    // bottom-right and then bottom-right, top-left, top-right.
    float x, y, u, v;
  } corners[] = {
      {0.5f, 1.5f, 0, 1}, {0.5f, 2.5f, 0, 0}, {1.5f, 1.5f, 1, 1},
      {1.5f, 1.5f, 1, 1}, {0.5f, 2.5f, 0, 0}, {1.5f, 2.5f, 1, 0},
  };
  for (int i = 0; i < 6; ++i)
  {
    const Vertex& v = mesh.mVertices[i];
    EXPECT_FLOAT_EQ(v.mPosition.x, corners[i].x) << i;
    EXPECT_FLOAT_EQ(v.mPosition.y, corners[i].y) << i;
    EXPECT_FLOAT_EQ(v.mPosition.z, 3) << i;
    EXPECT_FLOAT_EQ(v.mTextureCoords.x, corners[i].u) << i;
    EXPECT_FLOAT_EQ(v.mTextureCoords.y, corners[i].v) << i;
    EXPECT_FLOAT_EQ(v.mNormal.z, -1) << i;
    EXPECT_FLOAT_EQ(v.mColor.a, 0.5f) << i;
    EXPECT_EQ(mesh.mIndices[i], i);
  }
  // Vertex 11 is b's top-right corner, at x = -4 + 2.
  EXPECT_FLOAT_EQ(mesh.mVertices[11].mPosition.x, -2);  // the second: side 4
  EXPECT_EQ(mesh.mIndices[11], 11);

  // A later batch starts its indices afresh; no particles leaves one
  // vertex and an incomplete triangle, which draws nothing.
  CParticleRenderer::FillParticleMesh(mesh, particles, 1, 1);
  EXPECT_EQ(mesh.mVertices.size(), 6u);
  EXPECT_FLOAT_EQ(mesh.mVertices[0].mPosition.x, -6);
  CParticleRenderer::FillParticleMesh(mesh, particles, 0, 0);
  EXPECT_EQ(mesh.mVertices.size(), 1u);
  EXPECT_EQ(mesh.mIndices, (std::vector<int>{0, 0}));
}

// Each adds the other, once.
TEST(ParticleRenderer, EmitterAndRendererBringEachOther)
{
  ScopedAssetRegistry registry;
  // Both orders are tried, since whichever component is added first must bring the other.
  for (bool emitterFirst : {true, false})
  {
    GameObject object("particles", nullptr, false);
    if (emitterFirst)
      object.AddComponent(new CParticleEmitter(), true, "CParticleEmitter");
    else
      object.AddComponent(new CParticleRenderer(), true, "CParticleRenderer");
    EXPECT_NE(object.FindComponent("CParticleEmitter", false), nullptr);
    EXPECT_NE(object.FindComponent("CParticleRenderer", false), nullptr);
    // The three components are the transform, the emitter and the renderer, so neither one was
    // added twice.
    EXPECT_EQ(object.mComponents.size(), 3u);  // with the transform
    DeleteComponents(object);
  }
}

TEST(ParticleRenderer, DescriptorsOfTheParticleClasses)
{
  ComponentRegistry::ResetForTests();
  RegisterCParticleEmitter();
  RegisterCParticleRenderer();
  RegisterCTextureAnimation();
  const std::vector<ComponentProperty> emitter = GetComponentProperties("CParticleEmitter");
  ASSERT_EQ(emitter.size(), 19u);
  EXPECT_EQ(emitter[0].memberName, " mIsEmitting");
  EXPECT_EQ(emitter[4].memberName, "  mMaxParticles");
  EXPECT_EQ(emitter[18].typeName, "XMFLOAT3");
  CParticleEmitter e;
  e.mEndColor = Color(0.25f, 0, 0, 1);
  // memberOffset is a byte offset from the start of the object, so reading through it must find
  // the 0.25 just written to mEndColor.
  const Color* end = reinterpret_cast<const Color*>(reinterpret_cast<const char*>(&e) + emitter[17].memberOffset);
  EXPECT_FLOAT_EQ(end->r, 0.25f);
  EXPECT_EQ(GetComponentProperties("CParticleRenderer").size(), 2u);
  ASSERT_EQ(GetComponentProperties("CTextureAnimation").size(), 1u);
  EXPECT_EQ(GetComponentProperties("CTextureAnimation")[0].memberName, "mAnimationTimeScale");
  // Registered in the engine's order, so they can be created by name.
  const std::vector<std::string> names = ComponentRegistry::GetNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "CParticleEmitter"), 1);
  Component* created = ComponentRegistry::Create("CTextureAnimation");
  ASSERT_NE(created, nullptr);
  delete created;
  ComponentRegistry::ResetForTests();
}

// The reach area against the view volume of a camera at (0, 0, -10).
TEST(ParticleRenderer, VisibleWhenTheReachAreaMeetsTheView)
{
  Engine* engine = Engine::GetInstance();
  // The window size is saved and restored at the end so later tests see the engine's own values.
  const unsigned saved[2] = {engine->WindowWidth, engine->WindowHeight};
  engine->WindowWidth = 1280;
  engine->WindowHeight = 720;
  GameObject eye("camera", nullptr, false);
  auto* camera = new CCamera();
  eye.AddComponent(camera, false, "CCamera");
  camera->SetDefaults();
  eye.transform->position = XMFLOAT3(0, 0, -10);
  // The aspect ratio of 16/9 matches the 1280 × 720 window set above.
  camera->UpdateProjection(16.0f / 9.0f);
  camera->UpdateViewMatrix();

  struct Case
  {
    const char* what;
    XMFLOAT2 min, max;
    bool visible;
  } cases[] = {
      {"around the view centre", {-1, -1}, {1, 1}, true},
      {"far to the right", {100, -1}, {110, 1}, false},
      {"only the left part inside", {-1, -50}, {60, 50}, true},
      {"holding the whole view", {-500, -500}, {500, 500}, true},
  };
  for (const Case& c : cases)
  {
    CParticleEmitter emitter;
    // The reach corners are built from min and max at z = 0, ten units in front of the camera.
    emitter.mReachTopLeft = XMFLOAT3(c.min.x, c.max.y, 0);
    emitter.mReachTopRight = XMFLOAT3(c.max.x, c.max.y, 0);
    emitter.mReachBottomRight = XMFLOAT3(c.max.x, c.min.y, 0);
    emitter.mReachBottomLeft = XMFLOAT3(c.min.x, c.min.y, 0);
    // The last two cases have corners outside the view but are expected to count as visible, so
    // the check must detect overlap and not only corners inside the view.
    EXPECT_EQ(CParticleRenderer::IsVisible(emitter, *camera), c.visible) << c.what;
  }
  DeleteComponents(eye);
  engine->WindowWidth = saved[0];
  engine->WindowHeight = saved[1];
}

}  // namespace
