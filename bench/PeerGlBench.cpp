// Two hand-written OpenGL 3.3 peers of BM_Frame/N, each one batch of the
// scene's sprites (bench/BenchScene.h) in one draw call, clear and present:
// - BM_PeerGlBatch/N draws the sprites straight into the window, as the
//   simplest 2D renderer would;
// - BM_PeerGlCameraPath/N takes the path a frame of the engine must take: the
//   sprites go into a camera texture of four 32-bit float channels (the view
//   plus its letterbox border), cleared each frame, and a second pass
//   composites that texture onto the cleared window with linear filtering.
// What the second costs over the first is the floor of the engine's frame
// shape on this machine, whatever the engine does around it. Each counts its
// draw calls and sprites, and a last frame is checked by GL's count of the
// triangles it drew and a pixel read back (bench/DrawCheck.h).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <stb_image.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/DrawCheck.h"
#include "bench/GlShader.h"
#include "platform/d3d11/GLHeaders.h"

namespace
{

using namespace benchscene;

const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTex;
out vec2 vTex;
uniform vec2 uTargetSize;
void main()
{
  vTex = aTex;
  gl_Position = vec4(aPos / uTargetSize * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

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

void DeleteQuadArray(GLuint vao)
{
  glBindVertexArray(vao);
  GLint vbo = 0;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vbo);
  glBindVertexArray(0);
  const GLuint buffer = static_cast<GLuint>(vbo);
  glDeleteBuffers(1, &buffer);
  glDeleteVertexArrays(1, &vao);
}

void AppendQuad(std::vector<float>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
  const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                               {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
  for (const auto& c : corners)
    out.insert(out.end(), c, c + 4);
}

// The sprites in the engine's draw order (larger z first, then the later one),
// in pixels of a target whose top is `top` window pixels down.
std::vector<float> SpriteVertices(int count, float top)
{
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [](int a, int b) {
    const float za = SpriteAt(a).z, zb = SpriteAt(b).z;
    return za != zb ? za > zb : a > b;
  });
  const float half = kSpriteSize * kPixelsPerUnit / 2;
  std::vector<float> vertices;
  for (int i : order)
  {
    const Placement p = SpriteAt(i);
    const float x = PixelX(p.x), y = PixelY(p.y) - top;
    AppendQuad(vertices, x - half, y - half, x + half, y + half, 0, 0, 1, 1);
  }
  return vertices;
}

// One window and context for both peers, with the sprite texture, both
// programs and the camera texture; made once for the program.
struct GlPeer
{
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint sprite = 0, spriteProgram = 0, compositeProgram = 0;
  GLuint camera = 0, cameraFramebuffer = 0, compositeQuad = 0;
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
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    auto* made = new GlPeer();
    made->window = SDL_CreateWindow("GlPeer", 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
    if (made->window)
      made->context = SDL_GL_CreateContext(made->window);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    if (!made->context)
      return nullptr;
    SDL_GL_MakeCurrent(made->window, made->context);
    made->spriteProgram = Link(kSpriteVertex, kSpriteFragment);
    made->compositeProgram = Link(kCompositeVertex, kCompositeFragment);
    const bool ready = made->spriteProgram && made->compositeProgram && LoadSprite(*made) && MakeCamera(*made);
    if (previous)
      SDL_GL_MakeCurrent(previousWindow, previous);
    return ready ? made : nullptr;
  }();
  return peer;
}

void DrawSprites(GlPeer& peer, GLuint sprites, int count, float width, float height)
{
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(peer.spriteProgram);
  glUniform2f(glGetUniformLocation(peer.spriteProgram, "uTargetSize"), width, height);
  glUniform4f(glGetUniformLocation(peer.spriteProgram, "uTint"), kTint[0] * 2, kTint[1] * 2, kTint[2] * 2, kTint[3]);
  glBindTexture(GL_TEXTURE_2D, peer.sprite);
  glBindVertexArray(sprites);
  glDrawArrays(GL_TRIANGLES, 0, count * 6);
  glDisable(GL_BLEND);
}

// One frame of the scene, counted into `tally`; presented unless `present`
// is false.
void DrawGlFrame(GlPeer& peer, GLuint sprites, int count, bool cameraPath, benchcheck::Tally& tally, bool present)
{
  if (cameraPath)
  {
    glBindFramebuffer(GL_FRAMEBUFFER, peer.cameraFramebuffer);
    glViewport(0, 0, peer.cameraWidth, peer.cameraHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawSprites(peer, sprites, count, static_cast<float>(peer.cameraWidth), static_cast<float>(peer.cameraHeight));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(peer.compositeProgram);
    glBindTexture(GL_TEXTURE_2D, peer.camera);
    glBindVertexArray(peer.compositeQuad);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    tally.draws += 2;
  }
  else
  {
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawSprites(peer, sprites, count, static_cast<float>(kWindowWidth), static_cast<float>(kWindowHeight));
    tally.draws += 1;
  }
  tally.sprites += static_cast<uint64_t>(count);
  if (present)
    SDL_GL_SwapWindow(peer.window);
}

// A timed frame, out of line so that a profile names it (bench/frame_instructions.sh).
__attribute__((noinline)) void GlPeerFrame(GlPeer& peer, GLuint sprites, int count, bool cameraPath,
                                           benchcheck::Tally& tally)
{
  DrawGlFrame(peer, sprites, count, cameraPath, tally, true);
}

// One more frame, its triangles counted by GL and read back at the centre of
// the first sprite's place before it is presented; an unlit pixel when GL drew
// other than two triangles a sprite.
benchcheck::Pixel GlSpritePixel(GlPeer& peer, GLuint sprites, int count, bool cameraPath)
{
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  benchcheck::Tally ignored;
  DrawGlFrame(peer, sprites, count, cameraPath, ignored, false);
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint primitives = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
  glDeleteQueries(1, &query);
  const GLuint composite = cameraPath ? 2 : 0;
  const Placement p = SpriteAt(0);
  std::uint8_t rgba[4] = {0, 0, 0, 0};
  glReadPixels(static_cast<GLint>(PixelX(p.x)), kWindowHeight - 1 - static_cast<GLint>(PixelY(p.y)), 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba);
  SDL_GL_SwapWindow(peer.window);
  if (primitives != static_cast<GLuint>(count) * 2 + composite)
    return {};
  return {rgba[0], rgba[1], rgba[2]};
}

void RunPeer(benchmark::State& state, bool cameraPath)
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
  const GLuint sprites = QuadArray(SpriteVertices(count, cameraPath ? static_cast<float>(kViewTop) : 0.0f));
  benchcheck::Tally tally;
  // Two frames first, as BM_Frame: the driver's program variants made.
  DrawGlFrame(*peer, sprites, count, cameraPath, tally, true);
  DrawGlFrame(*peer, sprites, count, cameraPath, tally, true);
  tally = {};
  for (auto _ : state)
    GlPeerFrame(*peer, sprites, count, cameraPath, tally);
  glFinish();
  benchcheck::Report(state, tally, static_cast<uint64_t>(count),
                     GlSpritePixel(*peer, sprites, count, cameraPath).Lit());
  DeleteQuadArray(sprites);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  if (previous)
    SDL_GL_MakeCurrent(previousWindow, previous);
}

void BM_PeerGlBatch(benchmark::State& state) { RunPeer(state, false); }
BENCHMARK(BM_PeerGlBatch)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PeerGlCameraPath(benchmark::State& state) { RunPeer(state, true); }
BENCHMARK(BM_PeerGlCameraPath)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
