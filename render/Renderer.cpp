#include "render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <typeinfo>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/MathHelpers.h"
#include "core/Prefetch.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/D3DX11Effect.h"
#include "platform/d3d11/DxErr.h"
#include "render/CCamera.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleRenderer.h"
#include "render/MatAttribNode.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Shader.h"
#include "render/ShaderNode.h"
#include "services/AssetManager.h"

// A failed call is traced with this part's name, its line and its text; the step goes on.
#define RENDERER_HR(call) HR_TRACE("Renderer", call)

namespace
{
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr UINT kSampleMask = 0x00FFFFFF;

float DistanceXY(const XMFLOAT3& a, const XMFLOAT3& b)
{
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

CTransform* TransformOf(Component* component)
{
  if (!component || !component->gameObject)
    return nullptr;
  return component->gameObject->transform;
}

// What drawing a renderer reads first: the object's component list and
// transform pointer, and the material's node list.
void PrefetchRendererObject(CMeshRenderer* renderer)
{
  GameObject* object = renderer->gameObject;
  if (object)
  {
    PrefetchLines(&object->mComponents, sizeof(object->mComponents));
    PrefetchLines(&object->transform, sizeof(object->transform));
  }
  PrefetchLine(renderer->mMaterial.mMaterialData.mAttributes.data());
}

// Then the components, the transform's position and world matrix (the draw
// reads nothing else of it), and the nodes.
void PrefetchRendererParts(CMeshRenderer* renderer)
{
  if (GameObject* object = renderer->gameObject)
  {
    PrefetchLine(object->mComponents.data());
    if (CTransform* transform = object->transform)
    {
      PrefetchLines(&transform->position, sizeof(transform->position));
      PrefetchLines(&transform->mWorld, sizeof(transform->mWorld));
    }
  }
  for (MatAttribNode* node : renderer->mMaterial.mMaterialData.mAttributes)
    PrefetchLines(node, 128);
}

// The names a shader node compares on every draw live on the heap of their own.
void PrefetchShaderNames(CMeshRenderer* renderer)
{
  for (MatAttribNode* node : renderer->mMaterial.mMaterialData.mAttributes)
    // The node type first: a type_info compare of two other classes compares their names.
    if (node && node->mNodeType == NodeShader && typeid(*node) == typeid(ShaderNode))
    {
      const auto* shaderNode = static_cast<const ShaderNode*>(node);
      PrefetchLine(shaderNode->mShaderName.buffer);
    }
}
}  // namespace

// Every renderer, its object and its material sit apart on the heap, so the
// first touch of each would wait for memory: the draws a few places ahead are
// brought in while this one is drawn, each step reading only what the step
// before brought in (pointers are read as they are now, never kept).
void Renderer::PrefetchAhead(const std::vector<QueuedDraw>& order, size_t i)
{
  constexpr size_t kRenderer = 12, kObject = 8, kParts = 4, kNames = 2;
  const size_t n = order.size();
  if (i + kRenderer < n)
    PrefetchLines(order[i + kRenderer].renderer, sizeof(CMeshRenderer));
  if (i + kObject < n)
    PrefetchRendererObject(order[i + kObject].renderer);
  if (i + kParts < n)
    PrefetchRendererParts(order[i + kParts].renderer);
  if (i + kNames < n)
    PrefetchShaderNames(order[i + kNames].renderer);
}

namespace
{
// Pixels between the window and the centred resolution on each side.
XMFLOAT2 EngineLetterbox()
{
  Engine* engine = Engine::GetInstance();
  return Renderer::LetterboxOffset(engine->WindowWidth, engine->WindowHeight, engine->ResolutionWidth,
                                   engine->ResolutionHeight);
}
}  // namespace

Renderer* Renderer::getInstance()
{
  static Renderer* instance = new Renderer();
  return instance;
}

Renderer::Renderer() = default;

Renderer::~Renderer()
{
  ReleaseViews();
  ReleaseCOM(mInputLayout);
  ReleaseCOM(mAlphaBlendState);
  ReleaseCOM(mDepthEnabledState);
  ReleaseCOM(mDepthDisabledState);
  ReleaseCOM(mAdditiveBlendState);
  ReleaseCOM(mSwapChain);
  if (mImmediateContext)
    mImmediateContext->ClearState();
  ReleaseCOM(mImmediateContext);
  ReleaseCOM(md3dDevice);
}

void Renderer::ReleaseViews()
{
  ReleaseCOM(mRenderTargetView);
  ReleaseCOM(mDepthStencilView);
  ReleaseCOM(mDepthStencilBuffer);
}

// ------------------------------------------------------------------ start-up

void Renderer::Init(HWND hwnd)
{
  if (InitDirect3D(hwnd))
  {
    std::cout << "Direct3D was Initialized correctly!\nQuarn Engine ready to render kickass graphics" << std::endl;
  }
  mDebugDraw = false;
  // Without a device there is nothing to size, bind or compile: the engine
  // runs on and draws nothing.
  if (!HasDevice())
  {
    Log(3, "Renderer: no Direct3D device, nothing will be drawn");
    return;
  }

  OnResize();
  CreateRenderStates();
  mBlendMode = BlendAlpha;
  mImmediateContext->OMSetBlendState(mAlphaBlendState, nullptr, kSampleMask);
  mImmediateContext->OMSetDepthStencilState(mDepthEnabledState, 0);
  if (mCurrentTopology != D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST)
  {
    mCurrentTopology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    mImmediateContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  }
  LoadEffects();
  BuildInputLayout();

  float one = 1.0f;
  if (Shader* post = mPostProcessShader.Get())
  {
    post->SetRawValue("BlueCamValue", &one, sizeof(float));
    post->SetRawValue("RedCamValue", &one, sizeof(float));
  }
}

bool Renderer::InitDirect3D(HWND hwnd)
{
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
  D3D_FEATURE_LEVEL reached = D3D_FEATURE_LEVEL_10_0;
  HRESULT hr = D3D11CreateDevice(nullptr, static_cast<D3D_DRIVER_TYPE>(mDriverType), nullptr, 0, levels, 3,
                                 D3D11_SDK_VERSION, &md3dDevice, &reached, &mImmediateContext);
  if (FAILED(hr) || !md3dDevice || !mImmediateContext)
  {
    Log(3, "Renderer: D3D11CreateDevice failed");
    MessageBoxW(nullptr, L"D3D11CreateDevice Failed.", nullptr, MB_OK);
    ReleaseCOM(mImmediateContext);
    ReleaseCOM(md3dDevice);
    return false;
  }
  mFeatureLevel = reached;

  switch (reached)
  {
    case D3D_FEATURE_LEVEL_11_0:
      std::cout << "Direct3D Feature Level 11 supported." << std::endl;
      break;
    case D3D_FEATURE_LEVEL_10_1:
      std::cout << "Direct3D Feature Level 10.1 supported." << std::endl;
      break;
    case D3D_FEATURE_LEVEL_10_0:
      std::cout << "Direct3D Feature Level 10 supported." << std::endl;
      break;
    default:
      std::cout << "Nothing is supported!" << std::endl;
      // A device below 10.0 is no use to the passes: drop it like a failed one.
      ReleaseCOM(mImmediateContext);
      ReleaseCOM(md3dDevice);
      return false;
  }

  if (reached == D3D_FEATURE_LEVEL_11_0)
  {
    RENDERER_HR(md3dDevice->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &m4xMsaaQuality));
  }
  else
  {
    mEnable4xMsaa = false;
    m4xMsaaQuality = 0;
  }

