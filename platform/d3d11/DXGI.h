#pragma once
// DXGI-shaped part of the graphics layer: formats, the swap chain on the game
// window and the device -> adapter -> factory chain the renderer walks.

#include "platform/d3d11/D3DCommon.h"

#include <vector>

enum DXGI_FORMAT : UINT
{
  DXGI_FORMAT_UNKNOWN = 0,
  DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
  DXGI_FORMAT_R32G32B32_FLOAT = 6,
  DXGI_FORMAT_R32G32_FLOAT = 16,
  DXGI_FORMAT_R8G8B8A8_UNORM = 28,
  DXGI_FORMAT_D32_FLOAT = 40,
  DXGI_FORMAT_R32_FLOAT = 41,
  DXGI_FORMAT_R32_UINT = 42,
  DXGI_FORMAT_D24_UNORM_S8_UINT = 45,
  DXGI_FORMAT_R16_UINT = 57,
};

struct DXGI_RATIONAL
{
  UINT Numerator;
  UINT Denominator;
};

enum DXGI_MODE_SCANLINE_ORDER : UINT
{
  DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0,
};

enum DXGI_MODE_SCALING : UINT
{
  DXGI_MODE_SCALING_UNSPECIFIED = 0,
};

struct DXGI_MODE_DESC
{
  UINT Width;
  UINT Height;
  DXGI_RATIONAL RefreshRate;
  DXGI_FORMAT Format;
  DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
  DXGI_MODE_SCALING Scaling;
};

struct DXGI_SAMPLE_DESC
{
  UINT Count;
  UINT Quality;
};

using DXGI_USAGE = UINT;
constexpr DXGI_USAGE DXGI_USAGE_SHADER_INPUT = 0x10;
constexpr DXGI_USAGE DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;

enum DXGI_SWAP_EFFECT : UINT
{
  DXGI_SWAP_EFFECT_DISCARD = 0,
  DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
};

struct DXGI_SWAP_CHAIN_DESC
{
  DXGI_MODE_DESC BufferDesc;
  DXGI_SAMPLE_DESC SampleDesc;
  DXGI_USAGE BufferUsage;
  UINT BufferCount;
  HWND OutputWindow;
  BOOL Windowed;
  DXGI_SWAP_EFFECT SwapEffect;
  UINT Flags;
};

class IDXGIObject : public IUnknown
{
public:
  // The object one step up the chain: device -> adapter (IID_IDXGIAdapter),
  // adapter -> factory (IID_IDXGIFactory). Adds a reference.
  virtual HRESULT GetParent(REFIID riid, void** parent) = 0;
};

class IDXGIDevice : public IDXGIObject
{};

class IDXGIAdapter : public IDXGIObject
{};

class IDXGISwapChain : public IDXGIObject
{
public:
  // Shows the back buffer in the window. syncInterval 0: no vsync, 1 or more:
  // wait for vertical blank. Flags are ignored.
  virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
  // Buffer 0 (the back buffer) as IID_ID3D11Texture2D or IID_ID3D11Resource.
  virtual HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) = 0;
  // New back buffer size; 0 takes the window's size. bufferCount and flags are
  // accepted as given; DXGI_FORMAT_UNKNOWN keeps the format. Fails with
  // DXGI_ERROR_INVALID_CALL while a view of the old back buffer is alive.
  virtual HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) = 0;
  virtual HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) = 0;
  // Full-screen state is the window's business here: accepted and remembered.
  virtual HRESULT SetFullscreenState(BOOL fullscreen, IDXGIObject* target) = 0;
  virtual HRESULT GetFullscreenState(BOOL* fullscreen, IDXGIObject** target) = 0;

  // ---- Brivel extension ----
  // The back buffer as RGBA8 rows, top row first (pixel tests).
  virtual HRESULT ReadBackBuffer(std::vector<std::uint8_t>& rgba, UINT* width, UINT* height) = 0;
  // Sync interval of the latest Present (tests).
  virtual UINT GetLastSyncInterval() = 0;
};

class IDXGIFactory : public IDXGIObject
{
public:
  // A swap chain on desc->OutputWindow (a window made by CreateWindowExW, see
  // platform/win32/Win32.h) for the device. The window must be an OpenGL window.
  virtual HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) = 0;
};
