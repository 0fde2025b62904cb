/*
 * Implements the camera component. Each Update brings the render texture in line with
 * RenderToTexture. It rebuilds the projection from the engine's aspect ratio: a box when
 * mActiveProj is 0, a perspective lens otherwise. It rebuilds the view volume from that
 * projection, then, if DispatchClickMessages is set, sends mouse messages to the picked object.
 * mView changes only in UpdateViewMatrix, which Update does not call. ViewProj caches mView x
 * mProj under a serial shared by all cameras, and the view-volume tests read the planes
 * BuildFrustum last wrote.
 */
#include "render/CCamera.h"

#include <cmath>
#include <cstring>

#include "core/Engine.h"
#include "core/MathHelpers.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "render/ScenePicker.h"
#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/DxErr.h"
#include "render/Renderer.h"
#include "services/InputManager.h"

namespace
{

// Signed distance from p to the plane, exact when the normal is unit length as PlaneFromPoints
// makes it; negative on the side away from the normal, which for the frustum planes is the inside.
float PlaneDistance(const XMFLOAT4& plane, const XMFLOAT3& p)
{
  return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// The letterbox border the window adds around the resolution on one axis.
unsigned LetterboxOffset(unsigned window, unsigned resolution, unsigned otherWindow, unsigned otherResolution)
{
  // Only the axis the window overfills gets a border, and only when the other axis matches
  // exactly; e.g. window 1920 x 1080 for resolution 1600 x 1080 gives (1920 - 1600) / 2 = 160 for
  // width and 0 for height. The window > resolution test also keeps the unsigned subtraction from
  // wrapping.
  if (otherWindow == otherResolution && window > resolution)
    return (window - resolution) / 2;
  return 0;
}

}  // namespace

XMFLOAT4 PlaneFromPoints(const XMFLOAT4& a, const XMFLOAT4& b, const XMFLOAT4& c)
{
  const XMVECTOR va = XMVectorSet(a.x, a.y, a.z, 0.0f);
  const XMVECTOR vb = XMVectorSet(b.x, b.y, b.z, 0.0f);
  const XMVECTOR vc = XMVectorSet(c.x, c.y, c.z, 0.0f);
  const XMVECTOR n = XMVector3Normalize(XMVector3Cross(vc - va, vb - va));
  XMFLOAT4 plane;
  XMStoreFloat4(&plane, n);
  // d places a on the plane, n . a + d = 0, and overwrites the w the store above left.
  plane.w = -XMVectorGetX(XMVector3Dot(n, va));
  return plane;
}

CCamera::CCamera() : mView(Matrix4Identity()), mProj(Matrix4Identity()) {}

CCamera::~CCamera()
{
  ReleaseRenderTarget();
  // The renderer must never keep drawing or handing out a freed camera.
  Renderer::getInstance()->ForgetCamera(this);
}

void CCamera::SetDefaults()
{
  ReleaseRenderTarget();
  mFoVmodifier = 4.5f;
  mCamIndex = 0;
  mClearrFrameBuffer = true;
  mClearDepthBuffer = true;
  mActiveProj = 0;
  mClearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
  // ReleaseRenderTarget above cleared both flags; setting RenderToTexture back to true while
  // mRenderTargetApplied stays false makes the next Update see a mismatch and create a fresh
  // texture.
  RenderToTexture = true;
  DispatchClickMessages = true;
  mRight = XMFLOAT3(1.0f, 0.0f, 0.0f);
  mUp = XMFLOAT3(0.0f, 1.0f, 0.0f);
  mLook = XMFLOAT3(0.0f, 0.0f, 1.0f);
  mRenderTargetApplied = false;
  myType = ClassName();
}

void CCamera::Initialize()
{
  Engine* engine = Engine::GetInstance();
  UpdateProjection(engine->mAspectRatio);
  CreateRenderTarget(engine->ResolutionWidth, engine->ResolutionHeight);
}

void CCamera::Update()
{
  // The flags differ only after RenderToTexture is edited or reset; creating or releasing here
  // realigns them, and the assignment below records the applied state.
  if (RenderToTexture != mRenderTargetApplied)
  {
    if (RenderToTexture)
    {
      Engine* engine = Engine::GetInstance();
      CreateRenderTarget(engine->ResolutionWidth, engine->ResolutionHeight);
    }
    else
    {
      ReleaseRenderTarget();
    }
    mRenderTargetApplied = RenderToTexture;
  }
  UpdateProjection(Engine::GetInstance()->mAspectRatio);
  if (DispatchClickMessages)
    DispatchMouse();
}

void CCamera::DispatchMouse()
{
  InputManager* input = InputManager::GetInstance();
  XMFLOAT4 dir = ScreenToView(static_cast<float>(input->GetMouseX()), static_cast<float>(input->GetMouseY()));
  dir.w = 1.0f;
  const XMFLOAT3 eye = GetEyePosition();
  const XMVECTOR origin = XMVectorSet(eye.x, eye.y, eye.z, 1.0f);
  GameObject* picked = PickSceneObject(origin, XMLoadFloat4(&dir));
  if (!picked)
    return;
  // Enter is sent on every frame the cursor lies over an object, not only the first, with this
  // camera's object as the argument.
  picked->DispatchMouseEnter(gameObject);
  if (input->GetTriggered(0, "MouseLClick") != 1.0f)
    return;
  const size_t count = picked->mComponents.size();
  // A handler may add or remove components; the loop stops as soon as the count differs from the
  // one taken before it, so the index never runs past the vector.
  for (size_t i = 0; i < count && picked->mComponents.size() == count; ++i)
    picked->mComponents[i]->OnMouseClick(gameObject);
}

void CCamera::Free() {}

Component* CCamera::Clone() { return CloneComponent(*this); }

void CCamera::CopyFrom(const CCamera& other)
{
  // Copies settings, lens and matrices, but not the texture and view pointers, the frustum, the
  // cached product or mRenderTargetApplied, so this camera keeps its own GPU resources and its own
  // flags decide in its next Update whether it creates a texture.
  mFoVmodifier = other.mFoVmodifier;
  mClearColor = other.mClearColor;
  mActiveProj = other.mActiveProj;
  mCamIndex = other.mCamIndex;
  mClearDepthBuffer = other.mClearDepthBuffer;
  mClearrFrameBuffer = other.mClearrFrameBuffer;
  mUp = other.mUp;
  mRight = other.mRight;
  mLook = other.mLook;
  mFovY = other.mFovY;
  mNearZ = other.mNearZ;
  mFarZ = other.mFarZ;
  mAspect = other.mAspect;
  mNearWindowHeight = other.mNearWindowHeight;
  mFarWindowHeight = other.mFarWindowHeight;
  mView = other.mView;
  mProj = other.mProj;
  RenderToTexture = other.RenderToTexture;
  DispatchClickMessages = other.DispatchClickMessages;
  enabled = other.enabled;
  myType = other.myType;
}

XMFLOAT3 CCamera::GetEyePosition() const
{
  if (gameObject && gameObject->transform)
    return gameObject->transform->GetGlobalPosition();
  return XMFLOAT3(0.0f, 0.0f, 0.0f);
}

void CCamera::UpdateProjection(float aspect)
{
  if (mActiveProj != 0)
  {
    SetLens(aspect, mFoVmodifier * XM_PIDIV4, 1.0f, 1000.0f);
  }
  else
  {
    mAspect = aspect;
    mFovY = XM_PI;
    // Box projection: the view is 2 x mFoVmodifier units tall and aspect times that wide at every
    // depth; the default 4.5 at 16:9 gives 9 x 16, so m[0][0] = 2 / 16 = 0.125 and m[1][1] = 2 /
    // 9, while depth maps as (z - 1) / 999.
    const float h = 2.0f * mFoVmodifier;
    mNearWindowHeight = h;
    mFarWindowHeight = h;
    mNearZ = 1.0f;
    mFarZ = 1000.0f;
    mProj = Matrix4Identity();
    mProj.m[0][0] = 2.0f / (h * aspect);
    mProj.m[1][1] = 2.0f / h;
    mProj.m[2][2] = 1.0f / 999.0f;
    mProj.m[3][2] = -1.0f / 999.0f;
  }
  BuildFrustum();
}

void CCamera::SetLens(float aspect, float fovY, float nearZ, float farZ)
{
  mAspect = aspect;
  mFovY = fovY;
  mNearZ = nearZ;
  mFarZ = farZ;
  mNearWindowHeight = 2.0f * nearZ * std::tan(0.5f * fovY);
  mFarWindowHeight = 2.0f * farZ * std::tan(0.5f * fovY);
  // c is cot(fovY / 2); with m[2][3] = 1 the output w takes view z, and the z row maps nearZ to 0
  // and farZ to 1 after the divide.
  const float c = std::cos(0.5f * fovY) / std::sin(0.5f * fovY);
  mProj = XMFLOAT4X4();
  mProj.m[0][0] = c / aspect;
  mProj.m[1][1] = c;
  mProj.m[2][2] = farZ / (farZ - nearZ);
  mProj.m[2][3] = 1.0f;
  mProj.m[3][2] = -nearZ * farZ / (farZ - nearZ);
}

void CCamera::UpdateViewMatrix()
{
  // Up is rebuilt as look x right and right as up x look, so the old mUp is discarded and right
  // comes out unit length without its own normalise.
  const XMVECTOR L = XMVector3Normalize(XMLoadFloat3(&mLook));
  const XMVECTOR U = XMVector3Normalize(XMVector3Cross(L, XMLoadFloat3(&mRight)));
  const XMVECTOR R = XMVector3Cross(U, L);
  XMStoreFloat3(&mLook, L);
  XMStoreFloat3(&mUp, U);
  XMStoreFloat3(&mRight, R);

  const XMFLOAT3 pos = GetEyePosition();
  const XMVECTOR P = XMLoadFloat3(&pos);
  const float x = -XMVectorGetX(XMVector3Dot(P, R));
  const float y = -XMVectorGetX(XMVector3Dot(P, U));
  const float z = -XMVectorGetX(XMVector3Dot(P, L));

  mView.m[0][0] = mRight.x;
  mView.m[0][1] = mUp.x;
  mView.m[0][2] = mLook.x;
  mView.m[0][3] = 0.0f;
  mView.m[1][0] = mRight.y;
  mView.m[1][1] = mUp.y;
  mView.m[1][2] = mLook.y;
  mView.m[1][3] = 0.0f;
  mView.m[2][0] = mRight.z;
  mView.m[2][1] = mUp.z;
  mView.m[2][2] = mLook.z;
  mView.m[2][3] = 0.0f;
  mView.m[3][0] = x;
  mView.m[3][1] = y;
  mView.m[3][2] = z;
  mView.m[3][3] = 1.0f;
}

XMFLOAT4X4 CCamera::GetViewProj() const
{
  unsigned serial = 0;
  return ViewProj(&serial);
}

const XMFLOAT4X4& CCamera::ViewProj(unsigned* serial) const
{
  ViewProjCache& c = mViewProjCache;
  // Rebuilt when never made or when either source matrix differs byte for byte; a byte compare
  // treats -0 and 0 as different, which costs only an extra rebuild.
  if (c.serial == 0 || std::memcmp(&c.view, &mView, sizeof(mView)) != 0 ||
      std::memcmp(&c.proj, &mProj, sizeof(mProj)) != 0)
  {
    c.view = mView;
    c.proj = mProj;
    XMStoreFloat4x4(&c.viewProj, XMMatrixMultiply(XMLoadFloat4x4(&mView), XMLoadFloat4x4(&mProj)));
    // Numbered across all cameras, so two cameras never share a number.
    static unsigned sProducts = 0;
    c.serial = ++sProducts;
    // 0 means not made yet, so a counter that wraps skips it.
    if (c.serial == 0)
      c.serial = ++sProducts;
  }
  *serial = c.serial;
  return c.viewProj;
}

void CCamera::BuildFrustum()
{
  // Built from the object's position and the stored axes, not from mView, so it follows the object
  // even when UpdateViewMatrix has not run.
  const XMFLOAT3 eye = GetEyePosition();
  mFrustum.mEyePosition = eye;

  const XMVECTOR E = XMLoadFloat3(&eye);
  const XMVECTOR look = XMLoadFloat3(&mLook);
  const XMVECTOR right = XMLoadFloat3(&mRight);
  const XMVECTOR up = XMLoadFloat3(&mUp);

  const float windows[2] = {mNearWindowHeight, mFarWindowHeight};
  const float depths[2] = {mNearZ, mFarZ};
  for (int plane = 0; plane < 2; ++plane)
  {
    const XMVECTOR centre = E + look * depths[plane];
    const XMVECTOR r = right * (windows[plane] * mAspect * 0.5f);
    const XMVECTOR u = up * (windows[plane] * 0.5f);
    // top-left, bottom-left, bottom-right, top-right; each pushed one unit outwards
    const XMVECTOR corners[4] = {centre - r + u, centre - r - u, centre + r - u, centre + r + u};
    // The push is along world x and y, not along mRight and mUp; with the default axes, box
    // defaults and eye at the origin, the near top-left corner (-8, 4.5, 1) becomes (-9, 5.5, 1).
    const float pushX[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    const float pushY[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
      XMFLOAT4& c = mFrustum.mCorners[plane * 4 + i];
      XMStoreFloat4(&c, corners[i]);
      c.x += pushX[i];
      c.y += pushY[i];
      c.w = 1.0f;
    }
  }

  const XMFLOAT4* k = mFrustum.mCorners;
  // Each triple is ordered so the normal faces out: with the default axes Near comes out as (0, 0,
  // -1, 1), so a point at z = 5 lies at -5 + 1 = -4, inside.
  mFrustum.mPlanes[CameraFrustum::Left] = PlaneFromPoints(k[4], k[5], k[1]);
  mFrustum.mPlanes[CameraFrustum::Right] = PlaneFromPoints(k[3], k[2], k[6]);
  mFrustum.mPlanes[CameraFrustum::Bottom] = PlaneFromPoints(k[2], k[1], k[5]);
  mFrustum.mPlanes[CameraFrustum::Top] = PlaneFromPoints(k[0], k[3], k[4]);
  mFrustum.mPlanes[CameraFrustum::Near] = PlaneFromPoints(k[0], k[1], k[2]);
  mFrustum.mPlanes[CameraFrustum::Far] = PlaneFromPoints(k[6], k[5], k[4]);
}

bool CCamera::ContainsPoint(const XMFLOAT3& p) const
{
  for (const XMFLOAT4& plane : mFrustum.mPlanes)
    if (!(PlaneDistance(plane, p) < 0.0f))
      return false;
  return true;
}

bool CCamera::SegmentCrossesFrustum(const XMFLOAT3& p, const XMFLOAT3& q) const
{
  int crossed = 0;
  for (const XMFLOAT4& plane : mFrustum.mPlanes)
  {
    const bool pInside = PlaneDistance(plane, p) < 0.0f;
    const bool qInside = PlaneDistance(plane, q) < 0.0f;
    // Counts the planes that have one end on each side; two such planes report a crossing, one is
    // not enough.
    if (pInside != qInside && ++crossed > 1)
      return true;
  }
  return false;
}

bool CCamera::IntersectsTriangle(const XMFLOAT3& a, const XMFLOAT3& b, const XMFLOAT3& c) const
{
  return ContainsPoint(a) || ContainsPoint(b) || ContainsPoint(c) || SegmentCrossesFrustum(a, b) ||
         SegmentCrossesFrustum(b, c) || SegmentCrossesFrustum(a, c);
}

XMFLOAT4 CCamera::ScreenToView(float x, float y) const
{
  // The whole client area, not the viewport: the mouse is read over the window.
  Engine* engine = Engine::GetInstance();
  const float w = static_cast<float>(engine->WindowWidth);
  const float h = static_cast<float>(engine->WindowHeight);
  // Pixels map to -1..1 with y flipped, then divide by the projection's scale: for the lens this
  // is x and y at view depth 1, for the box the view offset itself; e.g. x 1200 of 1600 gives 0.5,
  // and 0.5 / 0.125 = 4 units.
  return XMFLOAT4((2.0f * x / w - 1.0f) / mProj.m[0][0], -(2.0f * y / h - 1.0f) / mProj.m[1][1], 0.0f, 0.0f);
}

void CCamera::CreateRenderTarget(unsigned width, unsigned height)
{
  ReleaseRenderTarget();  // a second creation (OnResize, re-initialisation) must not leak the first
  Renderer* renderer = Renderer::getInstance();
  Engine* engine = Engine::GetInstance();
  ID3D11Device* device = renderer->GetD3D11Device();

  const unsigned ox =
      LetterboxOffset(engine->WindowWidth, engine->ResolutionWidth, engine->WindowHeight, engine->ResolutionHeight);
  const unsigned oy =
      LetterboxOffset(engine->WindowHeight, engine->ResolutionHeight, engine->WindowWidth, engine->ResolutionWidth);
  const bool msaa = renderer->mEnable4xMsaa;

  D3D11_TEXTURE2D_DESC desc = {};
  // The border is added to the requested size, so a 1600-wide request with a 160 border becomes
  // 1760.
  desc.Width = width + ox;
  desc.Height = height + oy;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  desc.SampleDesc.Count = msaa ? 4 : 1;
  desc.SampleDesc.Quality = msaa ? renderer->m4xMsaaQuality - 1 : 0;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  desc.CPUAccessFlags = 0;
  desc.MiscFlags = 0;

  if (device)
  {
    HR_TRACE("CCamera", device->CreateTexture2D(&desc, nullptr, &mCamTargetTexture));
    if (mCamTargetTexture)
    {
      D3D11_RENDER_TARGET_VIEW_DESC rtvDesc = {};
      rtvDesc.Format = desc.Format;
      rtvDesc.ViewDimension = msaa ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
      rtvDesc.Texture2D.MipSlice = 0;
      HR_TRACE("CCamera", device->CreateRenderTargetView(mCamTargetTexture, &rtvDesc, &mCamRenderTargetView));

      D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc = {};
      srvDesc.Format = desc.Format;
      srvDesc.ViewDimension = msaa ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D;
      srvDesc.Texture2D.MostDetailedMip = 0;
      srvDesc.Texture2D.MipLevels = 1;
      HR_TRACE("CCamera", device->CreateShaderResourceView(mCamTargetTexture, &srvDesc, &mShaderResourceView));
    }
  }
  // Both flags are set even without a device or after a failed call, so Update does not try again
  // while RenderToTexture stays true.
  mRenderTargetApplied = true;
  RenderToTexture = true;
}

void CCamera::ReleaseRenderTarget()
{
  ReleaseCOM(mCamRenderTargetView);
  ReleaseCOM(mCamTargetTexture);
  ReleaseCOM(mShaderResourceView);
  // Releasing also turns rendering to a texture off until RenderToTexture is set again.
  RenderToTexture = false;
  mRenderTargetApplied = false;
}

void RegisterCCamera()
{
  static const ComponentProperty properties[] = {
      {"float", "mFoVmodifier", COMPONENT_MEMBER_OFFSET(CCamera, mFoVmodifier), sizeof(float)},
      {"int", "mCamIndex", COMPONENT_MEMBER_OFFSET(CCamera, mCamIndex), sizeof(int)},
      {"bool", "mClearrFrameBuffer", COMPONENT_MEMBER_OFFSET(CCamera, mClearrFrameBuffer), sizeof(bool)},
      {"bool", "mClearDepthBuffer", COMPONENT_MEMBER_OFFSET(CCamera, mClearDepthBuffer), sizeof(bool)},
      {"int", "mActiveProj", COMPONENT_MEMBER_OFFSET(CCamera, mActiveProj), sizeof(int)},
      {"Color", "mClearColor", COMPONENT_MEMBER_OFFSET(CCamera, mClearColor), sizeof(Color)},
      {"bool", "RenderToTexture", COMPONENT_MEMBER_OFFSET(CCamera, RenderToTexture), sizeof(bool)},
      {"bool", "DispatchClickMessages", COMPONENT_MEMBER_OFFSET(CCamera, DispatchClickMessages), sizeof(bool)},
  };
  RegisterComponentClass<CCamera>(properties);
}
