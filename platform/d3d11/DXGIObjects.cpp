/*
 * Implements the DXGI objects on top of the GL device. Device, adapter and factory are thin
 * handles that hold a device reference, and their GetParent makes a new adapter or factory. The
 * factory's CreateSwapChain checks the SDL OpenGL window, binds the device to it and builds a
 * GLSwapChain that owns one back-buffer texture. Present either swaps the window directly, when
 * the frame was drawn straight into it at window size, or first blits the texture, flipped, into
 * the window. ResizeBuffers reallocates that texture under the same GL name, and ReadBackBuffer
 * reads from the window or from the texture, depending on where the frame went.
 */
#include "platform/d3d11/DXGIObjects.h"

#include "platform/PlatformLog.h"
#include "platform/d3d11/GLDevice.h"

#include <SDL2/SDL.h>

namespace d3d11
{

// Each handle keeps the GL device alive; the destructor releases the reference taken here.
template <typename Interface>
DXGIChild<Interface>::DXGIChild(GLDevice* device) : mDevice(device)
{
  mDevice->AddRef();
}

template <typename Interface>
DXGIChild<Interface>::~DXGIChild()
{
  mDevice->Release();
}

template <typename Interface>
HRESULT DXGIChild<Interface>::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(static_cast<Interface*>(this), riid, {IID_IUnknown, IID_IDXGIObject}, object);
}

template <typename Interface>
HRESULT DXGIChild<Interface>::GetParent(REFIID riid, void** parent)
{
  // The out pointer is nulled before the choice, so an unknown riid leaves it null and returns
  // E_NOINTERFACE.
  if (!parent)
    return E_POINTER;
  *parent = nullptr;
  // Each call makes a new object on the same device, so two calls give two distinct adapters or
  // factories.
  if (riid == IID_IDXGIAdapter)
    *parent = static_cast<IDXGIAdapter*>(new DXGIAdapterObject(mDevice));
  else if (riid == IID_IDXGIFactory)
    *parent = static_cast<IDXGIFactory*>(new DXGIFactoryObject(mDevice));
  else
    return E_NOINTERFACE;
  return S_OK;
}

// The member definitions live only in this file, so the three instantiations the handle classes
// need are made here explicitly.
template class DXGIChild<IDXGIDevice>;
template class DXGIChild<IDXGIAdapter>;
template class DXGIChild<IDXGIFactory>;

HRESULT DXGIFactoryObject::CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain)
{
  // The out pointer is nulled first, so every failure below leaves it null.
  if (swapChain)
    *swapChain = nullptr;
  if (!device || !desc || !swapChain)
    return DXGI_ERROR_INVALID_CALL;
  // Either the GL device itself or a DXGI device handle wrapping it is accepted; anything else
  // fails.
  GLDevice* gl = dynamic_cast<GLDevice*>(device);
  if (!gl)
  {
    if (auto* dxgi = dynamic_cast<DXGIDeviceObject*>(device))
      gl = dxgi->Device();
  }
  if (!gl)
    return DXGI_ERROR_INVALID_CALL;
  // A null result means no SDL window stands behind the handle.
  SDL_Window* window = win32::GetSDLWindow(desc->OutputWindow);
  if (!window)
  {
    PlatformLog(3, "Graphics: the swap chain has no window to show in");
    return DXGI_ERROR_INVALID_CALL;
  }
  // The device draws through an OpenGL context, so a window created without SDL_WINDOW_OPENGL
  // cannot be presented to.
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
  {
    PlatformLog(3, "Graphics: the game window was not made for OpenGL");
    return DXGI_ERROR_INVALID_CALL;
  }
  FormatInfo format{};
  // Only single-sample RGBA8 back buffers pass, and TextureFormat must also know the format; for
  // example, a desc with SampleDesc.Count 4 fails with DXGI_ERROR_INVALID_CALL.
  if (desc->BufferDesc.Format != DXGI_FORMAT_R8G8B8A8_UNORM || desc->SampleDesc.Count > 1 ||
      !TextureFormat(desc->BufferDesc.Format, &format))
    return DXGI_ERROR_INVALID_CALL;
  // The window is bound to the device before the chain exists; if binding fails, E_FAIL is
  // returned and nothing has been created.
  if (!gl->BindWindow(window))
    return E_FAIL;
  auto* made = new GLSwapChain(gl, window, *desc);
  // If no back buffer can be made, the reference from new is released and the destructor runs with
  // mBackBuffer still null.
  if (!made->MakeBackBuffer())
  {
    made->Release();
    return E_OUTOFMEMORY;
  }
  *swapChain = made;
  return S_OK;
}

// --------------------------------------------------------------- swap chain
GLSwapChain::GLSwapChain(GLDevice* device, SDL_Window* window, const DXGI_SWAP_CHAIN_DESC& desc)
    : mDevice(device), mWindow(window), mDesc(desc)
{
  // One read framebuffer, made here, serves every Present that has to blit the back buffer.
  mDevice->AddRef();
  glGenFramebuffers(1, &mReadFramebuffer);
}

