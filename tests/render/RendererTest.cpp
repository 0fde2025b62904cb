// The renderer's device-free logic: blend-mode switching, the light choice,
// the debug-line cap, the post-process quad, slots and matrix, culling and
// draw order, and a renderer that never got a device.
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/d3d11/D3D11.h"
#include "platform/win32/Win32.h"
#include "render/CCamera.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/Mesh.h"
#include "render/Renderer.h"
#include "render/ScopedAssetRegistry.h"
#include "services/AssetManager.h"

namespace
{

// A context that only records the state binds the renderer makes.
class RecordingContext : public ID3D11DeviceContext
{
public:
  struct Bind
  {
    ID3D11DepthStencilState* depth;
    ID3D11BlendState* blend;
    bool hasFactor;
    UINT sampleMask;
  };
  std::vector<Bind> binds;  // one entry per OMSetBlendState, with the depth state bound at that moment
  ID3D11DepthStencilState* depth = nullptr;
  int depthBinds = 0;

  HRESULT QueryInterface(REFIID, void** object) override
  {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  void GetDevice(ID3D11Device** device) override { *device = nullptr; }
  void ClearRenderTargetView(ID3D11RenderTargetView*, const FLOAT[4]) override {}
  void ClearDepthStencilView(ID3D11DepthStencilView*, UINT, FLOAT, UINT8) override {}
  void OMSetRenderTargets(UINT, ID3D11RenderTargetView* const*, ID3D11DepthStencilView*) override {}
  void OMGetRenderTargets(UINT, ID3D11RenderTargetView**, ID3D11DepthStencilView**) override {}
  void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT) override
  {
    depth = state;
    ++depthBinds;
  }
  void OMSetBlendState(ID3D11BlendState* state, const FLOAT factor[4], UINT mask) override
  {
    binds.push_back({depth, state, factor != nullptr, mask});
  }
  void RSSetViewports(UINT, const D3D11_VIEWPORT*) override {}
  void RSGetViewports(UINT*, D3D11_VIEWPORT*) override {}
  void IASetInputLayout(ID3D11InputLayout*) override {}
  void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY) override {}
  void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY*) override {}
  void IASetVertexBuffers(UINT, UINT, ID3D11Buffer* const*, const UINT*, const UINT*) override {}
  void IASetIndexBuffer(ID3D11Buffer*, DXGI_FORMAT, UINT) override {}
  void PSSetShaderResources(UINT, UINT, ID3D11ShaderResourceView* const*) override {}
  void Draw(UINT, UINT) override {}
  void DrawIndexed(UINT, UINT, INT) override {}
  HRESULT Map(ID3D11Resource*, UINT, D3D11_MAP, UINT, D3D11_MAPPED_SUBRESOURCE*) override { return E_FAIL; }
  void Unmap(ID3D11Resource*, UINT) override {}
  void ClearState() override {}
  void Flush() override {}
  HRESULT ReadTexturePixels(ID3D11Texture2D*, std::vector<std::uint8_t>&, UINT*, UINT*) override { return E_FAIL; }
  UINT GetDrawCount() override { return 0; }
};

// Stand-in state objects: the renderer only passes their addresses on.
template <typename T>
T* Token(int n)
{
  static char storage[8];
  return reinterpret_cast<T*>(&storage[n]);
}

// A renderer wired to a recording context, with token states; it gives them
// back before its destructor would release them.
struct StateRenderer
{
  Renderer r;
  RecordingContext context;
  ID3D11DepthStencilState* depthOn = Token<ID3D11DepthStencilState>(0);
  ID3D11DepthStencilState* depthOff = Token<ID3D11DepthStencilState>(1);
  ID3D11BlendState* alpha = Token<ID3D11BlendState>(2);
  ID3D11BlendState* additive = Token<ID3D11BlendState>(3);

