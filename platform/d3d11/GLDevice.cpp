/*
 * Implements a D3D11 device on an OpenGL 3.3 core context made through SDL. Start builds a hidden
 * 1x1 window and a context on it, checks the GL version, and creates the immediate GLContext.
 * BindWindow later moves the context onto a game window, and MakeCurrent flushes the context's
 * open batch before any switch. The create methods check the D3D11 descriptions, return S_FALSE
 * when given no output pointer, and build GL-backed buffers, textures, views, states and input
 * layouts. D3D11CreateDevice at the end builds and starts a GLDevice and hands out the device and
 * its immediate context.
 */
#include "platform/d3d11/GLDevice.h"

#include "platform/PlatformLog.h"
#include "platform/d3d11/DXGIObjects.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <set>
#include <utility>

namespace d3d11
{

namespace
{
// The window layer starts SDL's video (offscreen without a display, which
// still gives a GL context through EGL).
bool StartVideo() { return SDL_WasInit(SDL_INIT_VIDEO) || win32::EnsureVideo(); }

// Accepts only the four 32-bit float formats, giving 1 to 4 components of GL_FLOAT; any other
// format returns false and leaves both outputs untouched.
bool VertexFormat(DXGI_FORMAT format, GLint* components, GLenum* type)
{
  switch (format)
  {
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
      *components = 4;
      break;
    case DXGI_FORMAT_R32G32B32_FLOAT:
      *components = 3;
      break;
    case DXGI_FORMAT_R32G32_FLOAT:
      *components = 2;
      break;
    case DXGI_FORMAT_R32_FLOAT:
      *components = 1;
      break;
    default:
      return false;
  }
  *type = GL_FLOAT;
  return true;
}

UINT VertexFormatSize(DXGI_FORMAT format)
{
  GLint components = 0;
  GLenum type = 0;
  // Each component is a 4-byte float, so R32G32B32_FLOAT gives 3 * 4 = 12 bytes; unsupported
  // formats give 0.
  return VertexFormat(format, &components, &type) ? static_cast<UINT>(components) * 4 : 0;
}
}  // namespace

GLDevice::GLDevice() = default;

GLDevice::~GLDevice()
{
  if (mGLContext)
  {
    // The context must be current so the immediate context can delete its GL objects on it.
    MakeCurrent();
    if (mContext)
      mContext->DeleteGLObjects();
    mContext.reset();
    // The immediate context is gone before the GL context is released from the thread and deleted;
    // the hidden window goes last.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mGLContext));
  }
  if (mHiddenWindow)
    SDL_DestroyWindow(mHiddenWindow);
}

// Each failure is logged and returns false. Whatever was already created stays in the members for
// the destructor to release.
bool GLDevice::Start(D3D_FEATURE_LEVEL level)
{
  mFeatureLevel = level;
  if (!StartVideo())
  {
    PlatformLog(3, std::string("Graphics: SDL video could not start: ") + SDL_GetError());
    return false;
  }
  // Asks for a 3.3 core profile; the version is checked again once the context exists.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The same pixel format as the game window, so the context can move there.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // The hidden window only gives the context a drawable until BindWindow attaches a real one.
  // MakeCurrent and BindWindow fall back to it whenever no window is bound.
  mHiddenWindow = SDL_CreateWindow("Brivel GL", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!mHiddenWindow)
  {
    PlatformLog(3, std::string("Graphics: no GL window: ") + SDL_GetError());
    return false;
  }
  mGLContext = SDL_GL_CreateContext(mHiddenWindow);
  if (!mGLContext)
  {
    PlatformLog(3, std::string("Graphics: no OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(mHiddenWindow, static_cast<SDL_GLContext>(mGLContext));
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Version as one number: 3.2 gives 32 and fails, 4.1 gives 41 and passes.
  if (major * 10 + minor < 33)
  {
    PlatformLog(3, "Graphics: OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is below 3.3");
    return false;
  }
  // MakeTexture rejects any width or height above this limit.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mMaxTextureSize);
  win32::KeepLoadedModules();  // the driver is loaded by now
  // The immediate context is made only after the GL context is current, since CreateGLObjects
  // issues GL calls.
  mContext = std::make_unique<GLContext>(this);
  mContext->CreateGLObjects();
  return true;
}

void GLDevice::MakeCurrent()
{
  // Whatever comes next touches GL: the open batch is drawn first.
  if (mContext)
    mContext->FlushBatch();
  // Skips the switch when this context is already current. Otherwise it binds to the game window
  // if one is bound, else to the hidden one.
  if (!mGLContext || SDL_GL_GetCurrentContext() == mGLContext)
    return;
  SDL_GL_MakeCurrent(mWindow ? mWindow : mHiddenWindow, static_cast<SDL_GLContext>(mGLContext));
}

bool GLDevice::BindWindow(SDL_Window* window)
{
  // A null window detaches the context from the game window and puts it back on the hidden one.
  SDL_Window* target = window ? window : mHiddenWindow;
  if (SDL_GL_MakeCurrent(target, static_cast<SDL_GLContext>(mGLContext)) != 0)
  {
    PlatformLog(3, std::string("Graphics: the GL context cannot draw to the window: ") + SDL_GetError());
    // On failure the previous binding is restored and mWindow keeps its old value.
    SDL_GL_MakeCurrent(mWindow ? mWindow : mHiddenWindow, static_cast<SDL_GLContext>(mGLContext));
    return false;
  }
  mWindow = window;
  return true;
}

HRESULT GLDevice::QueryInterface(REFIID riid, void** object)
{
  // The DXGI side of the device is a separate object over the same GL device.
  if (object && (riid == IID_IDXGIDevice || riid == IID_IDXGIObject))
  {
    *object = static_cast<IDXGIDevice*>(new DXGIDeviceObject(this));
    return S_OK;
  }
  // Each DXGI request above allocates a new wrapper object. QuerySelf handles only IUnknown and
  // ID3D11Device.
  return QuerySelf(static_cast<ID3D11Device*>(this), riid, {IID_IUnknown, IID_ID3D11Device}, object);
}

HRESULT GLDevice::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                               ID3D11Buffer** buffer)
{
  // Rules: a nonzero size, contents for immutable buffers, CPU write access for dynamic ones, and
  // no CPU access at all for immutable ones.
  if (!desc || desc->ByteWidth == 0)
    return E_INVALIDARG;
  if (desc->Usage == D3D11_USAGE_IMMUTABLE && (!initialData || !initialData->pSysMem))
    return E_INVALIDARG;
  if (desc->Usage == D3D11_USAGE_DYNAMIC && !(desc->CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))
    return E_INVALIDARG;
  if (desc->Usage == D3D11_USAGE_IMMUTABLE && desc->CPUAccessFlags)
    return E_INVALIDARG;
  // With no output pointer the call only checks its arguments.
  if (!buffer)
    return S_FALSE;
  *buffer = nullptr;
  MakeCurrent();
  auto* made = new GLBuffer(this, *desc);
  const void* data = initialData ? initialData->pSysMem : nullptr;
  // A buffer made without contents starts as zeros. (The CPU copy a dynamic
  // buffer falls back on is made only if GL ever refuses to map it.)
  std::vector<std::uint8_t> zeros;
  if (!data)
  {
    // For example, ByteWidth 256 without contents uploads 256 zero bytes.
    zeros.assign(desc->ByteWidth, 0);
    data = zeros.data();
  }
  // The copy-write target leaves the vertex array's index binding alone.
  glBindBuffer(GL_COPY_WRITE_BUFFER, made->mName);
  glBufferData(GL_COPY_WRITE_BUFFER, desc->ByteWidth, data,
               desc->Usage == D3D11_USAGE_DYNAMIC ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  // Only an out-of-memory error fails the call; the half-made buffer is released first.
  if (glGetError() == GL_OUT_OF_MEMORY)
  {
    made->Release();
    return E_OUTOFMEMORY;
  }
  *buffer = made;
  return S_OK;
}

HRESULT GLDevice::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                  ID3D11Texture2D** texture)
{
  return MakeTexture(desc, initialData, false, texture);
}

HRESULT GLDevice::CreateTextureOnFirstUse(const D3D11_TEXTURE2D_DESC* desc, ID3D11Texture2D** texture)
{
  // Leaves the texture without GL storage and marks it pending, instead of allocating now.
  return MakeTexture(desc, nullptr, true, texture);
}

HRESULT GLDevice::MakeTexture(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                              bool onFirstUse, ID3D11Texture2D** texture)
{
  FormatInfo format{};
  if (!desc || !TextureFormat(desc->Format, &format))
    return E_INVALIDARG;
  // With a limit of 16384, for example, a width of 16385 is rejected.
  if (desc->Width == 0 || desc->Height == 0 || desc->Width > static_cast<UINT>(mMaxTextureSize) ||
      desc->Height > static_cast<UINT>(mMaxTextureSize))
    return E_INVALIDARG;
  // One sample, one array slice, and MipLevels of 0 or 1 only.
  if (desc->SampleDesc.Count > 1 || desc->ArraySize > 1 || desc->MipLevels > 1)
    return E_INVALIDARG;
  if (desc->Usage == D3D11_USAGE_IMMUTABLE && (!initialData || !initialData->pSysMem))
    return E_INVALIDARG;
  // Depth formats may not be bound as render targets or shader resources.
  if (format.depth && (desc->BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE)))
    return E_INVALIDARG;
  if (!texture)
    return S_FALSE;
  *texture = nullptr;
  MakeCurrent();
  // Drains earlier GL errors so the check below sees only those raised while creating this
  // texture.
  while (glGetError() != GL_NO_ERROR)
  {}
  auto* made = new GLTexture2D(this, *desc);
  if (onFirstUse)
    made->mStoragePending = true;
  else
    made->Allocate(initialData);
  // Any GL error here is reported as E_OUTOFMEMORY.
  if (glGetError() != GL_NO_ERROR)
  {
    made->Release();
    return E_OUTOFMEMORY;
  }
  *texture = made;
  return S_OK;
}

namespace
{
// Gives null for any resource that is not a GLTexture2D, including buffers, so each view creator
// rejects it with E_INVALIDARG.
GLTexture2D* AsTexture(ID3D11Resource* resource) { return dynamic_cast<GLTexture2D*>(resource); }

// A view's format is the texture's own; DXGI_FORMAT_UNKNOWN asks for just that.
bool FormatFits(DXGI_FORMAT asked, const GLTexture2D* texture)
{
  return asked == DXGI_FORMAT_UNKNOWN || asked == texture->mDesc.Format;
}

// A creation call without a place for the object only checks its arguments.
template <typename Made, typename Out, typename... Args>
HRESULT MakeInto(Out** out, Args&&... args)
{
  // A null output returns S_FALSE without building the object.
  if (!out)
    return S_FALSE;
  *out = new Made(std::forward<Args>(args)...);
  return S_OK;
}
}  // namespace

HRESULT GLDevice::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                         ID3D11RenderTargetView** view)
{
  GLTexture2D* texture = AsTexture(resource);
  if (!texture || !(texture->mDesc.BindFlags & D3D11_BIND_RENDER_TARGET))
    return E_INVALIDARG;
  // The view always takes the texture's format and a 2D dimension; a given desc is only checked
  // against them.
  D3D11_RENDER_TARGET_VIEW_DESC made{};
  made.Format = texture->mDesc.Format;
  made.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  if (desc)
  {
    if (!FormatFits(desc->Format, texture) ||
        (desc->ViewDimension != D3D11_RTV_DIMENSION_TEXTURE2D && desc->ViewDimension != D3D11_RTV_DIMENSION_UNKNOWN) ||
        desc->Texture2D.MipSlice != 0)
      return E_INVALIDARG;
  }
  return MakeInto<GLRenderTargetView>(view, this, texture, made);
}

HRESULT GLDevice::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                         ID3D11DepthStencilView** view)
{
  GLTexture2D* texture = AsTexture(resource);
  // Needs both the depth-stencil bind flag and a depth format.
  if (!texture || !(texture->mDesc.BindFlags & D3D11_BIND_DEPTH_STENCIL) || !texture->mFormat.depth)
    return E_INVALIDARG;
  D3D11_DEPTH_STENCIL_VIEW_DESC made{};
  made.Format = texture->mDesc.Format;
  made.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
  if (desc)
  {
    if (!FormatFits(desc->Format, texture) ||
        (desc->ViewDimension != D3D11_DSV_DIMENSION_TEXTURE2D && desc->ViewDimension != D3D11_DSV_DIMENSION_UNKNOWN))
      return E_INVALIDARG;
  }
  return MakeInto<GLDepthStencilView>(view, this, texture, made);
}

