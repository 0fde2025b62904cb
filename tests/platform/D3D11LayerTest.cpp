// The Direct3D-shaped layer on OpenGL, drawn headless and read back.

#include "TestScratch.h"
#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/D3DX11.h"
#include "platform/d3d11/D3DX11Effect.h"
#include "platform/d3d11/DxErr.h"
#include "platform/d3d11/GLObjects.h"

#include "platform/PlatformLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The engine's vertex: position, colour, texture coordinates, normal (48 bytes).
struct TestVertex
{
  float pos[3];
  float color[4];
  float uv[2];
  float normal[3];
};
// The stride handed to IASetVertexBuffers is sizeof(TestVertex), so any padding here would shift
// every vertex after the first against kLayout's byte offsets.
static_assert(sizeof(TestVertex) == 48);

// Each entry's offset is the sum of the sizes before it: 12 for three position floats, 12 + 16 =
// 28 after the colour, 28 + 8 = 36 after the uv, ending at 48. The names must match the vertex
// shader's inputs, because CreateInputLayout checks them against a pass signature; passing only
// the first two entries is refused.
const D3D11_INPUT_ELEMENT_DESC kLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD_ONE", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 28, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 36, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// Row-major identity; LoadUntransformed and the default-effect test set it into their matrices so
// clip-space vertices reach the rasteriser unchanged.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kBlack[4] = {0, 0, 0, 1};
// Clear colours; after readback 1.0 reads as 255 in each 8-bit channel.
const float kBlue[4] = {0, 0, 1, 1};

// Passes the vertex colour through; cull and states per pass.
const char* kFlatEffect =
    "@shared\n"
    "uniform mat4 gWorldViewProj;\n"
    "@vertex VS\n"
    "in vec3 POSITION;\n"
    "in vec4 COLOR;\n"
    "in vec2 TEXCOORD_ONE;\n"
    "in vec3 NORMAL;\n"
    "out vec4 vColor;\n"
    "void main() { vColor = COLOR; gl_Position = vec4(POSITION, 1.0) * gWorldViewProj; }\n"
    "@fragment PS\n"
    "in vec4 vColor;\n"
    "out vec4 c;\n"
    "void main() { c = vColor; }\n"
    "@technique Flat\n"
    "@pass Both vertex=VS fragment=PS cull=none\n"
    "@technique Culled\n"
    "@pass Back vertex=VS fragment=PS cull=back\n";