  StateRenderer()
  {
    r.mImmediateContext = &context;
    r.mDepthEnabledState = depthOn;
    r.mDepthDisabledState = depthOff;
    r.mAlphaBlendState = alpha;
    r.mAdditiveBlendState = additive;
  }
  ~StateRenderer()
  {
    r.mImmediateContext = nullptr;
    r.mDepthEnabledState = r.mDepthDisabledState = nullptr;
    r.mAlphaBlendState = r.mAdditiveBlendState = nullptr;
  }
};

// An object with a transform at a position, freeing what it owns.
struct TestObject
{
  GameObject object{"test", nullptr, true};

  explicit TestObject(XMFLOAT3 position, unsigned id = 0)
  {
    object.transform->position = position;
    object.mID = id;
  }
  template <typename T>
  T* Add(T* component, const char* className)
  {
    component->myType = className;
    object.AddComponent(component, false, className);
    return component;
  }
  ~TestObject() { DeleteComponents(object); }
};

}  // namespace

// ------------------------------------------------------------------ blend modes

TEST(RendererBlendMode, SwitchesBindOnlyOnChange)
{
  enum Expect
  {
    None,
    Alpha,
    Additive
  };
  struct Case
  {
    int from;
    int to;
    Expect bind;
    int stored;
  };
  const Case cases[] = {
      {0, 0, None, 0},   {0, 1, Additive, 1}, {1, 1, None, 1},
      {1, 0, Alpha, 0},  {0, 2, Alpha, 0},  // differs from 0, so the same alpha states are bound again
      {1, 2, Alpha, 0},                     // any other value acts as 0
      {1, -7, Alpha, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    StateRenderer s;
    s.r.mBlendMode = c.from;
    s.r.SetBlendMode(c.to);
    EXPECT_EQ(s.r.mBlendMode, c.stored);
    if (c.bind == None)
    {
      EXPECT_TRUE(s.context.binds.empty());
      EXPECT_EQ(s.context.depthBinds, 0);
      continue;
    }
    ASSERT_EQ(s.context.binds.size(), 1u);
    const RecordingContext::Bind& bind = s.context.binds[0];
    EXPECT_EQ(bind.sampleMask, 0x00FFFFFFu);
    EXPECT_EQ(bind.depth, c.bind == Additive ? s.depthOff : s.depthOn);
    EXPECT_EQ(bind.blend, c.bind == Additive ? s.additive : s.alpha);
    EXPECT_EQ(bind.hasFactor, c.bind == Additive);  // additive gets (0, 0, 0, 0)
  }
}

TEST(RendererBlendMode, DebugPassLeavesTheTrackedStatesBound)
{
  // The debug pass binds the depth-off state itself; afterwards the states of
  // the tracked mode must be bound again so an alpha renderer gets its depth test.
  ScopedAssetRegistry registry;
  AssetManager* assets = AssetManager::GetInstance();
  Mesh* debugMesh = new Mesh("DebugMesh", true);
  debugMesh->mAutoUnload = false;
  assets->AddAsset(debugMesh);

  StateRenderer s;
  TestObject cameraObject(XMFLOAT3(0, 0, -10));
  CCamera* camera = cameraObject.Add(new CCamera(), "CCamera");
  s.r.mCameras = {camera};
  s.r.PushDebugLine({XMFLOAT3(0, 0, 0), XMFLOAT3(1, 0, 0), Color(1, 1, 1, 1)});
  s.r.mDebugDraw = true;
  s.r.mBlendMode = 0;
  s.r.DrawDebug();
  ASSERT_FALSE(s.context.binds.empty());
  EXPECT_EQ(s.context.depth, s.depthOn);
  EXPECT_EQ(s.context.binds.back().blend, s.alpha);
  EXPECT_EQ(s.r.mBlendMode, 0);
  EXPECT_TRUE(s.r.mDebugLines.empty());
  EXPECT_EQ(debugMesh->mVertexCount, 3u);
  s.r.mCameras.clear();
}

// ---------------------------------------------------------------------- lights

TEST(RendererLights, ChoiceSortAndCountsFillTheLightBlock)
{
  Renderer r;
  TestObject cameraObject(XMFLOAT3(0, 0, -10));
  CCamera* camera = cameraObject.Add(new CCamera(), "CCamera");
  camera->mAspect = 16.0f / 9.0f;
  camera->mFoVmodifier = 4.5f;
  // Eye at the origin, first near corner 5 away in XY: D = 5.
  camera->mFrustum.mEyePosition = XMFLOAT3(0, 0, -10);
  camera->mFrustum.mCorners[0] = XMFLOAT4(-3, 4, -9, 1);

  struct LightCase
  {
    XMFLOAT3 position;
    float range;
    int type;
    bool enabled;
    bool used;
  };
  const LightCase cases[] = {
      {{15, 0, 0}, 10, 1, true, false},                                     // exactly range + D away: not used
      {{14.99f, 0, 0}, 10, 2, true, true},                                  // just inside
      {{0, 3, 500}, 1, 0, true, true},                                      // far in z, near in XY: used
      {{1, 1, 0}, 10, 1, false, false},                                     // disabled
      {{-2, -2, 0}, 10, 1, true, true},    {{0, 0, 0}, 10, 7, true, true},  // odd type: only in the total
      {{100, 0, 0}, 10, 0, true, false},
  };
  std::vector<std::unique_ptr<TestObject>> objects;
  for (const LightCase& c : cases)
  {
    objects.push_back(std::make_unique<TestObject>(c.position));
    CLight* light = objects.back()->Add(new CLight(), "CLight");
    light->mRange = c.range;
    light->mLightType = c.type;
    light->enabled = c.enabled;
    light->mDiffuse = Color(c.position.x, c.position.y, 0.5f, 1.0f);
    r.mLights.push_back(light);
  }

  r.CullAndQueue(camera);

  ASSERT_EQ(r.mFrameLights.size(), 4u);
  for (size_t i = 1; i < r.mFrameLights.size(); ++i)
    EXPECT_LE(r.mFrameLights[i - 1]->mLightType, r.mFrameLights[i]->mLightType);
  EXPECT_EQ(r.mLightTypeCounts[0], 1);
  EXPECT_EQ(r.mLightTypeCounts[1], 1);
  EXPECT_EQ(r.mLightTypeCounts[2], 1);
  EXPECT_EQ(r.mLightTypeCounts[3], 4);
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    bool chosen = false;
    for (CLight* light : r.mFrameLights)
      chosen |= light == r.mLights[i];
    EXPECT_EQ(chosen, cases[i].used) << "light " << i;
  }

  LightProperties block[kMaxFrameLights];
  static_assert(sizeof(block) == 8000, "the effects take 100 records of 80 bytes");
  r.FillLightBlock(block);
  for (size_t i = 0; i < r.mFrameLights.size(); ++i)
  {
    EXPECT_EQ(block[i].mLightType, r.mFrameLights[i]->mLightType);
    EXPECT_EQ(block[i].mDiffuse.x, r.mFrameLights[i]->mDiffuse.r);
    EXPECT_EQ(block[i].mRange, r.mFrameLights[i]->mRange);
  }
  EXPECT_EQ(block[4].mLightType, 0);  // records past the chosen lights carry nothing
  EXPECT_EQ(block[99].mRange, 0.0f);

  // The next camera starts from an empty choice.
  camera->mFrustum.mEyePosition = XMFLOAT3(1000, 1000, 0);
  camera->mFrustum.mCorners[0] = XMFLOAT4(1000, 1000, 0, 1);
  r.CullAndQueue(camera);
  EXPECT_TRUE(r.mFrameLights.empty());
  EXPECT_EQ(r.mLightTypeCounts[3], 0);
  r.mDrawQueue.clear();
}