  Engine* engine = Engine::GetInstance();
  DXGI_SWAP_CHAIN_DESC sd{};
  sd.BufferDesc.Width = engine->ResolutionWidth;
  sd.BufferDesc.Height = engine->ResolutionHeight;
  sd.BufferDesc.RefreshRate = {60, 1};
  sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  sd.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
  sd.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
  if (mEnable4xMsaa)
    sd.SampleDesc = {4, m4xMsaaQuality - 1};
  else
    sd.SampleDesc = {1, 0};
  sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT;
  sd.BufferCount = 1;
  sd.OutputWindow = hwnd;
  sd.Windowed = engine->mIsFullscreen ? 0 : 1;
  sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  sd.Flags = 0;

  IDXGIDevice* dxgiDevice = nullptr;
  IDXGIAdapter* dxgiAdapter = nullptr;
  IDXGIFactory* dxgiFactory = nullptr;
  RENDERER_HR(md3dDevice->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice)));
  if (dxgiDevice)
    RENDERER_HR(dxgiDevice->GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(&dxgiAdapter)));
  if (dxgiAdapter)
    RENDERER_HR(dxgiAdapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&dxgiFactory)));
  if (dxgiFactory)
    RENDERER_HR(dxgiFactory->CreateSwapChain(md3dDevice, &sd, &mSwapChain));
  ReleaseCOM(dxgiDevice);
  ReleaseCOM(dxgiAdapter);
  ReleaseCOM(dxgiFactory);
  return true;
}

