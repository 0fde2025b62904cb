// The renderer on a real device (headless Mesa through SDL's offscreen
// driver): frames read back from the back buffer at chosen points, and the
// light block as the effect receives it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/D3DX11Effect.h"
#include "platform/win32/Win32.h"
#include "render/CCamera.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "services/AssetManager.h"

namespace
{

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Pixel
{
    int r, g, b;
};

// One renderer for the whole program: a 4:3 window around a 16:9 resolution.
class RendererPixelTest : public testing::Test
{
protected:
    static constexpr unsigned kWindowWidth = 800, kWindowHeight = 600;
    static constexpr unsigned kResolutionWidth = 800, kResolutionHeight = 450;

    static void SetUpTestSuite()
    {
        // The effect files are found from the repository root, as the game finds them.
        char cwd[4096];
        sOldDirectory = getcwd(cwd, sizeof(cwd)) ? cwd : "";
        ASSERT_EQ(chdir(BRIVEL_SOURCE_DIR), 0);

        win32::EnsureVideo();
        win32::SetMessageBoxesSuppressed(true);

        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(WNDCLASSEXW);
        windowClass.lpfnWndProc = &TestWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RendererPixelTest";
        RegisterClassExW(&windowClass);
        HWND hwnd = CreateWindowExW(0, L"RendererPixelTest", L"RendererPixelTest", WS_OVERLAPPEDWINDOW, 0, 0,
                                    kWindowWidth, kWindowHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);

        Engine* engine = Engine::GetInstance();
        engine->mHwnd = hwnd;
        engine->WindowWidth = kWindowWidth;
        engine->WindowHeight = kWindowHeight;
        engine->ResolutionWidth = kResolutionWidth;
        engine->ResolutionHeight = kResolutionHeight;
        engine->mAspectRatio = 16.0f / 9.0f;
        engine->mIsFullscreen = false;

        // Effects looked up from another folder earlier in this process stay
        // broken: start the asset registry afresh.
        AssetManager::GetInstance()->ResetForTests();
        Renderer* renderer = Renderer::getInstance();
        engine->mRenderer = renderer;
        renderer->Init(hwnd);
        AssetManager::GetInstance()->Init();
    }

    static void TearDownTestSuite()
    {
        if (!sOldDirectory.empty())
        {
            EXPECT_EQ(chdir(sOldDirectory.c_str()), 0);
        }
    }

    void SetUp() override
    {
        if (!Renderer::getInstance()->HasDevice()) GTEST_SKIP() << "no OpenGL 3.3 device here";
    }

