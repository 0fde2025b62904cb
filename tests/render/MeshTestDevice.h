/*
 * Supplies a Direct3D 11 device and context for as long as the object lives. If the renderer
 * already has a device, the object reuses it and changes nothing. Otherwise it creates a hardware
 * device, points the renderer and the engine at it, and its destructor restores the saved pointers
 * and releases what it made.
 */
#pragma once
// A headless device for the mesh, shader and material tests, lent to the
// renderer singleton (the creation functions, effect and texture loading use
// its device; textures reach it through the engine object).

#include "core/Engine.h"
#include "platform/d3d11/D3D11.h"
#include "render/Renderer.h"

class MeshTestDevice
{
public:
  MeshTestDevice()
  {
    Renderer* renderer = Renderer::getInstance();
    mSavedDevice = renderer->md3dDevice;
    mSavedContext = renderer->mImmediateContext;
    if (mSavedDevice)
    {
      device = mSavedDevice;
      context = mSavedContext;
      return;
    }
    D3D_FEATURE_LEVEL level{};
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                 &level, &context)))
    {
      device = nullptr;
      context = nullptr;
      return;
    }
    // mOwned is set only after creation succeeds, so a borrowing object or one that failed
    // restores and releases nothing.
    mOwned = true;
    mSavedEngineRenderer = Engine::GetInstance()->mRenderer;
    Engine::GetInstance()->mRenderer = renderer;
    renderer->md3dDevice = device;
    renderer->mImmediateContext = context;
  }

  ~MeshTestDevice()
  {
    if (!mOwned)
      return;
    Renderer* renderer = Renderer::getInstance();
    renderer->md3dDevice = mSavedDevice;
    renderer->mImmediateContext = mSavedContext;
    Engine::GetInstance()->mRenderer = mSavedEngineRenderer;
    // ClearState runs before Release so that nothing a test left bound keeps the context's
    // resources in use.
    context->ClearState();
    context->Release();
    device->Release();
  }

  // Copying is deleted so that exactly one object restores the pointers and releases the device.
  MeshTestDevice(const MeshTestDevice&) = delete;
  MeshTestDevice& operator=(const MeshTestDevice&) = delete;

  bool ok() const { return device != nullptr; }

  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;

private:
  bool mOwned = false;
  ID3D11Device* mSavedDevice = nullptr;
  ID3D11DeviceContext* mSavedContext = nullptr;
  Renderer* mSavedEngineRenderer = nullptr;
};
