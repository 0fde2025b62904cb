#pragma once

#include "objects/Color.h"
#include "objects/Component.h"
#include "platform/dxmath/DirectXMath.h"

class ID3D11Texture2D;
class ID3D11RenderTargetView;
class ID3D11ShaderResourceView;

// The camera's view volume: its eye, the eight corners (pushed one unit out in x
// and y) and six planes whose normals point out of the volume.
struct CameraFrustum
{
  enum Plane
  {
    Left = 0,
    Right,
    Bottom,
    Top,
    Near,
    Far
  };

  XMFLOAT3 mEyePosition{0.0f, 0.0f, 0.0f};
  XMFLOAT4 mCorners[8]{};
  XMFLOAT4 mPlanes[6]{};
};

// The component through which a state is seen: a lens, a view matrix, a view
// volume and the render texture the post-process pass composites onto the screen.
class CCamera : public Component
{
public:
  static const char* ClassName() { return "CCamera"; }

  CCamera();
  ~CCamera() override;

  CCamera(const CCamera&) = delete;
  CCamera& operator=(const CCamera&) = delete;

  // Component operations.
  void Initialize() override;
  void SetDefaults() override;
  void Update() override;
  void Free() override;
  Component* Clone() override;
  virtual void CopyFrom(const CCamera& other);

  void UpdateProjection(float aspect);
  void SetLens(float aspect, float fovY, float nearZ, float farZ);
  void UpdateViewMatrix();
  XMFLOAT4X4 GetViewProj() const;
  // The same product, kept while mView and mProj stay as they were; `serial`
  // is set to a number that names this product (a new one whenever it changes).
  const XMFLOAT4X4& ViewProj(unsigned* serial) const;
  void BuildFrustum();
  XMFLOAT4 ScreenToView(float x, float y) const;
  void CreateRenderTarget(unsigned width, unsigned height);
  void ReleaseRenderTarget();

  // View-volume tests.
  bool ContainsPoint(const XMFLOAT3& p) const;
  bool SegmentCrossesFrustum(const XMFLOAT3& p, const XMFLOAT3& q) const;
  bool IntersectsTriangle(const XMFLOAT3& a, const XMFLOAT3& b, const XMFLOAT3& c) const;

  // Script methods.
  XMFLOAT3 GetLook() const { return mLook; }
  float GetNearWindowWidth() const { return mAspect * mNearWindowHeight; }
  float GetNearWindowHeight() const { return mNearWindowHeight; }

  // Where the camera looks from: its object's global position (the sum of
  // the positions up the parent chain, the point culling measures from), so
  // a camera that is a child follows its parent. The origin without an object.
  XMFLOAT3 GetEyePosition() const;

  float mFoVmodifier = 4.5f;
  int mCamIndex = 0;
  bool mClearrFrameBuffer = true;
  bool mClearDepthBuffer = true;
  int mActiveProj = 0;
  Color mClearColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool RenderToTexture = true;
  bool DispatchClickMessages = true;

  CameraFrustum mFrustum;

  XMFLOAT3 mRight{1.0f, 0.0f, 0.0f};
  XMFLOAT3 mUp{0.0f, 1.0f, 0.0f};
  XMFLOAT3 mLook{0.0f, 0.0f, 1.0f};
  float mFovY = XM_PI;
  float mNearZ = 1.0f;
  float mFarZ = 1000.0f;
  float mAspect = 16.0f / 9.0f;
  float mNearWindowHeight = 9.0f;
  float mFarWindowHeight = 9.0f;
  XMFLOAT4X4 mView;
  XMFLOAT4X4 mProj;

  ID3D11Texture2D* mCamTargetTexture = nullptr;
  ID3D11RenderTargetView* mCamRenderTargetView = nullptr;
  ID3D11ShaderResourceView* mShaderResourceView = nullptr;
  bool mRenderTargetApplied = false;

private:
  void DispatchMouse();

  // mView x mProj and the two it was made from. Every draw asks for it, and
  // a camera's matrices change at most once a frame.
  struct ViewProjCache
  {
    XMFLOAT4X4 view, proj, viewProj;
    unsigned serial = 0;  // 0: not made yet
  };
  mutable ViewProjCache mViewProjCache;
};

// Plane through three points, normal (c - a) x (b - a) normalised, d = -(n . a).
XMFLOAT4 PlaneFromPoints(const XMFLOAT4& a, const XMFLOAT4& b, const XMFLOAT4& c);

// Registers the class and its editable members with the component registry.
void RegisterCCamera();