void Renderer::OnResize()
{
  // Window messages arrive before start-up made the device, and a failed
  // start-up never makes one.
  if (!HasDevice() || !mSwapChain)
    return;
  Engine* engine = Engine::GetInstance();

  // The context lets go of the old views too, so the buffers can be resized.
  mImmediateContext->OMSetRenderTargets(0, nullptr, nullptr);
  ReleaseViews();
  RENDERER_HR(mSwapChain->ResizeBuffers(1, engine->WindowWidth, engine->WindowHeight, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  ID3D11Texture2D* backBuffer = nullptr;
  RENDERER_HR(mSwapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&backBuffer)));
  if (backBuffer)
    RENDERER_HR(md3dDevice->CreateRenderTargetView(backBuffer, nullptr, &mRenderTargetView));
  ReleaseCOM(backBuffer);

  D3D11_TEXTURE2D_DESC depthDesc{};
  depthDesc.Width = engine->WindowWidth;
  depthDesc.Height = engine->WindowHeight;
  depthDesc.MipLevels = 1;
  depthDesc.ArraySize = 1;
  depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  if (mEnable4xMsaa)
    depthDesc.SampleDesc = {4, m4xMsaaQuality - 1};
  else
    depthDesc.SampleDesc = {1, 0};
  depthDesc.Usage = D3D11_USAGE_DEFAULT;
  depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  depthDesc.CPUAccessFlags = 0;
  depthDesc.MiscFlags = 0;
  RENDERER_HR(md3dDevice->CreateTexture2D(&depthDesc, nullptr, &mDepthStencilBuffer));
  if (mDepthStencilBuffer)
    RENDERER_HR(md3dDevice->CreateDepthStencilView(mDepthStencilBuffer, nullptr, &mDepthStencilView));

  mImmediateContext->OMSetRenderTargets(1, &mRenderTargetView, mDepthStencilView);

  XMFLOAT2 offset = EngineLetterbox();
  mViewport.TopLeftX = offset.x;
  mViewport.TopLeftY = offset.y;
  mViewport.Width = static_cast<float>(engine->ResolutionWidth);
  mViewport.Height = static_cast<float>(engine->ResolutionHeight);
  mViewport.MinDepth = 0.0f;
  mViewport.MaxDepth = 1.0f;
  mImmediateContext->RSSetViewports(1, &mViewport);

  GSM* gsm = GSM::GetInstance();
  if (!gsm->mStates.empty() && gsm->GetTopState())
  {
    for (BaseState* state : gsm->mStates)
    {
      if (!state)
        continue;
      auto it = state->mPropertyTable.find("CCamera");
      if (it == state->mPropertyTable.end())
        continue;
      for (Component* component : it->second)
      {
        CCamera* camera = ListedCast<CCamera>(component);
        camera->UpdateProjection(engine->mAspectRatio);
        if (camera->mCamRenderTargetView)
        {
          camera->ReleaseRenderTarget();
          camera->CreateRenderTarget(engine->ResolutionWidth, engine->ResolutionHeight);
        }
      }
    }
  }
  UpdatePostProcessMatrix();
}

void Renderer::LoadEffects()
{
  AssetManager* assets = AssetManager::GetInstance();
  mPostProcessShader = assets->GetShader("PostProcessShader.fx");
  mDebugShader = assets->GetShader("debug.fx");
  mColorShader = assets->GetShader("QuarnColor.fx");
}

void Renderer::BuildInputLayout()
{
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD_ONE", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 28, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 36, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  Shader* color = mColorShader.Get();
  if (!HasDevice() || !color || !color->HasEffect() || !color->mTechnique)
  {
    Log(3, "Renderer: no input layout without \"QuarnColor.fx\"");
    return;
  }
  D3DX11_PASS_DESC passDesc{};
  ID3DX11EffectPass* pass = color->mTechnique->GetPassByIndex(0);
  if (!pass || FAILED(pass->GetDesc(&passDesc)))
    return;
  ReleaseCOM(mInputLayout);
  RENDERER_HR(md3dDevice->CreateInputLayout(elements, 4, passDesc.pIAInputSignature, passDesc.IAInputSignatureSize,
                                            &mInputLayout));
  mImmediateContext->IASetInputLayout(mInputLayout);
}