// A light on a child is chosen by the point it lights from, the point its
// record gives the effects: x and y where the child is drawn (through its
// parent's position, scale and rotation), z its own. A torch carried far
// from the origin is chosen by a camera over it, not by one over the
// torch's own position.
TEST(RendererLights, AChildLightIsChosenWhereItLights)
{
  Renderer r;
  TestObject cameraObject(XMFLOAT3(0, 0, -10));
  CCamera* camera = cameraObject.Add(new CCamera(), "CCamera");
  TestObject player(XMFLOAT3(100, 0, 0));
  player.object.transform->scale = XMFLOAT3(2, 2, 1);
  player.object.transform->rotation = XMFLOAT3(0, 0, XM_PIDIV2);
  TestObject torch(XMFLOAT3(1, 0, -1));
  torch.object.mParent = &player.object;
  player.object.transform->Update();
  torch.object.transform->Update();
  CLight* light = torch.Add(new CLight(), "CLight");
  light->mRange = 3.0f;
  r.mLights = {light};

  // (1, 0) doubled and turned a quarter turn, from (100, 0): (100, 2).
  const XMFLOAT3 at = light->GetLightPosition();
  EXPECT_NEAR(at.x, 100.0f, 1e-4f);
  EXPECT_NEAR(at.y, 2.0f, 1e-4f);
  EXPECT_EQ(at.z, -1.0f);
  const LightProperties record = light->GetLightProperties();
  EXPECT_EQ(std::memcmp(&record.mPosition, &at, sizeof(at)), 0);

  struct Case
  {
    const char* name;
    float eyeX, eyeY;
    bool chosen;
  } cases[] = {
      {"over the torch", 100, 2, true},
      {"over the torch's own position", 1, 0, false},
      {"its range plus D away", 108, 2, false},
      {"just inside", 107.99f, 2, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The first near corner 5 away in XY: D = 5.
    camera->mFrustum.mEyePosition = XMFLOAT3(c.eyeX, c.eyeY, -10);
    camera->mFrustum.mCorners[0] = XMFLOAT4(c.eyeX - 3, c.eyeY + 4, -9, 1);
    r.CullAndQueue(camera);
    EXPECT_EQ(r.mFrameLights.size(), c.chosen ? 1u : 0u);
  }
  r.mDrawQueue.clear();
  r.mLights.clear();
  torch.object.mParent = nullptr;
}

// ------------------------------------------------------------------ debug lines

TEST(RendererDebugLines, AtMost166LinesAFrameOldestFirst)
{
  Mesh mesh("DebugMesh", true);
  std::deque<DebugLine> lines;
  for (int i = 0; i < 200; ++i)
  {
    float f = static_cast<float>(i);
    lines.push_back({XMFLOAT3(f, 0, 0), XMFLOAT3(f, 1, 0), Color(f / 200.0f, 0, 0, 1)});
  }
  Renderer::FillDebugMesh(mesh, lines);

  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(mesh.mVertexCount, 498u);
  EXPECT_EQ(mesh.mIndexCount, 498u);
  ASSERT_EQ(mesh.mVertices.size(), 498u);
  for (unsigned i = 0; i < mesh.mIndexCount; ++i)
    EXPECT_EQ(mesh.mIndices[i], static_cast<int>(i));
  for (int line : {0, 165})
  {
    const Vertex* v = &mesh.mVertices[line * 3];
    EXPECT_EQ(v[0].mPosition.x, static_cast<float>(line));
    EXPECT_EQ(v[0].mPosition.y, 0.0f);
    EXPECT_EQ(v[1].mPosition.y, 1.0f);  // start, end, end: a degenerate triangle
    EXPECT_EQ(v[2].mPosition.y, 1.0f);
    EXPECT_EQ(v[2].mColor.r, line / 200.0f);
    EXPECT_EQ(v[1].mTextureCoords.x, 0.0f);
    EXPECT_EQ(v[1].mNormal.z, 0.0f);
  }

  // The next frame starts from an empty mesh; no lines draw nothing.
  Renderer::FillDebugMesh(mesh, lines);
  EXPECT_EQ(mesh.mVertexCount, 0u);
  EXPECT_EQ(mesh.mIndexCount, 0u);
}

// ---------------------------------------------------------------- post-process

TEST(RendererPostProcess, QuadUVsSkipTheBorderOutsideTheResolution)
{
  struct Case
  {
    unsigned ww, wh, rw, rh;
    float ox, oy;
  };
  const Case cases[] = {
      {1280, 720, 1280, 720, 0, 0},    // exact: (0, 0) to (1, 1)
      {1600, 720, 1280, 720, 160, 0},  // wider: pillar bars
      {800, 600, 800, 450, 0, 75},     // taller (4:3): letter bars
      {1000, 900, 800, 450, 0, 0},     // neither side matches: no offset
      {1283, 720, 1280, 720, 1, 0},    // odd borders: whole pixels, as the camera textures have
      {800, 601, 800, 450, 0, 75},    {1281, 720, 1280, 720, 0, 0},
      {1000, 720, 1280, 720, 0, 0},  // window narrower than the resolution: no border
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh);
    XMFLOAT2 offset = Renderer::LetterboxOffset(c.ww, c.wh, c.rw, c.rh);
    EXPECT_EQ(offset.x, c.ox);
    EXPECT_EQ(offset.y, c.oy);
    const float us = offset.x / (c.rw + offset.x);
    const float vs = offset.y / (c.rh + offset.y);

    Mesh quad("PPSQuad.mesh", true);
    Renderer::FillPostProcessQuad(quad, us, vs);
    ASSERT_EQ(quad.mVertexCount, 4u);
    const float expected[4][4] = {
        {-0.5f, 0.5f, us, vs}, {0.5f, 0.5f, 1, vs}, {-0.5f, -0.5f, us, 1}, {0.5f, -0.5f, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
      const Vertex& v = quad.mVertices[i];
      EXPECT_EQ(v.mPosition.x, expected[i][0]);
      EXPECT_EQ(v.mPosition.y, expected[i][1]);
      EXPECT_EQ(v.mPosition.z, -0.5f);
      EXPECT_EQ(v.mTextureCoords.x, expected[i][2]);
      EXPECT_EQ(v.mTextureCoords.y, expected[i][3]);
      EXPECT_EQ(v.mColor.a, 1.0f);
    }
    EXPECT_EQ(quad.mIndices, (std::vector<int>{2, 0, 1, 2, 1, 3}));
  }
  // Exactly at the resolution the texture is used whole.
  EXPECT_EQ(Renderer::LetterboxOffset(1280, 720, 1280, 720).x, 0.0f);
}

TEST(RendererPostProcess, OnlyCamerasWithATextureTakeSlotsInOrder)
{
  Renderer r;
  TestObject a(XMFLOAT3(0, 0, 0)), b(XMFLOAT3(0, 0, 0)), c(XMFLOAT3(0, 0, 0));
  CCamera* first = a.Add(new CCamera(), "CCamera");
  CCamera* second = b.Add(new CCamera(), "CCamera");
  CCamera* third = c.Add(new CCamera(), "CCamera");
  second->mCamRenderTargetView = Token<ID3D11RenderTargetView>(4);
  second->mShaderResourceView = Token<ID3D11ShaderResourceView>(5);
  r.mCameras = {first, second, third};

  std::vector<ID3D11ShaderResourceView*> views = r.CollectCameraViews();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0], second->mShaderResourceView);

  // A disabled camera's texture still takes its slot (it was cleared black).
  first->mCamRenderTargetView = Token<ID3D11RenderTargetView>(6);
  first->mShaderResourceView = Token<ID3D11ShaderResourceView>(7);
  first->enabled = false;
  views = r.CollectCameraViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0], first->mShaderResourceView);
  EXPECT_EQ(views[1], second->mShaderResourceView);

  for (CCamera* cam : {first, second})
  {
    cam->mCamRenderTargetView = nullptr;
    cam->mShaderResourceView = nullptr;
  }
  r.mCameras.clear();
}

