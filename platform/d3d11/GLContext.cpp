/*
 * Carries out the Direct3D 11 device-context calls on OpenGL. State setters hold references to the
 * bound objects through Hold and apply the matching GL state at once. Draws go through
 * PrepareDraw, which points the single vertex array at the bound buffers only when those inputs
 * have changed. Merged draws follow their own path: ArmBatch packs a per-draw record, DrawIndexed
 * hands it to CollectDraw, and FlushBatch uploads the records to a ring of texel buffers and
 * issues one instanced or expanded draw. Any setter that changes what a batch depends on must call
 * FlushBatch before the change. When the bound back buffer matches its window, AttachTargets draws
 * straight into the window's framebuffer, and each texture's mInWindow flag records where its
 * pixels currently live, so CopyWindow can move them back when they are needed.
 */
#include "platform/d3d11/GLDevice.h"

#include "platform/d3d11/Effect.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace d3d11
{

namespace
{
// The layer's own buffer behind an interface pointer, or null; the exact
// class is the usual case and needs no search of the hierarchy.
GLBuffer* BufferOf(ID3D11Buffer* buffer)
{
  if (!buffer)
    return nullptr;
  // typeid on a dereferenced null pointer would throw, which is why the null check above must come
  // first; the dynamic_cast only handles classes derived from GLBuffer.
  return typeid(*buffer) == typeid(GLBuffer) ? static_cast<GLBuffer*>(buffer) : dynamic_cast<GLBuffer*>(buffer);
}

// Swaps a held COM reference. The new object is AddRef'd before the old one is released, so
// releasing the old one cannot destroy the new one when the old one holds the only other reference
// to it. Either pointer may be null.
template <typename T>
void Hold(T*& slot, T* value)
{
  if (slot == value)
    return;
  if (value)
    value->AddRef();
  if (slot)
    slot->Release();
  slot = value;
}

// Any value not listed, including D3D11_COMPARISON_ALWAYS, maps to GL_ALWAYS.
GLenum Compare(D3D11_COMPARISON_FUNC f)
{
  switch (f)
  {
    case D3D11_COMPARISON_NEVER:
      return GL_NEVER;
    case D3D11_COMPARISON_LESS:
      return GL_LESS;
    case D3D11_COMPARISON_EQUAL:
      return GL_EQUAL;
    case D3D11_COMPARISON_LESS_EQUAL:
      return GL_LEQUAL;
    case D3D11_COMPARISON_GREATER:
      return GL_GREATER;
    case D3D11_COMPARISON_NOT_EQUAL:
      return GL_NOTEQUAL;
    case D3D11_COMPARISON_GREATER_EQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// Direct3D's _SAT operations clamp, as GL_INCR and GL_DECR do, while its plain INCR and DECR wrap,
// as the GL _WRAP operations do; KEEP and any unlisted value map to GL_KEEP.
GLenum StencilOp(D3D11_STENCIL_OP op)
{
  switch (op)
  {
    case D3D11_STENCIL_OP_ZERO:
      return GL_ZERO;
    case D3D11_STENCIL_OP_REPLACE:
      return GL_REPLACE;
    case D3D11_STENCIL_OP_INCR_SAT:
      return GL_INCR;
    case D3D11_STENCIL_OP_DECR_SAT:
      return GL_DECR;
    case D3D11_STENCIL_OP_INVERT:
      return GL_INVERT;
    case D3D11_STENCIL_OP_INCR:
      return GL_INCR_WRAP;
    case D3D11_STENCIL_OP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

// BLEND_FACTOR maps to GL's constant colour, which ApplyBlend sets from mBlendFactor; any unlisted
// factor maps to GL_ONE.
GLenum BlendFactor(D3D11_BLEND b)
{
  switch (b)
  {
    case D3D11_BLEND_ZERO:
      return GL_ZERO;
    case D3D11_BLEND_ONE:
      return GL_ONE;
    case D3D11_BLEND_SRC_COLOR:
      return GL_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA:
      return GL_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA:
      return GL_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR:
      return GL_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_SRC_ALPHA_SAT:
      return GL_SRC_ALPHA_SATURATE;
    case D3D11_BLEND_BLEND_FACTOR:
      return GL_CONSTANT_COLOR;
    case D3D11_BLEND_INV_BLEND_FACTOR:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      return GL_ONE;
  }
}

// ADD and any unlisted operation map to GL_FUNC_ADD.
GLenum BlendOp(D3D11_BLEND_OP op)
{
  switch (op)
  {
    case D3D11_BLEND_OP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3D11_BLEND_OP_REV_SUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3D11_BLEND_OP_MIN:
      return GL_MIN;
    case D3D11_BLEND_OP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// Walks the indexed extension list one name at a time, because a core profile does not return the
// extensions as a single string.
bool HasExtension(const char* name)
{
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i)
  {
    const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && std::strcmp(ext, name) == 0)
      return true;
  }
  return false;
}

// Any other value, including the UNDEFINED that ClearState sets, draws as a triangle list.
GLenum Topology(D3D11_PRIMITIVE_TOPOLOGY t)
{
  switch (t)
  {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST:
      return GL_POINTS;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST:
      return GL_LINES;
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP:
      return GL_LINE_STRIP;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    default:
      return GL_TRIANGLES;
  }
}
}  // namespace

// Only stores the device; the GL objects are made later by CreateGLObjects, once a GL context
// exists.
GLContext::GLContext(GLDevice* device) : mDevice(device) {}

GLContext::~GLContext() = default;

// Must run with the device's GL context current, before any other call; it ends with ClearState,
// which sets every default and binds the targets.
void GLContext::CreateGLObjects()
{
  // One vertex array stays bound for the context's whole life, because a core profile cannot draw
  // without one; PrepareDraw and DrawExpanded repoint its attributes.
  glGenVertexArrays(1, &mVertexArray);
  glBindVertexArray(mVertexArray);
  // mDrawFramebuffer holds the bound targets; mScratchFramebuffer is used by ScratchFramebuffer
  // for clears, reads and copies of other textures.
  glGenFramebuffers(1, &mDrawFramebuffer);
  glGenFramebuffers(1, &mScratchFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
  // With rows stored top first, Direct3D's clockwise front faces are GL's
  // counter-clockwise ones.
  glFrontFace(GL_CCW);
  // The texel buffer merged draws read their per-draw values from.
  glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &mMaxPerDrawTexels);
  // The version is folded into one number: GL 4.3 gives 43 and needs the extension, while 4.6
  // gives 46 and passes. Without clip control, WindowFits always refuses, so nothing is ever drawn
  // straight into the window.
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  mClipControl = major * 10 + minor >= 45 || HasExtension("GL_ARB_clip_control");
  // FlushBatch takes the next buffer of this ring each time, so consecutive batches write to
  // different stores.
  glGenBuffers(static_cast<GLsizei>(kPerDrawRing), mPerDrawBuffers.data());
  glGenTextures(static_cast<GLsizei>(kPerDrawRing), mPerDrawTextures.data());
  for (size_t i = 0; i < kPerDrawRing; ++i)
  {
    glBindBuffer(GL_TEXTURE_BUFFER, mPerDrawBuffers[i]);
    // Each store starts at 16 bytes, one RGBA32F texel; mPerDrawBytes tracks its size so that
    // FlushBatch knows when to grow it.
    glBufferData(GL_TEXTURE_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    mPerDrawBytes[i] = 16;
    glBindTexture(GL_TEXTURE_BUFFER, mPerDrawTextures[i]);
    // The texture reads the buffer as RGBA32F texels and refers to the buffer object, so it stays
    // valid when FlushBatch later replaces the buffer's store with glBufferData.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, mPerDrawBuffers[i]);
  }
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  // With nothing bound, ClearState releases nothing and applies the default depth, blend and
  // raster state.
  ClearState();
}

// ClearState runs first so the held objects are released and the slots unbound before the GL
// objects they use are deleted.
void GLContext::DeleteGLObjects()
{
  ClearState();
  DeleteExpanded();
  glDeleteTextures(static_cast<GLsizei>(kPerDrawRing), mPerDrawTextures.data());
  glDeleteBuffers(static_cast<GLsizei>(kPerDrawRing), mPerDrawBuffers.data());
  mPerDrawBytes.fill(0);
  glDeleteFramebuffers(1, &mDrawFramebuffer);
  glDeleteFramebuffers(1, &mScratchFramebuffer);
  glDeleteVertexArrays(1, &mVertexArray);
}

HRESULT GLContext::QueryInterface(REFIID riid, void** object)
{
  // The listed IDs are the only ones passed to QuerySelf for this context.
  return QuerySelf(static_cast<ID3D11DeviceContext*>(this), riid, {IID_IUnknown, IID_ID3D11DeviceContext}, object);
}

// The context has no reference count of its own: AddRef and Release forward to the device, so
// holding the context keeps the device alive.
ULONG GLContext::AddRef() { return mDevice->AddRef(); }

ULONG GLContext::Release() { return mDevice->Release(); }

void GLContext::GetDevice(ID3D11Device** device)
{
  // A null out-pointer is ignored; otherwise the device is returned with a reference added, which
  // the caller must release.
  if (!device)
    return;
  mDevice->AddRef();
  *device = mDevice;
}

// ------------------------------------------------------------------ clears
GLuint GLContext::ScratchFramebuffer(GLTexture2D* texture, bool asDepth)
{
  // Attaches one texture, as colour or as depth, to the scratch framebuffer and detaches the other
  // point so an earlier texture cannot remain attached. The scratch framebuffer is left bound, so
  // the caller must call RestoreFramebuffer afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, mScratchFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, asDepth ? 0 : texture->Name(), 0);
  // Detaching at the depth-stencil point clears both the depth and the stencil attachment.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  if (asDepth)
  {
    // A GL_DEPTH_STENCIL texture goes to the combined point; a depth-only texture goes to the
    // depth point.
    GLenum attachment = texture->mFormat.format == GL_DEPTH_STENCIL ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture->Name(), 0);
    // With no colour attachment, the draw and read buffers must be GL_NONE, or the framebuffer is
    // incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  else
  {
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  return mScratchFramebuffer;
}

void GLContext::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT colorRGBA[4])
{
  GLTexture2D* texture = TextureOf(view);
  // A view without a layer texture, or a missing colour, does nothing.
  if (!texture || !colorRGBA)
    return;
  mDevice->MakeCurrent();
  // A bound target is cleared where it is drawn: the clear starts the work
  // the draws that follow add to, instead of a pass of its own. A back
  // buffer whose pixels are in its window is cleared there.
  if (texture->mInWindow && texture->mWindow != mDevice->PresentWindow())
    texture->mInWindow = false;  // its window is gone, and its pixels with it
  // Once cleared, the texture has content, so CopyWindow must copy it from now on instead of only
  // moving its flag.
  texture->mBlank = false;
  // The bound target is cleared in whichever framebuffer draws it (the window, 0, or
  // mDrawFramebuffer), a back buffer that lives in its window is cleared in the window, and any
  // other texture is cleared through the scratch framebuffer.
  if (texture == TextureOf(mTarget))
    glBindFramebuffer(GL_FRAMEBUFFER, mOnWindow ? 0 : mDrawFramebuffer);
  else if (texture->mInWindow)
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  else
    ScratchFramebuffer(texture, false);
  // GL clears obey the scissor test and the colour mask, while Direct3D clears ignore both;
  // ApplyBlend puts the mask back after the clear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearBufferfv(GL_COLOR, 0, colorRGBA);
  // Rebinds the framebuffer of the bound targets, since the scratch framebuffer or the window may
  // have been bound for the clear.
  RestoreFramebuffer();
  ApplyBlend();
}

void GLContext::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil)
{
  GLTexture2D* texture = TextureOf(view);
  if (!texture)
    return;
  mDevice->MakeCurrent();
  // Only a GL_DEPTH_STENCIL texture has stencil bits; a stencil flag on a depth-only texture
  // changes nothing.
  bool hasStencil = texture->mFormat.format == GL_DEPTH_STENCIL;
  // A clear of everything makes the values wherever the buffer is drawn;
  // a partial one keeps the rest, which must be there first.
  const bool whole = (clearFlags & D3D11_CLEAR_DEPTH) && (!hasStencil || (clearFlags & D3D11_CLEAR_STENCIL));
  // For example, a D24S8 buffer cleared with only D3D11_CLEAR_DEPTH is not a whole clear: its
  // stencil must be brought to the right place first.
  if (texture == TextureOf(mDepthTarget))
  {
    // A whole clear overwrites every value, so the deferred copy is dropped and SyncDepth below
    // does nothing.
    if (whole)
      mDepthCopyPending = false;
    SyncDepth();
    // After the clear, the values live wherever the bound target is drawn.
    texture->mInWindow = mOnWindow;
    glBindFramebuffer(GL_FRAMEBUFFER, mOnWindow ? 0 : mDrawFramebuffer);
  }
  else
  {
    // A partial clear of a texture whose values are in the window copies them out first, so the
    // part that is not cleared keeps its values.
    if (texture->mInWindow && !whole)
      MoveOutOfWindow(texture);
    texture->mInWindow = false;
    ScratchFramebuffer(texture, true);
  }
  glDisable(GL_SCISSOR_TEST);
  // The depth write mask and stencil mask limit GL clears; both are opened fully here, and
  // ApplyDepthStencil restores them afterwards.
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // Three cases: depth and stencil together on a stencil format use one combined call; otherwise
  // depth alone; otherwise stencil alone, and only when the format has stencil.
  if ((clearFlags & D3D11_CLEAR_DEPTH) && (clearFlags & D3D11_CLEAR_STENCIL) && hasStencil)
    glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencil);
  else if (clearFlags & D3D11_CLEAR_DEPTH)
    glClearBufferfv(GL_DEPTH, 0, &depth);
  else if ((clearFlags & D3D11_CLEAR_STENCIL) && hasStencil)
  {
    // glClearBufferiv takes the stencil value as a GLint.
    GLint s = stencil;
    glClearBufferiv(GL_STENCIL, 0, &s);
  }
  RestoreFramebuffer();
  ApplyDepthStencil();
}

// ------------------------------------------------------------ output merger
void GLContext::RestoreFramebuffer()
{
  // On the window, the default framebuffer is used with the draw buffer that WindowFits read from
  // it. Otherwise mDrawFramebuffer is used, with draw buffer NONE when only a depth target is
  // bound, so the framebuffer stays complete.
  if (mOnWindow)
  {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(static_cast<GLenum>(mWindowDrawBuffer));
    glReadBuffer(static_cast<GLenum>(mWindowDrawBuffer));
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
  glDrawBuffer(TextureOf(mTarget) ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  glReadBuffer(GL_NONE);
}

// Decides whether the targets can be drawn straight into the window. This needs clip control, a
// colour texture tied to the present window, and a drawable exactly its size. A depth target must
// also match: the window needs 24-bit depth with 8-bit stencil, and the texture must be D24S8 of
// the same size. A 1280x720 back buffer fits a 1280x720 drawable, but not a 2560x1440 one.
bool GLContext::WindowFits(GLTexture2D* color, GLTexture2D* depth)
{
  if (!mClipControl || !color || !color->mWindow || color->mWindow != mDevice->PresentWindow())
    return false;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(color->mWindow, &w, &h);
  if (static_cast<UINT>(w) != color->mDesc.Width || static_cast<UINT>(h) != color->mDesc.Height)
    return false;
  // The window's framebuffer format and draw buffer are queried only once per window and cached in
  // the members below.
  if (mCheckedWindow != color->mWindow)
  {
    // What the window's framebuffer holds, asked once per window.
    mCheckedWindow = color->mWindow;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthType = GL_NONE, stencilType = GL_NONE, depthBits = 0, stencilBits = 0;
    // Sizes are read only where the object type shows an attachment, since asking for the size of
    // a missing attachment raises a GL error.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &stencilType);
    if (depthType != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    if (stencilType != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                            &stencilBits);
    mWindowDepthStencil = depthBits == 24 && stencilBits == 8;
    // The default framebuffer's draw buffer is reused as both draw and read buffer whenever the
    // window is the target.
    glGetIntegerv(GL_DRAW_BUFFER, &mWindowDrawBuffer);
    // Drains any errors the queries left, so they are not reported against a later call.
    while (glGetError() != GL_NO_ERROR)
    {}
  }
  // Without a depth target, the colour texture alone decides.
  if (!depth)
    return true;
  return mWindowDepthStencil && depth->mFormat.internalFormat == GL_DEPTH24_STENCIL8 &&
         depth->mDesc.Width == color->mDesc.Width && depth->mDesc.Height == color->mDesc.Height;
}

void GLContext::DrawToWindow(bool on)
{
  // Only a change calls glClipControl; the depth mode stays -1..1 either way, because the vertex
  // stage converts depth itself.
  if (on == mOnWindow)
    return;
  mOnWindow = on;
  // The window's rows start at the bottom: clip space turns over once more
  // (which turns the facing over with it, so front faces stay as they are).
  glClipControl(on ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

// Moves a texture's pixels between its own storage and the window's framebuffer. A blank texture
// has nothing to copy, so only its location changes. Depth formats copy depth and stencil. The
// window's size and draw buffer must already be known through WindowFits.
void GLContext::CopyWindow(GLTexture2D* texture, bool toWindow)
{
  const GLint w = static_cast<GLint>(texture->mDesc.Width), h = static_cast<GLint>(texture->mDesc.Height);
  const GLbitfield mask = texture->mFormat.depth ? (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) : GL_COLOR_BUFFER_BIT;
  if (texture->mBlank)
  {
    texture->mInWindow = toWindow;
    return;
  }
  // The texture goes on the scratch framebuffer; the copy reads from one framebuffer and draws to
  // the other, depending on the direction.
  GLuint own = ScratchFramebuffer(texture, texture->mFormat.depth);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, toWindow ? own : 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toWindow ? 0 : own);
  if (toWindow)
    glDrawBuffer(static_cast<GLenum>(mWindowDrawBuffer));
  else
    glReadBuffer(static_cast<GLenum>(mWindowDrawBuffer));
  // Scissor and write masks are opened for the copy and put back by the Apply calls at the end.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // The rows are flipped because the window stores rows from the bottom: with h = 720, source rows
  // 0..720 land on rows 720..0. GL_NEAREST is required, since depth and stencil blits allow no
  // other filter.
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, mask, GL_NEAREST);
  texture->mInWindow = toWindow;
  // The targets and the depth, stencil and blend state are put back as they were before the copy.
  RestoreFramebuffer();
  ApplyDepthStencil();
  ApplyBlend();
}

void GLContext::SyncDepth()
{
  // Carries out the depth copy that AttachTargets deferred, once, and only when a draw or a clear
  // needs the values.
  if (!mDepthCopyPending)
    return;
  mDepthCopyPending = false;
  // The copy goes into the window when the targets are drawn there, and out of it otherwise.
  if (GLTexture2D* depth = TextureOf(mDepthTarget))
    CopyWindow(depth, mOnWindow);
}

void GLContext::MoveOutOfWindow(GLTexture2D* texture)
{
  // Brings a texture's pixels back from the window into its GL texture before it is sampled or
  // partly cleared. A texture that is not in the window is left alone.
  if (!texture || !texture->mInWindow)
    return;
  mDevice->MakeCurrent();
  // A texture tied to a window that no longer presents is treated as having lost its pixels.
  if (texture->mWindow && texture->mWindow != mDevice->PresentWindow())
  {
    // The window is no longer drawn to: its pixels are gone with it.
    texture->mInWindow = false;
    return;
  }
  // When the present window has changed since the last check, WindowFits queries it again so that
  // mWindowDrawBuffer belongs to the window being read.
  if (mCheckedWindow != mDevice->PresentWindow())
    WindowFits(TextureOf(mTarget), nullptr);
  CopyWindow(texture, false);
}

void GLContext::ReadWindowPixels(GLTexture2D* texture, bool front, std::vector<std::uint8_t>& rgba)
{
  const UINT w = texture->mDesc.Width, h = texture->mDesc.Height;
  // The vector holds tightly packed RGBA8 rows, w*4 bytes each, which is why the pack alignment is
  // set to 1 below.
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(front ? GL_FRONT : static_cast<GLenum>(mWindowDrawBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The window's rows start at the bottom.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<std::uint8_t> swap(row);
  // Swaps row y with row h-1-y for the top half of the rows: with h = 5, rows 0 and 4 and rows 1
  // and 3 swap, and row 2 stays.
  for (UINT y = 0; y < h / 2; ++y)
  {
    std::uint8_t* a = rgba.data() + y * row;
    std::uint8_t* b = rgba.data() + (h - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  RestoreFramebuffer();
}

void GLContext::RefreshTargets()
{
  // Decides again where the bound targets are drawn, for callers outside the Direct3D state calls.
  mDevice->MakeCurrent();
  AttachTargets();
}

void GLContext::AttachTargets()
{
  // The central binding step. It picks between the window and mDrawFramebuffer, moves pixels so
  // that each target lives where it is drawn, and re-applies the viewport when the flip of its y
  // coordinate changes.
  GLTexture2D* color = TextureOf(mTarget);
  GLTexture2D* depth = TextureOf(mDepthTarget);
  mTargetTexture = color;
  // The earlier placement and height tell whether the viewport, whose y depends on both, must be
  // set again.
  const bool wasOnWindow = mOnWindow;
  const GLint wasHeight = mWindowHeight;
  DrawToWindow(WindowFits(color, depth));
  if (mOnWindow)
  {
    // The height ApplyViewport uses to turn Direct3D's top-left y into the window's bottom-left y.
    mWindowHeight = static_cast<GLint>(color->mDesc.Height);
    if (!color->mInWindow)
      CopyWindow(color, true);
    // The depth values move only if a draw needs them before a clear.
    mDepthCopyPending = depth && !depth->mInWindow;
    RestoreFramebuffer();
    if (!wasOnWindow || wasHeight != mWindowHeight)
      ApplyViewport();
    return;
  }
  // A back buffer drawn as a texture takes its pixels back from the window.
  if (color && color->mInWindow)
    MoveOutOfWindow(color);
  // A depth target whose values are in the window is copied out by SyncDepth before the first draw
  // that needs it.
  mDepthCopyPending = depth && depth->mInWindow;
  glBindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color ? color->Name() : 0, 0);
  // The depth point is emptied before attaching, so a previous depth or depth-stencil texture
  // cannot stay attached.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  if (depth)
  {
    GLenum attachment = depth->mFormat.format == GL_DEPTH_STENCIL ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depth->Name(), 0);
  }
  RestoreFramebuffer();
  // When the window is left, the viewport's y no longer needs flipping, so it is set again.
  if (wasOnWindow)
    ApplyViewport();
}

void GLContext::OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth)
{
  mDevice->MakeCurrent();
  // Only the first render target is kept; any others are ignored.
  ID3D11RenderTargetView* first = (numViews > 0 && views) ? views[0] : nullptr;
  Hold(mTarget, first);
  Hold(mDepthTarget, depth);
  AttachTargets();
}

void GLContext::OMGetRenderTargets(UINT numViews, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth)
{
  // Slot 0 returns the bound target and every other slot returns null; each non-null result has a
  // reference added, which the caller must release.
  for (UINT i = 0; views && i < numViews; ++i)
  {
    views[i] = i == 0 ? mTarget : nullptr;
    if (views[i])
      views[i]->AddRef();
  }
  if (depth)
  {
    *depth = mDepthTarget;
    if (*depth)
      (*depth)->AddRef();
  }
}

void GLContext::ApplyDepthStencil()
{
  // Without a state object, Direct3D's defaults apply: depth test LESS with writes, and no
  // stencil.
  D3D11_DEPTH_STENCIL_DESC d{};
  if (mDepthState)
    d = mDepthState->mDesc;
  else
  {
    d.DepthEnable = TRUE;
    d.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    d.DepthFunc = D3D11_COMPARISON_LESS;
  }
  if (d.DepthEnable)
  {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(Compare(d.DepthFunc));
    // A DepthWriteMask of ZERO keeps the depth test but turns off depth writes.
    glDepthMask(d.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
  }
  else
  {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
  if (d.StencilEnable)
  {
    glEnable(GL_STENCIL_TEST);
    // Direct3D's front faces are GL's front faces under the glFrontFace(GL_CCW) that
    // CreateGLObjects sets, so each face's operations map directly.
    const D3D11_DEPTH_STENCILOP_DESC* faces[2] = {&d.FrontFace, &d.BackFace};
    const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
    for (int i = 0; i < 2; ++i)
    {
      // Both faces share the state's read mask and the reference value from
      // OMSetDepthStencilState.
      glStencilFuncSeparate(glFaces[i], Compare(faces[i]->StencilFunc), static_cast<GLint>(mStencilRef),
                            d.StencilReadMask);
      glStencilOpSeparate(glFaces[i], StencilOp(faces[i]->StencilFailOp), StencilOp(faces[i]->StencilDepthFailOp),
                          StencilOp(faces[i]->StencilPassOp));
    }
    glStencilMask(d.StencilWriteMask);
  }
  else
    glDisable(GL_STENCIL_TEST);
}

void GLContext::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef)
{
  mDevice->MakeCurrent();
  // A state not made by this layer becomes null, and the defaults above apply.
  GLDepthStencilState* gl = dynamic_cast<GLDepthStencilState*>(state);
  Hold(mDepthState, gl);
  mStencilRef = stencilRef;
  ApplyDepthStencil();
}

void GLContext::ApplyBlend()
{
  // Only render target 0's blend description is used; without a state object, blending is off and
  // every channel is written.
  D3D11_RENDER_TARGET_BLEND_DESC b{};
  b.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  if (mBlendState)
    b = mBlendState->mDesc.RenderTarget[0];
  if (b.BlendEnable)
  {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(BlendFactor(b.SrcBlend), BlendFactor(b.DestBlend), BlendFactor(b.SrcBlendAlpha),
                        BlendFactor(b.DestBlendAlpha));
    glBlendEquationSeparate(BlendOp(b.BlendOp), BlendOp(b.BlendOpAlpha));
  }
  else
    glDisable(GL_BLEND);
  // The constant colour is always set, because the BLEND_FACTOR factors read it.
  glBlendColor(mBlendFactor[0], mBlendFactor[1], mBlendFactor[2], mBlendFactor[3]);
  // Bits 1, 2, 4 and 8 are red, green, blue and alpha; a mask of 7 writes colour but not alpha.
  UINT8 m = b.RenderTargetWriteMask;
  glColorMask((m & 1) ? GL_TRUE : GL_FALSE, (m & 2) ? GL_TRUE : GL_FALSE, (m & 4) ? GL_TRUE : GL_FALSE,
              (m & 8) ? GL_TRUE : GL_FALSE);
}

void GLContext::OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask)
{
  (void)sampleMask;
  mDevice->MakeCurrent();
  GLBlendState* gl = dynamic_cast<GLBlendState*>(state);
  Hold(mBlendState, gl);
  for (int i = 0; i < 4; ++i)
    mBlendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
  ApplyBlend();
}

void GLContext::SetPassBlend(int blend)
{
  // Pass blend codes: 0 turns blending off; 1 is alpha blending, where alpha takes the source
  // alpha because of the ONE, ZERO alpha factors; any other value is additive, with every factor
  // ONE.
  if (blend == 0)
  {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  if (blend == 1)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
  else
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
  glBlendEquation(GL_FUNC_ADD);
}

void GLContext::SetPassDepth(int depth)
{
  // Pass depth codes: 1 turns the test and writes off; 0 tests LESS with writes; any other value
  // tests LESS without writing.
  if (depth == 1)
  {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    return;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(depth == 0 ? GL_TRUE : GL_FALSE);
}

void GLContext::SetRasterState(int cull, bool wireframe)
{
  // Cull codes: 0 culls nothing, 1 culls back faces, and any other value culls front faces.
  if (cull == 0)
    glDisable(GL_CULL_FACE);
  else
  {
    glEnable(GL_CULL_FACE);
    glCullFace(cull == 1 ? GL_BACK : GL_FRONT);
  }
  glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
}

// --------------------------------------------------------------- rasterizer
void GLContext::ApplyViewport()
{
  // Until a viewport is set, GL's viewport is left as it is.
  if (!mHasViewport)
    return;
  // Rows are stored top first, so Direct3D's top-left origin maps unchanged;
  // the window's rows start at the bottom.
  GLint y = static_cast<GLint>(mViewport.TopLeftY);
  // For example, with a window height of 720 and a viewport at y = 100 of height 200, GL's y is
  // 720 - 100 - 200 = 420.
  if (mOnWindow)
    y = mWindowHeight - y - static_cast<GLint>(mViewport.Height);
  glViewport(static_cast<GLint>(mViewport.TopLeftX), y, static_cast<GLsizei>(mViewport.Width),
             static_cast<GLsizei>(mViewport.Height));
  glDepthRange(mViewport.MinDepth, mViewport.MaxDepth);
}

void GLContext::RSSetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports)
{
  mDevice->MakeCurrent();
  // A zero count or a null array forgets the viewport but leaves the GL viewport unchanged.
  if (numViewports == 0 || !viewports)
  {
    mHasViewport = false;
    return;
  }
  mViewport = viewports[0];
  mHasViewport = true;
  ApplyViewport();
}

void GLContext::RSGetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports)
{
  if (!numViewports)
    return;
  // The caller may pass a null array to learn the count first; at most one viewport is returned.
  if (viewports && *numViewports > 0 && mHasViewport)
    viewports[0] = mViewport;
  *numViewports = mHasViewport ? 1 : 0;
}

// -------------------------------------------------------- input assembler
void GLContext::IASetInputLayout(ID3D11InputLayout* layout)
{
  // A layout not made by this layer becomes null. A change flushes the open batch first, because
  // FlushBatch draws with the state current at that time.
  GLInputLayout* gl = dynamic_cast<GLInputLayout*>(layout);
  if (gl != mLayout)
    FlushBatch();
  Hold(mLayout, gl);
}

void GLContext::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
  if (topology != mTopology)
    FlushBatch();
  mTopology = topology;
}

void GLContext::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology)
{
  if (topology)
    *topology = mTopology;
}

void GLContext::IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers, const UINT* strides,
                                   const UINT* offsets)
{
  // Every draw binds its mesh again, mostly the one bound already.
  if (numBuffers == 1 && startSlot < kVertexSlots && buffers && strides && offsets &&
      buffers[0] == static_cast<ID3D11Buffer*>(mVertexBuffers[startSlot]) && mStrides[startSlot] == strides[0] &&
      mOffsets[startSlot] == offsets[0])
    return;
  // Slots past kVertexSlots are ignored; null arrays of buffers, strides or offsets count as null
  // and 0.
  for (UINT i = 0; i < numBuffers && startSlot + i < kVertexSlots; ++i)
  {
    UINT slot = startSlot + i;
    GLBuffer* buffer = buffers ? BufferOf(buffers[i]) : nullptr;
    // Every difference flushes the open batch before the slot changes, so the batch is drawn from
    // the buffers it was collected with.
    if (buffer != mVertexBuffers[slot] || mStrides[slot] != (strides ? strides[i] : 0) ||
        mOffsets[slot] != (offsets ? offsets[i] : 0))
      FlushBatch();
    Hold(mVertexBuffers[slot], buffer);
    mStrides[slot] = strides ? strides[i] : 0;
    mOffsets[slot] = offsets ? offsets[i] : 0;
  }
}

void GLContext::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset)
{
  // Any format other than R16_UINT is taken as 32-bit indices.
  const DXGI_FORMAT indexFormat = format == DXGI_FORMAT_R16_UINT ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT;
  // The early return needs a non-null buffer; a null one always goes through the comparison below.
  if (buffer && buffer == static_cast<ID3D11Buffer*>(mIndexBuffer) && indexFormat == mIndexFormat &&
      offset == mIndexOffset)
    return;
  GLBuffer* gl = BufferOf(buffer);
  if (gl != mIndexBuffer || indexFormat != mIndexFormat || offset != mIndexOffset)
    FlushBatch();
  Hold(mIndexBuffer, gl);
  mIndexFormat = indexFormat;
  mIndexOffset = offset;
}

// ------------------------------------------------------------------ textures
void GLContext::SetTextureSlot(UINT slot, ID3D11ShaderResourceView* view, GLuint sampler)
{
  // Binds a view and a sampler object to one slot; ClearState calls it with null and 0 to unbind
  // both.
  if (slot >= kSlots)
    return;
  Hold(mSlots[slot], view);
  GLTexture2D* texture = TextureOf(view);
  // A back buffer still in the window is copied out first, so the texture holds its pixels.
  if (texture && texture->mInWindow)
    MoveOutOfWindow(texture);
  glActiveTexture(GL_TEXTURE0 + slot);
  glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : 0);
  glBindSampler(slot, sampler);
  // Texture unit 0 is left active, as elsewhere in this file.
  glActiveTexture(GL_TEXTURE0);
}

void GLContext::PSSetShaderResources(UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views)
{
  mDevice->MakeCurrent();
  // The slot index is the texture unit; sampler objects are not touched here.
  for (UINT i = 0; i < numViews && startSlot + i < kSlots; ++i)
  {
    UINT slot = startSlot + i;
    ID3D11ShaderResourceView* view = views ? views[i] : nullptr;
    Hold(mSlots[slot], view);
    GLTexture2D* texture = TextureOf(view);
    if (texture && texture->mInWindow)
      MoveOutOfWindow(texture);
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

void GLContext::UseProgram(std::shared_ptr<GLProgram> program)
{
  mDevice->MakeCurrent();
  // Shared ownership keeps the program alive while it is in use and while mAppliedInputs refers to
  // it; null unbinds every program.
  mProgram = std::move(program);
  glUseProgram(mProgram ? mProgram->name : 0);
}

// --------------------------------------------------------------------- draw
bool GLContext::PrepareDraw()
{
  // Returns false, with nothing drawn, when no program or layout is bound, or when the framebuffer
  // is incomplete.
  if (!mProgram || !mLayout)
    return false;
  mDevice->MakeCurrent();
  SyncDepth();
  if (mTargetTexture)
    mTargetTexture->mBlank = false;
  glBindVertexArray(mVertexArray);
  // When the program, layout, buffers, strides and offsets match those last applied, the attribute
  // pointers are still right and are not set again.
  if (VertexInputsApplied())
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The earlier attributes are disabled, so none of them reads a buffer the new layout does not
  // name.
  for (GLint location : mEnabledAttributes)
    glDisableVertexAttribArray(static_cast<GLuint>(location));
  mEnabledAttributes.clear();
  for (const LayoutElement& e : mLayout->mElements)
  {
    // Layout elements are matched to the program by attribute name; an element with no location in
    // the program, or no buffer in its slot, is skipped.
    GLint location = mProgram->AttributeLocation(e.attribute);
    GLBuffer* buffer = mVertexBuffers[e.slot];
    if (location < 0 || !buffer)
      continue;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->mName);
    // The byte offset is the slot offset plus the element offset: 16 + 12 = 28.
    uintptr_t offset = mOffsets[e.slot] + e.offset;
    glVertexAttribPointer(static_cast<GLuint>(location), e.components, e.type, GL_FALSE,
                          static_cast<GLsizei>(mStrides[e.slot]), reinterpret_cast<const void*>(offset));
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    mEnabledAttributes.push_back(location);
  }
  // The vertex array keeps each attribute's buffer, so unbinding GL_ARRAY_BUFFER changes nothing
  // for drawing.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  RememberVertexInputs();
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool GLContext::VertexInputsApplied() const
{
  const VertexInputs& a = mAppliedInputs;
  // The vertex buffers, strides and offsets are compared slot by slot; the program is compared by
  // pointer.
  return a.program == mProgram && a.layout == mLayout && a.buffers == mVertexBuffers && a.strides == mStrides &&
         a.offsets == mOffsets;
}

void GLContext::RememberVertexInputs()
{
  VertexInputs& a = mAppliedInputs;
  a.program = mProgram;
  // References are held on the remembered objects, so a freed object's address cannot be reused by
  // a new one and make the comparison true.
  Hold(a.layout, mLayout);
  for (UINT slot = 0; slot < kVertexSlots; ++slot)
    Hold(a.buffers[slot], mVertexBuffers[slot]);
  a.strides = mStrides;
  a.offsets = mOffsets;
}

void GLContext::Draw(UINT vertexCount, UINT startVertex)
{
  // A non-indexed draw never merges, so any armed record is dropped.
  mArmed = nullptr;
  if (vertexCount == 0 || !PrepareDraw())
    return;
  glDrawArrays(Topology(mTopology), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
  // mDrawCount counts the draws requested and mDriverDrawCount the GL draw calls; a merged batch
  // adds many of the first and one of the second.
  ++mDrawCount;
  ++mDriverDrawCount;
}

bool GLContext::IndexRangeFits(UINT indexCount, UINT startIndex) const
{
  UINT size = mIndexFormat == DXGI_FORMAT_R16_UINT ? 2 : 4;
  // Computed in 64 bits so large values cannot wrap: 16-bit indices with offset 0, start 10 and
  // count 30 need 80 bytes. mIndexBuffer must not be null.
  return mIndexOffset + (static_cast<std::uint64_t>(startIndex) + indexCount) * size <= mIndexBuffer->mDesc.ByteWidth;
}

void GLContext::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex)
{
  EffectPass* armed = mArmed;
  mArmed = nullptr;
  // A draw armed by ArmBatch, while batching is on, is collected instead of drawn.
  if (armed && mBatching)
  {
    CollectDraw(armed, indexCount, startIndex, baseVertex);
    return;
  }
  if (indexCount == 0 || !mIndexBuffer || !PrepareDraw())
    return;
  UINT size = mIndexFormat == DXGI_FORMAT_R16_UINT ? 2 : 4;
  // Indices past the end of the buffer would read outside it: draw nothing.
  if (!IndexRangeFits(indexCount, startIndex))
    return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer->mName);
  // The byte offset of the first index in the bound index buffer; baseVertex is added to every
  // index fetched.
  uintptr_t offset = mIndexOffset + static_cast<uintptr_t>(startIndex) * size;
  glDrawElementsBaseVertex(Topology(mTopology), static_cast<GLsizei>(indexCount),
                           size == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset),
                           baseVertex);
  ++mDrawCount;
  ++mDriverDrawCount;
}

// ------------------------------------------------------------- merged draws
void GLContext::SetBatching(bool on)
{
  // Flushed first, so the open batch is drawn under the mode it was collected in.
  FlushBatch();
  mBatching = on;
}

void GLContext::ArmBatch(EffectPass* pass)
{
  mArmed = pass;
  // The record takes four floats for each texel of the effect's stride: a stride of 5 is 20
  // floats.
  const size_t floats = static_cast<size_t>(pass->mEffect->mPerDrawStride) * 4;
  // Packed where the record goes if the draw joins the open batch. What a
  // value does not fill of its last texel is never read.
  std::vector<float>& records = mBatch.records;
  // Grows by at least doubling: with 48 floats held, 40 in use and 20 needed, the vector grows to
  // max(96, 60) = 96.
  if (records.size() < mBatch.used + floats)
    records.resize(std::max(records.size() * 2, mBatch.used + floats));
  // The record is written just past the open batch, so joining that batch needs no move.
  mArmedAt = mBatch.used;
  mArmedFloats = floats;
  pass->mEffect->PackPerDraw(records.data() + mArmedAt);
}

void GLContext::CollectDraw(EffectPass* pass, UINT indexCount, UINT startIndex, INT baseVertex)
{
  // Draws that cannot be made are dropped silently; their record stays outside the used part.
  if (indexCount == 0 || !mIndexBuffer || !mProgram || !mLayout || !IndexRangeFits(indexCount, startIndex))
    return;
  const UINT stride = pass->mEffect->mPerDrawStride;
  // The number of records one texel buffer can hold, capped at 4096: 65536 texels with a stride of
  // 5 give 13107, so 4096. A limit of 0 gives 0.
  const UINT capacity = std::min<UINT>(4096, static_cast<UINT>(std::max(mMaxPerDrawTexels, 0)) / std::max(stride, 1u));
  // A draw joins only when it uses the same pass, index range and base vertex as the open batch,
  // and the batch still has room.
  const bool joins = mBatch.pass == pass && mBatch.indexCount == indexCount && mBatch.startIndex == startIndex &&
                     mBatch.baseVertex == baseVertex && mBatch.instances < capacity;
  if (!joins)
  {
    FlushBatch();
    // With no room even for one record, the draw is dropped.
    if (capacity == 0)
      return;
    mBatch.pass = pass;
    mBatch.indexCount = indexCount;
    mBatch.startIndex = startIndex;
    mBatch.baseVertex = baseVertex;
    mBatch.instances = 0;
    mBatch.used = 0;
  }
  // The record was packed after the batch of the time; a batch drawn since
  // (or a new one) leaves it elsewhere.
  if (mArmedAt != mBatch.used)
    std::memmove(mBatch.records.data() + mBatch.used, mBatch.records.data() + mArmedAt, mArmedFloats * sizeof(float));
  // The record becomes part of the batch: when a new batch starts at 0 and the record was packed
  // at 40, it is first moved down to 0.
  mBatch.used += mArmedFloats;
  ++mBatch.instances;
  // Only mDrawCount grows here; the GL draw is counted when the batch is flushed.
  ++mDrawCount;
}

void GLContext::FlushBatch()
{
  if (!mBatch.pass)
    return;
  // Closed first: the calls below make the device current, which flushes.
  mBatch.pass = nullptr;
  // An empty batch, or one that PrepareDraw refuses, is dropped with its records.
  if (mBatch.instances == 0 || !PrepareDraw())
    return;
  // Consecutive batches use different stores of the ring.
  const size_t ring = mPerDrawNext;
  mPerDrawNext = (mPerDrawNext + 1) % kPerDrawRing;
  const size_t bytes = mBatch.used * sizeof(float);
  glBindBuffer(GL_TEXTURE_BUFFER, mPerDrawBuffers[ring]);
  // Example: a 16-byte store that needs 20000 bytes. Room starts at 4096 and doubles to 32768.
  // With 65536 texels, the largest is 1048576 bytes, as is the fixed cap, so the store becomes
  // max(20000, 32768) = 32768 bytes.
  if (bytes > mPerDrawBytes[ring])
  {
    // Grown by doubling up to room for the largest batch: a store is made
    // only a few times, and a small scene does not pay for making a large one.
    const size_t largest = static_cast<size_t>(std::max(mMaxPerDrawTexels, 0)) * 4 * sizeof(float);
    size_t room = std::max<size_t>(mPerDrawBytes[ring], 4096);
    while (room < bytes)
      room *= 2;
    mPerDrawBytes[ring] = std::max(bytes, std::min<size_t>({room, largest, size_t{4096} * 16 * 4 * sizeof(float)}));
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(mPerDrawBytes[ring]), nullptr, GL_STREAM_DRAW);
  }
  // Only the bytes in use are written, from the start of the store.
  glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mBatch.records.data());
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  // The texel buffer goes on unit kPerDrawSlot; each instance reads its record there by
  // gl_InstanceID.
  glActiveTexture(GL_TEXTURE0 + kPerDrawSlot);
  glBindTexture(GL_TEXTURE_BUFFER, mPerDrawTextures[ring]);
  glActiveTexture(GL_TEXTURE0);
  // Large batches first try DrawExpanded; when it refuses, they are drawn instanced below.
  if (mBatch.instances >= kExpandAtInstances && DrawExpanded())
    return;
  UINT size = mIndexFormat == DXGI_FORMAT_R16_UINT ? 2 : 4;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer->mName);
  uintptr_t offset = mIndexOffset + static_cast<uintptr_t>(mBatch.startIndex) * size;
  glDrawElementsInstancedBaseVertex(
      Topology(mTopology), static_cast<GLsizei>(mBatch.indexCount), size == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
      reinterpret_cast<const void*>(offset), static_cast<GLsizei>(mBatch.instances), mBatch.baseVertex);
  ++mDriverDrawCount;
}

