/*
 * Declares the layer's DXGI objects. One template gives the device, adapter and factory handles
 * their shared GLDevice reference and their GetParent, and the three final classes only pick the
 * interface; the factory adds CreateSwapChain. GLSwapChain holds the window, its descriptor and
 * the back-buffer texture that Present, ResizeBuffers and ReadBackBuffer work on.
 */
#pragma once
// DXGI device, adapter, factory and swap chain (layer-internal).

#include "platform/d3d11/GLObjects.h"

namespace d3d11
{

// Device, adapter and factory are thin handles on the GL device.
template <typename Interface>
class DXGIChild : public RefCounted<Interface>
{
public:
  explicit DXGIChild(GLDevice* device);
  ~DXGIChild() override;
  HRESULT QueryInterface(REFIID riid, void** object) override;
  HRESULT GetParent(REFIID riid, void** parent) override;
  // CreateSwapChain uses this to reach the GL device behind a DXGI device handle.
  GLDevice* Device() const { return mDevice; }

protected:
  GLDevice* mDevice;
};

class DXGIDeviceObject final : public DXGIChild<IDXGIDevice>
{
public:
  using DXGIChild::DXGIChild;
};

class DXGIAdapterObject final : public DXGIChild<IDXGIAdapter>
{
public:
  using DXGIChild::DXGIChild;
};

class DXGIFactoryObject final : public DXGIChild<IDXGIFactory>
{
public:
  using DXGIChild::DXGIChild;
  HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) override;
};

class GLSwapChain final : public RefCounted<IDXGISwapChain>
{
public:
  GLSwapChain(GLDevice* device, SDL_Window* window, const DXGI_SWAP_CHAIN_DESC& desc);
  ~GLSwapChain() override;
  // Called once after construction; CreateSwapChain releases the chain when this fails.
  bool MakeBackBuffer();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  HRESULT GetParent(REFIID riid, void** parent) override;
  HRESULT Present(UINT syncInterval, UINT flags) override;
  HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) override;
  HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override;
  HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override;
  HRESULT SetFullscreenState(BOOL fullscreen, IDXGIObject* target) override;
  HRESULT GetFullscreenState(BOOL* fullscreen, IDXGIObject** target) override;
  HRESULT ReadBackBuffer(std::vector<std::uint8_t>& rgba, UINT* width, UINT* height) override;
  UINT GetLastSyncInterval() override { return mLastSync; }

private:
  GLDevice* mDevice;
  SDL_Window* mWindow;
  DXGI_SWAP_CHAIN_DESC mDesc;
  // The chain owns this reference. It stays null until MakeBackBuffer succeeds, and Present,
  // GetBuffer, ResizeBuffers and ReadBackBuffer fail while it is null.
  GLTexture2D* mBackBuffer = nullptr;
  GLuint mReadFramebuffer = 0;
  // -1 means no interval has been set yet.
  int mSwapInterval = -1;
  UINT mLastSync = 0;
  // Together with mDrawsAtPresent, this describes the latest Present; ReadsFront compares them
  // with the current draw count.
  bool mPresentedFromWindow = false;
  UINT mDrawsAtPresent = 0;
  bool ReadsFront() const;
};

}  // namespace d3d11
