// One whole frame on a real device (headless Mesa through SDL's offscreen
// driver): a level with a camera, N sprites and one line of text is updated
// and drawn, without the frame-rate cap.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/Engine.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "platform/win32/Win32.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"
#include "services/AssetManager.h"
#include "tests/render/TestWindow.h"

namespace {

// The game's window of 800 x 600 around the 16:9 resolution 800 x 450, its
// renderer and the sample assets, made once for the program; false when no
// OpenGL 3.3 device is to be had here.
bool PrepareDevice() {
  static const bool ready = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The sample assets are found from the game's root.
    if (chdir(BRIVEL_SOURCE_DIR) != 0) return false;
    win32::SetMessageBoxesSuppressed(true);
    HWND hwnd = pixeltest::OpenWindow(L"BrivelFrameBench");
    if (!hwnd) return false;

    Engine* engine = Engine::GetInstance();
    pixeltest::SetEngineWindowSizes(engine);
    engine->mHwnd = hwnd;
    Renderer* renderer = Renderer::getInstance();
    engine->mRenderer = renderer;
    renderer->Init(hwnd);
    AssetManager::GetInstance()->Init();
    return renderer->HasDevice();
  }();
  return ready;
}

GameObject* AddObject(const char* name, XMFLOAT3 position, XMFLOAT3 scale) {
  GameObject* object = ObjectFactory::GetInstance()->CreateGameObject(name);
  object->transform->position = position;
  object->transform->scale = scale;
  return object;
}

// A level on the stack with a camera, `sprites` quads spread over the view and
// one text.
BlankState* BuildLevel(int sprites) {
  auto* level = new BlankState();
  level->active = true;
  GSM::GetInstance()->PushState(level);

  auto* camera = new CCamera();
  AddObject("camera", {0, 0, -10}, {1, 1, 1})->AddComponent(camera, true, "CCamera");
  camera->DispatchClickMessages = false;

  for (int i = 0; i < sprites; ++i) {
    const float x = -7.0f + static_cast<float>(i % 40) * 0.35f;
    const float y = -4.0f + static_cast<float>((i / 40) % 25) * 0.32f;
    AddObject("sprite", {x, y, static_cast<float>(i % 7)}, {0.3f, 0.3f, 1})
        ->AddComponent(new CMeshRenderer(), true, "CMeshRenderer");
  }

  auto* font = new CFontRenderer();
  AddObject("score", {-7, 4, -1}, {0.4f, 0.4f, 1})->AddComponent(font, true, "CFontRenderer");
  font->text.FromStr("Score: 1234567");
  return level;
}

void RunFrame(BaseState* level) {
  level->Update();
  level->LateUpdate();
  GSM::GetInstance()->Draw();
}

void BM_Frame(benchmark::State& state) {
  if (!PrepareDevice()) {
    state.SkipWithError("no OpenGL 3.3 device here");
    return;
  }
  BlankState* level = BuildLevel(static_cast<int>(state.range(0)));
  RunFrame(level);  // first frame: lenses, textures and the text mesh made
  for (auto _ : state) RunFrame(level);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  GSM::GetInstance()->RemoveState(level);
}
BENCHMARK(BM_Frame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