bool GLContext::DrawExpanded()
{
  // Lists only: strips or fans joined end to end would gain primitives.
  if (mTopology != D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST && mTopology != D3D11_PRIMITIVE_TOPOLOGY_LINELIST &&
      mTopology != D3D11_PRIMITIVE_TOPOLOGY_POINTLIST)
    return false;
  const GLint instanceLocation = mProgram->AttributeLocation("brivel_instance");
  if (instanceLocation < 0)
    return false;
  for (const LayoutElement& e : mLayout->mElements)
    if (e.slot != 0)
      return false;
  ExpandedMesh* m = ExpandedFor(mBatch.instances);
  if (!m)
    return false;
  // The vertex array points at the copies for this one draw; the next draw
  // points it back at the bound buffers.
  for (GLint location : mEnabledAttributes)
    glDisableVertexAttribArray(static_cast<GLuint>(location));
  mEnabledAttributes.clear();
  // Resetting the remembered program makes the next PrepareDraw point the attributes back at the
  // bound buffers.
  mAppliedInputs.program.reset();
  glBindBuffer(GL_ARRAY_BUFFER, m->buffers[0]);
  for (const LayoutElement& e : mLayout->mElements)
  {
    GLint location = mProgram->AttributeLocation(e.attribute);
    if (location < 0)
      continue;
    glVertexAttribPointer(static_cast<GLuint>(location), e.components, e.type, GL_FALSE,
                          static_cast<GLsizei>(m->stride), reinterpret_cast<const void*>(uintptr_t{e.offset}));
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    mEnabledAttributes.push_back(location);
  }
  glBindBuffer(GL_ARRAY_BUFFER, m->buffers[1]);
  // One float per vertex, tightly packed: the copy number.
  glVertexAttribPointer(static_cast<GLuint>(instanceLocation), 1, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(instanceLocation));
  mEnabledAttributes.push_back(instanceLocation);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->buffers[2]);
  // The count covers the batch's copies only: 36 indices for 100 instances draw 3600, while the
  // buffers may hold more copies than that.
  glDrawElements(Topology(mTopology), static_cast<GLsizei>(mBatch.indexCount * mBatch.instances), GL_UNSIGNED_INT,
                 nullptr);
  ++mDriverDrawCount;
  ++mExpandedBatches;
  return true;
}