HRESULT GLDevice::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                           ID3D11ShaderResourceView** view)
{
  GLTexture2D* texture = AsTexture(resource);
  if (!texture || !(texture->mDesc.BindFlags & D3D11_BIND_SHADER_RESOURCE))
    return E_INVALIDARG;
  D3D11_SHADER_RESOURCE_VIEW_DESC made{};
  made.Format = texture->mDesc.Format;
  made.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  // The view covers the single level a texture can have.
  made.Texture2D.MostDetailedMip = 0;
  made.Texture2D.MipLevels = 1;
  if (desc)
  {
    if (!FormatFits(desc->Format, texture) ||
        (desc->ViewDimension != D3D11_SRV_DIMENSION_TEXTURE2D && desc->ViewDimension != D3D11_SRV_DIMENSION_UNKNOWN) ||
        desc->Texture2D.MostDetailedMip != 0)
      return E_INVALIDARG;
  }
  return MakeInto<GLShaderResourceView>(view, this, texture, made);
}

HRESULT GLDevice::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
  if (!desc)
    return E_INVALIDARG;
  // Only a missing desc is rejected; the description is passed to the state as given.
  return MakeInto<GLDepthStencilState>(state, this, *desc);
}

HRESULT GLDevice::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
  if (!desc)
    return E_INVALIDARG;
  return MakeInto<GLBlendState>(state, this, *desc);
}