namespace
{
// Where the quad corner (x, y) lands in normalised device coordinates.
XMFLOAT2 Project(const XMFLOAT4X4& m, float x, float y)
{
  XMVECTOR p = XMVector4Transform(XMVectorSet(x, y, -0.5f, 1.0f), XMLoadFloat4x4(&m));
  return XMFLOAT2(XMVectorGetX(p) / XMVectorGetW(p), XMVectorGetY(p) / XMVectorGetW(p));
}

void ExpectQuadFillsScreen(const XMFLOAT4X4& m)
{
  const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (const auto& c : corners)
  {
    XMFLOAT2 ndc = Project(m, c[0], c[1]);
    EXPECT_NEAR(ndc.x, 2.0f * c[0], 1e-5f);
    EXPECT_NEAR(ndc.y, 2.0f * c[1], 1e-5f);
  }
}
}  // namespace

TEST(RendererPostProcess, MatrixMakesTheUnitQuadFillTheScreen)
{
  Engine* engine = Engine::GetInstance();
  engine->mAspectRatio = 16.0f / 9.0f;
  GSM* gsm = GSM::GetInstance();
  ASSERT_TRUE(gsm->mStates.empty());

  // No state yet: the fixed orthographic set-up.
  Renderer r;
  r.UpdatePostProcessMatrix();
  ExpectQuadFillsScreen(r.mPostProcessMatrix);

  // With a state: the first camera of its table, at its own z.
  BlankState state;
  gsm->mStates.push_back(&state);
  const XMFLOAT4X4 before = r.mPostProcessMatrix;
  r.UpdatePostProcessMatrix();  // no cameras in the table: unchanged
  EXPECT_EQ(std::memcmp(&before, &r.mPostProcessMatrix, sizeof(before)), 0);

  // The quad sits at the camera's near plane (1 unit ahead) only when the
  // translation follows the camera's own z; an orthographic view fills at any z.
  struct Case
  {
    int projection;
    float z;
  };
  for (Case c : {Case{0, -10.0f}, Case{1, -1.5f}})
  {
    const int projection = c.projection;
    SCOPED_TRACE(projection ? "perspective" : "orthographic");
    TestObject cameraObject(XMFLOAT3(3, -2, c.z));
    CCamera* camera = cameraObject.Add(new CCamera(), "CCamera");
    camera->mFoVmodifier = 2.0f;
    camera->mActiveProj = projection;
    camera->UpdateProjection(16.0f / 9.0f);
    state.mPropertyTable["CCamera"] = {camera};
    r.UpdatePostProcessMatrix();
    ExpectQuadFillsScreen(r.mPostProcessMatrix);
    state.mPropertyTable.clear();
  }
  gsm->mStates.clear();
}