GLContext::ExpandedMesh* GLContext::ExpandedFor(UINT instances)
{
  GLBuffer* vertices = mVertexBuffers[0];
  // Mapped buffers are refused, because their contents may be changing and GL does not read back a
  // mapped buffer.
  if (!vertices || !mIndexBuffer || mStrides[0] == 0 || vertices->mMapped || mIndexBuffer->mMapped)
    return nullptr;
  ExpandedMesh key;
  // Serial and version identify a buffer's contents; Map and Unmap each raise the version, so an
  // edit makes cached copies stale.
  key.vertexSerial = vertices->mSerial;
  key.vertexVersion = vertices->mVersion;
  key.indexSerial = mIndexBuffer->mSerial;
  key.indexVersion = mIndexBuffer->mVersion;
  key.stride = mStrides[0];
  key.offset = mOffsets[0];
  key.indexOffset = mIndexOffset;
  key.startIndex = mBatch.startIndex;
  key.indexCount = mBatch.indexCount;
  key.baseVertex = mBatch.baseVertex;
  key.indexFormat = mIndexFormat;
  auto sameSource = [&key](const ExpandedMesh& m) {
    return m.vertexSerial == key.vertexSerial && m.vertexVersion == key.vertexVersion &&
           m.indexSerial == key.indexSerial && m.indexVersion == key.indexVersion && m.stride == key.stride &&
           m.offset == key.offset && m.indexOffset == key.indexOffset && m.startIndex == key.startIndex &&
           m.indexCount == key.indexCount && m.baseVertex == key.baseVertex && m.indexFormat == key.indexFormat;
  };
  // The first entry with the same source is taken; when none matches, the one with the lowest
  // lastUse is replaced.
  ExpandedMesh* target = &mExpanded[0];
  for (ExpandedMesh& m : mExpanded)
  {
    if (m.instances != 0 && sameSource(m))
    {
      target = &m;
      break;
    }
    if (m.lastUse < target->lastUse)
      target = &m;
  }
  // An entry is rebuilt when it is empty, holds another source, or has too few copies: 64 copies
  // with a batch of 100 give a rebuild with 128.
  if (target->instances == 0 || !sameSource(*target) || target->instances < instances)
  {
    ExpandedMesh& m = *target;
    // The entry's GL buffer names survive the assignment of the key, so the buffers are reused
    // instead of lost.
    const GLuint buffers[3] = {m.buffers[0], m.buffers[1], m.buffers[2]};
    m = key;
    std::copy(std::begin(buffers), std::end(buffers), m.buffers);
    if (!BuildExpanded(m, instances))
    {
      // A failed build marks the entry empty; its buffers stay for the next build.
      m.instances = 0;
      return nullptr;
    }
  }
  // lastUse orders the entries for replacement.
  target->lastUse = ++mExpandedUses;
  return target;
}

