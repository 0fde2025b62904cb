#pragma once
// The GL objects behind the Direct3D-shaped interfaces (layer-internal).

#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/GLHeaders.h"
#include "platform/d3d11/RefCounted.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace d3d11
{

class GLDevice;
class GLContext;

// An object made by a device: keeps the device alive and makes its context
// current before deleting GL names.
template <typename Interface>
class DeviceChild : public RefCounted<Interface>
{
public:
  explicit DeviceChild(GLDevice* device);
  ~DeviceChild() override;
  void GetDevice(ID3D11Device** device) override;
  GLDevice* Device() const { return mDevice; }

protected:
  GLDevice* mDevice;
};

class GLBuffer final : public DeviceChild<ID3D11Buffer>
{
public:
  GLBuffer(GLDevice* device, const D3D11_BUFFER_DESC& desc);
  ~GLBuffer() override;
  HRESULT QueryInterface(REFIID riid, void** object) override;
  void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_BUFFER; }
  void GetDesc(D3D11_BUFFER_DESC* desc) override { *desc = mDesc; }

  D3D11_BUFFER_DESC mDesc;
  GLuint mName = 0;
  std::vector<std::uint8_t> mShadow;  // CPU copy written through Map when GL cannot map
  bool mMapped = false;
  bool mMappedByGL = false;  // the caller writes the GL storage itself
  // Names these contents: a new buffer gets a new serial, and every write
  // through Map a new version, so a copy of the contents knows when it is stale.
  std::uint64_t mSerial = 0;
  std::uint64_t mVersion = 0;
};

struct FormatInfo
{
  GLenum internalFormat;
  GLenum format;
  GLenum type;
  UINT bytesPerPixel;
  bool depth;
};
// The GL form of a texture format; false for formats the layer does not offer.
bool TextureFormat(DXGI_FORMAT format, FormatInfo* info);

class GLTexture2D final : public DeviceChild<ID3D11Texture2D>
{
public:
  GLTexture2D(GLDevice* device, const D3D11_TEXTURE2D_DESC& desc);
  ~GLTexture2D() override;
  HRESULT QueryInterface(REFIID riid, void** object) override;
  void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D; }
  void GetDesc(D3D11_TEXTURE2D_DESC* desc) override { *desc = mDesc; }
  // (Re)allocates the GL storage at the desc's size, with optional pixels.
  void Allocate(const D3D11_SUBRESOURCE_DATA* initialData);
  // The GL name for a GL call that uses the texture: storage still pending
  // is made first (zeros, as a new texture's).
  GLuint Name();

  D3D11_TEXTURE2D_DESC mDesc;
  FormatInfo mFormat{};
  GLuint mName = 0;
  // A swap chain's back buffer names the window it is shown in. While the
  // context draws it straight into that window's framebuffer, the window holds
  // its pixels (mInWindow) and the GL texture's own storage is stale. A depth
  // buffer drawn with it lives in the window's depth buffer the same way.
  SDL_Window* mWindow = nullptr;
  bool mInWindow = false;
  // Allocated without contents and neither cleared nor drawn since: there
  // is nothing to copy when it moves to or from the window.
  bool mBlank = false;
  // No GL storage yet: made at the desc's size on the first Name().
  bool mStoragePending = false;
};

template <typename Interface, typename Desc>
class GLView final : public DeviceChild<Interface>
{
public:
  GLView(GLDevice* device, GLTexture2D* texture, const Desc& desc);
  ~GLView() override;
  HRESULT QueryInterface(REFIID riid, void** object) override;
  void GetResource(ID3D11Resource** resource) override;
  void GetDesc(Desc* desc) override { *desc = mDesc; }

  GLTexture2D* mTexture;  // holds a reference
  Desc mDesc;
};
using GLRenderTargetView = GLView<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>;
using GLDepthStencilView = GLView<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>;
using GLShaderResourceView = GLView<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>;

// The texture behind any view made here (null for null or foreign views).
GLTexture2D* TextureOf(ID3D11View* view);

class GLDepthStencilState final : public DeviceChild<ID3D11DepthStencilState>
{
public:
  GLDepthStencilState(GLDevice* device, const D3D11_DEPTH_STENCIL_DESC& desc) : DeviceChild(device), mDesc(desc) {}
  HRESULT QueryInterface(REFIID riid, void** object) override;
  void GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) override { *desc = mDesc; }
  D3D11_DEPTH_STENCIL_DESC mDesc;
};

class GLBlendState final : public DeviceChild<ID3D11BlendState>
{
public:
  GLBlendState(GLDevice* device, const D3D11_BLEND_DESC& desc) : DeviceChild(device), mDesc(desc) {}
  HRESULT QueryInterface(REFIID riid, void** object) override;
  void GetDesc(D3D11_BLEND_DESC* desc) override { *desc = mDesc; }
  D3D11_BLEND_DESC mDesc;
};

struct LayoutElement
{
  std::string attribute;  // semantic name, followed by its index when not 0
  UINT slot;
  UINT offset;
  GLint components;
  GLenum type;
};

class GLInputLayout final : public DeviceChild<ID3D11InputLayout>
{
public:
  GLInputLayout(GLDevice* device, std::vector<LayoutElement> elements)
      : DeviceChild(device), mElements(std::move(elements))
  {}
  HRESULT QueryInterface(REFIID riid, void** object) override;
  std::vector<LayoutElement> mElements;
};

// A linked program of an effect pass, shared with the context while current.
struct GLProgram
{
  GLDevice* device = nullptr;
  GLuint name = 0;
  std::vector<std::string> inputs;  // active vertex inputs
  GLint AttributeLocation(const std::string& attribute) const;
  mutable std::vector<std::pair<std::string, GLint>> locations;  // looked up once per attribute
  ~GLProgram();
};

}  // namespace d3d11
