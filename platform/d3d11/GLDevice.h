#pragma once
// The device, its immediate context and the DXGI objects (layer-internal).

#include "platform/d3d11/GLObjects.h"

#include <array>

namespace d3d11
{

class EffectPass;

class GLContext final : public ID3D11DeviceContext
{
public:
  explicit GLContext(GLDevice* device);
  ~GLContext() override;
  // The immediate context lives as long as its device: references go there.
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  void GetDevice(ID3D11Device** device) override;

  void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT colorRGBA[4]) override;
  void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) override;
  void OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) override;
  void OMGetRenderTargets(UINT numViews, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth) override;
  void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override;
  void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
  void RSSetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports) override;
  void RSGetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports) override;
  void IASetInputLayout(ID3D11InputLayout* layout) override;
  void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
  void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) override;
  void IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers, const UINT* strides,
                          const UINT* offsets) override;
  void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
  void PSSetShaderResources(UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views) override;
  void Draw(UINT vertexCount, UINT startVertex) override;
  void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
  HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
              D3D11_MAPPED_SUBRESOURCE* mapped) override;
  void Unmap(ID3D11Resource* resource, UINT subresource) override;
  void ClearState() override;
  void Flush() override;
  HRESULT ReadTexturePixels(ID3D11Texture2D* texture, std::vector<std::uint8_t>& rgba, UINT* width,
                            UINT* height) override;
  UINT GetDrawCount() override { return mDrawCount; }

  // ---- used by effect passes ----
  void UseProgram(std::shared_ptr<GLProgram> program);
  // Binds the context's program again after code that linked others.
  void RestoreProgram() { glUseProgram(mProgram ? mProgram->name : 0); }
  // Binds a view (or nothing) and a sampler object to a texture slot.
  void SetTextureSlot(UINT slot, ID3D11ShaderResourceView* view, GLuint sampler);
  void SetRasterState(int cull, bool wireframe);
  // Pass-named states: blend 0 off, 1 alpha, 2 additive; depth 0 on, 1 off, 2 read-only.
  void SetPassBlend(int blend);
  void SetPassDepth(int depth);

  // ---- used by the swap chain ----
  // Re-binds the context's draw framebuffer after someone else used GL.
  void RestoreFramebuffer();
  // A back buffer bound alone, or with a depth buffer of its size, is drawn
  // straight into its window's framebuffer when that has the back buffer's
  // size (and a 24/8 depth-stencil buffer when one is bound): presenting
  // then needs no copy. Rows are still addressed top first, as everywhere.
  bool DrawsToWindow() const { return mOnWindow; }
  // Decides again where the bound targets are drawn (after a resize).
  void RefreshTargets();
  // Brings a texture's pixels from its window into its own storage.
  void MoveOutOfWindow(GLTexture2D* texture);
  // Reads the window's framebuffer as the texture's pixels, rows top first;
  // `front` reads the buffer last presented.
  void ReadWindowPixels(GLTexture2D* texture, bool front, std::vector<std::uint8_t>& rgba);
  void CreateGLObjects();
  void DeleteGLObjects();

  static constexpr UINT kSlots = 16;
  static constexpr UINT kVertexSlots = 4;

  // ---- merged draws ----
  // Consecutive indexed draws through the merged form of one effect pass
  // (EffectPass::mMergedProgram) that differ only in the effect's per-draw
  // values are collected into one batch and drawn as one instanced draw, each
  // instance reading its values from a texel buffer on this texture slot.
  // Every call that touches GL draws the open batch first (FlushBatch, also
  // from GLDevice::MakeCurrent), so the batch draws with exactly the state
  // its draws were issued with. GetDrawCount still counts every draw.
  static constexpr UINT kPerDrawSlot = kSlots - 1;
  bool BatchingEnabled() const { return mBatching; }
  // Off draws every draw on its own (the results are the same).
  void SetBatching(bool on);
  EffectPass* OpenBatchPass() const { return mBatch.pass; }
  ID3D11ShaderResourceView* SlotView(UINT slot) const { return slot < kSlots ? mSlots[slot] : nullptr; }
  // Takes the pass's per-draw values as they are now for the DrawIndexed
  // that follows; that draw joins the pass's open batch or opens one.
  void ArmBatch(EffectPass* pass);
  void FlushBatch();
  // Batches drawn as one plain draw over copies of their mesh so far.
  UINT GetExpandedBatchCount() const { return mExpandedBatches; }
  // Draw calls GL received so far: a batch counts once, however many draws
  // it merged (GetDrawCount counts those one by one).
  UINT GetDriverDrawCount() const { return mDriverDrawCount; }