GLSwapChain::~GLSwapChain()
{
  // GL names belong to a context, so the device's context is made current before the framebuffer
  // is deleted.
  mDevice->MakeCurrent();
  glDeleteFramebuffers(1, &mReadFramebuffer);
  // Views of the back buffer may outlive the chain, so the texture is cut loose from the window
  // and the context recomputes its render targets before the chain drops its reference.
  if (mBackBuffer)
  {
    // Views may keep the texture: it goes on as a plain one.
    mBackBuffer->mWindow = nullptr;
    mBackBuffer->mInWindow = false;
    mDevice->Context()->RefreshTargets();
  }
  ReleaseCOM(mBackBuffer);
  // The device is unbound only while it still presents to this window, so a binding made later for
  // another window stays.
  if (mDevice->PresentWindow() == mWindow)
    mDevice->BindWindow(nullptr);
  mDevice->Release();
}

bool GLSwapChain::MakeBackBuffer()
{
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(mWindow, &w, &h);
  // A zero width or height means the window's drawable size, clamped to at least 1. For example, 0
  // x 0 on a 1280 x 720 window becomes 1280 x 720, and a drawable that reports 0 gives 1. The
  // resolved size is written back into mDesc, so GetDesc reports it.
  if (mDesc.BufferDesc.Width == 0)
    mDesc.BufferDesc.Width = static_cast<UINT>(w > 0 ? w : 1);
  if (mDesc.BufferDesc.Height == 0)
    mDesc.BufferDesc.Height = static_cast<UINT>(h > 0 ? h : 1);
  D3D11_TEXTURE2D_DESC td{};
  td.Width = mDesc.BufferDesc.Width;
  td.Height = mDesc.BufferDesc.Height;
  td.MipLevels = 1;
  td.ArraySize = 1;
  td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  td.SampleDesc = {1, 0};
  td.Usage = D3D11_USAGE_DEFAULT;
  // Both bind flags let the game render into the back buffer and also sample it.
  td.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  // Drawn in its window, a back buffer's own storage is never used.
  ID3D11Texture2D* texture = nullptr;
  if (FAILED(mDevice->CreateTextureOnFirstUse(&td, &texture)))
    return false;
  // The cast relies on the device creating GLTexture2D objects. mWindow ties the texture to this
  // window, and mBlank records that nothing is drawn in it yet.
  mBackBuffer = static_cast<GLTexture2D*>(texture);
  mBackBuffer->mWindow = mWindow;
  mBackBuffer->mBlank = true;
  return true;
}

HRESULT GLSwapChain::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(static_cast<IDXGISwapChain*>(this), riid, {IID_IUnknown, IID_IDXGIObject, IID_IDXGISwapChain},
                   object);
}

HRESULT GLSwapChain::GetParent(REFIID riid, void** parent)
{
  if (!parent)
    return E_POINTER;
  if (riid == IID_IDXGIFactory)
  {
    *parent = static_cast<IDXGIFactory*>(new DXGIFactoryObject(mDevice));
    return S_OK;
  }
  *parent = nullptr;
  return E_NOINTERFACE;
}

HRESULT GLSwapChain::Present(UINT syncInterval, UINT flags)
{
  (void)flags;
  if (!mBackBuffer)
    return DXGI_ERROR_INVALID_CALL;
  mDevice->MakeCurrent();
  // Only vsync on or off is set. For example, Present(2, 0) sets swap interval 1, while
  // GetLastSyncInterval still reports 2.
  int wanted = syncInterval > 0 ? 1 : 0;
  // mSwapInterval starts at -1, so the first Present always sets the interval; later calls set it
  // only when it changes.
  if (wanted != mSwapInterval)
  {
    // Some drivers (offscreen) cannot change it: presenting goes on either way.
    SDL_GL_SetSwapInterval(wanted);
    mSwapInterval = wanted;
  }
  mLastSync = syncInterval;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(mWindow, &w, &h);
  GLint bw = static_cast<GLint>(mBackBuffer->mDesc.Width);
  GLint bh = static_cast<GLint>(mBackBuffer->mDesc.Height);
  // Drawn straight into the window: nothing to copy.
  mPresentedFromWindow = mBackBuffer->mInWindow && bw == w && bh == h;
  // The draw count taken now lets ReadsFront tell later whether anything was drawn after this
  // swap.
  mDrawsAtPresent = mDevice->Context()->GetDrawCount();
  if (mPresentedFromWindow)
  {
    SDL_GL_SwapWindow(mWindow);
    return S_OK;
  }
  // From here on the frame lives in the texture, not in the window.
  mBackBuffer->mInWindow = false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mBackBuffer->Name(), 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A scissor left on by the game would clip the blit into the window.
  glDisable(GL_SCISSOR_TEST);
  // Our rows start at the top; the window's start at the bottom.
  glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, (bw == w && bh == h) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(mWindow);
  // The blit rebound both the read and the draw framebuffer, so the context's own binding is put
  // back for the next draws.
  mDevice->Context()->RestoreFramebuffer();
  return S_OK;
}

