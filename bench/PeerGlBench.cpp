// Two hand-written OpenGL 3.3 peers of BM_Frame/N, each one batch of the
// scene's sprites (bench/BenchScene.h) in one draw call, clear and present:
// - BM_PeerGlBatch/N draws the sprites straight into the window, as the
//   simplest 2D renderer would;
// - BM_PeerGlCameraPath/N takes the path a frame of the engine must take: the
//   sprites go into a camera texture of four 32-bit float channels (the view
//   plus its letterbox border), cleared each frame, and a second pass
//   composites that texture onto the cleared window with linear filtering.
// What the second costs over the first is the floor of the engine's frame
// shape on this machine, whatever the engine does around it.
// - BM_PeerGlCameraPathDepth/N adds the depth work a frame of the engine must
//   do besides: a 24-bit depth and 8-bit stencil buffer of the window's size,
//   cleared (depth 1, stencil 0) before the camera draws and again before the
//   composite, and every sprite, and the composite quad, drawn with the depth
//   test (less, written) and the stencil on (always, replace), each sprite at
//   the depth its z gives in the engine.
// Each counts its draw calls and sprites, and a last frame is checked by GL's
// count of the triangles it drew and a pixel read back (bench/DrawCheck.h).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <stb_image.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/DrawCheck.h"
#include "bench/GlShader.h"
#include "platform/d3d11/GLHeaders.h"

namespace
{

using namespace benchscene;

// The sprites' vertex stage; with `depth`, each vertex at its sprite's depth
// (attribute 2: 0 near, 1 far), otherwise all at the middle depth.
std::string SpriteVertex(bool depth)
{
  return std::string(R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTex;
)") + (depth ? "layout(location = 2) in float aDepth;\n" : "") +
         R"(out vec2 vTex;
uniform vec2 uTargetSize;
void main()
{
  vTex = aTex;
  gl_Position = vec4(aPos / uTargetSize * vec2(2.0, -2.0) + vec2(-1.0, 1.0), )" +
         (depth ? "aDepth * 2.0 - 1.0" : "0.0") + R"(, 1.0);
}
)";
}

const char* const kSpriteFragment = R"(#version 330 core
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
void main() { fragColor = texture(uTexture, vTex) * uTint; }
)";

const char* const kCompositeVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTex;
out vec2 vTex;
void main()
{
  vTex = aTex;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* const kCompositeFragment = R"(#version 330 core
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uCamera;
void main() { fragColor = vec4(texture(uCamera, vTex).rgb, 1.0); }
)";

GLuint Link(const char* vertex, const char* fragment)
{
  GLuint vs = benchgl::CompileShader(GL_VERTEX_SHADER, vertex),
         fs = benchgl::CompileShader(GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs)
    return 0;
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked == GL_TRUE ? program : 0;
}

// A vertex array of interleaved (x, y, u, v) quads as two triangles each; its
// buffer goes with it when the array is deleted through DeleteQuadArray.
GLuint QuadArray(const std::vector<float>& vertices)
{
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  return vao;
}

// Adds one float a vertex, attribute 2, to a quad array.
void AddDepths(GLuint vao, const std::vector<float>& depths)
{
  glBindVertexArray(vao);
  GLuint vbo = 0;
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(depths.size() * sizeof(float)), depths.data(), GL_STATIC_DRAW);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
  glEnableVertexAttribArray(2);
}

void DeleteQuadArray(GLuint vao)
{
  glBindVertexArray(vao);
  GLint buffers[2] = {0, 0};
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffers[0]);
  glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffers[1]);
  glBindVertexArray(0);
  for (GLint buffer : buffers)
  {
    const auto name = static_cast<GLuint>(buffer);
    if (name)
      glDeleteBuffers(1, &name);
  }
  glDeleteVertexArrays(1, &vao);
}

void AppendQuad(std::vector<float>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
  const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                               {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
  for (const auto& c : corners)
    out.insert(out.end(), c, c + 4);
}

// The sprites in the engine's draw order: larger z first, then the later one.
std::vector<int> DrawOrder(int count)
{
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [](int a, int b) {
    const float za = SpriteAt(a).z, zb = SpriteAt(b).z;
    return za != zb ? za > zb : a > b;
  });
  return order;
}

// The sprites in draw order, in pixels of a target whose top is `top` window
// pixels down.
std::vector<float> SpriteVertices(int count, float top)
{
  const float half = kSpriteSize * kPixelsPerUnit / 2;
  std::vector<float> vertices;
  for (int i : DrawOrder(count))
  {
    const Placement p = SpriteAt(i);
    const float x = PixelX(p.x), y = PixelY(p.y) - top;
    AppendQuad(vertices, x - half, y - half, x + half, y + half, 0, 0, 1, 1);
  }
  return vertices;
}