private:
  bool PrepareDraw();
  void ApplyDepthStencil();
  void ApplyBlend();
  void ApplyViewport();
  void AttachTargets();
  GLuint ScratchFramebuffer(GLTexture2D* texture, bool asDepth);

  // ---- drawing into the window ----
  bool WindowFits(GLTexture2D* color, GLTexture2D* depth);
  // Copies a texture's pixels (colour or depth and stencil) between its own
  // storage and the window's framebuffer, rows turned over.
  void CopyWindow(GLTexture2D* texture, bool toWindow);
  void DrawToWindow(bool on);
  void SyncDepth();
  bool mOnWindow = false;
  GLTexture2D* mTargetTexture = nullptr;  // mTarget's texture (mTarget holds it)
  GLint mWindowHeight = 0;
  bool mDepthCopyPending = false;  // the bound depth buffer's values are where it is not attached
  bool mClipControl = false;       // the y of clip space can be turned over (window rows start at the bottom)
  SDL_Window* mCheckedWindow = nullptr;
  bool mWindowDepthStencil = false;
  GLint mWindowDrawBuffer = GL_BACK;

  GLDevice* mDevice;
  GLuint mVertexArray = 0;
  GLuint mDrawFramebuffer = 0;
  GLuint mScratchFramebuffer = 0;
  UINT mDrawCount = 0;
  UINT mDriverDrawCount = 0;

  ID3D11RenderTargetView* mTarget = nullptr;
  ID3D11DepthStencilView* mDepthTarget = nullptr;
  GLDepthStencilState* mDepthState = nullptr;
  UINT mStencilRef = 0;
  GLBlendState* mBlendState = nullptr;
  FLOAT mBlendFactor[4] = {1, 1, 1, 1};
  D3D11_VIEWPORT mViewport{};
  bool mHasViewport = false;
  GLInputLayout* mLayout = nullptr;
  D3D11_PRIMITIVE_TOPOLOGY mTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  std::array<GLBuffer*, kVertexSlots> mVertexBuffers{};
  std::array<UINT, kVertexSlots> mStrides{};
  std::array<UINT, kVertexSlots> mOffsets{};
  GLBuffer* mIndexBuffer = nullptr;
  DXGI_FORMAT mIndexFormat = DXGI_FORMAT_R32_UINT;
  UINT mIndexOffset = 0;
  std::array<ID3D11ShaderResourceView*, kSlots> mSlots{};
  std::shared_ptr<GLProgram> mProgram;
  std::vector<GLint> mEnabledAttributes;
  // What the vertex array's attributes were last pointed at; draws that keep
  // all of it skip setting them again. Held, so no buffer can go and hand its
  // GL name to another while it is remembered here.
  struct VertexInputs
  {
    std::shared_ptr<GLProgram> program;
    GLInputLayout* layout = nullptr;
    std::array<GLBuffer*, kVertexSlots> buffers{};
    std::array<UINT, kVertexSlots> strides{};
    std::array<UINT, kVertexSlots> offsets{};
  };
  VertexInputs mAppliedInputs;
  bool VertexInputsApplied() const;
  void RememberVertexInputs();

  struct Batch
  {
    EffectPass* pass = nullptr;  // null: no batch open
    UINT indexCount = 0;
    UINT startIndex = 0;
    INT baseVertex = 0;
    UINT instances = 0;
    // The instances' per-draw values: the first `used` floats. The armed
    // draw's record is packed after them, where it stays when the draw joins
    // the batch; the store only grows.
    std::vector<float> records;
    size_t used = 0;
  };
  void CollectDraw(EffectPass* pass, UINT indexCount, UINT startIndex, INT baseVertex);

  // A batch of many instances is drawn as one plain draw of the mesh's
  // vertices repeated once per instance, each copy carrying its instance
  // number: the driver then runs its vertex pipeline once for the batch
  // instead of once per instance. The copies are kept while the mesh's
  // buffers and the batch's index range stay the same.
  struct ExpandedMesh
  {
    std::uint64_t vertexSerial = 0, vertexVersion = 0, indexSerial = 0, indexVersion = 0;
    UINT stride = 0, offset = 0, indexOffset = 0, startIndex = 0, indexCount = 0;
    INT baseVertex = 0;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
    UINT vertices = 0;              // vertices one instance uses
    UINT instances = 0;             // instances the buffers hold (0: unused entry)
    GLuint buffers[3] = {0, 0, 0};  // vertices, instance numbers, indices
    std::uint64_t lastUse = 0;
  };
  static constexpr UINT kExpandAtInstances = 8;
  std::array<ExpandedMesh, 4> mExpanded{};
  std::uint64_t mExpandedUses = 0;
  UINT mExpandedBatches = 0;
  // Draws the open batch expanded; false when it cannot be (then nothing was drawn).
  bool DrawExpanded();
  ExpandedMesh* ExpandedFor(UINT instances);
  bool BuildExpanded(ExpandedMesh& m, UINT instances);
  void DeleteExpanded();
  bool IndexRangeFits(UINT indexCount, UINT startIndex) const;
  bool mBatching = true;
  Batch mBatch;
  EffectPass* mArmed = nullptr;
  size_t mArmedAt = 0;  // where in mBatch.records the armed draw's record lies
  size_t mArmedFloats = 0;
  // The texel buffers batches take turns with, each written in place while
  // it is large enough: a fresh store per batch costs the driver new pages
  // every time. Enough of them that the one written is no longer read by
  // the frames still being drawn.
  static constexpr size_t kPerDrawRing = 8;
  std::array<GLuint, kPerDrawRing> mPerDrawBuffers{};
  std::array<GLuint, kPerDrawRing> mPerDrawTextures{};
  std::array<size_t, kPerDrawRing> mPerDrawBytes{};
  size_t mPerDrawNext = 0;
  GLint mMaxPerDrawTexels = 0;
};

