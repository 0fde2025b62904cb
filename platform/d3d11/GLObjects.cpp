/*
 * Implements the GL-backed objects that stand behind the Direct3D-shaped interfaces. Every object
 * a device makes holds a reference to that device, and the device's context is made current before
 * any of its GL names are deleted. Buffers get serials so copies of their contents can tell when
 * they are stale. Textures map their format to GL and can make their storage the first time a GL
 * call asks for their name. Views hold a reference to their texture, and programs cache their
 * attribute lookups.
 */
#include "platform/d3d11/GLObjects.h"

#include "platform/d3d11/GLDevice.h"

#include <cstring>

namespace d3d11
{

// ---------------------------------------------------------------- children
template <typename Interface>
DeviceChild<Interface>::DeviceChild(GLDevice* device) : mDevice(device)
{
  // The device outlives every child; the destructor gives this reference back.
  mDevice->AddRef();
}

template <typename Interface>
DeviceChild<Interface>::~DeviceChild()
{
  mDevice->Release();
}

template <typename Interface>
void DeviceChild<Interface>::GetDevice(ID3D11Device** device)
{
  if (!device)
    return;
  // The caller receives its own reference and releases it itself.
  mDevice->AddRef();
  *device = mDevice;
}

// The members are defined here, so only the interfaces instantiated below can be used.
template class DeviceChild<ID3D11Buffer>;
template class DeviceChild<ID3D11Texture2D>;
template class DeviceChild<ID3D11RenderTargetView>;
template class DeviceChild<ID3D11DepthStencilView>;
template class DeviceChild<ID3D11ShaderResourceView>;
template class DeviceChild<ID3D11DepthStencilState>;
template class DeviceChild<ID3D11BlendState>;
template class DeviceChild<ID3D11InputLayout>;

// ------------------------------------------------------------------ buffers
GLBuffer::GLBuffer(GLDevice* device, const D3D11_BUFFER_DESC& desc) : DeviceChild(device), mDesc(desc)
{
  // The counter starts at 1, so a zero serial, as in an unused expanded-mesh entry, never matches
  // a live buffer.
  static std::uint64_t sSerials = 0;
  mSerial = ++sSerials;
  glGenBuffers(1, &mName);
}

GLBuffer::~GLBuffer()
{
  // The name belongs to the device's context, which the buffer may be destroyed outside of, so
  // that context is made current first.
  mDevice->MakeCurrent();
  glDeleteBuffers(1, &mName);
}

HRESULT GLBuffer::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(this, riid, {IID_IUnknown, IID_ID3D11Resource, IID_ID3D11Buffer}, object);
}

// ----------------------------------------------------------------- textures
bool TextureFormat(DXGI_FORMAT format, FormatInfo* info)
{
  // An unlisted format returns false and leaves *info as it was.
  switch (format)
  {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
      *info = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false};
      return true;
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
      *info = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false};
      return true;
    case DXGI_FORMAT_R32_FLOAT:
      *info = {GL_R32F, GL_RED, GL_FLOAT, 4, false};
      return true;
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
      *info = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, true};
      return true;
    case DXGI_FORMAT_D32_FLOAT:
      *info = {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, true};
      return true;
    default:
      return false;
  }
}

GLTexture2D::GLTexture2D(GLDevice* device, const D3D11_TEXTURE2D_DESC& desc) : DeviceChild(device), mDesc(desc)
{
  TextureFormat(desc.Format, &mFormat);
  // Allocate makes level 0 only, so the desc reports one level whatever was asked.
  mDesc.MipLevels = 1;
  glGenTextures(1, &mName);
}

GLTexture2D::~GLTexture2D()
{
  mDevice->MakeCurrent();
  glDeleteTextures(1, &mName);
}

GLuint GLTexture2D::Name()
{
  if (mStoragePending)
    Allocate(nullptr);
  return mName;
}

void GLTexture2D::Allocate(const D3D11_SUBRESOURCE_DATA* initialData)
{
  mStoragePending = false;
  GLint previous = 0;
  // The caller's 2D binding is put back at the end, so allocating never disturbs bound textures.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, mName);
  const void* pixels = initialData ? initialData->pSysMem : nullptr;
  GLint rowLength = 0;
  // GL wants the row length in pixels, not bytes: a 1024-byte pitch of R8G8B8A8 (4 bytes) gives
  // 256. Zero means rows packed at Width.
  if (pixels && initialData->SysMemPitch)
    rowLength = static_cast<GLint>(initialData->SysMemPitch / mFormat.bytesPerPixel);
  // Rows are read as given, with no padding to 4-byte boundaries assumed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(mFormat.internalFormat), static_cast<GLsizei>(mDesc.Width),
               static_cast<GLsizei>(mDesc.Height), 0, mFormat.format, mFormat.type, pixels);
  // Pixel store state is global to the context; leaving the row length set would skew later
  // uploads.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // One level only: keep the texture complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // These are the texture's own sampling defaults, used where no sampler object overrides them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

HRESULT GLTexture2D::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(this, riid, {IID_IUnknown, IID_ID3D11Resource, IID_ID3D11Texture2D}, object);
}

// -------------------------------------------------------------------- views
template <typename Interface, typename Desc>
GLView<Interface, Desc>::GLView(GLDevice* device, GLTexture2D* texture, const Desc& desc)
    : DeviceChild<Interface>(device), mTexture(texture), mDesc(desc)
{
  // The texture stays alive while any view of it exists.
  mTexture->AddRef();
}

template <typename Interface, typename Desc>
GLView<Interface, Desc>::~GLView()
{
  mTexture->Release();
}

template <typename Interface, typename Desc>
HRESULT GLView<Interface, Desc>::QueryInterface(REFIID riid, void** object)
{
  // Views answer only to IUnknown.
  return QuerySelf(this, riid, {IID_IUnknown}, object);
}

template <typename Interface, typename Desc>
void GLView<Interface, Desc>::GetResource(ID3D11Resource** resource)
{
  if (!resource)
    return;
  mTexture->AddRef();
  *resource = mTexture;
}

template class GLView<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>;
template class GLView<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>;
template class GLView<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>;

// dynamic_cast gives null for types not made here, so foreign or null views fall through to null.
GLTexture2D* TextureOf(ID3D11View* view)
{
  // Shader resources first: every draw binds its textures through here.
  if (auto* srv = dynamic_cast<GLShaderResourceView*>(view))
    return srv->mTexture;
  if (auto* rtv = dynamic_cast<GLRenderTargetView*>(view))
    return rtv->mTexture;
  if (auto* dsv = dynamic_cast<GLDepthStencilView*>(view))
    return dsv->mTexture;
  return nullptr;
}

// ------------------------------------------------------------------- states
HRESULT GLDepthStencilState::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(this, riid, {IID_IUnknown}, object);
}

HRESULT GLBlendState::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(this, riid, {IID_IUnknown}, object);
}

HRESULT GLInputLayout::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(this, riid, {IID_IUnknown}, object);
}

// ----------------------------------------------------------------- programs
GLint GLProgram::AttributeLocation(const std::string& attribute) const
{
  // The cache is searched first. A missing attribute's -1 is cached too, so the driver is asked
  // once per name.
  for (const auto& [known, location] : locations)
    if (known == attribute)
      return location;
  GLint location = glGetAttribLocation(name, attribute.c_str());
  locations.emplace_back(attribute, location);
  return location;
}

GLProgram::~GLProgram()
{
  // A program with no name or no device deletes nothing.
  if (name && device)
  {
    device->MakeCurrent();
    glDeleteProgram(name);
  }
}

}  // namespace d3d11