// --------------------------------------------------------- culling and order

TEST(RendererCulling, CircleTestAtTheExactReachAndFarToNearOrder)
{
  Renderer r;
  TestObject cameraObject(XMFLOAT3(0, 0, -10));
  CCamera* camera = cameraObject.Add(new CCamera(), "CCamera");
  camera->mAspect = 2.0f;
  camera->mFoVmodifier = 1.0f;  // R = max(3, 6) = 6

  struct RendererCase
  {
    XMFLOAT3 position;
    unsigned id;
    bool enabled;
    bool drawn;
  };
  // Unit scale: r = max(2 * 1, 1) = 2, reach r + R = 8.
  const RendererCase cases[] = {
      {{8, 0, 1}, 4, true, true},        // exactly at the reach
      {{8.001f, 0, 1}, 5, true, false},  // a hair further
      {{0, 0, 5}, 2, true, true},       {{1, 1, 1}, 9, true, true},
      {{1, 1, 1}, 3, true, true},       {{0, 0, 0}, 6, false, false},  // disabled
  };
  std::vector<std::unique_ptr<TestObject>> objects;
  for (const RendererCase& c : cases)
  {
    objects.push_back(std::make_unique<TestObject>(c.position, c.id));
    objects.back()->object.transform->scale = XMFLOAT3(1, 1, 1);
    CMeshRenderer* renderer = objects.back()->Add(new CMeshRenderer(), "CMeshRenderer");
    renderer->enabled = c.enabled;
    r.mMeshRenderers.push_back(renderer);
  }
  r.CullAndQueue(camera);

  std::vector<unsigned> order;
  while (!r.mDrawQueue.empty())
  {
    std::pop_heap(r.mDrawQueue.begin(), r.mDrawQueue.end(), Renderer::DrawOrderLess);
    order.push_back(r.mDrawQueue.back()->gameObject->GetID());
    r.mDrawQueue.pop_back();
  }
  // z 5 first, then the z 1 renderers by falling id.
  EXPECT_EQ(order, (std::vector<unsigned>{2, 9, 4, 3}));
}