void Renderer::CreateRenderStates()
{
  if (!HasDevice())
    return;

  D3D11_DEPTH_STENCIL_DESC depth{};
  depth.DepthEnable = 0;
  depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  depth.DepthFunc = D3D11_COMPARISON_LESS;
  depth.StencilEnable = 0;
  depth.StencilReadMask = 0xFF;
  depth.StencilWriteMask = 0xFF;
  depth.FrontFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
  depth.FrontFace.StencilDepthFailOp = D3D11_STENCIL_OP_KEEP;
  depth.FrontFace.StencilPassOp = D3D11_STENCIL_OP_REPLACE;
  depth.FrontFace.StencilFunc = D3D11_COMPARISON_ALWAYS;
  depth.BackFace = depth.FrontFace;
  RENDERER_HR(md3dDevice->CreateDepthStencilState(&depth, &mDepthDisabledState));
  depth.DepthEnable = 1;
  depth.StencilEnable = 1;
  RENDERER_HR(md3dDevice->CreateDepthStencilState(&depth, &mDepthEnabledState));

  D3D11_BLEND_DESC blend{};
  blend.AlphaToCoverageEnable = 0;
  blend.IndependentBlendEnable = 0;
  D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[0];
  target.BlendEnable = 1;
  target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
  target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  target.BlendOp = D3D11_BLEND_OP_ADD;
  target.SrcBlendAlpha = D3D11_BLEND_ONE;
  target.DestBlendAlpha = D3D11_BLEND_ZERO;
  target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
  target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  RENDERER_HR(md3dDevice->CreateBlendState(&blend, &mAlphaBlendState));
  target.SrcBlend = D3D11_BLEND_ONE;
  target.DestBlend = D3D11_BLEND_ONE;
  target.SrcBlendAlpha = D3D11_BLEND_ONE;
  target.DestBlendAlpha = D3D11_BLEND_ONE;
  RENDERER_HR(md3dDevice->CreateBlendState(&blend, &mAdditiveBlendState));
}

// -------------------------------------------------------------------- states

void Renderer::SetBlendMode(int mode)
{
  if (mode == mBlendMode)
    return;
  if (mode == BlendAdditive)
  {
    if (mImmediateContext)
    {
      const float factor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      mImmediateContext->OMSetDepthStencilState(mDepthDisabledState, 0);
      mImmediateContext->OMSetBlendState(mAdditiveBlendState, factor, kSampleMask);
    }
    mBlendMode = BlendAdditive;
    return;
  }
  if (mImmediateContext)
  {
    mImmediateContext->OMSetDepthStencilState(mDepthEnabledState, 0);
    mImmediateContext->OMSetBlendState(mAlphaBlendState, nullptr, kSampleMask);
  }
  mBlendMode = BlendAlpha;
}

// --------------------------------------------------------------------- frame

void Renderer::DrawFrame()
{
  if (!HasDevice())
  {
    // Nothing can be drawn; keep the per-frame queues from growing.
    mDebugLines.clear();
    mCameras.clear();
    return;
  }
  if (mDebugDraw)
  {
    const XMFLOAT3 origin(0.0f, 0.0f, 0.0f);
    PushDebugLine({origin, XMFLOAT3(1.0f, 0.0f, 0.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)});
    PushDebugLine({origin, XMFLOAT3(0.0f, 1.0f, 0.0f), Color(1.0f, 0.0f, 0.0f, 1.0f)});
    PushDebugLine({origin, XMFLOAT3(0.0f, 0.0f, 1.0f), Color(0.0f, 1.0f, 0.0f, 1.0f)});
  }
  DrawScene();
  PostProcess();
  if (mDebugDraw)
    DrawDebug();
  mCameras.clear();
}

