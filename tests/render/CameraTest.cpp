#include "TestComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/Engine.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/input/KeyState.h"
#include "render/CCamera.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"
#include "services/InputManager.h"
#include "services/Player.h"

namespace
{

constexpr float kAspect = 16.0f / 9.0f;
constexpr float kEps = 1e-5f;

XMFLOAT4 Transform(const XMFLOAT4X4& m, XMFLOAT4 p)
{
  XMFLOAT4 r;
  XMStoreFloat4(&r, XMVector4Transform(XMLoadFloat4(&p), XMLoadFloat4x4(&m)));
  return r;
}

// A camera on its own free-standing object, placed at `pos`.
struct CameraRig
{
  GameObject object{"camera", nullptr, false};
  CCamera* camera = new CCamera();

  explicit CameraRig(XMFLOAT3 pos = {0.0f, 0.0f, 0.0f})
  {
    object.AddComponent(camera, false, "CCamera");
    camera->SetDefaults();
    object.transform->position = pos;
  }
  ~CameraRig() { DeleteComponents(object); }
};

class CameraTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Engine* e = Engine::GetInstance();
    saved[0] = e->WindowWidth;
    saved[1] = e->WindowHeight;
    saved[2] = e->ResolutionWidth;
    saved[3] = e->ResolutionHeight;
    savedAspect = e->mAspectRatio;
    e->WindowWidth = e->ResolutionWidth = 1280;
    e->WindowHeight = e->ResolutionHeight = 720;
    e->mAspectRatio = kAspect;
  }
  void TearDown() override
  {
    Engine* e = Engine::GetInstance();
    e->WindowWidth = saved[0];
    e->WindowHeight = saved[1];
    e->ResolutionWidth = saved[2];
    e->ResolutionHeight = saved[3];
    e->mAspectRatio = savedAspect;
  }
  unsigned saved[4]{};
  float savedAspect = 0.0f;
};

TEST_F(CameraTest, OrthographicDefaultLensIsSixteenByNine)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.UpdateProjection(kAspect);

  EXPECT_FLOAT_EQ(cam.mFovY, XM_PI);
  EXPECT_FLOAT_EQ(cam.GetNearWindowHeight(), 9.0f);
  EXPECT_FLOAT_EQ(cam.GetNearWindowWidth(), 16.0f);
  EXPECT_FLOAT_EQ(cam.mFarWindowHeight, 9.0f);
  EXPECT_FLOAT_EQ(cam.mNearZ, 1.0f);
  EXPECT_FLOAT_EQ(cam.mFarZ, 1000.0f);
  const float expected[4][4] = {
      {2.0f / 16.0f, 0, 0, 0}, {0, 2.0f / 9.0f, 0, 0}, {0, 0, 1.0f / 999.0f, 0}, {0, 0, -1.0f / 999.0f, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(cam.mProj.m[r][c], expected[r][c], kEps) << r << "," << c;
}

TEST_F(CameraTest, PerspectiveLensFollowsFovModifier)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.mActiveProj = 1;
  cam.mFoVmodifier = 1.0f;  // pi/4
  cam.UpdateProjection(kAspect);

  const float c = 1.0f / std::tan(XM_PI / 8.0f);
  EXPECT_NEAR(cam.mFovY, XM_PIDIV4, kEps);
  EXPECT_NEAR(cam.mNearWindowHeight, 2.0f * std::tan(XM_PI / 8.0f), kEps);
  EXPECT_NEAR(cam.mFarWindowHeight, 2000.0f * std::tan(XM_PI / 8.0f), 1e-2f);
  const float expected[4][4] = {
      {c / kAspect, 0, 0, 0}, {0, c, 0, 0}, {0, 0, 1000.0f / 999.0f, 1}, {0, 0, -1000.0f / 999.0f, 0}};
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col)
      EXPECT_NEAR(cam.mProj.m[r][col], expected[r][col], 1e-4f) << r << "," << col;

  // A point on the near plane lands at depth 0, one on the far plane at depth 1.
  cam.UpdateViewMatrix();
  const XMFLOAT4X4 vp = cam.GetViewProj();
  XMFLOAT4 nearPoint = Transform(vp, {0, 0, 1, 1});
  XMFLOAT4 farPoint = Transform(vp, {0, 0, 1000, 1});
  EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, kEps);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, kEps);
}