HRESULT GLDevice::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements, const void* signature,
                                    SIZE_T signatureLength, ID3D11InputLayout** layout)
{
  if (!elements || numElements == 0 || !signature || signatureLength == 0)
    return E_INVALIDARG;
  std::vector<LayoutElement> made;
  std::set<std::string> names;
  std::array<UINT, GLContext::kVertexSlots> next{};
  for (UINT i = 0; i < numElements; ++i)
  {
    const D3D11_INPUT_ELEMENT_DESC& e = elements[i];
    LayoutElement element{};
    // Only per-vertex data in slots below kVertexSlots is accepted.
    if (!e.SemanticName || e.InputSlot >= GLContext::kVertexSlots || e.InputSlotClass != D3D11_INPUT_PER_VERTEX_DATA)
      return E_INVALIDARG;
    if (!VertexFormat(e.Format, &element.components, &element.type))
      return E_INVALIDARG;
    element.attribute = e.SemanticName;
    // Semantic index 0 keeps the bare name: TEXCOORD index 1 becomes "TEXCOORD1", index 0 stays
    // "TEXCOORD".
    if (e.SemanticIndex)
      element.attribute += std::to_string(e.SemanticIndex);
    element.slot = e.InputSlot;
    // Appended elements follow the previous element in the same slot. POSITION R32G32B32_FLOAT at
    // 0 sets next to 12; an appended COLOR R32G32B32A32_FLOAT lands at 12 and sets next to 28.
    element.offset = e.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? next[e.InputSlot] : e.AlignedByteOffset;
    next[e.InputSlot] = element.offset + VertexFormatSize(e.Format);
    names.insert(element.attribute);
    made.push_back(element);
  }
  // The signature lists the pass's vertex inputs, one per line.
  std::string text(static_cast<const char*>(signature), signatureLength);
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string input = text.substr(start, end - start);
    // Empty lines and lines starting with NUL are skipped. Every other input must match an element
    // name, but elements the signature never names are allowed.
    if (!input.empty() && input[0] != '\0' && !names.count(input.c_str()))
    {
      PlatformLog(3, "Graphics: the input layout gives no element for the vertex input \"" + input + "\"");
      return E_INVALIDARG;
    }
    // Moves past the newline. A final line without one ends the loop because end equals the text
    // size.
    start = end + 1;
  }
  return MakeInto<GLInputLayout>(layout, this, std::move(made));
}