// ------------------------------------------------------------- active camera

TEST(RendererActiveCamera, AFreedCameraIsForgotten)
{
  Renderer* r = Renderer::getInstance();
  TestObject keep(XMFLOAT3(0, 0, 0));
  CCamera* kept = keep.Add(new CCamera(), "CCamera");
  {
    TestObject gone(XMFLOAT3(0, 0, 0));
    CCamera* camera = gone.Add(new CCamera(), "CCamera");
    r->mActiveCamera = camera;
    r->mCameras = {kept, camera};
  }  // the camera is deleted with its object
  EXPECT_EQ(r->GetActiveCamera(), nullptr);
  EXPECT_EQ(r->mCameras, (std::vector<CCamera*>{kept}));

  r->mActiveCamera = kept;
  r->ForgetCamera(nullptr);
  EXPECT_EQ(r->GetActiveCamera(), kept);  // another camera going away leaves it
  r->mActiveCamera = nullptr;
  r->mCameras.clear();
}

// ------------------------------------------------------------- without device

TEST(RendererWithoutDevice, StartUpFailsSoftlyAndFramesDrawNothing)
{
  gConsoleEnabled = true;  // the log keeps its history only while the console is on
  ResetLogForTests();
  win32::SetMessageBoxesSuppressed(true);
  Renderer r;
  r.mDriverType = D3D_DRIVER_TYPE_NULL;  // a driver the device creation refuses
  r.Init(nullptr);

  EXPECT_FALSE(r.HasDevice());
  EXPECT_EQ(r.mSwapChain, nullptr);
  EXPECT_EQ(r.mAlphaBlendState, nullptr);
  EXPECT_EQ(r.mColorShader.Get(), nullptr);
  bool logged = false;
  for (const LogRecord& record : GetLogHistory())
    logged |= record.level == 3 && record.line.find("D3D11CreateDevice") != std::string::npos;
  EXPECT_TRUE(logged);
  gConsoleEnabled = false;

  // The engine keeps running: resizes and frames are harmless and the
  // per-frame queues do not grow.
  r.PushDebugLine({XMFLOAT3(0, 0, 0), XMFLOAT3(1, 1, 1), Color(1, 1, 1, 1)});
  TestObject cameraObject(XMFLOAT3(0, 0, 0));
  CCamera* camera = cameraObject.Add(new CCamera(), "CCamera");
  r.mCameras = {camera};
  r.mDebugDraw = true;
  r.OnResize();
  r.SetBlendMode(1);
  r.DrawFrame();

  EXPECT_TRUE(r.mDebugLines.empty());
  EXPECT_TRUE(r.mCameras.empty());
  EXPECT_EQ(r.mBlendMode, 1);
}
