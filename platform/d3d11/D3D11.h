#pragma once
// Direct3D 11-shaped device, context, resources, views and states, drawn with
// OpenGL 3.3 core in the game window's SDL GL context.
//
// Conventions kept for the engine's maths: matrices are row-major and applied
// to row vectors, projections are left-handed, clip depth runs 0..1, texture
// and render-target rows start at the top (v = 0 is the top row) and viewports
// are measured from the top-left corner. The layer converts inside.

#include "platform/d3d11/D3DCommon.h"
#include "platform/d3d11/DXGI.h"

#include <vector>

// ------------------------------------------------------------ enumerations
enum D3D_DRIVER_TYPE : UINT
{
  D3D_DRIVER_TYPE_UNKNOWN = 0,
  D3D_DRIVER_TYPE_HARDWARE = 1,
  D3D_DRIVER_TYPE_REFERENCE = 2,
  D3D_DRIVER_TYPE_NULL = 3,
  D3D_DRIVER_TYPE_SOFTWARE = 4,
  D3D_DRIVER_TYPE_WARP = 5,
};

enum D3D_FEATURE_LEVEL : UINT
{
  D3D_FEATURE_LEVEL_9_1 = 0x9100,
  D3D_FEATURE_LEVEL_9_3 = 0x9300,
  D3D_FEATURE_LEVEL_10_0 = 0xa000,
  D3D_FEATURE_LEVEL_10_1 = 0xa100,
  D3D_FEATURE_LEVEL_11_0 = 0xb000,
};

constexpr UINT D3D11_SDK_VERSION = 7;
constexpr UINT D3D11_CREATE_DEVICE_DEBUG = 0x2;

enum D3D11_PRIMITIVE_TOPOLOGY : UINT
{
  D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
  D3D11_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
  D3D11_PRIMITIVE_TOPOLOGY_LINELIST = 2,
  D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
  D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
  D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
};

enum D3D11_USAGE : UINT
{
  D3D11_USAGE_DEFAULT = 0,
  D3D11_USAGE_IMMUTABLE = 1,
  D3D11_USAGE_DYNAMIC = 2,
  D3D11_USAGE_STAGING = 3,
};

enum D3D11_BIND_FLAG : UINT
{
  D3D11_BIND_VERTEX_BUFFER = 0x1,
  D3D11_BIND_INDEX_BUFFER = 0x2,
  D3D11_BIND_CONSTANT_BUFFER = 0x4,
  D3D11_BIND_SHADER_RESOURCE = 0x8,
  D3D11_BIND_RENDER_TARGET = 0x20,
  D3D11_BIND_DEPTH_STENCIL = 0x40,
};

enum D3D11_CPU_ACCESS_FLAG : UINT
{
  D3D11_CPU_ACCESS_WRITE = 0x10000,
  D3D11_CPU_ACCESS_READ = 0x20000,
};

