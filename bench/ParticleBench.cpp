// One emitter at N live particles on a real device (headless Mesa through
// SDL's offscreen driver): one frame's emitter update and particle draw. The
// peer does the same arithmetic and vertex fill over a plain array and draws
// through the same mesh, so the ratio shows what the pool and lists cost.
// The drawing runs count their draw calls and particles drawn and look for a
// lit pixel at the end (bench/DrawCheck.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/BenchDevice.h"
#include "bench/DrawCheck.h"
#include "core/FrameController.h"
#include "core/Random.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "platform/d3d11/DXGI.h"
#include "render/CCamera.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "services/AssetManager.h"

namespace
{

struct ParticleScene
{
  BlankState* level = nullptr;
  CCamera* camera = nullptr;
  CParticleEmitter* emitter = nullptr;
};

// A level with a camera and one emitter holding `count` live particles spread
// over the view, each a pixel or two wide so the rasteriser stays out of it.
ParticleScene BuildScene(int count)
{
  ParticleScene scene;
  scene.level = new BlankState();
  scene.level->active = true;
  GSM::GetInstance()->PushState(scene.level);
  ObjectFactory* factory = ObjectFactory::GetInstance();

  scene.camera = new CCamera();
  GameObject* eye = factory->CreateGameObject("camera");
  eye->transform->position = XMFLOAT3(0, 0, -10);
  eye->AddComponent(scene.camera, true, "CCamera");
  scene.camera->DispatchClickMessages = false;

  scene.emitter = new CParticleEmitter();
  GameObject* source = factory->CreateGameObject("emitter");
  source->AddComponent(scene.emitter, true, "CParticleEmitter");
  // Plain white dots: a particle a pixel or two wide samples so little of an
  // image that a mostly clear one (the default "Monster.png") shows nothing.
  if (auto* renderer = static_cast<CParticleRenderer*>(source->FindComponent(CParticleRenderer::ClassName(), false)))
    renderer->mMaterial.SetTexture("White.png");
  CParticleEmitter& e = *scene.emitter;
  e.mIsEmitting = false;
  e.mAcceleration = XMFLOAT3(0, -0.01f, 0);
  e.ResizePool(count);
  Random::Seed(1);
  for (Particle& p : e.mParticlePool)
  {
    p.mPos = Vector(Random::Unit() * 14 - 7, Random::Unit() * 8 - 4, 0, 0);
    p.mVelocity = Vector(Random::Unit() * 0.02f - 0.01f, Random::Unit() * 0.02f, 0, 0);
    p.mLifetime = 1e9f;
    p.mParticleSize = 0.02f;
    p.mColor = Color(1, 1, 1, 1);
    p.mIsAlive = true;
  }
  e.ResizePool(count);  // every particle on the live list
  return scene;
}

// The colour the back buffer is cleared to before the timed draws. Not black:
// with no mesh renderer in the scene nothing hands the effect its light
// values, and the particles come out black.
constexpr float kClear[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const benchcheck::Pixel kClearPixel{128, 128, 128};

// Lenses, view volume and gathered lists as a frame leaves them; then the
// back buffer, where the timed draws land, is cleared, and its depth too (the
// composite's quad lies in front of the particles and would hide every one of
// them).
void FirstFrame(ParticleScene& scene)
{
  scene.level->Update();
  GSM::GetInstance()->Draw();
  scene.camera->UpdateViewMatrix();
  FrameController::GetInstance()->mDeltaTime = 1.0f / 60.0f;
  Renderer* renderer = Renderer::getInstance();
  ID3D11DeviceContext* context = renderer->GetImmediateContext();
  context->ClearRenderTargetView(renderer->mRenderTargetView, kClear);
  context->ClearDepthStencilView(renderer->mDepthStencilView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
}

// Whether any pixel of the back buffer differs from the clear colour: the
// particles are spread at random, so no one place is sure to hold one.
bool AnyPixelDrawn()
{
  std::vector<std::uint8_t> rgba;
  UINT width = 0, height = 0;
  IDXGISwapChain* chain = Renderer::getInstance()->mSwapChain;
  if (!chain || FAILED(chain->ReadBackBuffer(rgba, &width, &height)))
    return false;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (benchcheck::Pixel{rgba[i], rgba[i + 1], rgba[i + 2]}.Differs(kClearPixel))
      return true;
  return false;
}

void BM_Particles(benchmark::State& state)
{
  if (!benchscene::PrepareEngineDevice())
  {
    state.SkipWithError("no OpenGL 3.3 device here");
    return;
  }
  ParticleScene scene = BuildScene(static_cast<int>(state.range(0)));
  FirstFrame(scene);
  Renderer* renderer = Renderer::getInstance();
  Shader* shader = renderer->mColorShader.Get();
  ID3D11DeviceContext* context = renderer->GetImmediateContext();
  const unsigned drawsBefore = benchscene::DriverDrawCount();
  const uint64_t particlesBefore = renderer->mParticlesDrawn;
  for (auto _ : state)
  {
    scene.emitter->Update();
    renderer->DrawParticles(shader, scene.camera);
    context->Flush();
  }
  if (scene.emitter->mCurrentParticleCount != state.range(0))
    state.SkipWithError("particles were lost");
  else
    benchcheck::Report(state,
                       {benchscene::DriverDrawCount() - drawsBefore, renderer->mParticlesDrawn - particlesBefore},
                       static_cast<uint64_t>(state.range(0)), AnyPixelDrawn());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GSM::GetInstance()->RemoveState(scene.level);
}
BENCHMARK(BM_Particles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The simulation half alone: recycling, emission, motion and the reach area.
void BM_ParticlesUpdateOnly(benchmark::State& state)
{
  ParticleScene scene = BuildScene(static_cast<int>(state.range(0)));
  FrameController::GetInstance()->mDeltaTime = 1.0f / 60.0f;
  for (auto _ : state)
    scene.emitter->Update();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GSM::GetInstance()->RemoveState(scene.level);
}
BENCHMARK(BM_ParticlesUpdateOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The peer: the same particles in a plain array, moved and written into the
// same dynamic mesh batch by batch and drawn with the same effect.
void BM_ParticlesPlainArray(benchmark::State& state)
{
  if (!benchscene::PrepareEngineDevice())
  {
    state.SkipWithError("no OpenGL 3.3 device here");
    return;
  }
  ParticleScene scene = BuildScene(static_cast<int>(state.range(0)));
  FirstFrame(scene);
  std::vector<Particle> particles(scene.emitter->mParticlePool.begin(), scene.emitter->mParticlePool.end());
  std::vector<Particle*> pointers;
  for (Particle& p : particles)
    pointers.push_back(&p);

  Renderer* renderer = Renderer::getInstance();
  Shader* shader = renderer->mColorShader.Get();
  Mesh* mesh = AssetManager::GetInstance()->GetMesh("ParticleMesh").Get();
  ID3D11DeviceContext* context = renderer->GetImmediateContext();
  const float dt = 1.0f / 60.0f, ay = -0.01f;
  const unsigned drawsBefore = benchscene::DriverDrawCount();
  benchcheck::Tally tally;
  for (auto _ : state)
  {
    for (Particle& p : particles)
    {
      p.mPos.x += p.mVelocity.x * dt;
      p.mPos.y += p.mVelocity.y * dt + ay * dt * dt * 0.5f;
      p.mVelocity.y += ay * dt;
      p.mParticleSize += p.mDeltaSize * dt;
      p.mColor.a += p.mDeltaColor.a * dt;
      p.mLifetime -= dt;
    }
    scene.emitter->UpdateBounds();
    for (size_t first = 0; first < pointers.size(); first += CParticleRenderer::kParticlesPerBatch)
    {
      const size_t n = std::min<size_t>(CParticleRenderer::kParticlesPerBatch, pointers.size() - first);
      CParticleRenderer::FillParticleMesh(*mesh, pointers, first, n);
      mesh->Commit(renderer->GetD3D11Device());
      mesh->Bind(context);
      bool drew = false;
      shader->DrawPasses(context, [&] {
        mesh->Draw(context);
        drew = true;
      });
      tally.sprites += drew ? n : 0;
    }
    context->Flush();
  }
  tally.draws = benchscene::DriverDrawCount() - drawsBefore;
  benchcheck::Report(state, tally, static_cast<uint64_t>(state.range(0)), AnyPixelDrawn());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GSM::GetInstance()->RemoveState(scene.level);
}
BENCHMARK(BM_ParticlesPlainArray)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