void Renderer::ClearDepth()
{
  if (mDepthStencilView)
    mImmediateContext->ClearDepthStencilView(mDepthStencilView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
}

void Renderer::ClearTarget(ID3D11RenderTargetView* view, const float rgba[4])
{
  if (view)
    mImmediateContext->ClearRenderTargetView(view, rgba);
}

void Renderer::DrawScene()
{
  if (!mActiveCamera)
  {
    ClearTarget(mRenderTargetView, kBlack);
    return;
  }
  for (CCamera* camera : mCameras)
  {
    GameObject* object = camera->gameObject;
    bool stateActive = object && (!object->mState || object->mState->active);
    if (!camera->enabled || !stateActive)
    {
      if (camera->mClearDepthBuffer)
        ClearDepth();
      ClearTarget(camera->mCamRenderTargetView, kBlack);
      continue;
    }
    mActiveCamera = camera;

    // The targets are bound before they are cleared (the clears touch
    // only their own views, so the order changes no pixel): the device
    // then clears them as the start of the camera's drawing.
    const float clear[4] = {camera->mClearColor.r, camera->mClearColor.g, camera->mClearColor.b, camera->mClearColor.a};
    if (camera->mCamRenderTargetView)
    {
      mImmediateContext->OMSetRenderTargets(1, &camera->mCamRenderTargetView, mDepthStencilView);
      ClearTarget(camera->mCamRenderTargetView, clear);
    }
    else
    {
      mImmediateContext->OMSetRenderTargets(1, &mRenderTargetView, mDepthStencilView);
      if (camera->mClearrFrameBuffer)
        ClearTarget(mRenderTargetView, clear);
    }
    if (camera->mClearDepthBuffer)
      ClearDepth();

    camera->UpdateViewMatrix();
    // The renderers in reach in the order DrawOrderLess gives (greatest
    // first), kept from last frame when they and their keys are as they were;
    // then the lights in reach.
    const std::vector<QueuedDraw>& sorted = UpdateDrawOrder(camera).sorted;
    ChooseLights(camera);
    mDrawQueue.clear();
    for (size_t i = 0; i < sorted.size(); ++i)
    {
      PrefetchAhead(sorted, i);
      DrawRenderer(sorted[i].renderer, camera);
    }

    DrawParticles(mColorShader.Get(), camera);
  }
}

Renderer::CameraDrawOrder& Renderer::OrderFor(const CCamera* camera)
{
  for (CameraDrawOrder& order : mCameraOrders)
    if (order.camera == camera)
      return order;
  mCameraOrders.emplace_back();
  mCameraOrders.back().camera = camera;
  return mCameraOrders.back();
}

Renderer::CameraDrawOrder& Renderer::UpdateDrawOrder(CCamera* camera)
{
  CameraDrawOrder& order = OrderFor(camera);
  if (CullRenderers(camera, order))
    SortDrawOrder(order);
  return order;
}

void Renderer::SortDrawOrder(CameraDrawOrder& order)
{
  order.sorted = order.culled;
  std::sort(order.sorted.begin(), order.sorted.end(),
            [](const QueuedDraw& a, const QueuedDraw& b) { return a.z != b.z ? a.z > b.z : a.id > b.id; });
}

void Renderer::DrawRenderer(CMeshRenderer* renderer, CCamera* camera)
{
  Mesh* mesh = renderer->mMesh.Get();
  // Nothing to draw, and no topology to set, without a mesh.
  if (!mesh)
    return;
  if (mesh->mPrimitiveType != mCurrentTopology)
  {
    mCurrentTopology = mesh->mPrimitiveType;
    mImmediateContext->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(mCurrentTopology));
  }
  // Index loop: a component's Draw may add components to its object.
  std::vector<Component*>& components = renderer->gameObject->mComponents;
  for (size_t i = 0; i < components.size(); ++i)
    components[i]->Draw();

  // An empty material is rebuilt before anything asks it for its shader:
  // that question alone would add a lone shader node and keep it unbuilt.
  Material& material = renderer->mMaterial;
  if (material.mMaterialData.mAttributes.empty())
    material.RebuildAttributes();
  renderer->UpdateShaderVariables(camera);

  Shader* shader = material.GetShader();
  for (MatAttribNode* node : material.mMaterialData.mAttributes)
    node->Apply(shader);

  mesh->Bind(mImmediateContext);
  if (!shader)
    return;
  SetLightVariables(shader);
  ID3D11DeviceContext* context = mImmediateContext;
  if (shader->DrawPasses(context, [mesh, context] { mesh->Draw(context); }) != 0)
    ++mRenderersDrawn;
}

void Renderer::CullAndQueue(CCamera* camera)
{
  const CameraDrawOrder& order = UpdateDrawOrder(camera);
  // The heap DrawOrderLess orders, built on the keys culling read.
  std::vector<QueuedDraw> heap = order.culled;
  std::make_heap(heap.begin(), heap.end(),
                 [](const QueuedDraw& a, const QueuedDraw& b) { return a.z != b.z ? a.z < b.z : a.id < b.id; });
  mDrawQueue.clear();
  for (const QueuedDraw& queued : heap)
    mDrawQueue.push_back(queued.renderer);
  ChooseLights(camera);
}

bool Renderer::CullRenderers(CCamera* camera, CameraDrawOrder& order)
{
  const float a = camera->mAspect;
  const float f = camera->mFoVmodifier;
  const float R = std::max(f + a, (f + a) * a);

  // The point the camera's view, eye and picks are built from.
  const XMFLOAT3 c = camera->GetEyePosition();
  std::vector<QueuedDraw>& culled = order.culled;
  const size_t before = culled.size();
  size_t n = 0;
  bool changed = false;
  for (CMeshRenderer* renderer : mMeshRenderers)
  {
    if (!renderer || !renderer->enabled)
      continue;
    CTransform* transform = TransformOf(renderer);
    if (!transform)
      continue;
    XMFLOAT2 extent = renderer->GetExtent();
    const float r = std::max(a * extent.x, extent.y);
    XMFLOAT3 o = transform->GetGlobalPosition();
    const float dx = c.x - o.x;
    const float dy = c.y - o.y;
    if (dx * dx + dy * dy > (r + R) * (r + R))
      continue;
    // Compared where it would be written: an unchanged scene reads last
    // frame's list and writes nothing.
    const QueuedDraw queued{o.z, renderer->gameObject->GetID(), renderer};
    if (n < before)
    {
      if (std::memcmp(&culled[n], &queued, sizeof(queued)) != 0)
      {
        culled[n] = queued;
        changed = true;
      }
    }
    else
    {
      culled.push_back(queued);
      changed = true;
    }
    ++n;
  }
  if (n != culled.size())
  {
    culled.resize(n);
    changed = true;
  }
  return changed;
}

