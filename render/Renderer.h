#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/ISingleton.h"
#include "platform/d3d11/D3D11.h"
#include "platform/dxmath/DirectXMath.h"
#include "platform/win32/Win32.h"
#include "render/DebugLine.h"
#include "render/LightProperties.h"
#include "services/AssetHandle.h"

class CCamera;
class CLight;
class CMeshRenderer;
class Mesh;
class Shader;

// The blend modes a mesh or particle renderer picks with its `blendState`.
// Any other value behaves like BlendAlpha.
enum BlendMode : int
{
  BlendAlpha = 0,     // alpha blending with the depth test
  BlendAdditive = 1,  // additive blending without the depth test
};

// A mesh queued for the debug pass with its world matrix.
struct DebugMeshRecord
{
  Mesh* mesh;
  XMFLOAT4X4 world;
};

// The engine's one renderer: device, swap chain, the three effects every frame
// needs, and the per-frame drawing of the active state. Main thread only.
class Renderer : public ISingleton
{
public:
  // Vertex capacity of "DebugMesh"; a line takes three vertices.
  static constexpr unsigned kDebugMeshVertexCapacity = 500;

  static Renderer* getInstance();

  // Public so tests can own a renderer that never touches the singleton.
  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Start-up: device, swap chain, views, states, effects and input layout.
  void Init(HWND hwnd);
  bool InitDirect3D(HWND hwnd);
  // Rebuilds the size-dependent views after the window or resolution changed.
  void OnResize();
  // Draws the frame from the lists the state filled.
  void DrawFrame();
  void DrawScene();
  void CullAndQueue(CCamera* camera);
  // Heap order of the draw queue: far (larger z) pops first, then larger id.
  static bool DrawOrderLess(CMeshRenderer* a, CMeshRenderer* b);
  void DrawParticles(Shader* shader, CCamera* camera);

  ID3D11Device* GetD3D11Device() { return md3dDevice; }
  ID3D11DeviceContext* GetImmediateContext() { return mImmediateContext; }
  CCamera* GetActiveCamera() { return mActiveCamera; }
  // False when the device could not be created: nothing is drawn then.
  bool HasDevice() const { return md3dDevice != nullptr && mImmediateContext != nullptr; }

  // States, lights, debug lines and the post-process pass.
  void CreateRenderStates();
  void SetBlendMode(int mode);
  void SortLights();
  void SetLightVariables(Shader* shader);
  void PushDebugLine(const DebugLine& line);
  void BuildDebugMesh();
  void DrawDebug();
  void PostProcess();
  void UpdatePostProcessMatrix();
  void LoadEffects();
  void BuildInputLayout();

  // A camera going away (freed, or its state left the stack) must not stay
  // the active camera or linger in the frame's list.
  void ForgetCamera(CCamera* camera);

  // Steps of the passes above that need no device, shared with the tests.
  // Moves at most 166 lines (498 vertices) from `lines` into the emptied
  // mesh as degenerate triangles; the rest of the queue is dropped.
  static void FillDebugMesh(Mesh& mesh, std::deque<DebugLine>& lines);
  // The four-vertex composite quad whose texture starts at (us, vs).
  static void FillPostProcessQuad(Mesh& mesh, float us, float vs);
  // Pixels between the window edge and the centred resolution, x then y.
  static XMFLOAT2 LetterboxOffset(unsigned windowWidth, unsigned windowHeight, unsigned resolutionWidth,
                                  unsigned resolutionHeight);
  // Whether a light at `lightPos` reaches a camera at `eye` (XY plane only).
  static bool LightReaches(const XMFLOAT3& lightPos, float range, const XMFLOAT3& eye, float nearCornerDistance);
  // Copies the frame lights into the 100-record block the effects receive.
  void FillLightBlock(LightProperties (&block)[kMaxFrameLights]) const;
  // The cameras' textures in the order the composite binds them (slot 0 first).
  std::vector<ID3D11ShaderResourceView*> CollectCameraViews() const;