enum D3D11_MAP : UINT
{
  D3D11_MAP_READ = 1,
  D3D11_MAP_WRITE = 2,
  D3D11_MAP_READ_WRITE = 3,
  D3D11_MAP_WRITE_DISCARD = 4,
  D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D11_CLEAR_FLAG : UINT
{
  D3D11_CLEAR_DEPTH = 0x1,
  D3D11_CLEAR_STENCIL = 0x2,
};

enum D3D11_INPUT_CLASSIFICATION : UINT
{
  D3D11_INPUT_PER_VERTEX_DATA = 0,
  D3D11_INPUT_PER_INSTANCE_DATA = 1,
};

constexpr UINT D3D11_APPEND_ALIGNED_ELEMENT = 0xffffffff;

enum D3D11_COMPARISON_FUNC : UINT
{
  D3D11_COMPARISON_NEVER = 1,
  D3D11_COMPARISON_LESS = 2,
  D3D11_COMPARISON_EQUAL = 3,
  D3D11_COMPARISON_LESS_EQUAL = 4,
  D3D11_COMPARISON_GREATER = 5,
  D3D11_COMPARISON_NOT_EQUAL = 6,
  D3D11_COMPARISON_GREATER_EQUAL = 7,
  D3D11_COMPARISON_ALWAYS = 8,
};

enum D3D11_DEPTH_WRITE_MASK : UINT
{
  D3D11_DEPTH_WRITE_MASK_ZERO = 0,
  D3D11_DEPTH_WRITE_MASK_ALL = 1,
};

enum D3D11_STENCIL_OP : UINT
{
  D3D11_STENCIL_OP_KEEP = 1,
  D3D11_STENCIL_OP_ZERO = 2,
  D3D11_STENCIL_OP_REPLACE = 3,
  D3D11_STENCIL_OP_INCR_SAT = 4,
  D3D11_STENCIL_OP_DECR_SAT = 5,
  D3D11_STENCIL_OP_INVERT = 6,
  D3D11_STENCIL_OP_INCR = 7,
  D3D11_STENCIL_OP_DECR = 8,
};

enum D3D11_BLEND : UINT
{
  D3D11_BLEND_ZERO = 1,
  D3D11_BLEND_ONE = 2,
  D3D11_BLEND_SRC_COLOR = 3,
  D3D11_BLEND_INV_SRC_COLOR = 4,
  D3D11_BLEND_SRC_ALPHA = 5,
  D3D11_BLEND_INV_SRC_ALPHA = 6,
  D3D11_BLEND_DEST_ALPHA = 7,
  D3D11_BLEND_INV_DEST_ALPHA = 8,
  D3D11_BLEND_DEST_COLOR = 9,
  D3D11_BLEND_INV_DEST_COLOR = 10,
  D3D11_BLEND_SRC_ALPHA_SAT = 11,
  D3D11_BLEND_BLEND_FACTOR = 14,
  D3D11_BLEND_INV_BLEND_FACTOR = 15,
};

enum D3D11_BLEND_OP : UINT
{
  D3D11_BLEND_OP_ADD = 1,
  D3D11_BLEND_OP_SUBTRACT = 2,
  D3D11_BLEND_OP_REV_SUBTRACT = 3,
  D3D11_BLEND_OP_MIN = 4,
  D3D11_BLEND_OP_MAX = 5,
};

enum D3D11_COLOR_WRITE_ENABLE : UINT8
{
  D3D11_COLOR_WRITE_ENABLE_RED = 1,
  D3D11_COLOR_WRITE_ENABLE_GREEN = 2,
  D3D11_COLOR_WRITE_ENABLE_BLUE = 4,
  D3D11_COLOR_WRITE_ENABLE_ALPHA = 8,
  D3D11_COLOR_WRITE_ENABLE_ALL = 15,
};

enum D3D11_RTV_DIMENSION : UINT
{
  D3D11_RTV_DIMENSION_UNKNOWN = 0,
  D3D11_RTV_DIMENSION_TEXTURE2D = 4,
  D3D11_RTV_DIMENSION_TEXTURE2DMS = 6,
};

enum D3D11_DSV_DIMENSION : UINT
{
  D3D11_DSV_DIMENSION_UNKNOWN = 0,
  D3D11_DSV_DIMENSION_TEXTURE2D = 3,
  D3D11_DSV_DIMENSION_TEXTURE2DMS = 5,
};

enum D3D11_SRV_DIMENSION : UINT
{
  D3D11_SRV_DIMENSION_UNKNOWN = 0,
  D3D11_SRV_DIMENSION_TEXTURE2D = 4,
  D3D11_SRV_DIMENSION_TEXTURE2DMS = 6,
};
using D3D_SRV_DIMENSION = D3D11_SRV_DIMENSION;

enum D3D11_RESOURCE_DIMENSION : UINT
{
  D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
  D3D11_RESOURCE_DIMENSION_BUFFER = 1,
  D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
};

// ------------------------------------------------------------- descriptions
struct D3D11_BUFFER_DESC
{
  UINT ByteWidth;
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
  UINT StructureByteStride;
};

struct D3D11_SUBRESOURCE_DATA
{
  const void* pSysMem;
  UINT SysMemPitch;  // bytes from one texture row to the next (0: tight)
  UINT SysMemSlicePitch;
};

struct D3D11_MAPPED_SUBRESOURCE
{
  void* pData;
  UINT RowPitch;
  UINT DepthPitch;
};

struct D3D11_TEXTURE2D_DESC
{
  UINT Width;
  UINT Height;
  UINT MipLevels;  // 0 or 1: one level (mip chains are not kept)
  UINT ArraySize;  // 1
  DXGI_FORMAT Format;
  DXGI_SAMPLE_DESC SampleDesc;  // Count 1 (multisampling is not offered)
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
};

struct D3D11_TEX2D_RTV
{
  UINT MipSlice;
};
struct D3D11_TEX2DMS_RTV
{
  UINT UnusedField_NothingToDefine;
};
struct D3D11_RENDER_TARGET_VIEW_DESC
{
  DXGI_FORMAT Format;
  D3D11_RTV_DIMENSION ViewDimension;
  union
  {
    D3D11_TEX2D_RTV Texture2D;
    D3D11_TEX2DMS_RTV Texture2DMS;
  };
};

struct D3D11_TEX2D_DSV
{
  UINT MipSlice;
};
struct D3D11_DEPTH_STENCIL_VIEW_DESC
{
  DXGI_FORMAT Format;
  D3D11_DSV_DIMENSION ViewDimension;
  UINT Flags;
  union
  {
    D3D11_TEX2D_DSV Texture2D;
  };
};

struct D3D11_TEX2D_SRV
{
  UINT MostDetailedMip;
  UINT MipLevels;
};
struct D3D11_SHADER_RESOURCE_VIEW_DESC
{
  DXGI_FORMAT Format;
  D3D11_SRV_DIMENSION ViewDimension;
  union
  {
    D3D11_TEX2D_SRV Texture2D;
  };
};

struct D3D11_DEPTH_STENCILOP_DESC
{
  D3D11_STENCIL_OP StencilFailOp;
  D3D11_STENCIL_OP StencilDepthFailOp;
  D3D11_STENCIL_OP StencilPassOp;
  D3D11_COMPARISON_FUNC StencilFunc;
};

struct D3D11_DEPTH_STENCIL_DESC
{
  BOOL DepthEnable;
  D3D11_DEPTH_WRITE_MASK DepthWriteMask;
  D3D11_COMPARISON_FUNC DepthFunc;
  BOOL StencilEnable;
  UINT8 StencilReadMask;
  UINT8 StencilWriteMask;
  D3D11_DEPTH_STENCILOP_DESC FrontFace;
  D3D11_DEPTH_STENCILOP_DESC BackFace;
};

struct D3D11_RENDER_TARGET_BLEND_DESC
{
  BOOL BlendEnable;
  D3D11_BLEND SrcBlend;
  D3D11_BLEND DestBlend;
  D3D11_BLEND_OP BlendOp;
  D3D11_BLEND SrcBlendAlpha;
  D3D11_BLEND DestBlendAlpha;
  D3D11_BLEND_OP BlendOpAlpha;
  UINT8 RenderTargetWriteMask;
};

struct D3D11_BLEND_DESC
{
  BOOL AlphaToCoverageEnable;
  BOOL IndependentBlendEnable;
  D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

struct D3D11_VIEWPORT
{
  FLOAT TopLeftX;
  FLOAT TopLeftY;
  FLOAT Width;
  FLOAT Height;
  FLOAT MinDepth;
  FLOAT MaxDepth;
};

struct D3D11_INPUT_ELEMENT_DESC
{
  LPCSTR SemanticName;
  UINT SemanticIndex;
  DXGI_FORMAT Format;
  UINT InputSlot;
  UINT AlignedByteOffset;
  D3D11_INPUT_CLASSIFICATION InputSlotClass;
  UINT InstanceDataStepRate;
};

// ----------------------------------------------------------------- objects
class ID3D11Device;

class ID3D11DeviceChild : public IUnknown
{
public:
  // The device that made the object (adds a reference).
  virtual void GetDevice(ID3D11Device** device) = 0;
};

class ID3D11Resource : public ID3D11DeviceChild
{
public:
  virtual void GetType(D3D11_RESOURCE_DIMENSION* dimension) = 0;
};

class ID3D11Buffer : public ID3D11Resource
{
public:
  virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};

class ID3D11Texture2D : public ID3D11Resource
{
public:
  virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};

class ID3D11View : public ID3D11DeviceChild
{
public:
  // The resource the view looks at (adds a reference).
  virtual void GetResource(ID3D11Resource** resource) = 0;
};

class ID3D11RenderTargetView : public ID3D11View
{
public:
  virtual void GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) = 0;
};

class ID3D11DepthStencilView : public ID3D11View
{
public:
  virtual void GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) = 0;
};