void Renderer::ChooseLights(CCamera* camera)
{
  mFrameLights.clear();
  const XMFLOAT3& eye = camera->mFrustum.mEyePosition;
  const XMFLOAT4& corner = camera->mFrustum.mCorners[0];
  const float nearCornerDistance = DistanceXY(eye, XMFLOAT3(corner.x, corner.y, corner.z));
  for (CLight* light : mLights)
  {
    if (!light || !light->enabled)
      continue;
    CTransform* transform = TransformOf(light);
    if (!transform)
      continue;
    // The effects take at most this many lights.
    if (mFrameLights.size() >= kMaxFrameLights)
      break;
    // Measured from where the effects are told it lights from.
    if (LightReaches(light->GetLightPosition(), light->mRange, eye, nearCornerDistance))
      mFrameLights.push_back(light);
  }
  SortLights();
}

bool Renderer::DrawOrderLess(CMeshRenderer* a, CMeshRenderer* b)
{
  const float za = a->gameObject->transform->GetGlobalPosition().z;
  const float zb = b->gameObject->transform->GetGlobalPosition().z;
  if (za != zb)
    return za < zb;
  return a->gameObject->GetID() < b->gameObject->GetID();
}

void Renderer::DrawParticles(Shader* shader, CCamera* camera) { CParticleRenderer::DrawAll(shader, camera); }

void Renderer::ForgetCamera(CCamera* camera)
{
  if (mActiveCamera == camera)
    mActiveCamera = nullptr;
  mCameras.erase(std::remove(mCameras.begin(), mCameras.end(), camera), mCameras.end());
  mCameraOrders.erase(std::remove_if(mCameraOrders.begin(), mCameraOrders.end(),
                                     [camera](const CameraDrawOrder& order) { return order.camera == camera; }),
                      mCameraOrders.end());
}

// -------------------------------------------------------------------- lights

bool Renderer::LightReaches(const XMFLOAT3& lightPos, float range, const XMFLOAT3& eye, float nearCornerDistance)
{
  return DistanceXY(lightPos, eye) < range + nearCornerDistance;
}

void Renderer::SortLights()
{
  std::sort(mFrameLights.begin(), mFrameLights.end(),
            [](CLight* a, CLight* b) { return a->mLightType < b->mLightType; });
  std::fill(std::begin(mLightTypeCounts), std::end(mLightTypeCounts), 0);
  for (CLight* light : mFrameLights)
  {
    if (light->mLightType >= 0 && light->mLightType <= 2)
      ++mLightTypeCounts[light->mLightType];
    ++mLightTypeCounts[3];
  }
  // Every draw of this camera hands the same block over.
  FillLightBlock(mLightBlock);
  static unsigned sGenerations = 0;
  mLightBlockGeneration = ++sGenerations;
}

void Renderer::FillLightBlock(LightProperties (&block)[kMaxFrameLights]) const
{
  std::memset(block, 0, sizeof(block));
  const size_t count = std::min<size_t>(mFrameLights.size(), kMaxFrameLights);
  for (size_t i = 0; i < count; ++i)
    block[i] = mFrameLights[i]->GetLightProperties();
}

void Renderer::SetLightVariables(Shader* shader)
{
  if (!shader)
    return;
  // Every draw of a camera hands over the same values: an effect that holds
  // this filling of the block (and so these counts) and this ambient colour
  // is not sent them again.
  static_assert(sizeof(shader->mLightAmbient) == sizeof(mGlobalAmbient));
  const bool sameAmbient = std::memcmp(shader->mLightAmbient, &mGlobalAmbient, sizeof(mGlobalAmbient)) == 0;
  if (mLightBlockGeneration != 0 && shader->mLightBlockGeneration == mLightBlockGeneration && sameAmbient)
    return;
  const Shader::LightVariables& v = shader->GetLightVariables();
  Shader::WriteRawValue(v.globalAmbient, &mGlobalAmbient, sizeof(mGlobalAmbient));
  std::memcpy(shader->mLightAmbient, &mGlobalAmbient, sizeof(mGlobalAmbient));
  // The 8000-byte block only when this effect does not hold this filling yet.
  if (mLightBlockGeneration == 0 || shader->mLightBlockGeneration != mLightBlockGeneration)
  {
    Shader::WriteRawValue(v.lightComponents, mLightBlock, sizeof(mLightBlock));
    shader->mLightBlockGeneration = mLightBlockGeneration;
  }
  Shader::WriteRawValue(v.numLights, mLightTypeCounts, sizeof(mLightTypeCounts));
}