bool GLContext::BuildExpanded(ExpandedMesh& m, UINT instances)
{
  const UINT indexSize = m.indexFormat == DXGI_FORMAT_R16_UINT ? 2 : 4;
  // Reads the batch's indices back from GL; CollectDraw has already checked that they lie inside
  // the index buffer.
  std::vector<std::uint8_t> raw(static_cast<size_t>(m.indexCount) * indexSize);
  glBindBuffer(GL_COPY_READ_BUFFER, mIndexBuffer->mName);
  glGetBufferSubData(GL_COPY_READ_BUFFER,
                     static_cast<GLintptr>(m.indexOffset + std::uint64_t{m.startIndex} * indexSize),
                     static_cast<GLsizeiptr>(raw.size()), raw.data());
  std::vector<std::uint32_t> indices(m.indexCount);
  // The range of vertices one copy reads: indices {10, 11, 12, 13, 10} give low 10, high 13 and
  // count 4.
  std::uint32_t low = UINT32_MAX, high = 0;
  for (size_t i = 0; i < indices.size(); ++i)
  {
    if (indexSize == 2)
    {
      std::uint16_t v = 0;
      std::memcpy(&v, raw.data() + i * 2, 2);
      indices[i] = v;
    }
    else
      std::memcpy(&indices[i], raw.data() + i * 4, 4);
    low = std::min(low, indices[i]);
    high = std::max(high, indices[i]);
  }
  // The vertices one instance reads, as the bound buffer holds them; a range
  // that leaves the buffer is drawn the usual way.
  const std::int64_t first = std::int64_t{m.baseVertex} + low;
  const std::uint64_t count = std::uint64_t{high} - low + 1;
  GLBuffer* source = mVertexBuffers[0];
  // No copies are made for an empty range, for a first vertex below 0, or for more than 65536
  // vertices.
  if (indices.empty() || first < 0 || count > 65536)
    return false;
  // With offset 0, base vertex 0, low 10 and a stride of 32, the copy reads 128 bytes starting at
  // byte 320.
  const std::uint64_t start = m.offset + static_cast<std::uint64_t>(first) * m.stride;
  const std::uint64_t bytes = count * m.stride;
  if (start + bytes > source->mDesc.ByteWidth)
    return false;
  // The copy count is a power of two, at least 64 and at least the number of instances (100 gives
  // 128), so one build also serves smaller batches.
  UINT room = 64;
  while (room < instances)
    room *= 2;
  // Large meshes gain nothing worth this much memory.
  if (count * room > (1u << 20) || std::uint64_t{m.indexCount} * room > (1u << 22))
    return false;
  std::vector<std::uint8_t> one(static_cast<size_t>(bytes));
  glBindBuffer(GL_COPY_READ_BUFFER, source->mName);
  glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes), one.data());
  glBindBuffer(GL_COPY_READ_BUFFER, 0);

  std::vector<std::uint8_t> vertices(one.size() * room);
  std::vector<float> numbers(static_cast<size_t>(count) * room);
  std::vector<std::uint32_t> expanded(static_cast<size_t>(m.indexCount) * room);
  for (UINT k = 0; k < room; ++k)
  {
    std::memcpy(vertices.data() + one.size() * k, one.data(), one.size());
    // Each vertex of copy k carries k as a float.
    std::fill_n(numbers.begin() + static_cast<std::ptrdiff_t>(count * k), count, static_cast<float>(k));
    const std::uint32_t base = static_cast<std::uint32_t>(count * k);
    for (size_t i = 0; i < indices.size(); ++i)
      expanded[k * indices.size() + i] = base + indices[i] - low;
  }
  // The three buffers are made once per entry and filled again on each rebuild.
  if (!m.buffers[0])
    glGenBuffers(3, m.buffers);
  const std::pair<const void*, size_t> data[3] = {{vertices.data(), vertices.size()},
                                                  {numbers.data(), numbers.size() * sizeof(float)},
                                                  {expanded.data(), expanded.size() * sizeof(std::uint32_t)}};
  for (int i = 0; i < 3; ++i)
  {
    glBindBuffer(GL_COPY_WRITE_BUFFER, m.buffers[i]);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(data[i].second), data[i].first, GL_STATIC_DRAW);
  }
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  // Records the size of one copy and the number of copies that ExpandedFor compares against.
  m.vertices = static_cast<UINT>(count);
  m.instances = room;
  return true;
}