class ID3D11ShaderResourceView : public ID3D11View
{
public:
  virtual void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;
};

class ID3D11DepthStencilState : public ID3D11DeviceChild
{
public:
  virtual void GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) = 0;
};

class ID3D11BlendState : public ID3D11DeviceChild
{
public:
  virtual void GetDesc(D3D11_BLEND_DESC* desc) = 0;
};

class ID3D11InputLayout : public ID3D11DeviceChild
{};

class ID3D11DeviceContext : public ID3D11DeviceChild
{
public:
  // Clears the whole view, whatever viewport or states are bound.
  virtual void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT colorRGBA[4]) = 0;
  virtual void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) = 0;

  // Only render target 0 is drawn to; null views unbind.
  virtual void OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* views,
                                  ID3D11DepthStencilView* depth) = 0;
  virtual void OMGetRenderTargets(UINT numViews, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth) = 0;
  // Null restores the default state (depth test less, writes on, no stencil).
  virtual void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) = 0;
  // Null restores the default state (no blending, all channels written). A null
  // blend factor means (1, 1, 1, 1). The sample mask has no effect (one sample).
  virtual void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
  virtual void RSSetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports) = 0;
  virtual void RSGetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports) = 0;

  virtual void IASetInputLayout(ID3D11InputLayout* layout) = 0;
  virtual void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) = 0;
  virtual void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) = 0;
  virtual void IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers, const UINT* strides,
                                  const UINT* offsets) = 0;
  // DXGI_FORMAT_R32_UINT or DXGI_FORMAT_R16_UINT.
  virtual void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;

  // Texture slots seen by the pixel stage; a pass's Apply binds its effect's
  // textures first, so set slots after applying the pass.
  virtual void PSSetShaderResources(UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views) = 0;

  // Draws with the program of the last applied effect pass. Nothing is drawn
  // without an applied pass or a bound input layout.
  virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
  virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;

  // Dynamic buffers: D3D11_MAP_WRITE_DISCARD (old content gone) or
  // D3D11_MAP_WRITE_NO_OVERWRITE. Other resources and kinds: E_INVALIDARG.
  virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                      D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
  virtual void Unmap(ID3D11Resource* resource, UINT subresource) = 0;

  // Unbinds everything and restores the default states.
  virtual void ClearState() = 0;
  virtual void Flush() = 0;

  // ---- Brivel extensions ----
  // The pixels of a 2D texture (render target, back buffer or any texture made
  // here) as RGBA8 rows, top row first; float channels are clamped to 0..1.
  virtual HRESULT ReadTexturePixels(ID3D11Texture2D* texture, std::vector<std::uint8_t>& rgba, UINT* width,
                                    UINT* height) = 0;
  // Number of draws issued since the context was made (tests).
  virtual UINT GetDrawCount() = 0;
};