// --------------------------------------------------------------- debug lines

void Renderer::PushDebugLine(const DebugLine& line) { mDebugLines.push_back(line); }

void Renderer::FillDebugMesh(Mesh& mesh, std::deque<DebugLine>& lines)
{
  mesh.Clear();
  unsigned n = 0;
  while (!lines.empty())
  {
    DebugLine line = lines.front();
    lines.pop_front();
    if (n + 3 > kDebugMeshVertexCapacity)
      continue;
    const XMFLOAT3 ends[3] = {line.start, line.end, line.end};
    for (const XMFLOAT3& p : ends)
    {
      Vertex v;
      v.mPosition = p;
      v.mColor = line.color;
      v.mTextureCoords = XMFLOAT2(0.0f, 0.0f);
      v.mNormal = XMFLOAT3(0.0f, 0.0f, 0.0f);
      mesh.AddVertex(v);
    }
    mesh.AddIndex(static_cast<int>(n));
    mesh.AddIndex(static_cast<int>(n + 1));
    mesh.AddIndex(static_cast<int>(n + 2));
    n += 3;
  }
}

void Renderer::BuildDebugMesh()
{
  AssetHandle<Mesh> handle = AssetManager::GetInstance()->GetMesh("DebugMesh");
  Mesh* mesh = handle.Get();
  if (!mesh)
  {
    mDebugLines.clear();
    return;
  }
  FillDebugMesh(*mesh, mDebugLines);
  mesh->Commit(md3dDevice);
  if (mDebugDraw)
    mDebugMeshes.push_back({mesh, Matrix4Identity()});
}

void Renderer::DrawDebug()
{
  BuildDebugMesh();
  if (mDebugMeshes.empty())
    return;
  DebugMeshRecord record = mDebugMeshes.front();
  mDebugMeshes.pop_front();

  Shader* debug = mDebugShader.Get();
  XMMATRIX world = XMLoadFloat4x4(&record.world);
  const XMFLOAT4X4 invTranspose = MatrixInverseTranspose(record.world);

  for (CCamera* camera : mCameras)
  {
    mImmediateContext->OMSetDepthStencilState(mDepthDisabledState, 0);
    ClearDepth();
    if (!camera->enabled || !debug)
      continue;
    record.mesh->Bind(mImmediateContext);
    XMFLOAT4X4 viewProj = camera->GetViewProj();
    XMFLOAT4X4 wvp;
    XMStoreFloat4x4(&wvp, XMMatrixMultiply(world, XMLoadFloat4x4(&viewProj)));
    debug->SetMatrix("gWorld", &record.world.m[0][0]);
    debug->SetMatrix("gWorldViewProj", &wvp.m[0][0]);
    debug->SetMatrix("gWorldInvTranspose", &invTranspose.m[0][0]);
    debug->DrawPasses(mImmediateContext, [&] { record.mesh->Draw(mImmediateContext); });
  }

  // The pass above left the depth test off behind SetBlendMode's back.
  RestoreTrackedStates();
}

void Renderer::RestoreTrackedStates()
{
  // Binds the states of the tracked mode again, so a renderer whose mode is
  // unchanged (SetBlendMode returns early) still draws with its own states.
  const int tracked = mBlendMode;
  mBlendMode = -1;
  SetBlendMode(tracked);
}

// -------------------------------------------------------------- post-process

XMFLOAT2 Renderer::LetterboxOffset(unsigned windowWidth, unsigned windowHeight, unsigned resolutionWidth,
                                   unsigned resolutionHeight)
{
  // Whole pixels, halved as the cameras' viewports are (an odd border puts its
  // extra pixel on the far side), so the composite samples texel centres.
  unsigned ox = 0;
  unsigned oy = 0;
  if (windowHeight == resolutionHeight && windowWidth > resolutionWidth)
    ox = (windowWidth - resolutionWidth) / 2;
  if (windowWidth == resolutionWidth && windowHeight > resolutionHeight)
    oy = (windowHeight - resolutionHeight) / 2;
  return XMFLOAT2(static_cast<float>(ox), static_cast<float>(oy));
}

std::vector<ID3D11ShaderResourceView*> Renderer::CollectCameraViews() const
{
  std::vector<ID3D11ShaderResourceView*> views;
  CollectCameraViews(views);
  return views;
}