    // Reads the back buffer and keeps it for At().
    void ReadBack()
    {
        UINT width = 0, height = 0;
        ASSERT_TRUE(SUCCEEDED(Renderer::getInstance()->mSwapChain->ReadBackBuffer(mPixels, &width, &height)));
        ASSERT_EQ(width, kWindowWidth);
        ASSERT_EQ(height, kWindowHeight);
    }
    Pixel At(unsigned x, unsigned y) const
    {
        const std::uint8_t* p = &mPixels[(y * kWindowWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void SavePNG(const char* name) const
    {
        std::string path = std::string(BRIVEL_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(d3d11::WritePNG(path.c_str(), kWindowWidth, kWindowHeight, mPixels)) << path;
    }

    std::vector<std::uint8_t> mPixels;
    static inline std::string sOldDirectory;
};

void ExpectPixel(const Pixel& got, const Pixel& want, const char* where)
{
    SCOPED_TRACE(where);
    EXPECT_NEAR(got.r, want.r, 2);
    EXPECT_NEAR(got.g, want.g, 2);
    EXPECT_NEAR(got.b, want.b, 2);
}

}  // namespace

TEST_F(RendererPixelTest, ClearColourInsideTheResolutionAndBlackLetterBars)
{
    Renderer* renderer = Renderer::getInstance();
    EXPECT_EQ(renderer->mViewport.TopLeftX, 0.0f);
    EXPECT_EQ(renderer->mViewport.TopLeftY, 75.0f);  // (600 - 450) / 2
    EXPECT_EQ(renderer->mViewport.Width, 800.0f);
    EXPECT_EQ(renderer->mViewport.Height, 450.0f);

    BlankState* state = new BlankState();
    state->active = true;
    GSM::GetInstance()->PushState(state);

    // No camera has ever been seen: the frame is black.
    renderer->mActiveCamera = nullptr;
    state->Draw();
    ReadBack();
    ExpectPixel(At(400, 300), {0, 0, 0}, "centre, no camera");

    GameObject* object = new GameObject("camera", state, false);
    object->transform->position = XMFLOAT3(0, 0, -10);
    CCamera* camera = new CCamera();
    object->AddComponent(camera, true, "CCamera");  // defaults, then the render texture
    camera->mClearColor = Color(0.2f, 0.4f, 0.8f, 1.0f);
    camera->DispatchClickMessages = false;
    ASSERT_NE(camera->mCamRenderTargetView, nullptr);
    state->Update();  // adopts the new object

    state->Draw();
    ReadBack();
    SavePNG("renderer_letterbox.png");

    const Pixel clear{51, 102, 204};
    const Pixel black{0, 0, 0};
    struct Point
    {
        unsigned x, y;
        Pixel want;
        const char* where;
    };
    const Point points[] = {
        {400, 10, black, "top bar"},
        {400, 74, black, "last row of the top bar"},
        {400, 75, clear, "first row of the resolution"},
        {400, 300, clear, "centre"},
        {0, 300, clear, "left edge"},
        {799, 300, clear, "right edge"},
        {400, 524, clear, "last row of the resolution"},
        {400, 525, black, "first row of the bottom bar"},
        {10, 590, black, "bottom bar"},
    };
    for (const Point& p : points) ExpectPixel(At(p.x, p.y), p.want, p.where);
    EXPECT_EQ(renderer->GetActiveCamera(), camera);

    // Leaving the stack frees the camera, and the renderer forgets it.
    GSM::GetInstance()->RemoveState(state);
    EXPECT_EQ(renderer->GetActiveCamera(), nullptr);
}

TEST_F(RendererPixelTest, ResizeCentresTheViewportAndRebuildsCameraTextures)
{
    Renderer* renderer = Renderer::getInstance();
    Engine* engine = Engine::GetInstance();
    BlankState* below = new BlankState();
    BlankState* top = new BlankState();
    GSM::GetInstance()->PushState(below);
    GSM::GetInstance()->PushState(top);
    CCamera* cameras[2] = {new CCamera(), new CCamera()};
    BlankState* states[2] = {below, top};
    for (int i = 0; i < 2; ++i)
    {
        GameObject* object = new GameObject("camera", states[i], false);
        object->AddComponent(cameras[i], true, "CCamera");
        cameras[i]->mFoVmodifier = 2.0f;  // the resize recomputes the projection from it
        states[i]->Update();
    }

    struct Case
    {
        unsigned ww, wh;
        float left, top;
        unsigned textureWidth, textureHeight;
    };
    const Case cases[] = {
        {960, 450, 80, 0, 880, 450},   // wider window: pillar bars, texture widened by one bar
        {800, 450, 0, 0, 800, 450},    // exact: the texture is the resolution
        {800, 600, 0, 75, 800, 525},   // taller window: letter bars
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh);
        engine->WindowWidth = c.ww;
        engine->WindowHeight = c.wh;
        renderer->OnResize();
        EXPECT_EQ(renderer->mViewport.TopLeftX, c.left);
        EXPECT_EQ(renderer->mViewport.TopLeftY, c.top);
        EXPECT_EQ(renderer->mViewport.Width, 800.0f);
        EXPECT_EQ(renderer->mViewport.Height, 450.0f);
        for (CCamera* camera : cameras)
        {
            EXPECT_EQ(camera->mNearWindowHeight, 4.0f);
            ASSERT_NE(camera->mCamTargetTexture, nullptr);
            D3D11_TEXTURE2D_DESC desc{};
            camera->mCamTargetTexture->GetDesc(&desc);
            EXPECT_EQ(desc.Width, c.textureWidth);
            EXPECT_EQ(desc.Height, c.textureHeight);
        }
    }

    GSM::GetInstance()->RemoveState(top);
    GSM::GetInstance()->RemoveState(below);
    renderer->OnResize();
}

TEST_F(RendererPixelTest, HalfAlphaSpriteBlendsOverTheClearColourEveryFrame)
{
    // The composite pass binds states of its own; a sprite whose blend mode
    // never changes must still blend in every later frame.
    Renderer* renderer = Renderer::getInstance();
    BlankState* state = new BlankState();
    state->active = true;
    GSM::GetInstance()->PushState(state);

    GameObject* cameraObject = new GameObject("camera", state, false);
    cameraObject->transform->position = XMFLOAT3(0, 0, -10);
    CCamera* camera = new CCamera();
    cameraObject->AddComponent(camera, true, "CCamera");
    camera->DispatchClickMessages = false;  // black clear colour by default

    GameObject* sprite = new GameObject("sprite", state, false);
    sprite->transform->scale = XMFLOAT3(6, 6, 1);
    CMeshRenderer* meshRenderer = new CMeshRenderer();
    sprite->AddComponent(meshRenderer, true, "CMeshRenderer");
    state->Update();  // adopts the new objects

    // Frame drawn fully opaque, then two at half alpha over black.
    renderer->mActiveCamera = nullptr;
    renderer->SetBlendMode(1);
    renderer->SetBlendMode(0);
    Pixel frames[3];
    const float alphas[3] = {1.0f, 0.5f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        meshRenderer->mMaterial.SetColorAlpha(alphas[i]);
        state->Draw();
        ReadBack();
        frames[i] = At(400, 300);
        if (i == 2) SavePNG("renderer_alpha_sprite.png");
    }
    ASSERT_GT(frames[0].g, 100);  // the sprite covers the centre
    ExpectPixel(frames[1], {frames[0].r / 2, frames[0].g / 2, frames[0].b / 2}, "first half-alpha frame");
    ExpectPixel(frames[2], frames[1], "the frame after");

    GSM::GetInstance()->RemoveState(state);
}

TEST_F(RendererPixelTest, LightBlockReachesTheEffectWhole)
{
    Renderer* renderer = Renderer::getInstance();
    Shader* shader = renderer->mColorShader.Get();
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->HasEffect());

    GameObject a("a", nullptr, true), b("b", nullptr, true);
    CLight first, second;
    first.gameObject = &a;
    second.gameObject = &b;
    a.transform->position = XMFLOAT3(1, 2, 3);
    first.mLightType = 2;
    first.mRange = 7.0f;
    second.mLightType = 0;
    second.mRange = 9.0f;
    renderer->mFrameLights = {&first, &second};
    renderer->SortLights();
    renderer->SetLightVariables(shader);

    LightProperties block[kMaxFrameLights];
    ASSERT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gLightComponents")->GetRawValue(block, 0, sizeof(block))));
    EXPECT_EQ(block[0].mLightType, 0);
    EXPECT_EQ(block[0].mRange, 9.0f);
    EXPECT_EQ(block[1].mLightType, 2);
    EXPECT_EQ(block[1].mRange, 7.0f);
    EXPECT_EQ(block[1].mPosition.z, 3.0f);

    int counts[4] = {};
    ASSERT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gNumLights")->GetRawValue(counts, 0, sizeof(counts))));
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[3], 2);

    float ambient[4] = {};
    ASSERT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gGlobalAmbient")->GetRawValue(ambient, 0, 16)));
    EXPECT_EQ(ambient[3], 1.0f);

    renderer->mFrameLights.clear();
    for (GameObject* o : {&a, &b})
    {
        for (Component* c : o->mComponents) delete c;
        o->mComponents.clear();
    }
}