void GLContext::DeleteExpanded()
{
  // Deletes the GL buffers of every entry and resets each entry, so none matches afterwards.
  for (ExpandedMesh& m : mExpanded)
  {
    if (m.buffers[0])
      glDeleteBuffers(3, m.buffers);
    m = ExpandedMesh{};
  }
}

// ---------------------------------------------------------------------- map
HRESULT GLContext::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                       D3D11_MAPPED_SUBRESOURCE* mapped)
{
  (void)mapFlags;
  // The result is emptied first, so every failure returns it zeroed.
  if (mapped)
    *mapped = {};
  GLBuffer* buffer = dynamic_cast<GLBuffer*>(resource);
  if (!buffer || subresource != 0 || !mapped)
    return E_INVALIDARG;
  // Only dynamic buffers can be mapped, and only with WRITE_DISCARD or WRITE_NO_OVERWRITE;
  // textures and other buffers return E_INVALIDARG.
  if (buffer->mDesc.Usage != D3D11_USAGE_DYNAMIC ||
      (mapType != D3D11_MAP_WRITE_DISCARD && mapType != D3D11_MAP_WRITE_NO_OVERWRITE))
    return E_INVALIDARG;
  // A buffer that is already mapped cannot be mapped again until it is unmapped.
  if (buffer->mMapped)
    return E_FAIL;
  buffer->mMapped = true;
  // A new version makes expanded copies made from the old contents stale.
  ++buffer->mVersion;
  // The caller writes the GL storage itself, so unmapping copies nothing and a
  // large dynamic buffer of which a few vertices are used costs only those.
  // Should GL refuse the map, the CPU copy is written and uploaded whole.
  mDevice->MakeCurrent();
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->mName);
  // DISCARD lets GL drop the old contents; NO_OVERWRITE keeps them and writes in place.
  GLbitfield access = GL_MAP_WRITE_BIT | (mapType == D3D11_MAP_WRITE_DISCARD ? GL_MAP_INVALIDATE_BUFFER_BIT : 0);
  void* storage = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, buffer->mDesc.ByteWidth, access);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  buffer->mMappedByGL = storage != nullptr;
  // The CPU copy is sized to the buffer, zero-filled, only when GL refuses the map and the size
  // differs.
  if (!storage && buffer->mShadow.size() != buffer->mDesc.ByteWidth)
    buffer->mShadow.assign(buffer->mDesc.ByteWidth, 0);
  mapped->pData = storage ? storage : buffer->mShadow.data();
  // A buffer has a single row, so both pitches are its whole size.
  mapped->RowPitch = buffer->mDesc.ByteWidth;
  mapped->DepthPitch = buffer->mDesc.ByteWidth;
  return S_OK;
}