TEST_F(CameraTest, ViewProjMapsTheVisibleRectangleOntoClipSpace)
{
  CameraRig rig({3.0f, 4.0f, -10.0f});
  CCamera& cam = *rig.camera;
  cam.UpdateProjection(kAspect);
  cam.UpdateViewMatrix();

  // View rows: the axes as columns, then minus the position along each axis.
  EXPECT_FLOAT_EQ(cam.mView.m[3][0], -3.0f);
  EXPECT_FLOAT_EQ(cam.mView.m[3][1], -4.0f);
  EXPECT_FLOAT_EQ(cam.mView.m[3][2], 10.0f);

  const XMFLOAT4X4 vp = cam.GetViewProj();
  struct Case
  {
    XMFLOAT4 world;
    float x, y;
  } cases[] = {
      {{3, 4, 0, 1}, 0, 0},       // straight ahead
      {{11, 4, 0, 1}, 1, 0},      // 8 units right: the right edge of a 16-wide view
      {{3, -0.5f, 0, 1}, 0, -1},  // 4.5 units down: the bottom edge
      {{-5, 8.5f, 0, 1}, -1, 1},  // top-left corner
  };
  for (const Case& c : cases)
  {
    const XMFLOAT4 clip = Transform(vp, c.world);
    EXPECT_NEAR(clip.x, c.x, kEps);
    EXPECT_NEAR(clip.y, c.y, kEps);
    EXPECT_NEAR(clip.z, 9.0f / 999.0f, kEps);  // 10 units in front of the eye
  }
}

// A camera that is a child looks from its global position, the sum of the
// positions up its parents (the point culling measures from), whatever the
// parents' scale and rotation: its view and its view volume (eye and corners)
// follow its parent. Without a parent that is its own position.
TEST_F(CameraTest, AChildCameraLooksFromItsGlobalPosition)
{
  GameObject ship{"ship", nullptr, false}, player{"player", nullptr, false};
  ship.transform->position = {-4, 2, 1};
  ship.transform->scale = {3, 3, 1};
  ship.transform->rotation = {0, 0, 1.2f};
  player.transform->position = {30, 0, 0};
  CameraRig rig({1.0f, 2.0f, -10.0f});
  CCamera& cam = *rig.camera;

  struct Case
  {
    const char* name;
    GameObject* parent;
    GameObject* grandparent;
    XMFLOAT3 eye;
  } cases[] = {
      {"no parent", nullptr, nullptr, {1, 2, -10}},
      {"child of a player at x 30", &player, nullptr, {31, 2, -10}},
      {"grandchild of a scaled and turned ship", &player, &ship, {27, 4, -9}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    rig.object.mParent = c.parent;
    player.mParent = c.grandparent;
    cam.UpdateProjection(kAspect);
    cam.UpdateViewMatrix();

    const XMFLOAT3 eye = cam.GetEyePosition();
    EXPECT_FLOAT_EQ(eye.x, c.eye.x);
    EXPECT_FLOAT_EQ(eye.y, c.eye.y);
    EXPECT_FLOAT_EQ(eye.z, c.eye.z);
    const CameraFrustum& f = cam.mFrustum;
    EXPECT_FLOAT_EQ(f.mEyePosition.x, c.eye.x);
    EXPECT_FLOAT_EQ(f.mEyePosition.y, c.eye.y);
    EXPECT_FLOAT_EQ(f.mEyePosition.z, c.eye.z);
    // Near top-left: 8 x 4.5 from the eye, one unit ahead, pushed one unit out.
    EXPECT_FLOAT_EQ(f.mCorners[0].x, c.eye.x - 9.0f);
    EXPECT_FLOAT_EQ(f.mCorners[0].y, c.eye.y + 5.5f);
    EXPECT_FLOAT_EQ(f.mCorners[0].z, c.eye.z + 1.0f);
    // The view puts the eye at the origin: with the default axes its last
    // row is minus the eye.
    EXPECT_FLOAT_EQ(cam.mView.m[3][0], -c.eye.x);
    EXPECT_FLOAT_EQ(cam.mView.m[3][1], -c.eye.y);
    EXPECT_FLOAT_EQ(cam.mView.m[3][2], -c.eye.z);
  }
  rig.object.mParent = nullptr;
  player.mParent = nullptr;
  DeleteComponents(player);
  DeleteComponents(ship);
}

TEST_F(CameraTest, UpdateViewMatrixReorthonormalisesTheAxes)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.mLook = {0.0f, 0.0f, 2.0f};
  cam.mRight = {1.0f, 0.1f, 0.0f};
  cam.UpdateViewMatrix();

  const XMVECTOR L = XMLoadFloat3(&cam.mLook), U = XMLoadFloat3(&cam.mUp), R = XMLoadFloat3(&cam.mRight);
  EXPECT_NEAR(XMVectorGetX(XMVector3Length(L)), 1.0f, kEps);
  EXPECT_NEAR(XMVectorGetX(XMVector3Length(U)), 1.0f, kEps);
  EXPECT_NEAR(XMVectorGetX(XMVector3Length(R)), 1.0f, kEps);
  EXPECT_NEAR(XMVectorGetX(XMVector3Dot(L, U)), 0.0f, kEps);
  EXPECT_NEAR(XMVectorGetX(XMVector3Dot(L, R)), 0.0f, kEps);
  EXPECT_NEAR(XMVectorGetX(XMVector3Dot(U, R)), 0.0f, kEps);
  EXPECT_NEAR(cam.mLook.z, 1.0f, kEps);
}