HRESULT GLDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* numQualityLevels)
{
  FormatInfo info{};
  if (!numQualityLevels || !TextureFormat(format, &info) || sampleCount == 0)
    return E_INVALIDARG;
  *numQualityLevels = sampleCount == 1 ? 1 : 0;
  return S_OK;
}

void GLDevice::GetImmediateContext(ID3D11DeviceContext** context)
{
  if (!context)
    return;
  // The reference taken belongs to the device, which owns the returned context.
  AddRef();
  *context = mContext.get();
}

// Gives null for a device that is not a GLDevice, so MakeCurrent below then does nothing.
GLDevice* DeviceOf(ID3D11Device* device) { return dynamic_cast<GLDevice*>(device); }

void MakeCurrent(ID3D11Device* device)
{
  if (GLDevice* gl = DeviceOf(device))
    gl->MakeCurrent();
}

}  // namespace d3d11

HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context)
{
  (void)software;
  (void)flags;
  (void)sdkVersion;
  // Outputs are cleared first, so every failure leaves them null.
  if (device)
    *device = nullptr;
  if (context)
    *context = nullptr;
  // An explicit adapter and the null and reference driver types are refused.
  if (adapter || driverType == D3D_DRIVER_TYPE_NULL || driverType == D3D_DRIVER_TYPE_REFERENCE)
    return E_INVALIDARG;
  // Without a level list, 11_0 is granted.
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  if (featureLevels && numFeatureLevels > 0)
  {
    // GL 3.3 covers every level the engine asks for: grant the first one.
    level = featureLevels[0];
    // Only the first level is checked and it must lie in 10_0 through 11_0; a list starting with
    // 11_1 fails even if 11_0 follows.
    if (level > D3D_FEATURE_LEVEL_11_0 || level < D3D_FEATURE_LEVEL_10_0)
      return E_INVALIDARG;
  }
  auto* made = new d3d11::GLDevice();
  if (!made->Start(level))
  {
    // A failed start releases the half-built device and returns E_FAIL.
    made->Release();
    return E_FAIL;
  }
  if (featureLevel)
    *featureLevel = level;
  if (context)
    made->GetImmediateContext(context);
  if (device)
    *device = made;
  else
    made->Release();
  return S_OK;
}