// Writes text to a file of that name in the scratch directory, overwriting any earlier one, and
// returns its path for D3DX11CompileFromFile. The stream is a temporary, so it is flushed and
// closed before the path is returned. Several tests write flat.fx with the same text, so
// overwriting it changes nothing between them.
std::string WriteText(const std::string& name, const std::string& text)
{
  std::string path = TestScratchDir() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// One read-back pixel; At fills it from four consecutive bytes in R, G, B, A order.
struct Rgba
{
  int r, g, b, a;
};

// The test windows handle no messages themselves; every message goes to the default procedure.
LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// One device and immediate context are shared by every test in the suite; each test starts with a
// cleared pipeline and releases, when it ends, what it registered with Own.
class D3D11Layer : public ::testing::Test
{
protected:
  // Creates the shared device once, offering the three levels in order; the level granted lands in
  // sLevel. A failure is not raised here but kept in sHr, so that each test's SetUp reports it.
  static void SetUpTestSuite()
  {
    D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL reached{};
    sHr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 3, D3D11_SDK_VERSION, &sDevice,
                            &reached, &sContext);
    sLevel = reached;
  }
  // Runs after every test's TearDown, so the objects each test owned are already released;
  // ClearState drops the context's last bindings before the context and device go.
  static void TearDownTestSuite()
  {
    if (sContext)
      sContext->ClearState();
    ReleaseCOM(sContext);
    ReleaseCOM(sDevice);
  }

  // A fatal failure here keeps gtest from running the test body, so no body touches a null
  // sContext. ClearState then drops targets, states and buffers left bound by the previous test.
  void SetUp() override
  {
    ASSERT_EQ(sHr, S_OK) << "no GL 3.3 core context (SDL offscreen + Mesa)";
    sContext->ClearState();
  }

  // Releases one reference per registered object in registration order. Textures come before the
  // views made from them, which holds up because a view keeps its own reference to its texture, as
  // ReleaseCountsReferences checks.
  void TearDown() override
  {
    for (IUnknown* p : mOwned)
      p->Release();
  }

  // Registers one reference for release in TearDown and hands the pointer back, so creating and
  // owning fit in one expression. Null from a failed creation is not recorded. The caller must not
  // release an owned object again.
  template <typename T>
  T* Own(T* p)
  {
    if (p)
      mOwned.push_back(p);
    return p;
  }

  // A window of w x h under its own class and a one-buffer swap chain on it,
  // owned by the test; the window is the caller's to destroy.
  void MakeWindowSwapChain(const wchar_t* className, UINT w, UINT h, HWND* hwnd, IDXGISwapChain** chain)
  {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = className;
    // The registration result is not checked; only the window's creation is asserted, and each
    // test passes its own class name.
    RegisterClassExW(&wc);
    *hwnd = CreateWindowExW(0, className, L"Brivel", WS_OVERLAPPEDWINDOW, 0, 0, static_cast<int>(w),
                            static_cast<int>(h), nullptr, nullptr, nullptr, nullptr);
    // An ASSERT in a void helper returns only from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_NE(*hwnd, nullptr);
    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory* factory = nullptr;
    // The factory is reached as a D3D11 program reaches it: device to DXGI device, to its adapter,
    // to the adapter's factory. Each step adds a reference that the end of the function gives
    // back.
    ASSERT_EQ(sDevice->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice)), S_OK);
    ASSERT_EQ(dxgiDevice->GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(&adapter)), S_OK);
    ASSERT_EQ(adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)), S_OK);
    DXGI_SWAP_CHAIN_DESC sd{};
    // The back buffer takes the window's size and an RGBA8 format, so it matches the window pixel
    // for pixel.
    sd.BufferDesc = {
        w, h, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED, DXGI_MODE_SCALING_UNSPECIFIED};
    sd.SampleDesc = {1, 0};
    // One buffer, so GetBuffer(0) in the tests is the chain's only back buffer.
    sd.BufferCount = 1;
    sd.OutputWindow = *hwnd;
    sd.Windowed = TRUE;
    ASSERT_EQ(factory->CreateSwapChain(sDevice, &sd, chain), S_OK);
    // The chain is released in TearDown; the window is not a COM object and stays for the caller's
    // DestroyWindow.
    Own(*chain);
    factory->Release();
    adapter->Release();
    dxgiDevice->Release();
  }

  // Compiles an effect file and builds it on the shared device, attaching the compiler's messages
  // to any failure. Returns null when compilation fails, otherwise the effect registered with Own.
  // The compiled blob is released here once the effect has been built from it.
  ID3DX11Effect* LoadEffect(const std::string& path)
  {
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX11CompileFromFile(path.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr, &code, &errors,
                                       nullptr);
    // The messages are copied into a string before the blob that holds them is released.
    std::string messages = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    ReleaseCOM(errors);
    // EXPECT rather than ASSERT because the helper returns a value; callers stop the test with
    // ASSERT_NE on the result.
    EXPECT_EQ(hr, S_OK) << messages;
    if (FAILED(hr))
      return nullptr;
    ID3DX11Effect* effect = nullptr;
    hr = D3DX11CreateEffectFromMemory(code->GetBufferPointer(), code->GetBufferSize(), 0, sDevice, &effect);
    code->Release();
    EXPECT_EQ(hr, S_OK);
    return Own(effect);
  }

  // A colour target with a depth buffer, bound with a full viewport.
  ID3D11Texture2D* MakeTarget(UINT w, UINT h, DXGI_FORMAT format, ID3D11RenderTargetView** rtv,
                              ID3D11DepthStencilView** dsv, ID3D11ShaderResourceView** srv = nullptr)
  {
    D3D11_TEXTURE2D_DESC td{};
    td.Width = w;
    td.Height = h;
    td.MipLevels = 1;
    td.ArraySize = 1;
    td.Format = format;
    td.SampleDesc = {1, 0};
    td.Usage = D3D11_USAGE_DEFAULT;
    td.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    ID3D11Texture2D* color = nullptr;
    EXPECT_EQ(sDevice->CreateTexture2D(&td, nullptr, &color), S_OK);
    Own(color);
    EXPECT_EQ(sDevice->CreateRenderTargetView(color, nullptr, rtv), S_OK);
    Own(*rtv);
    if (srv)
    {
      EXPECT_EQ(sDevice->CreateShaderResourceView(color, nullptr, srv), S_OK);
      Own(*srv);
    }
    if (dsv)
    {
      // The depth texture reuses the colour description with only the format and bind flags
      // changed, so its width, height and sample count always match the colour target.
      td.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
      td.BindFlags = D3D11_BIND_DEPTH_STENCIL;
      ID3D11Texture2D* depth = nullptr;
      EXPECT_EQ(sDevice->CreateTexture2D(&td, nullptr, &depth), S_OK);
      Own(depth);
      EXPECT_EQ(sDevice->CreateDepthStencilView(depth, nullptr, dsv), S_OK);
      Own(*dsv);
    }
    return color;
  }

  // Binds one target with an optional depth view and a viewport covering w x h from the top-left
  // with depth range 0 to 1; the caller passes the target's own size.
  void Bind(ID3D11RenderTargetView* rtv, ID3D11DepthStencilView* dsv, float w, float h)
  {
    sContext->OMSetRenderTargets(1, &rtv, dsv);
    D3D11_VIEWPORT vp{0, 0, w, h, 0, 1};
    sContext->RSSetViewports(1, &vp);
  }

  // An RGBA8 target (with depth when dsv is given), bound full size and cleared.
  ID3D11Texture2D* MakeClearedTarget(UINT w, UINT h, const float colour[4], ID3D11RenderTargetView** rtv,
                                     ID3D11DepthStencilView** dsv = nullptr)
  {
    ID3D11Texture2D* target = MakeTarget(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, rtv, dsv);
    // With no dsv only colour is bound, and the null view pointer is never dereferenced.
    Bind(*rtv, dsv ? *dsv : nullptr, static_cast<float>(w), static_cast<float>(h));
    sContext->ClearRenderTargetView(*rtv, colour);
    if (dsv)
      sContext->ClearDepthStencilView(*dsv, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    return target;
  }

  // An effect whose gWorldViewProj passes clip-space positions straight through.
  ID3DX11Effect* LoadUntransformed(const std::string& path)
  {
    // The matrix is set only when the effect loaded; the caller still checks the result for null.
    ID3DX11Effect* fx = LoadEffect(path);
    if (fx)
      fx->GetVariableByName("gWorldViewProj")->AsMatrix()->SetMatrix(kIdentity);
    return fx;
  }

  // The target's pixels, top row first; fatal when they cannot be read at w x h.
  static void ReadBack(ID3D11Texture2D* target, UINT w, UINT h, std::vector<std::uint8_t>& px)
  {
    UINT rw = 0, rh = 0;
    // ReadTexturePixels returns rows top first at four bytes a pixel, which is the layout At
    // assumes. The size checks make sure At, which has no bounds check, only reads a vector of the
    // expected size.
    ASSERT_EQ(sContext->ReadTexturePixels(target, px, &rw, &rh), S_OK);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
  }

  // Builds the layout against the signature of the first pass of the first technique, so every
  // technique drawn with it must take the same vertex inputs. DrawTriangles calls this on every
  // draw, and each layout is owned by the test.
  ID3D11InputLayout* MakeLayout(ID3DX11Effect* effect)
  {
    D3DX11_PASS_DESC pass{};
    effect->GetTechniqueByIndex(0)->GetPassByIndex(0)->GetDesc(&pass);
    ID3D11InputLayout* layout = nullptr;
    EXPECT_EQ(sDevice->CreateInputLayout(kLayout, 4, pass.pIAInputSignature, pass.IAInputSignatureSize, &layout), S_OK);
    return Own(layout);
  }

  // Draws triangles (three vertices each) through every pass of a technique.
  void DrawTriangles(ID3DX11Effect* effect, ID3DX11EffectTechnique* technique, const std::vector<TestVertex>& v)
  {
    // The vertices go into an immutable buffer made for this call only; six vertices take 6 x 48 =
    // 288 bytes.
    D3D11_BUFFER_DESC bd{
        static_cast<UINT>(v.size() * sizeof(TestVertex)), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA data{v.data(), 0, 0};
    ID3D11Buffer* vb = nullptr;
    ASSERT_EQ(sDevice->CreateBuffer(&bd, &data, &vb), S_OK);
    // Indices 0, 1, 2 and onward in order, so DrawIndexed draws the vertices exactly as listed,
    // three to a triangle.
    std::vector<UINT> indices(v.size());
    for (UINT i = 0; i < indices.size(); ++i)
      indices[i] = i;
    // Four bytes per index, to match the R32_UINT format given to IASetIndexBuffer.
    D3D11_BUFFER_DESC ib{
        static_cast<UINT>(indices.size() * 4), D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA idata{indices.data(), 0, 0};
    ID3D11Buffer* ibuf = nullptr;
    ASSERT_EQ(sDevice->CreateBuffer(&ib, &idata, &ibuf), S_OK);
    UINT stride = sizeof(TestVertex), offset = 0;
    sContext->IASetInputLayout(MakeLayout(effect));
    sContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    sContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    sContext->IASetIndexBuffer(ibuf, DXGI_FORMAT_R32_UINT, 0);
    D3DX11_TECHNIQUE_DESC td{};
    technique->GetDesc(&td);
    // Each pass is applied and drawn in turn, so a two-pass technique would draw the triangles
    // twice; the flat effect's techniques have one pass each, which makes a call add one to
    // GetDrawCount.
    for (UINT p = 0; p < td.Passes; ++p)
    {
      ASSERT_EQ(technique->GetPassByIndex(p)->Apply(0, sContext), S_OK);
      sContext->DrawIndexed(static_cast<UINT>(indices.size()), 0, 0);
    }
    // The two buffers are not owned by the test; this function's references are dropped once every
    // pass has drawn.
    vb->Release();
    ibuf->Release();
  }

  // Pixel (x, y) of a w-wide image, four bytes each, rows top first; for w = 64, pixel (2, 30)
  // starts at byte (30 * 64 + 2) * 4 = 7688.
  static Rgba At(const std::vector<std::uint8_t>& px, UINT w, UINT x, UINT y)
  {
    size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }

  // Compares each channel within the tolerance, by default 2 of 255, to allow for rounding between
  // float colours and 8-bit storage; where names the pixel in the failure output.
  static void ExpectNear(Rgba got, Rgba want, const char* where, int tolerance = 2)
  {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
  }

  // Writes the frame as a PNG into the build directory for inspection; a failed write fails the
  // test without stopping it.
  static void SaveFrame(const char* name, const std::vector<std::uint8_t>& px, UINT w, UINT h)
  {
    std::string path = std::string(BRIVEL_BINARY_DIR) + "/" + name;
    EXPECT_TRUE(d3d11::WritePNG(path.c_str(), w, h, px));
  }

  // Builds a vertex whose normal is always (0, 0, -1); alpha defaults to opaque and uv to (0, 0).
  static TestVertex V(float x, float y, float z, float r, float g, float b, float a = 1, float u = 0, float vv = 0)
  {
    return TestVertex{{x, y, z}, {r, g, b, a}, {u, vv}, {0, 0, -1}};
  }

  // Starts as E_FAIL, so SetUp's check stops the tests unless SetUpTestSuite stored S_OK.
  static HRESULT sHr;
  static ID3D11Device* sDevice;
  static ID3D11DeviceContext* sContext;
  static D3D_FEATURE_LEVEL sLevel;
  // gtest builds a new fixture for each test, so this list starts empty every time; each entry
  // stands for one reference released in TearDown.
  std::vector<IUnknown*> mOwned;
};

HRESULT D3D11Layer::sHr = E_FAIL;
ID3D11Device* D3D11Layer::sDevice = nullptr;
ID3D11DeviceContext* D3D11Layer::sContext = nullptr;
D3D_FEATURE_LEVEL D3D11Layer::sLevel{};
}  // namespace

// Checks that the device took the first level offered and that the DXGI chain from device to
// factory works, then that a swap chain with no window is refused and its out pointer set to null.
TEST_F(D3D11Layer, DeviceReachesTheFirstFeatureLevelAndTheDxgiChain)
{
  EXPECT_EQ(sLevel, D3D_FEATURE_LEVEL_11_0);
  EXPECT_EQ(sDevice->GetFeatureLevel(), D3D_FEATURE_LEVEL_11_0);
  IDXGIDevice* dxgiDevice = nullptr;
  ASSERT_EQ(sDevice->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice)), S_OK);
  IDXGIAdapter* adapter = nullptr;
  ASSERT_EQ(dxgiDevice->GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(&adapter)), S_OK);
  IDXGIFactory* factory = nullptr;
  ASSERT_EQ(adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // No window behind a null handle: the swap chain is refused, not crashed.
  DXGI_SWAP_CHAIN_DESC sd{};
  sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  sd.SampleDesc = {1, 0};
  // Seeded with a non-null value so the check below proves the failing call writes null rather
  // than leaving the pointer alone.
  IDXGISwapChain* chain = reinterpret_cast<IDXGISwapChain*>(1);
  EXPECT_EQ(factory->CreateSwapChain(sDevice, &sd, &chain), DXGI_ERROR_INVALID_CALL);
  EXPECT_EQ(chain, nullptr);
  factory->Release();
  adapter->Release();
  dxgiDevice->Release();
  // Seeded with 99 for the same reason; success with 0 quality levels reports four-sample
  // multisampling as unsupported for this format.
  UINT levels = 99;
  EXPECT_EQ(sDevice->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels), S_OK);
  EXPECT_EQ(levels, 0u);
}