TEST_F(CameraTest, FrustumCornersArePushedOutAndPlanesFaceOutwards)
{
  CameraRig rig({2.0f, 1.0f, 0.0f});
  CCamera& cam = *rig.camera;
  cam.UpdateProjection(kAspect);

  const CameraFrustum& f = cam.mFrustum;
  EXPECT_FLOAT_EQ(f.mEyePosition.x, 2.0f);
  // Near top-left: centre (2, 1, 1), half extents 8 x 4.5, pushed one unit out.
  EXPECT_FLOAT_EQ(f.mCorners[0].x, 2.0f - 8.0f - 1.0f);
  EXPECT_FLOAT_EQ(f.mCorners[0].y, 1.0f + 4.5f + 1.0f);
  EXPECT_FLOAT_EQ(f.mCorners[0].z, 1.0f);
  EXPECT_FLOAT_EQ(f.mCorners[0].w, 1.0f);
  // Far bottom-right.
  EXPECT_FLOAT_EQ(f.mCorners[6].x, 2.0f + 8.0f + 1.0f);
  EXPECT_FLOAT_EQ(f.mCorners[6].y, 1.0f - 4.5f - 1.0f);
  EXPECT_FLOAT_EQ(f.mCorners[6].z, 1000.0f);

  // Each plane's normal points away from the centre of the volume.
  const XMFLOAT3 centre{2.0f, 1.0f, 500.0f};
  const XMFLOAT3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int i = 0; i < 6; ++i)
  {
    const XMFLOAT4& p = f.mPlanes[i];
    EXPECT_NEAR(p.x, normals[i].x, kEps) << i;
    EXPECT_NEAR(p.y, normals[i].y, kEps) << i;
    EXPECT_NEAR(p.z, normals[i].z, kEps) << i;
    EXPECT_LT(p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w, 0.0f) << i;
  }
}