class GLDevice final : public RefCounted<ID3D11Device>
{
public:
  GLDevice();
  ~GLDevice() override;
  // Opens the hidden window and the GL context; false (with a log line) when GL 3.3 core is not available.
  bool Start(D3D_FEATURE_LEVEL level);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                       ID3D11Buffer** buffer) override;
  HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                          ID3D11Texture2D** texture) override;
  // A texture without contents whose GL storage is made when GL first needs
  // it (a swap chain's back buffer, mostly drawn in its window instead).
  HRESULT CreateTextureOnFirstUse(const D3D11_TEXTURE2D_DESC* desc, ID3D11Texture2D** texture);
  HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                 ID3D11RenderTargetView** view) override;
  HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                 ID3D11DepthStencilView** view) override;
  HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                   ID3D11ShaderResourceView** view) override;
  HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override;
  HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
  HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements, const void* signature,
                            SIZE_T signatureLength, ID3D11InputLayout** layout) override;
  HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* numQualityLevels) override;
  void GetImmediateContext(ID3D11DeviceContext** context) override;
  D3D_FEATURE_LEVEL GetFeatureLevel() override { return mFeatureLevel; }

  // Makes the GL context current (on the presenting window once there is one).
  void MakeCurrent();
  // The window GL draws through; null puts the context back on the hidden window.
  bool BindWindow(SDL_Window* window);
  SDL_Window* PresentWindow() const { return mWindow; }
  GLContext* Context() { return mContext.get(); }
  GLint MaxTextureSize() const { return mMaxTextureSize; }

private:
  HRESULT MakeTexture(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData, bool onFirstUse,
                      ID3D11Texture2D** texture);
  SDL_Window* mHiddenWindow = nullptr;
  SDL_Window* mWindow = nullptr;
  void* mGLContext = nullptr;
  D3D_FEATURE_LEVEL mFeatureLevel = D3D_FEATURE_LEVEL_11_0;
  GLint mMaxTextureSize = 0;
  std::unique_ptr<GLContext> mContext;
};

// The device behind an interface pointer made here (null otherwise).
GLDevice* DeviceOf(ID3D11Device* device);

}  // namespace d3d11