// Its result is handed to ReadWindowPixels as the choice of which window buffer holds the frame to
// read.
bool GLSwapChain::ReadsFront() const
{
  // Nothing drawn since the window was presented: its frame is in front.
  return mPresentedFromWindow && mDevice->Context()->GetDrawCount() == mDrawsAtPresent;
}

HRESULT GLSwapChain::GetBuffer(UINT buffer, REFIID riid, void** surface)
{
  if (!surface)
    return E_POINTER;
  *surface = nullptr;
  // Only buffer 0 exists; any other index fails, as does a chain whose back buffer was never made.
  if (buffer != 0 || !mBackBuffer)
    return DXGI_ERROR_INVALID_CALL;
  // The texture answers the query itself, so the caller gets the back buffer through whichever
  // interface it asks for, such as ID3D11Texture2D.
  return mBackBuffer->QueryInterface(riid, surface);
}

HRESULT GLSwapChain::ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags)
{
  (void)flags;
  // Only UNKNOWN (keep the format) and RGBA8 are accepted.
  if (format != DXGI_FORMAT_UNKNOWN && format != DXGI_FORMAT_R8G8B8A8_UNORM)
    return DXGI_ERROR_INVALID_CALL;
  if (!mBackBuffer)
    return DXGI_ERROR_INVALID_CALL;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(mWindow, &w, &h);
  // Zero takes the drawable size clamped to 1, as in MakeBackBuffer. A size above the device's
  // maximum texture size fails before anything changes.
  width = width ? width : static_cast<UINT>(w > 0 ? w : 1);
  height = height ? height : static_cast<UINT>(h > 0 ? h : 1);
  if (width > static_cast<UINT>(mDevice->MaxTextureSize()) || height > static_cast<UINT>(mDevice->MaxTextureSize()))
    return DXGI_ERROR_INVALID_CALL;
  // A zero buffer count keeps the old count.
  if (bufferCount)
    mDesc.BufferCount = bufferCount;
  mDesc.BufferDesc.Width = width;
  mDesc.BufferDesc.Height = height;
  // The texture keeps its name: views made before stay usable at the new size.
  mDevice->MakeCurrent();
  mBackBuffer->mDesc.Width = width;
  mBackBuffer->mDesc.Height = height;
  // While storage is still pending, the new size in mDesc is all it needs; otherwise the storage
  // is reallocated now with no initial data.
  if (!mBackBuffer->mStoragePending)
    mBackBuffer->Allocate(nullptr);
  // New storage holds no frame yet; where it is drawn may change with its size.
  mBackBuffer->mInWindow = false;
  mBackBuffer->mBlank = true;
  // The bound back buffer changed size, so the context recomputes its targets.
  mDevice->Context()->RefreshTargets();
  return S_OK;
}

HRESULT GLSwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* desc)
{
  if (!desc)
    return E_POINTER;
  *desc = mDesc;
  return S_OK;
}

HRESULT GLSwapChain::SetFullscreenState(BOOL fullscreen, IDXGIObject* target)
{
  (void)target;
  // Only the Windowed flag changes; the window itself is left alone, and the target is ignored.
  mDesc.Windowed = fullscreen ? FALSE : TRUE;
  return S_OK;
}

HRESULT GLSwapChain::GetFullscreenState(BOOL* fullscreen, IDXGIObject** target)
{
  if (fullscreen)
    *fullscreen = mDesc.Windowed ? FALSE : TRUE;
  // No output object is handed back; the target is always null.
  if (target)
    *target = nullptr;
  return S_OK;
}

HRESULT GLSwapChain::ReadBackBuffer(std::vector<std::uint8_t>& rgba, UINT* width, UINT* height)
{
  if (!mBackBuffer)
    return DXGI_ERROR_INVALID_CALL;
  // A frame drawn in the window is read from the window. Otherwise it is read from the texture,
  // and ReadTexturePixels fills width and height itself.
  if (mBackBuffer->mInWindow)
  {
    // The frame last presented from the window, or what is drawn since.
    mDevice->MakeCurrent();
    mDevice->Context()->ReadWindowPixels(mBackBuffer, ReadsFront(), rgba);
    if (width)
      *width = mBackBuffer->mDesc.Width;
    if (height)
      *height = mBackBuffer->mDesc.Height;
    return S_OK;
  }
  return mDevice->Context()->ReadTexturePixels(mBackBuffer, rgba, width, height);
}

}  // namespace d3d11