  ID3D11Device* md3dDevice = nullptr;
  ID3D11DeviceContext* mImmediateContext = nullptr;
  IDXGISwapChain* mSwapChain = nullptr;
  ID3D11Texture2D* mDepthStencilBuffer = nullptr;
  ID3D11RenderTargetView* mRenderTargetView = nullptr;
  ID3D11DepthStencilView* mDepthStencilView = nullptr;
  D3D11_VIEWPORT mViewport{};
  int mDriverType = 1;
  int mFeatureLevel = 0;
  unsigned m4xMsaaQuality = 0;
  bool mEnable4xMsaa = false;
  int mCurrentTopology = 0;
  bool mVSync = false;
  ID3D11InputLayout* mInputLayout = nullptr;
  AssetHandle<Shader> mPostProcessShader;
  AssetHandle<Shader> mDebugShader;
  AssetHandle<Shader> mColorShader;
  std::vector<CMeshRenderer*> mDrawQueue;
  std::vector<CMeshRenderer*> mMeshRenderers;
  std::vector<CCamera*> mCameras;
  CCamera* mActiveCamera = nullptr;
  std::vector<CLight*> mLights;
  std::vector<CLight*> mFrameLights;
  int mLightTypeCounts[4] = {0, 0, 0, 0};
  // mFrameLights as the effects read them, filled once per camera by SortLights.
  LightProperties mLightBlock[kMaxFrameLights]{};
  // Names this filling of mLightBlock, so an effect that holds it already is not sent it again.
  unsigned mLightBlockGeneration = 0;
  XMFLOAT4 mGlobalAmbient{1.0f, 1.0f, 1.0f, 1.0f};
  ID3D11BlendState* mAlphaBlendState = nullptr;
  ID3D11DepthStencilState* mDepthEnabledState = nullptr;
  ID3D11DepthStencilState* mDepthDisabledState = nullptr;
  ID3D11BlendState* mAdditiveBlendState = nullptr;
  std::deque<DebugMeshRecord> mDebugMeshes;
  std::deque<DebugLine> mDebugLines;
  bool mDebugDraw = false;
  XMFLOAT4X4 mPostProcessMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int mBlendMode = 0;

  // Running totals of what reached the device: mesh and font renderers drawn
  // (through at least one pass) and particles drawn. Benchmarks and tests
  // tell a frame that drew from one whose draws were skipped by them.
  uint64_t mRenderersDrawn = 0;
  uint64_t mParticlesDrawn = 0;

private:
  // One renderer of the draw queue with its draw-order key.
  struct QueuedDraw
  {
    float z;
    unsigned id;
    CMeshRenderer* renderer;
  };
  static_assert(sizeof(QueuedDraw) == sizeof(float) + sizeof(unsigned) + sizeof(CMeshRenderer*),
                "compared as bytes: no padding");
  // A camera's visible renderers as culling found them (in list order, with
  // their keys) and in draw order. The draw order is kept from frame to frame:
  // culling compares what it finds with what it found last time as it goes,
  // and only a camera whose renderers or keys changed is sorted again.
  struct CameraDrawOrder
  {
    const CCamera* camera = nullptr;
    std::vector<QueuedDraw> culled;
    std::vector<QueuedDraw> sorted;
  };
  std::vector<CameraDrawOrder> mCameraOrders;
  CameraDrawOrder& OrderFor(const CCamera* camera);
  // The renderers `camera` sees, into order.culled; true when they or their
  // keys differ from last time.
  bool CullRenderers(CCamera* camera, CameraDrawOrder& order);
  static void SortDrawOrder(CameraDrawOrder& order);
  // Culls for `camera` and sorts again when that changed anything: every
  // caller leaves culled and sorted in step for the next frame to compare.
  CameraDrawOrder& UpdateDrawOrder(CCamera* camera);
  // The lights within reach of `camera`, sorted by type, and their block.
  void ChooseLights(CCamera* camera);
  static void PrefetchAhead(const std::vector<QueuedDraw>& order, size_t i);
  // The composite's texture slots, bound and then emptied again.
  std::vector<ID3D11ShaderResourceView*> mCompositeViews;
  std::vector<ID3D11ShaderResourceView*> mNoViews;
  void CollectCameraViews(std::vector<ID3D11ShaderResourceView*>& views) const;
  void DrawRenderer(CMeshRenderer* renderer, CCamera* camera);
  void RestoreTrackedStates();
  void ReleaseViews();
  void ClearDepth();
  void ClearTarget(ID3D11RenderTargetView* view, const float rgba[4]);
};