// Each vertex's depth in draw order: the engine's camera stands at z -10 and
// sees z from 1 to 1000 in front of it, so z lies at depth (z + 9) / 999.
std::vector<float> SpriteDepths(int count)
{
  std::vector<float> depths;
  for (int i : DrawOrder(count))
    depths.insert(depths.end(), 6, (SpriteAt(i).z + 9.0f) / 999.0f);
  return depths;
}

// One window and context for both peers, with the sprite texture, both
// programs and the camera texture; made once for the program.
struct GlPeer
{
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint sprite = 0, spriteProgram = 0, depthSpriteProgram = 0, compositeProgram = 0;
  GLuint camera = 0, cameraFramebuffer = 0, compositeQuad = 0;
  // The camera's framebuffer again, with the window-sized depth-stencil buffer.
  GLuint depthStencil = 0, depthFramebuffer = 0;
  int cameraWidth = kWindowWidth, cameraHeight = kWindowHeight - kViewTop;
};

bool LoadSprite(GlPeer& peer)
{
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(AssetPath("Assets/Textures/Monster.png").c_str(), &w, &h, &channels, 4);
  if (!pixels)
    return false;
  glGenTextures(1, &peer.sprite);
  glBindTexture(GL_TEXTURE_2D, peer.sprite);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  stbi_image_free(pixels);
  return true;
}

bool MakeCamera(GlPeer& peer)
{
  glGenTextures(1, &peer.camera);
  glBindTexture(GL_TEXTURE_2D, peer.camera);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, peer.cameraWidth, peer.cameraHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &peer.cameraFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, peer.cameraFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, peer.camera, 0);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenRenderbuffers(1, &peer.depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, peer.depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWindowWidth, kWindowHeight);
  glGenFramebuffers(1, &peer.depthFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, peer.depthFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, peer.camera, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, peer.depthStencil);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The view's part of the camera texture stretched over the window's view
  // rows, so the composite resamples as the engine's does.
  std::vector<float> quad;
  const float viewBottom = 1.0f - 2.0f * static_cast<float>(kWindowHeight - kViewTop) / kWindowHeight;
  const float vs = static_cast<float>(kViewTop) / static_cast<float>(peer.cameraHeight);
  AppendQuad(quad, -1.0f, 1.0f - 2.0f * kViewTop / kWindowHeight, 1.0f, viewBottom, 0.0f, 1.0f, 1.0f, vs);
  peer.compositeQuad = QuadArray(quad);
  return complete;
}

GlPeer* PrepareGlPeer()
{
  static GlPeer* peer = []() -> GlPeer* {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return nullptr;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    int profile = 0, major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    int depthBits = 0, stencilBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // The window's own depth-stencil buffer, as the engine's window has one.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    auto* made = new GlPeer();
    made->window = SDL_CreateWindow("GlPeer", 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
    if (made->window)
      made->context = SDL_GL_CreateContext(made->window);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    if (!made->context)
      return nullptr;
    SDL_GL_MakeCurrent(made->window, made->context);
    made->spriteProgram = Link(SpriteVertex(false).c_str(), kSpriteFragment);
    made->depthSpriteProgram = Link(SpriteVertex(true).c_str(), kSpriteFragment);
    made->compositeProgram = Link(kCompositeVertex, kCompositeFragment);
    const bool ready = made->spriteProgram && made->depthSpriteProgram && made->compositeProgram && LoadSprite(*made) &&
                       MakeCamera(*made);
    if (previous)
      SDL_GL_MakeCurrent(previousWindow, previous);
    return ready ? made : nullptr;
  }();
  return peer;
}

// The three frames the peers draw.
enum class Shape
{
  Window,           // straight into the window
  Camera,           // into the camera texture, then composited
  CameraWithDepth,  // the same with the engine's depth and stencil work
};

void DrawSprites(GlPeer& peer, GLuint program, GLuint sprites, int count, float width, float height)
{
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "uTargetSize"), width, height);
  glUniform4f(glGetUniformLocation(program, "uTint"), kTint[0] * 2, kTint[1] * 2, kTint[2] * 2, kTint[3]);
  glBindTexture(GL_TEXTURE_2D, peer.sprite);
  glBindVertexArray(sprites);
  glDrawArrays(GL_TRIANGLES, 0, count * 6);
  glDisable(GL_BLEND);
}

