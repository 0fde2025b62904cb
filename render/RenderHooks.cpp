/*
 * Hands the renderer's functions to the lower layers through their hook setters: state drawing,
 * frame presenting, the console's debug switch, window resizing, the asset manager's built-ins,
 * device and typed look-ups, and three asset-handle view models.
 */
#include "render/RenderHooks.h"

#include <memory>

#include "core/Engine.h"
#include "core/LogConsoleHooks.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GUIViewModel.h"
#include "render/GVM_AssetHandles.h"
#include "render/RenderAssetAccess.h"
#include "render/Renderer.h"
#include "render/StateDrawing.h"
#include "services/AssetManager.h"

namespace
{
// Null while the engine has no renderer yet, so the asset manager gets no device before start-up
// has made one.
ID3D11Device* EngineRendererDevice()
{
  Renderer* renderer = Engine::GetInstance()->mRenderer;
  return renderer ? renderer->GetD3D11Device() : nullptr;
}
}  // namespace

void InstallRenderHooks()
{
  BaseState::SetDrawHook(&DrawState);
  GSM::SetPresentHook(&PresentFrame);
  SetConsoleDebugDrawHook([](bool on) { Renderer::getInstance()->mDebugDraw = on; });
  // The window hooks are read, changed and set back whole, so any other hook already in them stays
  // as it was.
  Engine::WindowHooks window = Engine::GetWindowHooks();
  window.resized = [] {
    // Before start-up has made the renderer there is nothing to resize.
    if (Renderer* renderer = Engine::GetInstance()->mRenderer)
      renderer->OnResize();
  };
  Engine::SetWindowHooks(window);

  AssetManager::RenderAssetHooks assets;
  assets.makeBuiltIns = &MakeBuiltInRenderAssets;
  assets.device = &EngineRendererDevice;
  assets.getByType = &GetRenderAssetByType;
  AssetManager::SetRenderAssetHooks(assets);

  AddViewModel(std::unique_ptr<GUIViewModel>(NewMeshHandleModel()));
  AddViewModel(std::unique_ptr<GUIViewModel>(NewSoundHandleModel()));
  AddViewModel(std::unique_ptr<GUIViewModel>(NewTexture2DHandleModel()));
}