void Renderer::CollectCameraViews(std::vector<ID3D11ShaderResourceView*>& views) const
{
  views.clear();
  for (CCamera* camera : mCameras)
  {
    if (camera->mCamRenderTargetView)
      views.push_back(camera->mShaderResourceView);
  }
}

void Renderer::FillPostProcessQuad(Mesh& mesh, float us, float vs)
{
  mesh.Clear();
  struct Corner
  {
    float x, y, u, v;
  };
  const Corner corners[4] = {
      {-0.5f, 0.5f, us, vs}, {0.5f, 0.5f, 1.0f, vs}, {-0.5f, -0.5f, us, 1.0f}, {0.5f, -0.5f, 1.0f, 1.0f}};
  for (const Corner& c : corners)
  {
    Vertex v;
    v.mPosition = XMFLOAT3(c.x, c.y, -0.5f);
    v.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    v.mTextureCoords = XMFLOAT2(c.u, c.v);
    v.mNormal = XMFLOAT3(0.0f, 0.0f, 0.0f);
    mesh.AddVertex(v);
  }
  for (int index : {2, 0, 1, 2, 1, 3})
    mesh.AddIndex(index);
}

void Renderer::PostProcess()
{
  // Filled in place: the frame allocates nothing here once the vectors grew.
  std::vector<ID3D11ShaderResourceView*>& views = mCompositeViews;
  CollectCameraViews(views);
  if (views.empty())
    return;

  mImmediateContext->OMSetRenderTargets(1, &mRenderTargetView, mDepthStencilView);
  ClearTarget(mRenderTargetView, kBlack);
  ClearDepth();

  Engine* engine = Engine::GetInstance();
  XMFLOAT2 offset = EngineLetterbox();
  const float us = offset.x / (static_cast<float>(engine->ResolutionWidth) + offset.x);
  const float vs = offset.y / (static_cast<float>(engine->ResolutionHeight) + offset.y);

  AssetHandle<Mesh> handle = AssetManager::GetInstance()->GetMesh("PPSQuad.mesh");
  Mesh* quad = handle.Get();
  Shader* post = mPostProcessShader.Get();
  if (!quad || !post)
    return;
  FillPostProcessQuad(*quad, us, vs);
  quad->Commit(md3dDevice);

  quad->Bind(mImmediateContext);
  post->SetMatrix("gWorldViewProj", &mPostProcessMatrix.m[0][0]);
  const UINT count = static_cast<UINT>(views.size());
  // The composite reads only the slots that hold a camera's texture.
  const int cameraCount = static_cast<int>(count);
  post->SetRawValue("gCameraCount", &cameraCount, sizeof(cameraCount));
  post->DrawPasses(mImmediateContext, [&] {
    mImmediateContext->PSSetShaderResources(0, count, views.data());
    quad->Draw(mImmediateContext);
  });
  // The camera textures are render targets again next frame.
  mNoViews.assign(views.size(), nullptr);
  mImmediateContext->PSSetShaderResources(0, count, mNoViews.data());
  // The composite's pass may bind blend and depth states of its own.
  RestoreTrackedStates();
}

void Renderer::UpdatePostProcessMatrix()
{
  BaseState* top = GSM::GetInstance()->GetTopState();
  if (top)
  {
    auto it = top->mPropertyTable.find("CCamera");
    if (it == top->mPropertyTable.end() || it->second.empty())
      return;
    CCamera* camera = ListedCast<CCamera>(it->second.front());
    CTransform* transform = TransformOf(camera);
    // The quad is drawn through the camera's projection alone, not its view:
    // it stays in front of the lens wherever the camera's object stands, so
    // its own z, not counted from any parent, sets the quad's depth.
    const float z = transform ? transform->position.z : 0.0f;
    XMMATRIX s = XMMatrixScaling(camera->mAspect * camera->mNearWindowHeight, camera->mNearWindowHeight, 1.0f);
    XMMATRIX t = XMMatrixTranslation(0.0f, 0.0f, -z);
    XMStoreFloat4x4(&mPostProcessMatrix, XMMatrixMultiply(XMMatrixMultiply(s, t), XMLoadFloat4x4(&camera->mProj)));
    return;
  }
  const float aspect = Engine::GetInstance()->mAspectRatio;
  XMMATRIX s = XMMatrixScaling(10.0f * aspect, 10.0f, 1.0f);
  XMMATRIX t = XMMatrixTranslation(0.0f, 0.0f, 3.0f);
  XMMATRIX p = XMMatrixOrthographicLH(10.0f * aspect, 10.0f, 1.0f, 1000.0f);
  XMStoreFloat4x4(&mPostProcessMatrix, XMMatrixMultiply(XMMatrixMultiply(s, t), p));
}