void GLContext::Unmap(ID3D11Resource* resource, UINT subresource)
{
  GLBuffer* buffer = dynamic_cast<GLBuffer*>(resource);
  // Calls for a buffer that is not mapped are ignored.
  if (!buffer || subresource != 0 || !buffer->mMapped)
    return;
  buffer->mMapped = false;
  // Raised again, so copies made while the buffer was mapped count as stale.
  ++buffer->mVersion;
  mDevice->MakeCurrent();
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->mName);
  if (buffer->mMappedByGL)
  {
    buffer->mMappedByGL = false;
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return;
  }
  // A fresh store each time: the GPU may still read the old one.
  glBufferData(GL_COPY_WRITE_BUFFER, buffer->mDesc.ByteWidth, buffer->mShadow.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// -------------------------------------------------------------------- state
void GLContext::ClearState()
{
  // Releases every held object and unbinds every slot, then re-applies the defaults, so GL matches
  // the empty state.
  mDevice->MakeCurrent();
  mArmed = nullptr;
  Hold(mTarget, static_cast<ID3D11RenderTargetView*>(nullptr));
  Hold(mDepthTarget, static_cast<ID3D11DepthStencilView*>(nullptr));
  Hold(mDepthState, static_cast<GLDepthStencilState*>(nullptr));
  Hold(mBlendState, static_cast<GLBlendState*>(nullptr));
  Hold(mLayout, static_cast<GLInputLayout*>(nullptr));
  for (auto& b : mVertexBuffers)
    Hold(b, static_cast<GLBuffer*>(nullptr));
  Hold(mIndexBuffer, static_cast<GLBuffer*>(nullptr));
  Hold(mAppliedInputs.layout, static_cast<GLInputLayout*>(nullptr));
  for (auto& b : mAppliedInputs.buffers)
    Hold(b, static_cast<GLBuffer*>(nullptr));
  mAppliedInputs.program.reset();
  // Sampler objects are unbound together with the textures.
  for (UINT i = 0; i < kSlots; ++i)
    SetTextureSlot(i, nullptr, 0);
  mStencilRef = 0;
  for (float& f : mBlendFactor)
    f = 1.0f;
  mHasViewport = false;
  mTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  UseProgram(nullptr);
  // With no targets bound, this leaves the window and attaches nothing to mDrawFramebuffer.
  AttachTargets();
  ApplyDepthStencil();
  ApplyBlend();
  // Direct3D's default rasterizer state: back faces culled, solid fill.
  SetRasterState(1, false);
}

void GLContext::Flush()
{
  mDevice->MakeCurrent();
  // Submits the queued GL commands.
  glFlush();
}

HRESULT GLContext::ReadTexturePixels(ID3D11Texture2D* texture, std::vector<std::uint8_t>& rgba, UINT* width,
                                     UINT* height)
{
  GLTexture2D* gl = dynamic_cast<GLTexture2D*>(texture);
  // Reads colour textures only, as RGBA8; depth textures return E_INVALIDARG.
  if (!gl || gl->mFormat.depth)
    return E_INVALIDARG;
  mDevice->MakeCurrent();
  UINT w = gl->mDesc.Width, h = gl->mDesc.Height;
  if (width)
    *width = w;
  if (height)
    *height = h;
  // A texture whose pixels are in the window is read from the window, with its rows flipped there.
  if (gl->mInWindow)
  {
    ReadWindowPixels(gl, false, rgba);
    return S_OK;
  }
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  ScratchFramebuffer(gl, false);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Rows are stored top first already.
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  RestoreFramebuffer();
  if (width)
    *width = w;
  if (height)
    *height = h;
  return S_OK;
}

}  // namespace d3d11