TEST_F(D3D11Layer, BufferCreationRulesAndWriteDiscardMaps)
{
  std::vector<float> data(12, 1.0f);
  D3D11_SUBRESOURCE_DATA init{data.data(), 0, 0};
  struct Case
  {
    D3D11_BUFFER_DESC desc;
    bool withData;
    HRESULT expected;
  };
  // Immutable without initial data, a dynamic buffer without CPU write access and a zero-byte
  // buffer are refused; immutable with data and dynamic with write access are accepted. The loop
  // also checks that the out pointer is set exactly when creation succeeds.
  const Case cases[] = {
      {{48, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, true, S_OK},
      {{48, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, false, E_INVALIDARG},
      {{48, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0}, false, S_OK},
      {{48, D3D11_USAGE_DYNAMIC, D3D11_BIND_INDEX_BUFFER, 0, 0, 0}, false, E_INVALIDARG},
      {{0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, true, E_INVALIDARG},
  };
  for (const Case& c : cases)
  {
    ID3D11Buffer* b = nullptr;
    EXPECT_EQ(sDevice->CreateBuffer(&c.desc, c.withData ? &init : nullptr, &b), c.expected);
    EXPECT_EQ(b != nullptr, c.expected == S_OK);
    ReleaseCOM(b);
  }

  D3D11_BUFFER_DESC dyn{48, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  // The lambda runs in place so the buffer goes through Own in one expression; a failed creation
  // gives null, which the ASSERT_NE below catches.
  ID3D11Buffer* dynamic = Own([&] {
    ID3D11Buffer* b = nullptr;
    sDevice->CreateBuffer(&dyn, nullptr, &b);
    return b;
  }());
  ASSERT_NE(dynamic, nullptr);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  ASSERT_EQ(sContext->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
  ASSERT_NE(mapped.pData, nullptr);
  // 48 bytes, the twelve floats of data, fill the whole buffer.
  std::memcpy(mapped.pData, data.data(), 48);
  D3D11_MAPPED_SUBRESOURCE twice{};
  // A second discarding map before Unmap is refused with E_FAIL.
  EXPECT_EQ(sContext->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &twice), E_FAIL) << "already mapped";
  sContext->Unmap(dynamic, 0);
  EXPECT_EQ(sContext->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK) << "mappable again";
  sContext->Unmap(dynamic, 0);
  // The buffer was given write access only, so a read map is refused.
  EXPECT_EQ(sContext->Map(dynamic, 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);

  D3D11_BUFFER_DESC fixed{48, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  ID3D11Buffer* immutable = nullptr;
  ASSERT_EQ(sDevice->CreateBuffer(&fixed, &init, &immutable), S_OK);
  Own(immutable);
  // mapped still holds the pointer from the earlier successful map, so the null check proves a
  // refused map clears it.
  EXPECT_EQ(sContext->Map(immutable, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
  EXPECT_EQ(mapped.pData, nullptr);
}

// Refilling a dynamic buffer through a discarding map and drawing it again
// with everything else unchanged shows the new vertices; so does a new buffer
// put in place of a released one.
TEST_F(D3D11Layer, RefilledAndReplacedVertexBuffersDrawTheirNewContents)
{
  // Every check reads pixel (8, 8), the centre of the 16 x 16 target.
  const UINT w = 16, h = 16;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11Texture2D* target = MakeClearedTarget(w, h, kBlack, &rtv);
  ID3DX11Effect* fx = LoadUntransformed(WriteText("flat_refill.fx", kFlatEffect));
  ASSERT_NE(fx, nullptr);

  // Room for far more vertices than one triangle that covers the target.
  D3D11_BUFFER_DESC dyn{
      64 * sizeof(TestVertex), D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  ID3D11Buffer* vb = nullptr;
  ASSERT_EQ(sDevice->CreateBuffer(&dyn, nullptr, &vb), S_OK);
  // One triangle's indices, shared by every draw; only the vertex buffer changes between draws.
  const UINT indices[3] = {0, 1, 2};
  D3D11_BUFFER_DESC ibd{sizeof(indices), D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA idata{indices, 0, 0};
  ID3D11Buffer* ib = Own([&] {
    ID3D11Buffer* b = nullptr;
    sDevice->CreateBuffer(&ibd, &idata, &b);
    return b;
  }());
  ASSERT_NE(ib, nullptr);
  sContext->IASetInputLayout(MakeLayout(fx));
  sContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  sContext->IASetIndexBuffer(ib, DXGI_FORMAT_R32_UINT, 0);
  const UINT stride = sizeof(TestVertex), offset = 0;
  // Binds the given buffer, draws the one triangle over whatever is already there and reads the
  // centre pixel. The target is not cleared between calls, so each draw must replace the last
  // colour at (8, 8). An empty readback gives an all-zero pixel, which fails the comparison
  // instead of indexing an empty vector.
  auto drawnColour = [&](ID3D11Buffer* buffer) {
    sContext->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    EXPECT_EQ(fx->GetTechniqueByIndex(0)->GetPassByIndex(0)->Apply(0, sContext), S_OK);
    sContext->DrawIndexed(3, 0, 0);
    std::vector<std::uint8_t> px;
    ReadBack(target, w, h, px);
    return px.empty() ? Rgba{} : At(px, w, 8, 8);
  };
  // The corners (-1, -1), (-1, 3) and (3, -1) put the long edge on x + y = 2, which passes through
  // the clip corner (1, 1), so one triangle covers the whole target. Technique 0 culls nothing, so
  // its winding does not matter.
  auto cover = [&](float r, float g, float b) {
    return std::vector<TestVertex>{V(-1, -1, 0.5f, r, g, b), V(-1, 3, 0.5f, r, g, b), V(3, -1, 0.5f, r, g, b)};
  };

  const struct
  {
    float r, g, b;
    Rgba want;
  } fills[] = {{1, 0, 0, {255, 0, 0, 255}}, {0, 1, 0, {0, 255, 0, 255}}};
  for (const auto& fill : fills)
  {
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // A discarding map each round; only the vertices written after it are drawn next.
    ASSERT_EQ(sContext->Map(vb, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    const std::vector<TestVertex> v = cover(fill.r, fill.g, fill.b);
    // Three vertices, 144 bytes, well inside the 64-vertex buffer.
    std::memcpy(mapped.pData, v.data(), v.size() * sizeof(TestVertex));
    sContext->Unmap(vb, 0);
    ExpectNear(drawnColour(vb), fill.want, "refilled dynamic buffer");
  }

  // Unbound and released first, so the new buffer may take its place and name.
  ID3D11Buffer* none = nullptr;
  sContext->IASetVertexBuffers(0, 1, &none, &stride, &offset);
  // vb was never passed to Own, so this is its only release.
  vb->Release();
  const std::vector<TestVertex> blue = cover(0, 0, 1);
  D3D11_BUFFER_DESC fixed{
      static_cast<UINT>(blue.size() * sizeof(TestVertex)), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data{blue.data(), 0, 0};
  ID3D11Buffer* replacement = nullptr;
  ASSERT_EQ(sDevice->CreateBuffer(&fixed, &data, &replacement), S_OK);
  Own(replacement);
  ExpectNear(drawnColour(replacement), {0, 0, 255, 255}, "buffer made after the first was released");
}

TEST_F(D3D11Layer, ReleaseCountsReferences)
{
  // A 4 x 4 RGBA8 texture bindable only as a shader resource; the missing render-target flag is
  // what the second half of the test depends on.
  D3D11_TEXTURE2D_DESC td{
      4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(sDevice->CreateTexture2D(&td, nullptr, &texture), S_OK);
  ID3D11ShaderResourceView* view = nullptr;
  ASSERT_EQ(sDevice->CreateShaderResourceView(texture, nullptr, &view), S_OK);
  EXPECT_EQ(texture->AddRef(), 3u);  // ours, the view's, this one
  EXPECT_EQ(texture->Release(), 2u);
  EXPECT_EQ(texture->Release(), 1u);  // the view keeps it alive
  ID3D11Resource* behind = nullptr;
  // GetResource adds a reference, taking the texture from 1 to 2; the Release below brings it back
  // to 1.
  view->GetResource(&behind);
  EXPECT_EQ(behind, static_cast<ID3D11Resource*>(texture));
  EXPECT_EQ(behind->Release(), 1u);
  // The view's count reaches zero; at that point the texture had only the view's reference left.
  EXPECT_EQ(view->Release(), 0u);
  // A render-target view needs the render-target bind flag.
  ASSERT_EQ(sDevice->CreateTexture2D(&td, nullptr, &texture), S_OK);
  ID3D11RenderTargetView* rtv = nullptr;
  EXPECT_EQ(sDevice->CreateRenderTargetView(texture, nullptr, &rtv), E_INVALIDARG);
  // The second texture was not passed to Own, so it is released by hand.
  texture->Release();
  // 2^20 = 1048576 texels wide; the bind flag is unchanged, so the refusal comes from the size
  // alone.
  td.Width = 1u << 20;
  EXPECT_EQ(sDevice->CreateTexture2D(&td, nullptr, &texture), E_INVALIDARG) << "larger than GL allows";
}

TEST_F(D3D11Layer, TexturesFromImageFilesKeepTheirTopRowFirst)
{
  std::string monster = std::string(BRIVEL_SOURCE_DIR) + "/Assets/Textures/Monster.png";
  // Widens byte by byte, which keeps the path as it is only for ASCII characters.
  std::wstring wide(monster.begin(), monster.end());
  ID3D11ShaderResourceView* view = nullptr;
  HRESULT reported = E_FAIL;
  // The last argument receives the result as well; it is seeded with E_FAIL so a success has to be
  // written into it.
  ASSERT_EQ(D3DX11CreateShaderResourceViewFromFileW(sDevice, wide.c_str(), nullptr, nullptr, &view, &reported), S_OK);
  EXPECT_EQ(reported, S_OK);
  Own(view);
  ID3D11Resource* resource = nullptr;
  // GetResource adds a reference, given back after the readback.
  view->GetResource(&resource);
  auto* texture = static_cast<ID3D11Texture2D*>(resource);
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 64u);
  std::vector<std::uint8_t> px;
  UINT w = 0, h = 0;
  // w and h come from the texture, 64 x 64 per the checks above, so At reads rows of 64 pixels.
  ASSERT_EQ(sContext->ReadTexturePixels(texture, px, &w, &h), S_OK);
  texture->Release();
  // The monster's horns are at the top, its mouth low down, the corners transparent.
  ExpectNear(At(px, w, 17, 12), {230, 230, 200, 255}, "left horn, near the top");
  ExpectNear(At(px, w, 32, 18), {60, 190, 70, 255}, "forehead");
  ExpectNear(At(px, w, 32, 45), {90, 0, 20, 255}, "mouth, low down");
  ExpectNear(At(px, w, 1, 1), {60, 190, 70, 0}, "top left, transparent");

  // A missing file and a file that exists but is not an image; both must fail and set the out view
  // to null.
  struct Case
  {
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no/such/image.png", D3D11_ERROR_FILE_NOT_FOUND},
      {std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/debug.fx", D3DX11_ERR_INVALID_DATA},
  };
  for (const Case& c : cases)
  {
    // Seeded with a non-null value for each case so the null check proves the failing call wrote
    // it.
    view = reinterpret_cast<ID3D11ShaderResourceView*>(1);
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromFile(sDevice, c.path.c_str(), nullptr, nullptr, &view, nullptr),
              c.expected)
        << c.path;
    EXPECT_EQ(view, nullptr);
  }
  // A null device with a readable image path is refused with E_INVALIDARG.
  EXPECT_EQ(D3DX11CreateShaderResourceViewFromFile(nullptr, monster.c_str(), nullptr, nullptr, &view, nullptr),
            E_INVALIDARG);
}

TEST_F(D3D11Layer, EffectVariablesOfTheDefaultEffect)
{
  ID3DX11Effect* fx = LoadEffect(std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/QuarnColor.fx");
  ASSERT_NE(fx, nullptr);
  struct Case
  {
    const char* name;
    D3DX11_EFFECT_VARIABLE_KIND kind;
    UINT bytes;
  };
  // Matrices are 16 floats, 64 bytes; a three-float vector is 12 bytes and a four-float one 16.
  const Case cases[] = {
      {"gWorld", D3DX11_EFFECT_VARIABLE_MATRIX, 64},
      {"gWorldViewProj", D3DX11_EFFECT_VARIABLE_MATRIX, 64},
      {"gWorldInvTranspose", D3DX11_EFFECT_VARIABLE_MATRIX, 64},
      {"uvTransform", D3DX11_EFFECT_VARIABLE_MATRIX, 64},
      {"gEyePosW", D3DX11_EFFECT_VARIABLE_VECTOR, 12},
      {"gGlobalAmbient", D3DX11_EFFECT_VARIABLE_VECTOR, 16},
      {"gNumLights", D3DX11_EFFECT_VARIABLE_VECTOR, 16},
      {"tintColor", D3DX11_EFFECT_VARIABLE_VECTOR, 16},
      // 100 light records of 80 bytes, declared as 500 texels.
      {"gLightComponents", D3DX11_EFFECT_VARIABLE_VECTOR, 8000},
  };
  for (const Case& c : cases)
  {
    ID3DX11EffectVariable* v = fx->GetVariableByName(c.name);
    // ASSERT stops at the first name not found, since the calls after it would act on an invalid
    // variable.
    ASSERT_TRUE(v->IsValid()) << c.name;
    D3DX11_EFFECT_VARIABLE_DESC d{};
    ASSERT_EQ(v->GetDesc(&d), S_OK);
    EXPECT_EQ(d.Kind, c.kind) << c.name;
    EXPECT_EQ(d.SizeInBytes, c.bytes) << c.name;
    // A write of the variable's whole size is kept byte for byte.
    std::vector<std::uint8_t> in(c.bytes), out(c.bytes);
    // The pattern i * 7 + 1 truncated to a byte makes neighbouring bytes differ, so a shifted or
    // reordered copy shows: bytes 0, 1 and 2 hold 1, 8 and 15, and i = 37 wraps 260 to 4.
    for (UINT i = 0; i < c.bytes; ++i)
      in[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_EQ(v->SetRawValue(in.data(), 0, c.bytes), S_OK) << c.name;
    EXPECT_EQ(v->GetRawValue(out.data(), 0, c.bytes), S_OK);
    EXPECT_EQ(in, out) << c.name;
    // Offset 1 with the full length would end one byte past the variable, bytes 1 to 64 of a
    // 64-byte matrix, so the write is refused.
    EXPECT_EQ(v->SetRawValue(in.data(), 1, c.bytes), E_INVALIDARG) << c.name << ": one byte too many";
  }
  EXPECT_TRUE(fx->GetVariableByName("diffuseTexture")->AsShaderResource()->IsValid());

  // Matrices keep the engine's row-major order.
  float m[16], back[16];
  // Values 0 to 15 in order; a store that transposed would come back with m[1] = 1 and m[4] = 4
  // swapped.
  for (int i = 0; i < 16; ++i)
    m[i] = static_cast<float>(i);
  ASSERT_EQ(fx->GetVariableByName("gWorld")->AsMatrix()->SetMatrix(m), S_OK);
  ASSERT_EQ(fx->GetVariableByName("gWorld")->AsMatrix()->GetMatrix(back), S_OK);
  EXPECT_EQ(std::memcmp(m, back, sizeof m), 0);

  // Names the effect does not declare, or of another kind, are invalid and do nothing.
  ID3DX11EffectVariable* none = fx->GetVariableByName("noSuchVariable");
  // An unknown name still returns an object rather than null, so chained calls such as AsMatrix
  // can be made on it; it reports invalid and each setter returns E_FAIL.
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->IsValid());
  EXPECT_EQ(none->SetRawValue(m, 0, 4), E_FAIL);
  EXPECT_EQ(none->AsMatrix()->SetMatrix(m), E_FAIL);
  EXPECT_EQ(none->AsShaderResource()->SetResource(nullptr), E_FAIL);
  // Kind mismatches: a vector viewed as a matrix and a matrix viewed as a shader resource are both
  // invalid.
  EXPECT_FALSE(fx->GetVariableByName("tintColor")->AsMatrix()->IsValid());
  EXPECT_FALSE(fx->GetVariableByName("gWorld")->AsShaderResource()->IsValid());

  D3DX11_TECHNIQUE_DESC td{};
  ASSERT_EQ(fx->GetTechniqueByIndex(0)->GetDesc(&td), S_OK);
  // One technique with one pass, so technique 1 and pass 1 are out of range and invalid, and
  // applying the invalid pass returns E_FAIL.
  EXPECT_EQ(td.Passes, 1u);
  EXPECT_FALSE(fx->GetTechniqueByIndex(1)->IsValid());
  EXPECT_FALSE(fx->GetTechniqueByIndex(0)->GetPassByIndex(1)->IsValid());
  EXPECT_EQ(fx->GetTechniqueByIndex(0)->GetPassByIndex(1)->Apply(0, sContext), E_FAIL);

  // The one input layout matches pass 0; a layout missing an input is refused.
  EXPECT_NE(MakeLayout(fx), nullptr);
  D3DX11_PASS_DESC pass{};
  fx->GetTechniqueByIndex(0)->GetPassByIndex(0)->GetDesc(&pass);
  ID3D11InputLayout* partial = nullptr;
  // Only the first two elements, POSITION and COLOR, so the shader's other inputs have no source
  // in the layout.
  EXPECT_EQ(sDevice->CreateInputLayout(kLayout, 2, pass.pIAInputSignature, pass.IAInputSignatureSize, &partial),
            E_INVALIDARG);
}

TEST_F(D3D11Layer, EveryShippedEffectBuilds)
{
  // Each shipped effect must compile, have a valid first pass and declare gWorldViewProj as a
  // matrix, which LoadUntransformed and the post-process test set.
  for (const char* name : {"QuarnColor.fx", "PostProcessShader.fx", "debug.fx"})
  {
    ID3DX11Effect* fx = LoadEffect(std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/" + name);
    ASSERT_NE(fx, nullptr) << name;
    EXPECT_TRUE(fx->GetTechniqueByIndex(0)->GetPassByIndex(0)->IsValid()) << name;
    for (const char* matrix : {"gWorldViewProj"})
      EXPECT_TRUE(fx->GetVariableByName(matrix)->AsMatrix()->IsValid()) << name;
  }
}

TEST_F(D3D11Layer, GlslErrorsComeBackWithFileLines)
{
  // The error is on the file's third line, the vertex main that uses an undeclared name, so the
  // message must name the file and that line as broken_glsl.fx(3).
  std::string path = WriteText("broken_glsl.fx",
                               "@vertex VS\n"
                               "in vec3 POSITION;\n"
                               "void main() { gl_Position = vec4(POSITION, 1.0) * undefinedThing; }\n"
                               "@fragment PS\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"
                               "@technique T\n@pass P vertex=VS fragment=PS\n");
  ID3D10Blob* code = nullptr;
  ID3D10Blob* errors = nullptr;
  HRESULT hr =
      D3DX11CompileFromFile(path.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr, &code, &errors, nullptr);
  // A failed compile leaves code null and returns the messages in errors, which the caller
  // releases.
  EXPECT_EQ(hr, D3DX11_ERR_INVALID_DATA);
  EXPECT_EQ(code, nullptr);
  ASSERT_NE(errors, nullptr);
  std::string text = static_cast<const char*>(errors->GetBufferPointer());
  errors->Release();
  EXPECT_NE(text.find("broken_glsl.fx(3): error"), std::string::npos) << text;

  // Code that did not come from the compiler, or no device, is refused.
  const char garbage[] = "not compiled code";
  // Seeded with a non-null value so the check below proves the failing call writes null.
  ID3DX11Effect* fx = reinterpret_cast<ID3DX11Effect*>(1);
  EXPECT_EQ(D3DX11CreateEffectFromMemory(garbage, sizeof garbage, 0, sDevice, &fx), D3DX11_ERR_INVALID_DATA);
  EXPECT_EQ(fx, nullptr);
  // The same bytes with no device give E_INVALIDARG, a different result from the invalid data
  // above.
  EXPECT_EQ(D3DX11CreateEffectFromMemory(garbage, sizeof garbage, 0, nullptr, &fx), E_INVALIDARG);
}

TEST_F(D3D11Layer, ClearAndTrianglesReadBackTopRowFirst)
{
  // 64 x 48, not square, so a readback with width and height swapped fails ReadBack's size checks.
  const UINT w = 64, h = 48;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11DepthStencilView* dsv = nullptr;
  ID3D11Texture2D* target = MakeClearedTarget(w, h, kBlue, &rtv, &dsv);

  ID3DX11Effect* fx = LoadUntransformed(WriteText("flat.fx", kFlatEffect));
  ASSERT_NE(fx, nullptr);
  // A red triangle in the upper half (clip y > 0 is the top row side), a
  // green one in the lower right corner; clockwise as seen.
  std::vector<TestVertex> v = {
      V(-1, 0.1f, 0.5f, 1, 0, 0), V(-1, 1, 0.5f, 1, 0, 0),       V(1, 1, 0.5f, 1, 0, 0),
      V(0.5f, -1, 0.5f, 0, 1, 0), V(0.5f, -0.5f, 0.5f, 0, 1, 0), V(1, -1, 0.5f, 0, 1, 0),
  };
  // GetDrawCount counts draws on the context; DrawTriangles with the one-pass Flat technique adds
  // exactly one.
  UINT before = sContext->GetDrawCount();
  DrawTriangles(fx, fx->GetTechniqueByIndex(0), v);
  EXPECT_EQ(sContext->GetDrawCount(), before + 1);

  std::vector<std::uint8_t> px;
  // Wrapped so a failed readback stops the test rather than letting At index a short vector.
  ASSERT_NO_FATAL_FAILURE(ReadBack(target, w, h, px));
  SaveFrame("frame_clear_and_triangles.png", px, w, h);
  // Pixel (x, y) lands at clip x = (x + 0.5) / 32 - 1 and y = 1 - (y + 0.5) / 24; (2, 30) is clip
  // (-0.92, -0.27), below the red triangle's lowest point y = 0.1, so it keeps the clear colour.
  ExpectNear(At(px, w, 2, 30), {0, 0, 255, 255}, "left, below the middle: clear colour");
  // (40, 2) is clip (0.27, 0.90), above the red triangle's lower edge y = 0.1 + 0.45 (x + 1),
  // which is 0.67 there.
  ExpectNear(At(px, w, 40, 2), {255, 0, 0, 255}, "top: red triangle");
  ExpectNear(At(px, w, 2, 2), {255, 0, 0, 255}, "top left: red triangle");
  ExpectNear(At(px, w, 62, 30), {0, 0, 255, 255}, "right, below the middle: clear colour");
  // (56, 46) is clip (0.77, -0.94): right of x = 0.5 and below the green triangle's slanted edge y
  // = -x, which is -0.77 there.
  ExpectNear(At(px, w, 56, 46), {0, 255, 0, 255}, "bottom right: green triangle");
  ExpectNear(At(px, w, 2, 46), {0, 0, 255, 255}, "bottom left: clear colour");
}

TEST_F(D3D11Layer, DepthRunsZeroToOneAndViewportsStartTopLeft)
{
  const UINT w = 32, h = 32;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11DepthStencilView* dsv = nullptr;
  ID3D11Texture2D* target = MakeClearedTarget(w, h, kBlack, &rtv, &dsv);
  // The top-left quarter only.
  D3D11_VIEWPORT vp{0, 0, 16, 16, 0, 1};
  // A 16 x 16 viewport at (0, 0) of a 32 x 32 target; draws may only reach the read-back image's
  // top-left quarter, which checks that the viewport origin is at the top as in D3D.
  sContext->RSSetViewports(1, &vp);
  D3D11_DEPTH_STENCIL_DESC ds{};
  ds.DepthEnable = TRUE;
  ds.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  ds.DepthFunc = D3D11_COMPARISON_LESS;
  ID3D11DepthStencilState* state = nullptr;
  ASSERT_EQ(sDevice->CreateDepthStencilState(&ds, &state), S_OK);
  Own(state);
  // LESS with writes on: a fragment is kept only when its depth is below the stored one, starting
  // from the cleared 1.0.
  sContext->OMSetDepthStencilState(state, 0);

  ID3DX11Effect* fx = LoadUntransformed(WriteText("flat.fx", kFlatEffect));
  ASSERT_NE(fx, nullptr);
  auto fullScreen = [&](float z, float r, float g, float b) {
    return std::vector<TestVertex>{V(-1, -1, z, r, g, b), V(-1, 1, z, r, g, b), V(1, 1, z, r, g, b),
                                   V(-1, -1, z, r, g, b), V(1, 1, z, r, g, b),  V(1, -1, z, r, g, b)};
  };
  // Near (0.1) first, then far (0.9): the near one stays. z 0.05 would be
  // clipped in GL's -1..1 if the layer did not convert.
  DrawTriangles(fx, fx->GetTechniqueByIndex(0), fullScreen(0.1f, 1, 1, 0));
  // Magenta at 0.9 fails against the stored 0.1.
  DrawTriangles(fx, fx->GetTechniqueByIndex(0), fullScreen(0.9f, 1, 0, 1));
  // Cyan at z 1.5 with w 1 lies past the far plane of the 0 to 1 range.
  DrawTriangles(fx, fx->GetTechniqueByIndex(0), fullScreen(1.5f, 0, 1, 1));  // beyond the far plane

  std::vector<std::uint8_t> px;
  ASSERT_NO_FATAL_FAILURE(ReadBack(target, w, h, px));
  SaveFrame("frame_depth_viewport.png", px, w, h);
  ExpectNear(At(px, w, 4, 4), {255, 255, 0, 255}, "inside the viewport: nearer quad");
  // (24, 4) and (4, 24) lie in quarters outside the viewport, which only the black clear reaches.
  ExpectNear(At(px, w, 24, 4), {0, 0, 0, 255}, "right of the viewport");
  ExpectNear(At(px, w, 4, 24), {0, 0, 0, 255}, "below the viewport");
}

TEST_F(D3D11Layer, BackFacesAreCounterClockwiseOnScreen)
{
  const UINT w = 32, h = 32;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11Texture2D* target = MakeClearedTarget(w, h, kBlack, &rtv);
  ID3DX11Effect* fx = LoadUntransformed(WriteText("flat.fx", kFlatEffect));
  ASSERT_NE(fx, nullptr);
  // Left half: clockwise (front, drawn); right half: counter-clockwise (culled).
  std::vector<TestVertex> v = {
      V(-1, -1, 0.5f, 1, 1, 1),   V(-1, 1, 0.5f, 1, 1, 1), V(-0.1f, 1, 0.5f, 1, 1, 1),
      V(0.1f, -1, 0.5f, 1, 1, 1), V(1, 1, 0.5f, 1, 1, 1),  V(0.1f, 1, 0.5f, 1, 1, 1),
  };
  // The Culled technique's pass sets cull=back; the test expects clockwise on screen to be the
  // front face, as in D3D.
  DrawTriangles(fx, fx->GetTechniqueByName("Culled"), v);
  std::vector<std::uint8_t> px;
  ASSERT_NO_FATAL_FAILURE(ReadBack(target, w, h, px));
  // (2, 4) is clip (-0.84, 0.72), left of the first triangle's slanted edge x = -1 + 0.45 (y + 1),
  // which is -0.23 there.
  ExpectNear(At(px, w, 2, 4), {255, 255, 255, 255}, "clockwise triangle");
  // (22, 4) is clip (0.41, 0.72), between the second triangle's edges at x = 0.1 and x = 0.87, so
  // only culling can leave it black.
  ExpectNear(At(px, w, 22, 4), {0, 0, 0, 255}, "counter-clockwise triangle is culled");
}

TEST_F(D3D11Layer, AlphaBlendStateMixesWithTheTarget)
{
  const UINT w = 8, h = 8;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11Texture2D* target = MakeClearedTarget(w, h, kBlue, &rtv);
  D3D11_BLEND_DESC bd{};
  // Source alpha weights the triangle's colour and one minus it the target's; the alpha channel
  // itself takes the source alone.
  bd.RenderTarget[0] = {TRUE,
                        D3D11_BLEND_SRC_ALPHA,
                        D3D11_BLEND_INV_SRC_ALPHA,
                        D3D11_BLEND_OP_ADD,
                        D3D11_BLEND_ONE,
                        D3D11_BLEND_ZERO,
                        D3D11_BLEND_OP_ADD,
                        D3D11_COLOR_WRITE_ENABLE_ALL};
  ID3D11BlendState* blend = nullptr;
  ASSERT_EQ(sDevice->CreateBlendState(&bd, &blend), S_OK);
  Own(blend);
  sContext->OMSetBlendState(blend, nullptr, 0x00FFFFFF);
  ID3DX11Effect* fx = LoadUntransformed(WriteText("flat.fx", kFlatEffect));
  ASSERT_NE(fx, nullptr);
  DrawTriangles(fx, fx->GetTechniqueByIndex(0),
                {V(-1, -1, 0.5f, 1, 0, 0, 0.25f), V(-1, 3, 0.5f, 1, 0, 0, 0.25f), V(3, -1, 0.5f, 1, 0, 0, 0.25f)});
  std::vector<std::uint8_t> px;
  ASSERT_NO_FATAL_FAILURE(ReadBack(target, w, h, px));
  // Red 0.25 * 1 + 0.75 * 0 = 0.25 reads as 64; blue 0.25 * 0 + 0.75 * 1 = 0.75 reads as 191;
  // alpha is ONE * 0.25 + ZERO * 1 = 0.25, so 64 rather than the target's 255.
  ExpectNear(At(px, w, 4, 4), {64, 0, 191, 64}, "a quarter red over blue");
}

TEST_F(D3D11Layer, TexturedTintedQuadThroughTheDefaultEffect)
{
  const UINT w = 40, h = 40;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11DepthStencilView* dsv = nullptr;
  ID3D11Texture2D* target = MakeClearedTarget(w, h, kBlack, &rtv, &dsv);

  // An 8 x 8 texture in quarters: top white and red, bottom green and blue
  // (quarters wide enough that linear filtering inside them is exact).
  const std::uint8_t quarters[4][4] = {{255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  std::vector<std::uint8_t> texels;
  // Texel (x, y) takes quarter (y / 4) * 2 + x / 4: (5, 2) is index 1, red, and (2, 6) is index 2,
  // green.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      texels.insert(texels.end(), quarters[(y / 4) * 2 + x / 4], quarters[(y / 4) * 2 + x / 4] + 4);
  D3D11_TEXTURE2D_DESC td{
      8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  // Row pitch of 32 bytes: eight texels of four bytes.
  D3D11_SUBRESOURCE_DATA data{texels.data(), 32, 0};
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(sDevice->CreateTexture2D(&td, &data, &texture), S_OK);
  Own(texture);
  ID3D11ShaderResourceView* srv = nullptr;
  ASSERT_EQ(sDevice->CreateShaderResourceView(texture, nullptr, &srv), S_OK);
  Own(srv);

  ID3DX11Effect* fx = LoadEffect(std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/QuarnColor.fx");
  ASSERT_NE(fx, nullptr);
  // Identity in every matrix, so clip-space positions and uv reach the shaders unchanged.
  for (const char* m : {"gWorld", "gWorldViewProj", "gWorldInvTranspose", "uvTransform"})
    fx->GetVariableByName(m)->AsMatrix()->SetMatrix(kIdentity);
  const float tint[4] = {0.5f, 0.25f, 0.5f, 1.0f};  // halves green
  const float ambient[4] = {1, 1, 1, 1};
  // All zeros in gNumLights for the first, unlit draw.
  const int counts[4] = {0, 0, 0, 0};
  fx->GetVariableByName("tintColor")->SetRawValue(tint, 0, 16);
  fx->GetVariableByName("gGlobalAmbient")->SetRawValue(ambient, 0, 16);
  fx->GetVariableByName("gNumLights")->SetRawValue(counts, 0, 16);
  fx->GetVariableByName("diffuseTexture")->AsShaderResource()->SetResource(srv);
  std::vector<TestVertex> v = {
      V(-1, -1, 0.5f, 1, 1, 1, 1, 0, 1), V(-1, 1, 0.5f, 1, 1, 1, 1, 0, 0), V(1, 1, 0.5f, 1, 1, 1, 1, 1, 0),
      V(-1, -1, 0.5f, 1, 1, 1, 1, 0, 1), V(1, 1, 0.5f, 1, 1, 1, 1, 1, 0),  V(1, -1, 0.5f, 1, 1, 1, 1, 1, 1),
  };
  // uv (0, 0) sits at clip (-1, 1) and v grows downward, so texel row 0 lands on the target's top
  // row.
  DrawTriangles(fx, fx->GetTechniqueByIndex(0), v);
  std::vector<std::uint8_t> px;
  ASSERT_NO_FATAL_FAILURE(ReadBack(target, w, h, px));
  SaveFrame("frame_quarncolor_quad.png", px, w, h);
  // Pixel (10, 10) of 40 samples u = v = 10.5 / 40 = 0.2625, texel 2.1 of 8, where linear
  // filtering blends texels 1 and 2, both white; (30, 10) gives u = 0.7625, texel 6.1, inside the
  // red quarter.
  ExpectNear(At(px, w, 10, 10), {255, 128, 255, 255}, "top left texel: white, green halved", 3);
  ExpectNear(At(px, w, 30, 10), {255, 0, 0, 255}, "top right texel: red", 3);
  ExpectNear(At(px, w, 10, 30), {0, 128, 0, 255}, "bottom left texel: green halved", 3);
  ExpectNear(At(px, w, 30, 30), {0, 0, 255, 255}, "bottom right texel: blue", 3);

  // A point light record adds its diffuse colour near the quad.
  std::vector<std::uint8_t> lights(8000, 0);
  // Twenty floats, 80 bytes, make one light record; the int copied to byte 76 then replaces the
  // record's last float.
  float record[20] = {0, 0, 0, 1, 0.5f, 0, 0, 1, 0, 0, -0.5f, 10, 0, 0, 1, 0, 0, 0, 0, 0};
  int type = 1;
  std::memcpy(lights.data(), record, 80);
  std::memcpy(lights.data() + 76, &type, 4);
  const int oneLight[4] = {0, 1, 0, 1};
  // The whole 8000-byte array is written, so every record after the first is zeros.
  fx->GetVariableByName("gLightComponents")->SetRawValue(lights.data(), 0, 8000);
  fx->GetVariableByName("gNumLights")->SetRawValue(oneLight, 0, 16);
  // Colour and depth are cleared again so the second draw at z 0.5 passes against 1.0.
  sContext->ClearRenderTargetView(rtv, kBlack);
  sContext->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH, 1.0f, 0);
  DrawTriangles(fx, fx->GetTechniqueByIndex(0), v);
  ASSERT_NO_FATAL_FAILURE(ReadBack(target, w, h, px));
  SaveFrame("frame_quarncolor_lit.png", px, w, h);
  ExpectNear(At(px, w, 10, 30), {0, 128, 0, 255}, "green texel has no red to light", 3);
  Rgba lit = At(px, w, 30, 10);
  // Only the lit channels are checked exactly: full red on the red texel, and full blue with no
  // red added on the blue one.
  EXPECT_EQ(lit.r, 255);
  Rgba blueLit = At(px, w, 30, 30);
  EXPECT_EQ(blueLit.b, 255);
  EXPECT_EQ(blueLit.r, 0);
  // White (halved green) gains red light but it is already full; its green stays.
  ExpectNear(At(px, w, 10, 10), {255, 128, 255, 255}, "white texel", 3);
}

TEST_F(D3D11Layer, PostProcessAddsCameraTexturesAndWeighsRedAndBlue)
{
  const UINT w = 16, h = 16;
  ID3D11RenderTargetView* camRtv[2] = {};
  ID3D11ShaderResourceView* camSrv[2] = {};
  const float colours[2][4] = {{0.25f, 0.5f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.75f, 1.0f}};
  for (int i = 0; i < 2; ++i)
  {
    // Float targets with shader-resource views hold the two clear colours exactly for sampling as
    // camera images; each clear fills its whole target without a draw.
    MakeTarget(w, h, DXGI_FORMAT_R32G32B32A32_FLOAT, &camRtv[i], nullptr, &camSrv[i]);
    sContext->ClearRenderTargetView(camRtv[i], colours[i]);
  }
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11Texture2D* back = MakeClearedTarget(w, h, kBlack, &rtv);

  ID3DX11Effect* fx = LoadEffect(std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/PostProcessShader.fx");
  ASSERT_NE(fx, nullptr);
  // The unit quad scaled to fill clip space.
  const float fill[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
  // With the vertex as a row vector (x, y, -0.5, 1) times this matrix, x and y double, so ±0.5
  // becomes ±1, z becomes -0.5 + 1 = 0.5, inside the 0 to 1 range, and w stays 1.
  fx->GetVariableByName("gWorldViewProj")->AsMatrix()->SetMatrix(fill);
  const float red = 1.0f, blue = 0.5f;
  // Single floats written raw: red weighted by 1, blue by 0.5.
  EXPECT_EQ(fx->GetVariableByName("RedCamValue")->SetRawValue(&red, 0, 4), S_OK);
  EXPECT_EQ(fx->GetVariableByName("BlueCamValue")->SetRawValue(&blue, 0, 4), S_OK);
  std::vector<TestVertex> quad = {
      V(-0.5f, -0.5f, -0.5f, 1, 1, 1, 1, 0, 1), V(-0.5f, 0.5f, -0.5f, 1, 1, 1, 1, 0, 0),
      V(0.5f, 0.5f, -0.5f, 1, 1, 1, 1, 1, 0),   V(-0.5f, -0.5f, -0.5f, 1, 1, 1, 1, 0, 1),
      V(0.5f, 0.5f, -0.5f, 1, 1, 1, 1, 1, 0),   V(0.5f, -0.5f, -0.5f, 1, 1, 1, 1, 1, 1),
  };
  // The engine applies the pass and then sets the camera views in slots 0..n-1.
  D3D11_BUFFER_DESC bd{
      static_cast<UINT>(quad.size() * sizeof(TestVertex)), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data{quad.data(), 0, 0};
  ID3D11Buffer* vb = nullptr;
  ASSERT_EQ(sDevice->CreateBuffer(&bd, &data, &vb), S_OK);
  Own(vb);
  UINT stride = sizeof(TestVertex), offset = 0;
  sContext->IASetInputLayout(MakeLayout(fx));
  sContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  sContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
  ASSERT_EQ(fx->GetTechniqueByIndex(0)->GetPassByIndex(0)->Apply(0, sContext), S_OK);
  // Set after Apply, as the engine does, so the two camera views sit in slots 0 and 1 when Draw
  // runs.
  sContext->PSSetShaderResources(0, 2, camSrv);
  // A non-indexed draw of six vertices, the quad's two triangles.
  sContext->Draw(6, 0);

  std::vector<std::uint8_t> px;
  ASSERT_NO_FATAL_FAILURE(ReadBack(back, w, h, px));
  SaveFrame("frame_postprocess.png", px, w, h);
  // (0.25 + 0.5) red x 1, (0.5 + 0) green, (0 + 0.75) blue x 0.5.
  ExpectNear(At(px, w, 8, 8), {191, 128, 96, 255}, "composite");
  // (0, 0) is the corner pixel, so the scaled quad must reach the target's edge.
  ExpectNear(At(px, w, 0, 0), {191, 128, 96, 255}, "the quad fills the target");
}

TEST_F(D3D11Layer, WireframeDebugLinesShowDegenerateTriangles)
{
  const UINT w = 32, h = 32;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11Texture2D* target = MakeClearedTarget(w, h, kBlack, &rtv);
  ID3DX11Effect* fx = LoadUntransformed(std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/debug.fx");
  ASSERT_NE(fx, nullptr);
  // A horizontal line across the middle as (start, end, end).
  DrawTriangles(fx, fx->GetTechniqueByIndex(0),
                {V(-1, 0.03f, 0.5f, 0, 1, 0), V(1, 0.03f, 0.5f, 0, 1, 0), V(1, 0.03f, 0.5f, 0, 1, 0)});
  std::vector<std::uint8_t> px;
  ASSERT_NO_FATAL_FAILURE(ReadBack(target, w, h, px));
  SaveFrame("frame_debug_line.png", px, w, h);
  // Clip y 0.03 maps to row 16 * (1 - 0.03) = 15.5, so counting over rows 12 to 19 lets the line
  // land on either neighbouring row; at least 24 of the 32 columns must show green above 200.
  int lit = 0;
  for (UINT x = 0; x < w; ++x)
    for (UINT y = 12; y < 20; ++y)
      lit += At(px, w, x, y).g > 200 ? 1 : 0;
  EXPECT_GE(lit, 24) << "the line crosses the target";
}

namespace
{
// One captured log call: its level and message text.
struct TracedLine
{
  int level;
  std::string text;
};
// The hook lambda captures nothing, so it records into this list.
std::vector<TracedLine> gTraced;
}  // namespace

TEST(DxErr, TraceNamesThePartTheLineAndTheCall)
{
  std::string text = DXTraceText("Mesh", 42, E_INVALIDARG, "md3dDevice->CreateBuffer(&vbd, &vinitData, &mVB)");
  EXPECT_EQ(text, "Mesh(42): md3dDevice->CreateBuffer(&vbd, &vinitData, &mVB) failed: E_INVALIDARG (0x80070057)");
  gTraced.clear();
  // The previous hook is saved and put back afterwards so later tests log as before.
  const PlatformLogHook previous = GetPlatformLogHook();
  SetPlatformLogHook([](int level, const std::string& message) { gTraced.push_back({level, message}); });
  // The line of the HR_TRACE call below, which the macro is expected to put in its message.
  int line = __LINE__ + 1;
  HRESULT hr = HR_TRACE("Renderer", E_FAIL);
  EXPECT_EQ(hr, E_FAIL);
  // A success must log nothing; the count below expects exactly one matching line, from the
  // failure.
  EXPECT_EQ(HR_TRACE("Renderer", S_OK), S_OK);
  SetPlatformLogHook(previous);
  int traced = 0;
  for (const TracedLine& r : gTraced)
    if (r.text.find("Renderer(" + std::to_string(line) + "): E_FAIL failed: E_FAIL") != std::string::npos)
    {
      ++traced;
      EXPECT_EQ(r.level, 3);
    }
  EXPECT_EQ(traced, 1) << "one line for the failure, none for success";
}

TEST(D3D11SwapChain, PresentsResizesAndReadsBackTheWindowsBackBuffer)
{
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TestWindowProc;
  wc.lpszClassName = L"D3D11SwapChainTest";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"D3D11SwapChainTest", L"Brivel", WS_OVERLAPPEDWINDOW, 0, 0, 80, 45, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);

  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  // No feature levels are passed, so the layer picks its own; this device is separate from the
  // fixture's.
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                              nullptr, &context),
            S_OK);
  IDXGIDevice* dxgiDevice = nullptr;
  IDXGIAdapter* adapter = nullptr;
  IDXGIFactory* factory = nullptr;
  ASSERT_EQ(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice)), S_OK);
  ASSERT_EQ(dxgiDevice->GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(&adapter)), S_OK);
  ASSERT_EQ(adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)), S_OK);
  DXGI_SWAP_CHAIN_DESC sd{};
  sd.BufferDesc = {
      64, 36, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED, DXGI_MODE_SCALING_UNSPECIFIED};
  sd.SampleDesc = {1, 0};
  // The buffer may be used as a shader input as well as a render target.
  sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT;
  sd.BufferCount = 1;
  sd.OutputWindow = hwnd;
  sd.Windowed = TRUE;
  sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  IDXGISwapChain* chain = nullptr;
  ASSERT_EQ(factory->CreateSwapChain(device, &sd, &chain), S_OK);
  factory->Release();
  adapter->Release();
  dxgiDevice->Release();

  // Resized to the window's size, as the renderer's OnResize does.
  ASSERT_EQ(chain->ResizeBuffers(1, 80, 45, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
  ID3D11Texture2D* back = nullptr;
  ASSERT_EQ(chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&back)), S_OK);
  D3D11_TEXTURE2D_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 80u);
  EXPECT_EQ(desc.Height, 45u);
  ID3D11RenderTargetView* rtv = nullptr;
  ASSERT_EQ(device->CreateRenderTargetView(back, nullptr, &rtv), S_OK);
  back->Release();
  context->OMSetRenderTargets(1, &rtv, nullptr);
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  context->ClearRenderTargetView(rtv, orange);

  // Present's first argument is the sync interval, and GetLastSyncInterval reports what the latest
  // call asked for.
  EXPECT_EQ(chain->Present(0, 0), S_OK);
  EXPECT_EQ(chain->GetLastSyncInterval(), 0u);
  EXPECT_EQ(chain->Present(1, 0), S_OK);
  EXPECT_EQ(chain->GetLastSyncInterval(), 1u);

  std::vector<std::uint8_t> px;
  UINT w = 0, h = 0;
  // The back buffer is read after Present; orange (1, 0.5, 0) gives 255, then 127.5 rounded either
  // way, then 0, hence the tolerance on green only.
  ASSERT_EQ(chain->ReadBackBuffer(px, &w, &h), S_OK);
  ASSERT_EQ(w, 80u);
  ASSERT_EQ(h, 45u);
  EXPECT_EQ(px[0], 255);
  EXPECT_NEAR(px[1], 128, 1);
  EXPECT_EQ(px[2], 0);
  EXPECT_TRUE(d3d11::WritePNG((std::string(BRIVEL_BINARY_DIR) + "/frame_swapchain.png").c_str(), w, h, px));

  // Everything is released by hand; the device's count reaching 0 shows no object kept a reference
  // to it.
  context->ClearState();
  rtv->Release();
  chain->Release();
  context->Release();
  EXPECT_EQ(device->Release(), 0u);
  DestroyWindow(hwnd);
}

// A back buffer drawn in its window never needs GL storage of its own: it is
// made when the buffer is first used as a texture, holding the window's pixels.
TEST_F(D3D11Layer, BackBufferStorageIsMadeWhenFirstUsedAsATexture)
{
  const UINT w = 32, h = 24;
  HWND hwnd = nullptr;
  IDXGISwapChain* chain = nullptr;
  // Wrapped because the helper's own asserts return only from the helper.
  ASSERT_NO_FATAL_FAILURE(MakeWindowSwapChain(L"D3D11BackBufferStorageTest", w, h, &hwnd, &chain));
  ID3D11Texture2D* back = nullptr;
  ASSERT_EQ(chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&back)), S_OK);
  Own(back);
  // dynamic_cast to the layer's GL texture class reaches its pending-storage flag; null means
  // GetBuffer returned some other type.
  auto* storage = dynamic_cast<d3d11::GLTexture2D*>(back);
  ASSERT_NE(storage, nullptr);
  EXPECT_TRUE(storage->mStoragePending) << "made";

  ID3D11RenderTargetView* backView = nullptr;
  ASSERT_EQ(sDevice->CreateRenderTargetView(back, nullptr, &backView), S_OK);
  Own(backView);
  Bind(backView, nullptr, static_cast<float>(w), static_cast<float>(h));
  sContext->ClearRenderTargetView(backView, kBlue);
  ASSERT_EQ(chain->Present(0, 0), S_OK);
  EXPECT_TRUE(storage->mStoragePending) << "cleared and presented in the window";
  sContext->OMSetRenderTargets(0, nullptr, nullptr);
  // DXGI_FORMAT_UNKNOWN keeps the current format, and the size is unchanged, so the same texture
  // object is checked afterwards.
  ASSERT_EQ(chain->ResizeBuffers(1, w, h, DXGI_FORMAT_UNKNOWN, 0), S_OK);
  EXPECT_TRUE(storage->mStoragePending) << "resized";

  const float green[4] = {0, 1, 0, 1};
  Bind(backView, nullptr, static_cast<float>(w), static_cast<float>(h));
  sContext->ClearRenderTargetView(backView, green);
  EXPECT_TRUE(storage->mStoragePending) << "cleared again in the window";
  sContext->OMSetRenderTargets(0, nullptr, nullptr);
  ID3D11ShaderResourceView* backResource = nullptr;
  ASSERT_EQ(sDevice->CreateShaderResourceView(back, nullptr, &backResource), S_OK);
  Own(backResource);
  // Binding a view of the back buffer as a shader input is its first use as a texture, and the
  // flag must clear at exactly that moment.
  sContext->PSSetShaderResources(0, 1, &backResource);
  EXPECT_FALSE(storage->mStoragePending) << "sampled";
  std::vector<std::uint8_t> pixels;
  ASSERT_NO_FATAL_FAILURE(ReadBack(back, w, h, pixels));
  // x takes 0 and w - 1, y takes 0 and h - 1: the four corners; with h = 24, y steps 0, 23, then
  // 46, which ends the loop.
  for (UINT y = 0; y < h; y += h - 1)
    for (UINT x = 0; x < w; x += w - 1)
      ExpectNear(At(pixels, w, x, y), {0, 255, 0, 255}, "the window's pixels moved into the new storage");

  sContext->ClearState();
  // Bindings are cleared before the window goes; the chain and views are released afterwards in
  // TearDown.
  DestroyWindow(hwnd);
}

// The back buffer of a swap chain whose window has its size is drawn straight
// into the window: every pixel must come out as it does in a plain texture,
// through viewports, culling, depth tests and a depth buffer shared with a
// texture target in between.
TEST_F(D3D11Layer, BackBufferDrawnInItsWindowMatchesAPlainTexture)
{
  const UINT w = 48, h = 40;
  HWND hwnd = nullptr;
  IDXGISwapChain* chain = nullptr;
  ASSERT_NO_FATAL_FAILURE(MakeWindowSwapChain(L"D3D11WindowTargetTest", w, h, &hwnd, &chain));
  ID3D11Texture2D* back = nullptr;
  ASSERT_EQ(chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&back)), S_OK);
  Own(back);
  ID3D11RenderTargetView* backView = nullptr;
  ASSERT_EQ(sDevice->CreateRenderTargetView(back, nullptr, &backView), S_OK);
  Own(backView);

  ID3DX11Effect* fx = LoadUntransformed(WriteText("flat.fx", kFlatEffect));
  ASSERT_NE(fx, nullptr);
  D3D11_DEPTH_STENCIL_DESC ds{};
  ds.DepthEnable = TRUE;
  ds.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  ds.DepthFunc = D3D11_COMPARISON_LESS;
  ID3D11DepthStencilState* depthOn = nullptr;
  ASSERT_EQ(sDevice->CreateDepthStencilState(&ds, &depthOn), S_OK);
  Own(depthOn);
  // Two triangles (x0, y0), (x0, y1), (x1, y1) and (x0, y0), (x1, y1), (x1, y0); with y1 above y0
  // both are clockwise on screen.
  auto quad = [&](float x0, float y0, float x1, float y1, float z, float r, float g, float b) {
    return std::vector<TestVertex>{V(x0, y0, z, r, g, b), V(x0, y1, z, r, g, b), V(x1, y1, z, r, g, b),
                                   V(x0, y0, z, r, g, b), V(x1, y1, z, r, g, b), V(x1, y0, z, r, g, b)};
  };
  ID3DX11EffectTechnique* flat = fx->GetTechniqueByName("Flat");
  ID3DX11EffectTechnique* culled = fx->GetTechniqueByName("Culled");

  // The same frame into `target`, with a texture target `other` sharing the
  // depth buffer half-way; pixels read back from `read`.
  auto drawFrame = [&](ID3D11RenderTargetView* target, ID3D11RenderTargetView* other, ID3D11DepthStencilView* depth) {
    Bind(target, depth, static_cast<float>(w), static_cast<float>(h));
    sContext->ClearRenderTargetView(target, kBlue);
    sContext->ClearDepthStencilView(depth, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    sContext->OMSetDepthStencilState(depthOn, 0);
    // A viewport from (4, 6), 38 x 28 pixels, so a pixel such as (2, 2) outside it keeps the blue
    // clear.
    D3D11_VIEWPORT vp{4, 6, static_cast<float>(w) - 10, static_cast<float>(h) - 12, 0, 1};
    sContext->RSSetViewports(1, &vp);
    // Yellow at 0.3 over the left half of the viewport, clip x from -1 to 0.
    DrawTriangles(fx, flat, quad(-1, -1, 0, 1, 0.3f, 1, 1, 0));  // near, left half
    DrawTriangles(fx, flat, quad(-1, -1, 1, 1, 0.6f, 1, 0, 1));  // far, everywhere the near one is not
    // Clockwise (drawn) in the top left, counter-clockwise (culled) in the top right.
    DrawTriangles(fx, culled,
                  {V(-1, 0.5f, 0.1f, 1, 1, 1), V(-1, 1, 0.1f, 1, 1, 1), V(-0.5f, 1, 0.1f, 1, 1, 1),
                   V(0.5f, 0.5f, 0.1f, 1, 1, 1), V(1, 1, 0.1f, 1, 1, 1), V(0.5f, 1, 0.1f, 1, 1, 1)});
    // A texture target writes the shared depth buffer (0.45 where it was 0.6)...
    sContext->OMSetRenderTargets(1, &other, depth);
    DrawTriangles(fx, flat, quad(-1, -1, 1, 1, 0.45f, 0, 1, 1));
    // ...which the target's next draw tests against without a clear: 0.5 stays hidden.
    sContext->OMSetRenderTargets(1, &target, depth);
    DrawTriangles(fx, flat, quad(-1, -1, 1, 1, 0.5f, 0, 0, 0));
    sContext->OMSetRenderTargets(0, nullptr, nullptr);
  };

  ID3D11RenderTargetView* plainView = nullptr;
  ID3D11RenderTargetView* otherView = nullptr;
  ID3D11DepthStencilView* depth = nullptr;
  // The depth view made here is reused for the back-buffer frame, which clears it before drawing.
  ID3D11Texture2D* plain = MakeTarget(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, &plainView, &depth);
  // The second target is only drawn into, never read back; it gives the switch within the frame
  // somewhere to draw.
  MakeTarget(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, &otherView, nullptr);
  // A reference frame from textures only; the four spot checks below confirm it shows what
  // drawFrame means to draw before it becomes the expectation.
  drawFrame(plainView, otherView, depth);
  std::vector<std::uint8_t> want;
  ASSERT_NO_FATAL_FAILURE(ReadBack(plain, w, h, want));
  ExpectNear(At(want, w, 2, 2), {0, 0, 255, 255}, "outside the viewport: clear colour");
  // (6, 7) is clip (-0.87, 0.89) in the viewport, above the white triangle's edge y = x + 1.5,
  // which is 0.63 there; its depth 0.1 then holds off every later quad.
  ExpectNear(At(want, w, 6, 7), {255, 255, 255, 255}, "clockwise triangle");
  ExpectNear(At(want, w, 40, 7), {255, 0, 255, 255}, "counter-clockwise triangle culled; far quad");
  // (10, 30) is clip (-0.66, -0.75), in the left half, where yellow's 0.3 beats magenta's 0.6 and
  // the later 0.45 and 0.5.
  ExpectNear(At(want, w, 10, 30), {255, 255, 0, 255}, "near quad");

  drawFrame(backView, otherView, depth);
  std::vector<std::uint8_t> drawn, presented;
  ASSERT_NO_FATAL_FAILURE(ReadBack(back, w, h, drawn));
  // Exact equality with no tolerance: drawing into the window must give the same bytes as the
  // plain texture.
  EXPECT_EQ(drawn, want) << "the back buffer as drawn";
  ASSERT_EQ(chain->Present(0, 0), S_OK);
  UINT rw = 0, rh = 0;
  // Read again after Present, from the chain rather than the texture.
  ASSERT_EQ(chain->ReadBackBuffer(presented, &rw, &rh), S_OK);
  EXPECT_EQ(presented, want) << "the back buffer as presented";
  SaveFrame("frame_window_target.png", presented, w, h);

  // Bindings are cleared before the window is destroyed; the owned chain, views and textures go in
  // TearDown.
  sContext->ClearState();
  DestroyWindow(hwnd);
}