TEST_F(CameraTest, ContainsPointIsStrictlyInside)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.UpdateProjection(kAspect);  // x in (-9, 9), y in (-5.5, 5.5), z in (1, 1000)

  struct Case
  {
    XMFLOAT3 p;
    bool inside;
  } cases[] = {
      {{0, 0, 500}, true},    {{8.99f, 5.49f, 2}, true}, {{9, 0, 5}, false},  // on the right plane
      {{0, -5.5f, 5}, false},                                                 // on the bottom plane
      {{0, 0, 1}, false},                                                     // on the near plane
      {{0, 0, 1000}, false},                                                  // on the far plane
      {{0, 0, 0.5f}, false},                                                  // behind the near plane
      {{-20, 0, 50}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cam.ContainsPoint(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST_F(CameraTest, SegmentAndTriangleTestsCountCrossedPlanes)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.UpdateProjection(kAspect);

  struct Segment
  {
    XMFLOAT3 p, q;
    bool crosses;
  } segments[] = {
      {{0, 0, 0.5f}, {0, 0, 10}, false},      // only the near plane
      {{0, 0, 0.5f}, {20, 0, 10}, true},      // near and right
      {{-20, 0, 10}, {20, 0, 10}, true},      // right through: left and right
      {{0, 0, 10}, {1, 1, 20}, false},        // inside throughout
      {{-20, -20, 10}, {-30, 0, 10}, false},  // outside throughout, one plane
  };
  for (const Segment& s : segments)
    EXPECT_EQ(cam.SegmentCrossesFrustum(s.p, s.q), s.crosses);

  // A vertex inside is enough.
  EXPECT_TRUE(cam.IntersectsTriangle({0, 0, 10}, {50, 0, 10}, {50, 50, 10}));
  // No vertex inside, but an edge passes through the volume.
  EXPECT_TRUE(cam.IntersectsTriangle({-20, 0, 10}, {20, 0, 10}, {0, 50, 10}));
  // Wholly beside the volume.
  EXPECT_FALSE(cam.IntersectsTriangle({20, 0, 10}, {30, 0, 10}, {25, 5, 10}));
}

TEST_F(CameraTest, ScreenToViewUsesTheWholeClientArea)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.UpdateProjection(kAspect);

  struct Case
  {
    unsigned windowW, windowH;
    float x, y, vx, vy;
  } cases[] = {
      {1280, 720, 640, 360, 0.0f, 0.0f},
      {1280, 720, 1280, 0, 8.0f, 4.5f},
      {1280, 720, 0, 720, -8.0f, -4.5f},
      {1600, 720, 1600, 360, 8.0f, 0.0f},  // pillar-boxed window: still its full width
  };
  for (const Case& c : cases)
  {
    Engine::GetInstance()->WindowWidth = c.windowW;
    Engine::GetInstance()->WindowHeight = c.windowH;
    const XMFLOAT4 v = cam.ScreenToView(c.x, c.y);
    EXPECT_NEAR(v.x, c.vx, kEps);
    EXPECT_NEAR(v.y, c.vy, kEps);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
  }
}

TEST_F(CameraTest, CloneCopiesSettingsButNotTheRenderTexture)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.mFoVmodifier = 2.0f;
  cam.mCamIndex = 3;
  cam.mActiveProj = 1;
  cam.mClearColor = Color(0.1f, 0.2f, 0.3f, 1.0f);
  cam.DispatchClickMessages = false;
  cam.enabled = false;
  cam.UpdateProjection(kAspect);

  CCamera* copy = static_cast<CCamera*>(cam.Clone());
  EXPECT_FLOAT_EQ(copy->mFoVmodifier, 2.0f);
  EXPECT_EQ(copy->mCamIndex, 3);
  EXPECT_EQ(copy->mActiveProj, 1);
  EXPECT_FLOAT_EQ(copy->mClearColor.b, 0.3f);
  EXPECT_FALSE(copy->DispatchClickMessages);
  EXPECT_FALSE(copy->enabled);
  EXPECT_EQ(copy->myType, "CCamera");
  EXPECT_FLOAT_EQ(copy->mProj.m[1][1], cam.mProj.m[1][1]);
  EXPECT_EQ(copy->mCamTargetTexture, nullptr);
  EXPECT_EQ(copy->mShaderResourceView, nullptr);
  delete copy;
}