class ID3D11Device : public IUnknown
{
public:
  // Buffers: vertex and index buffers; D3D11_USAGE_IMMUTABLE needs initial
  // data, D3D11_USAGE_DYNAMIC needs D3D11_CPU_ACCESS_WRITE. ByteWidth 0 fails.
  virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                               ID3D11Buffer** buffer) = 0;
  // Formats: R8G8B8A8_UNORM, R32G32B32A32_FLOAT, R32_FLOAT, D24_UNORM_S8_UINT,
  // D32_FLOAT. Sizes from 1 to the GL limit; larger fails with E_INVALIDARG.
  virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                  ID3D11Texture2D** texture) = 0;
  // Views need the matching bind flag on the texture. A null desc views the
  // whole texture in its own format.
  virtual HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                         ID3D11RenderTargetView** view) = 0;
  virtual HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                         ID3D11DepthStencilView** view) = 0;
  virtual HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                           ID3D11ShaderResourceView** view) = 0;
  virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) = 0;
  virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
  // signature: D3DX11_PASS_DESC::pIAInputSignature of an effect pass. Every
  // vertex input of that pass must be named by an element (E_INVALIDARG).
  virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements, const void* signature,
                                    SIZE_T signatureLength, ID3D11InputLayout** layout) = 0;
  // Multisampling is not offered: 0 levels for any count above 1.
  virtual HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* numQualityLevels) = 0;
  virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;
  virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
};

// Creates the device and its immediate context on a GL 3.3 core context (in a
// hidden window of its own until a swap chain binds it to the game window).
// adapter must be null; driverType HARDWARE, UNKNOWN or WARP (all the same
// here). The first listed feature level is granted (11.0 when the list is
// null). Fails with E_FAIL when no GL 3.3 core context can be had.
HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context);

// ------------------------------------------------------ Brivel extensions
namespace d3d11
{
// Writes RGBA8 rows (top row first) as a PNG file; false when it cannot.
bool WritePNG(const char* path, UINT width, UINT height, const std::vector<std::uint8_t>& rgba);
// Makes the device's GL context current on this thread (after other GL users).
void MakeCurrent(ID3D11Device* device);
}  // namespace d3d11
