/*
 * Tests mesh-renderer geometry and the renderer's culling and ordering. It covers extents taken
 * from the object's scale, font extents from text size, which renderers CullAndQueue queues and in
 * what heap order, cloning, and the component registry's member descriptors for each render
 * component. The Sprite helper builds a detached GameObject carrying a CMeshRenderer. The
 * CullingTest fixture owns a device-less Renderer and a camera with a 16:9 projection, and clears
 * the renderer's lists before freeing the camera's components.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "objects/GUIViewModel.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"

namespace
{

// An object with a mesh renderer, placed at `pos` with `scale`.
struct Sprite
{
  std::unique_ptr<GameObject> object;
  // The renderer is created along with the struct and attached in the constructor; ~Sprite frees
  // it through DeleteComponents.
  CMeshRenderer* renderer = new CMeshRenderer();

  Sprite(XMFLOAT3 pos, XMFLOAT3 scale = {1, 1, 1}) : object(new GameObject("sprite", nullptr, false))
  {
    object->AddComponent(renderer, false, "CMeshRenderer");
    object->transform->position = pos;
    object->transform->scale = scale;
  }
  ~Sprite() { DeleteComponents(*object); }
};

TEST(MeshRendererTest, ExtentIsTheObjectsScale)
{
  Sprite s({0, 0, 0}, {3, 2, 1});
  // The extent is the transform scale's x and y; z plays no part.
  const XMFLOAT2 e = s.renderer->GetExtent();
  EXPECT_FLOAT_EQ(e.x, 3.0f);
  EXPECT_FLOAT_EQ(e.y, 2.0f);
}

TEST(MeshRendererTest, FontExtentScalesTheTextSize)
{
  GameObject object("text", nullptr, false);
  CFontRenderer* font = new CFontRenderer();
  object.AddComponent(font, false, "CFontRenderer");
  font->SetDefaults();
  object.transform->scale = {2, 3, 1};
  Mesh mesh("TextMesh", true);
  // The extent is the filled text's size multiplied by the transform scale (2, 3), which gives 10
  // by 3 here.
  font->FillTextMesh(mesh, 4096.0f, 128.0f);  // "hello"
  const XMFLOAT2 e = font->GetExtent();
  EXPECT_FLOAT_EQ(e.x, 10.0f);
  EXPECT_FLOAT_EQ(e.y, 3.0f);
  DeleteComponents(object);
}

class CullingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    cameraObject.AddComponent(camera, false, "CCamera");
    camera->SetDefaults();
    // The projection sets mAspect, which the culling test reads to work out the visible radius.
    camera->UpdateProjection(16.0f / 9.0f);
  }
  void TearDown() override
  {
    // The renderer keeps raw pointers to renderers on objects each test owns, so both lists are
    // emptied before those objects are gone.
    renderer.mMeshRenderers.clear();
    renderer.mDrawQueue.clear();
    DeleteComponents(cameraObject);
  }

  Renderer renderer;  // test-owned: no device, nothing drawn
  GameObject cameraObject{"camera", nullptr, false};
  CCamera* camera = new CCamera();
};

// Visible when the XY distance is at most r + R, with R from the camera's
// aspect and field and r from the renderer's extent.
TEST_F(CullingTest, ExactRadiusBoundaryIsVisible)
{
  const float a = camera->mAspect, f = camera->mFoVmodifier;
  // With a = 16/9 ≈ 1.78 and a positive f + a, the second term is the larger, so R = (f + a)*a.
  const float R = std::max(f + a, (f + a) * a);
  struct Case
  {
    XMFLOAT3 scale;
    float dirX, dirY;
  } cases[] = {
      {{1, 1, 1}, 1, 0},
      {{3, 1, 1}, 0, 1},
      {{1, 10, 1}, -1, 0},
  };
  for (const Case& c : cases)
  {
    // For scale (3,1,1), r = max(1.78*3, 1) ≈ 5.33. The edge sprite sits exactly r + R away along
    // +Y and must be queued, while the one 0.001 further out must not.
    const float r = std::max(a * c.scale.x, c.scale.y);
    const float reach = r + R;
    Sprite edge({reach * c.dirX, reach * c.dirY, 5}, c.scale);
    Sprite beyond({(reach + 1e-3f) * c.dirX, (reach + 1e-3f) * c.dirY, 5}, c.scale);
    Sprite far({0, 0, 900}, c.scale);  // z plays no part
    renderer.mMeshRenderers = {edge.renderer, beyond.renderer, far.renderer};
    // The queue is emptied for each case so only this case's renderers are examined.
    renderer.mDrawQueue.clear();
    renderer.CullAndQueue(camera);
    auto queued = [&](CMeshRenderer* m) {
      return std::find(renderer.mDrawQueue.begin(), renderer.mDrawQueue.end(), m) != renderer.mDrawQueue.end();
    };
    EXPECT_TRUE(queued(edge.renderer)) << c.scale.x << "," << c.scale.y;
    EXPECT_FALSE(queued(beyond.renderer)) << c.scale.x << "," << c.scale.y;
    EXPECT_TRUE(queued(far.renderer));
  }
}

TEST_F(CullingTest, DisabledRenderersAreNotQueued)
{
  Sprite s({0, 0, 0});
  s.renderer->enabled = false;
  renderer.mMeshRenderers = {s.renderer};
  renderer.CullAndQueue(camera);
  // A disabled renderer never reaches the queue, even at the camera's centre.
  EXPECT_TRUE(renderer.mDrawQueue.empty());
}

// The heap pops the largest global z first, and on equal z the larger object id.
TEST_F(CullingTest, DrawOrderIsFarToNearThenLargerIdFirst)
{
  Sprite nearOld({0, 0, 1});
  Sprite far({1, 0, 5});
  Sprite nearNew({2, 0, 1});
  Sprite middle({3, 0, 2});
  // The tie-break depends on nearNew having the larger id.
  ASSERT_LT(nearOld.object->mID, nearNew.object->mID);
  renderer.mMeshRenderers = {nearOld.renderer, far.renderer, nearNew.renderer, middle.renderer};
  // CullAndQueue leaves mDrawQueue as a heap ordered by DrawOrderLess, so it is drained with
  // pop_heap rather than read front to back.
  renderer.CullAndQueue(camera);

  std::vector<CMeshRenderer*> order;
  while (!renderer.mDrawQueue.empty())
  {
    std::pop_heap(renderer.mDrawQueue.begin(), renderer.mDrawQueue.end(), Renderer::DrawOrderLess);
    order.push_back(renderer.mDrawQueue.back());
    renderer.mDrawQueue.pop_back();
  }
  // The order is z 5, then z 2, then the two at z 1, where nearNew comes before nearOld because
  // its id is larger.
  const std::vector<CMeshRenderer*> expected = {far.renderer, middle.renderer, nearNew.renderer, nearOld.renderer};
  EXPECT_EQ(order, expected);
}

TEST(MeshRendererTest, CloneCopiesBlendStateAndEnabled)
{
  CMeshRenderer source;
  source.blendState = 1;
  source.enabled = false;
  source.myType = "CMeshRenderer";
  CMeshRenderer* copy = static_cast<CMeshRenderer*>(source.Clone());
  EXPECT_EQ(copy->blendState, 1);
  EXPECT_FALSE(copy->enabled);
  EXPECT_EQ(copy->myType, "CMeshRenderer");
  EXPECT_EQ(copy->mMaterial.mMaterialData.mAttributes.size(), source.mMaterial.mMaterialData.mAttributes.size());
  copy->Free();
  delete copy;
}

// Every render component is created by name and lists its editable members
// (type name, member name) in order; each descriptor's size is its converter's.
TEST(MeshRendererTest, RenderComponentsAreRegisteredWithTheirDescriptors)
{
  using Members = std::vector<std::pair<std::string, std::string>>;
  struct Case
  {
    const char* name;
    void (*registrar)();
    Members members;
  } cases[] = {
      {"CBackground", RegisterCBackground, {}},
      {"CCamera",
       RegisterCCamera,
       {{"float", "mFoVmodifier"},
        {"int", "mCamIndex"},
        {"bool", "mClearrFrameBuffer"},
        {"bool", "mClearDepthBuffer"},
        {"int", "mActiveProj"},
        {"Color", "mClearColor"},
        {"bool", "RenderToTexture"},
        {"bool", "DispatchClickMessages"}}},
      {"CFontRenderer",
       RegisterCFontRenderer,
       {{"Color", "font_Color"},
        {"float", "font_Size"},
        {"float", "character_Spacing"},
        {"float", "line_Spacing"},
        {"int", "tab_Space"},
        {"XMFLOAT3", "anchor_Point"},
        {"QuarnString", "text"}}},
      {"CLight",
       RegisterCLight,
       {{"Color", "mAmbient"},
        {"Color", "mDiffuse"},
        {"float", "mRange"},
        {"float", "mSpot"},
        {"XMFLOAT3", "mAtt"},
        {"int", "mLightType"}}},
      {"CMeshRenderer", RegisterCMeshRenderer, {{"AssetHandleMesh", "mMesh"}, {"int", "blendState"}}},
  };
  for (const Case& c : cases)
  {
    // Create returns null for a type that is not registered yet. Only then is the registrar
    // called, so a type already registered by another test is not registered again.
    Component* probe = ComponentRegistry::Create(c.name);
    if (!probe)
    {
      c.registrar();
      probe = ComponentRegistry::Create(c.name);
    }
    ASSERT_NE(probe, nullptr) << c.name;
    delete probe;

    // Descriptors come back in the listed order. Each must match the expected type and member
    // name, and its size must equal the element size of the converter for its type.
    const std::vector<ComponentProperty> props = GetComponentProperties(c.name);
    ASSERT_EQ(props.size(), c.members.size()) << c.name;
    for (size_t i = 0; i < props.size(); ++i)
    {
      EXPECT_EQ(props[i].typeName, c.members[i].first) << c.name;
      EXPECT_EQ(props[i].memberName, c.members[i].second) << c.name;
      const GUIViewModel* converter = FindViewModel(props[i].typeName);
      ASSERT_NE(converter, nullptr) << props[i].typeName;
      EXPECT_EQ(props[i].memberSize, converter->elementSize) << c.name << " " << props[i].memberName;
    }
  }

  // Offsets address the members themselves.
  CCamera cam;
  // memberOffset is a byte offset into the component. Writing through it must change the named
  // member, here mFoVmodifier and mCamIndex.
  const std::vector<ComponentProperty> camProps = GetComponentProperties("CCamera");
  *reinterpret_cast<float*>(reinterpret_cast<char*>(&cam) + camProps[0].memberOffset) = 2.5f;
  *reinterpret_cast<int*>(reinterpret_cast<char*>(&cam) + camProps[1].memberOffset) = 7;
  EXPECT_FLOAT_EQ(cam.mFoVmodifier, 2.5f);
  EXPECT_EQ(cam.mCamIndex, 7);
  EXPECT_EQ(camProps[5].typeName, "Color");
  EXPECT_EQ(camProps[5].memberSize, 16u);

  CLight light;
  const std::vector<ComponentProperty> lightProps = GetComponentProperties("CLight");
  *reinterpret_cast<int*>(reinterpret_cast<char*>(&light) + lightProps[5].memberOffset) = 2;
  EXPECT_EQ(light.mLightType, 2);
  EXPECT_EQ(lightProps[4].typeName, "XMFLOAT3");
}

}  // namespace
