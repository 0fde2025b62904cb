// One whole frame on a real device (headless Mesa through SDL's offscreen
// driver): a level with a camera, N tinted sprites and one line of text is
// updated and drawn, without the frame-rate cap. The scene is the one in
// bench/BenchScene.h, which the peers of PeerBench.cpp draw too.
// BM_Startup times the renderer's start-up to its first finished frame.
// Each run counts its draw calls and sprites drawn and reads a pixel back at
// the end (bench/DrawCheck.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchDevice.h"
#include "bench/BenchScene.h"
#include "bench/DrawCheck.h"
#include "bench/StartupChild.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/Color.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "platform/d3d11/DXGI.h"
#include "platform/d3d11/GLHeaders.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"
#include "render/StateDrawing.h"

namespace
{

using namespace benchscene;

GameObject* AddObject(const char* name, XMFLOAT3 position, XMFLOAT3 scale)
{
  GameObject* object = ObjectFactory::GetInstance()->CreateGameObject(name);
  object->transform->position = position;
  object->transform->scale = scale;
  return object;
}

// A level on the stack with a camera, `sprites` tinted quads spread over the
// view and one text.
BlankState* BuildLevel(int sprites)
{
  auto* level = new BlankState();
  level->active = true;
  GSM::GetInstance()->PushState(level);

  auto* camera = new CCamera();
  AddObject("camera", {0, 0, -10}, {1, 1, 1})->AddComponent(camera, true, "CCamera");
  camera->DispatchClickMessages = false;

  Color tint(kTint[0], kTint[1], kTint[2], kTint[3]);
  for (int i = 0; i < sprites; ++i)
  {
    const Placement p = SpriteAt(i);
    auto* sprite = new CMeshRenderer();
    AddObject("sprite", {p.x, p.y, p.z}, {kSpriteSize, kSpriteSize, 1})->AddComponent(sprite, true, "CMeshRenderer");
    sprite->mMaterial.ForwardMessage("ChangeColor", &tint);
  }

  auto* font = new CFontRenderer();
  AddObject("score", {kTextX, kTextY, -1}, {kTextSize, kTextSize, 1})->AddComponent(font, true, "CFontRenderer");
  font->text.FromStr(kText);
  return level;
}

// One frame of the game loop's work on the level: update, late update, draw
// and present.
void RunFrame(BaseState* level)
{
  level->Update();
  level->LateUpdate();
  GSM::GetInstance()->Draw();
}

// A timed frame, out of line so that a profile names it (bench/frame_instructions.sh).
__attribute__((noinline)) void EngineFrame(BaseState* level) { RunFrame(level); }

// The frame last presented, at the centre of the first sprite's place.
benchcheck::Pixel PresentedSpritePixel()
{
  std::vector<std::uint8_t> rgba;
  UINT width = 0, height = 0;
  IDXGISwapChain* chain = Renderer::getInstance()->mSwapChain;
  const Placement p = SpriteAt(0);
  const int x = static_cast<int>(PixelX(p.x)), y = static_cast<int>(PixelY(p.y));
  if (!chain || FAILED(chain->ReadBackBuffer(rgba, &width, &height)) || x >= static_cast<int>(width) ||
      y >= static_cast<int>(height))
    return {};
  const std::uint8_t* px = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
  return {px[0], px[1], px[2]};
}

void BM_Frame(benchmark::State& state)
{
  if (!PrepareEngineDevice())
  {
    state.SkipWithError("no OpenGL 3.3 device here");
    return;
  }
  BlankState* level = BuildLevel(static_cast<int>(state.range(0)));
  // The first frames make the lenses, textures and text mesh, and let the
  // driver compile every program variant the frame uses.
  for (int i = 0; i < kWarmUpFrames; ++i)
    RunFrame(level);
  Renderer* renderer = Renderer::getInstance();
  const unsigned drawsBefore = DriverDrawCount();
  const uint64_t renderersBefore = renderer->mRenderersDrawn;
  for (auto _ : state)
    EngineFrame(level);
  // Every sprite and the one text each frame; the text is not a sprite.
  benchcheck::Tally tally;
  tally.draws = DriverDrawCount() - drawsBefore;
  const uint64_t renderers = renderer->mRenderersDrawn - renderersBefore;
  const auto texts = static_cast<uint64_t>(state.iterations());
  tally.sprites = renderers > texts ? renderers - texts : 0;
  benchcheck::Report(state, tally, static_cast<uint64_t>(state.range(0)), PresentedSpritePixel().Lit());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  GSM::GetInstance()->RemoveState(level);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The frame's gathering as the engine runs it (render/StateDrawing.cpp): each
// mesh renderer, text, light and camera the level's table lists is cast to its
// class and handed to the renderer. Built the same before and after a change to
// the casts, this times the engine's own code.
void BM_FrameGather(benchmark::State& state)
{
  if (!PrepareEngineDevice())
  {
    state.SkipWithError("no OpenGL 3.3 device here");
    return;
  }
  BlankState* level = BuildLevel(static_cast<int>(state.range(0)));
  Renderer* renderer = Renderer::getInstance();
  size_t gathered = 0;
  for (auto _ : state)
  {
    renderer->mMeshRenderers.clear();
    renderer->mLights.clear();
    renderer->mCameras.clear();
    GatherRenderersAndLights(*level);
    GatherCameras(*level);
    gathered = renderer->mMeshRenderers.size() + renderer->mCameras.size();
    benchmark::DoNotOptimize(renderer->mMeshRenderers.data());
  }
  renderer->mMeshRenderers.clear();
  renderer->mCameras.clear();
  renderer->mActiveCamera = nullptr;
  state.counters["gathered"] = static_cast<double>(gathered);
  state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * gathered),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GSM::GetInstance()->RemoveState(level);
}
BENCHMARK(BM_FrameGather)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The casts of the gathering alone: the engine reads a level's lists with
// ListedCast (checked when each entry was listed). Its peers in the same
// program walk the same table with the same loop: ComponentCast (the checked
// cast every other lookup uses), the dynamic_cast the gathering used before,
// and the bare static_cast (the floor). Each counts what it took, and a
// variant that takes another number fails the run.
struct EngineCasts
{
  template <class T>
  static T* Cast(Component* c)
  {
    return ListedCast<T>(c);
  }
};

struct CheckedCasts
{
  template <class T>
  static T* Cast(Component* c)
  {
    return ComponentCast<T>(c);
  }
};

struct DynamicCasts
{
  template <class T>
  static T* Cast(Component* c)
  {
    return dynamic_cast<T*>(c);
  }
};

struct UncheckedCasts
{
  template <class T>
  static T* Cast(Component* c)
  {
    return static_cast<T*>(c);
  }
};

template <class Casts, class T>
__attribute__((noinline)) size_t CastListed(BaseState& level, std::vector<Component*>& out)
{
  const auto it = level.mPropertyTable.find(T::ClassName());
  if (it == level.mPropertyTable.end())
    return 0;
  size_t taken = 0;
  for (Component* c : it->second)
    if (T* cast = Casts::template Cast<T>(c))
    {
      out.push_back(cast);
      ++taken;
    }
  return taken;
}

template <class Casts>
void BM_FrameCasts(benchmark::State& state)
{
  if (!PrepareEngineDevice())
  {
    state.SkipWithError("no OpenGL 3.3 device here");
    return;
  }
  BlankState* level = BuildLevel(static_cast<int>(state.range(0)));
  std::vector<Component*> out;
  size_t taken = 0;
  for (auto _ : state)
  {
    out.clear();
    taken = CastListed<Casts, CMeshRenderer>(*level, out) + CastListed<Casts, CFontRenderer>(*level, out) +
            CastListed<Casts, CCamera>(*level, out);
    benchmark::DoNotOptimize(out.data());
  }
  // Every sprite, the text and the camera.
  if (taken != static_cast<size_t>(state.range(0)) + 2)
    state.SkipWithError("the casts took another number of components than the level holds");
  state.counters["casts"] = static_cast<double>(taken);
  state.counters["ns_per_cast"] = benchmark::Counter(static_cast<double>(state.iterations() * taken),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GSM::GetInstance()->RemoveState(level);
}
BENCHMARK_TEMPLATE(BM_FrameCasts, EngineCasts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FrameCasts, CheckedCasts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FrameCasts, DynamicCasts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FrameCasts, UncheckedCasts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The renderer's start-up as the engine runs it (window, device, effects,
// built-in assets), then one level with a camera and a sprite drawn and
// presented; done when the GPU has finished that frame.
bool EngineStart()
{
  if (!PrepareEngineDevice())
    return false;
  RunFrame(BuildLevel(1));
  glFinish();
  return true;
}
// After the report, untimed: the first frame shows its sprite.
bool EngineStartDrew() { return PresentedSpritePixel().Lit(); }
const bool kEngineStartRegistered = startup::RegisterChild("engine", &EngineStart, &EngineStartDrew);

void BM_Startup(benchmark::State& state) { startup::TimeChild(state, "engine"); }
BENCHMARK(BM_Startup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