TEST_F(CameraTest, UpdateFollowsRenderToTextureAndTheEngineAspect)
{
  CameraRig rig;
  CCamera& cam = *rig.camera;
  cam.DispatchClickMessages = false;
  Engine::GetInstance()->mAspectRatio = 4.0f / 3.0f;

  cam.Update();  // a texture is wanted but none applied yet
  EXPECT_TRUE(cam.mRenderTargetApplied);
  EXPECT_TRUE(cam.RenderToTexture);
  EXPECT_FLOAT_EQ(cam.mAspect, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(cam.GetNearWindowWidth(), 12.0f);

  cam.RenderToTexture = false;  // a script turns it off: the next update lets it go
  cam.Update();
  EXPECT_FALSE(cam.mRenderTargetApplied);
  EXPECT_FALSE(cam.RenderToTexture);
  EXPECT_EQ(cam.mCamTargetTexture, nullptr);
  EXPECT_EQ(cam.mCamRenderTargetView, nullptr);
}

// A freed camera must not stay the renderer's active camera (the background
// and the script getter would read freed memory).
TEST_F(CameraTest, FreedCameraIsNoLongerActive)
{
  Renderer* renderer = Renderer::getInstance();
  CCamera* previous = renderer->mActiveCamera;
  {
    CameraRig rig;
    renderer->mActiveCamera = rig.camera;
    renderer->mCameras.push_back(rig.camera);
  }
  EXPECT_EQ(renderer->GetActiveCamera(), nullptr);
  EXPECT_TRUE(renderer->mCameras.empty());
  renderer->mActiveCamera = previous;
}

// The camera of a state that leaves the stack goes with it: the renderer must
// not keep it as the active camera either.
TEST_F(CameraTest, CameraOfARemovedStateIsNoLongerActive)
{
  Renderer* renderer = Renderer::getInstance();
  CCamera* previous = renderer->mActiveCamera;
  BlankState* state = new BlankState();
  GSM::GetInstance()->PushState(state);
  GameObject* object = new GameObject("camera", state, false);
  CCamera* camera = new CCamera();
  object->AddComponent(camera, true, "CCamera");
  state->Update();  // adopts the object
  renderer->mActiveCamera = camera;
  renderer->mCameras.push_back(camera);

  GSM::GetInstance()->RemoveState(state);
  EXPECT_EQ(renderer->GetActiveCamera(), nullptr);
  EXPECT_TRUE(renderer->mCameras.empty());
  renderer->mActiveCamera = previous;
}

// Counts the mouse notifications an object's component receives.
class MouseProbe : public Component
{
public:
  void SetDefaults() override {}
  void Update() override {}
  void Free() override {}
  Component* Clone() override { return new MouseProbe(); }
  void OnMouseEnter(GameObject* obj) override
  {
    ++enters;
    lastArgument = obj;
  }
  void OnMouseClick(GameObject* obj) override
  {
    ++clicks;
    lastArgument = obj;
  }

  int enters = 0;
  int clicks = 0;
  GameObject* lastArgument = nullptr;
};

// Picking through the camera's Update: a pickable object (a mesh renderer on
// a unit quad) stands in a level of its own on the state stack, keys are
// injected and the shared input manager gets a player 0 of its own for the
// test (all restored afterwards).
class CameraPickTest : public CameraTest
{
protected:
  void SetUp() override
  {
    CameraTest::SetUp();
    InputManager* input = InputManager::GetInstance();
    savedPlayers.swap(input->players);
    input->players.assign(InputManager::kMaxPlayers, nullptr);
    savedMouse = input->mMouse;
    savedActive = input->mIsActive;
    input->mIsActive = true;
    std::istringstream settings("Player: 0\nMouseLClick  Key: 1 Gamepad: 0\n");
    input->LoadFrom(settings);
    brivel::input::SetKeyBackend(&keys);
    input->mMouse.x = 640;  // the middle of the window: the camera's own x and y
    input->mMouse.y = 360;

    target.AddComponent(probeA, false, "MouseProbeA");
    target.AddComponent(probeB, false, "MouseProbeB");
    target.AddComponent(new CMeshRenderer(), false, "CMeshRenderer");
    target.transform->scale = XMFLOAT3(1.0f, 1.0f, 1.0f);
    PlaceTarget(3.0f, 4.0f);
    level->mUnmanagedObjects.push_back(&target);
    GSM::GetInstance()->PushState(level);
    rig.camera->RenderToTexture = false;  // no texture work in these updates
    rig.camera->mRenderTargetApplied = false;
  }
  void TearDown() override
  {
    std::vector<BaseState*>& states = GSM::GetInstance()->mStates;
    states.erase(std::remove(states.begin(), states.end(), level), states.end());
    level->mUnmanagedObjects.clear();
    delete level;
    InputManager* input = InputManager::GetInstance();
    brivel::input::SetKeyBackend(nullptr);
    for (auto*& player : input->players)
    {
      delete player;
      player = nullptr;
    }
    input->players.swap(savedPlayers);
    input->mMouse = savedMouse;
    input->mIsActive = savedActive;
    DeleteComponents(target);
    CameraTest::TearDown();
  }

  void PlaceTarget(float x, float y) { target.transform->position = XMFLOAT3(x, y, 0.0f); }

  // One frame: the button state, the input update, the camera update.
  void Frame(bool buttonDown)
  {
    buttonDown ? keys.Press(brivel::input::kVkLButton) : keys.Release(brivel::input::kVkLButton);
    InputManager::GetInstance()->Update();
    rig.camera->Update();
  }

  CameraRig rig{{3.0f, 4.0f, -10.0f}};
  BlankState* level = new BlankState();
  GameObject target{"target", nullptr, false};
  MouseProbe* probeA = new MouseProbe();
  MouseProbe* probeB = new MouseProbe();
  brivel::input::InjectedKeys keys;
  std::vector<InputManager::Player*> savedPlayers;
  InputManager::MouseState savedMouse;
  bool savedActive = false;
};

// Enter goes out every update an object is under the mouse; the click only on
// the frame the button is triggered, to every component of the object.
TEST_F(CameraPickTest, EnterEveryUpdateClickOnlyWhenTriggered)
{
  struct Step
  {
    bool down;
    int clicks;
  } steps[] = {
      {false, 0}, {true, 1}, {true, 1}, {true, 1}, {false, 1}, {true, 2},
  };
  int frame = 0;
  for (const Step& s : steps)
  {
    Frame(s.down);
    ++frame;
    for (MouseProbe* probe : {probeA, probeB})
    {
      EXPECT_EQ(probe->enters, frame) << "frame " << frame;
      EXPECT_EQ(probe->clicks, s.clicks) << "frame " << frame;
    }
  }
  EXPECT_EQ(probeA->lastArgument, &rig.object);  // the camera's own object
}

// The pick is asked from the camera's x and y along the view direction of
// the mouse pixel: three quarters across and a quarter down a 1280 x 720
// window is 4 right and 2.25 up of the camera on its 16 x 9 view.
TEST_F(CameraPickTest, PickStartsAtTheCameraAlongTheMouseDirection)
{
  InputManager* input = InputManager::GetInstance();
  input->mMouse.x = 960;
  input->mMouse.y = 180;
  Frame(false);
  EXPECT_EQ(probeA->enters, 0);  // the quad under the camera is not under the mouse

  PlaceTarget(7.0f, 6.25f);
  Frame(false);
  EXPECT_EQ(probeA->enters, 1);
  PlaceTarget(7.0f + 0.6f, 6.25f);  // just beyond the quad's left edge
  Frame(false);
  EXPECT_EQ(probeA->enters, 1);
}

// A camera that is a child picks around its parent: the pick starts at its
// global position, where it looks from.
TEST_F(CameraPickTest, AChildCameraPicksAroundItsParent)
{
  GameObject player{"player", nullptr, false};
  player.transform->position = XMFLOAT3(30.0f, 0.0f, 0.0f);
  rig.object.mParent = &player;  // the camera now looks from (33, 4)
  Frame(false);
  EXPECT_EQ(probeA->enters, 0);  // under the camera's own position, not under the mouse

  PlaceTarget(33.0f, 4.0f);
  Frame(false);
  EXPECT_EQ(probeA->enters, 1);
  rig.object.mParent = nullptr;
  DeleteComponents(player);
}

// Nothing picked: nothing is sent, even on a click. Dispatch off: nothing is
// sent either, even with the object under the mouse.
TEST_F(CameraPickTest, NoPickOrNoDispatchSendsNothing)
{
  PlaceTarget(30.0f, 4.0f);
  Frame(false);
  Frame(true);
  EXPECT_EQ(probeA->enters + probeA->clicks, 0);

  PlaceTarget(3.0f, 4.0f);
  rig.camera->DispatchClickMessages = false;
  Frame(false);
  Frame(true);
  EXPECT_EQ(probeA->enters + probeA->clicks, 0);
}

}  // namespace