// Depth test less with writes, stencil always replacing with 0: the engine's
// state for alpha-blended sprites. Off again after the pass.
void DepthAndStencil(bool on)
{
  if (!on)
  {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    return;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glStencilMask(0xFF);
}

// One frame of the scene, counted into `tally`; presented unless `present`
// is false.
void DrawGlFrame(GlPeer& peer, GLuint sprites, int count, Shape shape, benchcheck::Tally& tally, bool present)
{
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  if (shape == Shape::Window)
  {
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawSprites(peer, peer.spriteProgram, sprites, count, static_cast<float>(kWindowWidth),
                static_cast<float>(kWindowHeight));
    tally.draws += 1;
  }
  else
  {
    const bool depth = shape == Shape::CameraWithDepth;
    const GLbitfield clear =
        depth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
    glBindFramebuffer(GL_FRAMEBUFFER, depth ? peer.depthFramebuffer : peer.cameraFramebuffer);
    glViewport(0, 0, peer.cameraWidth, peer.cameraHeight);
    glClear(clear);
    DepthAndStencil(depth);
    DrawSprites(peer, depth ? peer.depthSpriteProgram : peer.spriteProgram, sprites, count,
                static_cast<float>(peer.cameraWidth), static_cast<float>(peer.cameraHeight));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClear(clear);
    glUseProgram(peer.compositeProgram);
    glBindTexture(GL_TEXTURE_2D, peer.camera);
    glBindVertexArray(peer.compositeQuad);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    DepthAndStencil(false);
    tally.draws += 2;
  }
  tally.sprites += static_cast<uint64_t>(count);
  if (present)
    SDL_GL_SwapWindow(peer.window);
}

// A timed frame, out of line so that a profile names it (bench/frame_instructions.sh).
__attribute__((noinline)) void GlPeerFrame(GlPeer& peer, GLuint sprites, int count, Shape shape,
                                           benchcheck::Tally& tally)
{
  DrawGlFrame(peer, sprites, count, shape, tally, true);
}

// One more frame, its triangles counted by GL and read back at the centre of
// the first sprite's place before it is presented; an unlit pixel when GL drew
// other than two triangles a sprite.
benchcheck::Pixel GlSpritePixel(GlPeer& peer, GLuint sprites, int count, Shape shape)
{
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  benchcheck::Tally ignored;
  DrawGlFrame(peer, sprites, count, shape, ignored, false);
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint primitives = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
  glDeleteQueries(1, &query);
  const GLuint composite = shape == Shape::Window ? 0 : 2;
  const Placement p = SpriteAt(0);
  std::uint8_t rgba[4] = {0, 0, 0, 0};
  glReadPixels(static_cast<GLint>(PixelX(p.x)), kWindowHeight - 1 - static_cast<GLint>(PixelY(p.y)), 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba);
  SDL_GL_SwapWindow(peer.window);
  if (primitives != static_cast<GLuint>(count) * 2 + composite)
    return {};
  return {rgba[0], rgba[1], rgba[2]};
}

void RunPeer(benchmark::State& state, Shape shape)
{
  GlPeer* peer = PrepareGlPeer();
  if (!peer)
  {
    state.SkipWithError("no OpenGL 3.3 context here");
    return;
  }
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GL_MakeCurrent(peer->window, peer->context);
  const int count = static_cast<int>(state.range(0));
  const GLuint sprites = QuadArray(SpriteVertices(count, shape == Shape::Window ? 0.0f : static_cast<float>(kViewTop)));
  if (shape == Shape::CameraWithDepth)
    AddDepths(sprites, SpriteDepths(count));
  benchcheck::Tally tally;
  // The first frames, as BM_Frame: the driver's program variants made.
  for (int i = 0; i < kWarmUpFrames; ++i)
    DrawGlFrame(*peer, sprites, count, shape, tally, true);
  tally = {};
  for (auto _ : state)
    GlPeerFrame(*peer, sprites, count, shape, tally);
  glFinish();
  benchcheck::Report(state, tally, static_cast<uint64_t>(count), GlSpritePixel(*peer, sprites, count, shape).Lit());
  DeleteQuadArray(sprites);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  if (previous)
    SDL_GL_MakeCurrent(previousWindow, previous);
}

void BM_PeerGlBatch(benchmark::State& state) { RunPeer(state, Shape::Window); }
BENCHMARK(BM_PeerGlBatch)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PeerGlCameraPath(benchmark::State& state) { RunPeer(state, Shape::Camera); }
BENCHMARK(BM_PeerGlCameraPath)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PeerGlCameraPathDepth(benchmark::State& state) { RunPeer(state, Shape::CameraWithDepth); }
BENCHMARK(BM_PeerGlCameraPathDepth)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
