// The peers the engine's frame and start-up are measured against, in the same
// program so every ratio comes from one run:
// - BM_PeerSdlRenderer/N draws the scene of BM_Frame/N (bench/BenchScene.h)
//   through SDL2's own 2D renderer on its OpenGL back end: same window size,
//   sprite count, size, texture, tint, blend and draw order, the text as
//   glyph cells of the engine's font atlas, clear and present; it counts the
//   copies SDL took and reads a pixel back at the end (bench/DrawCheck.h).
// - BM_PeerStartup times a bare SDL2 + OpenGL 3.3 start with one shader, from
//   process start to the first finished, presented frame.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <stb_image.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/DrawCheck.h"
#include "bench/GlShader.h"
#include "bench/StartupChild.h"
#include "platform/d3d11/GLHeaders.h"

namespace
{

using namespace benchscene;

SDL_Texture* LoadTexture(SDL_Renderer* renderer, const char* relative)
{
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(AssetPath(relative).c_str(), &w, &h, &channels, 4);
  if (!pixels)
    return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (texture)
  {
    SDL_UpdateTexture(texture, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  stbi_image_free(pixels);
  return texture;
}

// SDL's renderer in a window of the game's size, with the two textures; made
// once for the program.
struct SdlPeer
{
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* sprite = nullptr;
  SDL_Texture* font = nullptr;
};

SdlPeer* PreparePeer()
{
  static SdlPeer* peer = []() -> SdlPeer* {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // SDL's GL back end asks for its own context version; the engine's
    // windows set theirs again when they are made.
    int profile = 0, major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    auto* made = new SdlPeer();
    made->window = SDL_CreateWindow("SdlRendererPeer", 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
    if (made->window)
      made->renderer = SDL_CreateRenderer(made->window, -1, SDL_RENDERER_ACCELERATED);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_RendererInfo info{};
    if (!made->renderer || SDL_GetRendererInfo(made->renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0)
      return nullptr;
    made->sprite = LoadTexture(made->renderer, "Assets/Textures/Monster.png");
    made->font = LoadTexture(made->renderer, "Assets/EditorAssets/EditorFont.png");
    if (!made->sprite || !made->font)
      return nullptr;
    auto channel = [](float tint) { return static_cast<Uint8>(std::min(255.0f, tint * 2.0f * 255.0f + 0.5f)); };
    SDL_SetTextureColorMod(made->sprite, channel(kTint[0]), channel(kTint[1]), channel(kTint[2]));
    SDL_SetTextureAlphaMod(made->sprite, static_cast<Uint8>(kTint[3] * 255.0f + 0.5f));
    return made;
  }();
  return peer;
}

// The engine's draw order: larger z first, then the later-made sprite first.
std::vector<SDL_FRect> SpriteRects(int count)
{
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [](int a, int b) {
    const float za = SpriteAt(a).z, zb = SpriteAt(b).z;
    return za != zb ? za > zb : a > b;
  });
  const float side = kSpriteSize * kPixelsPerUnit;
  std::vector<SDL_FRect> rects;
  for (int i : order)
  {
    const Placement p = SpriteAt(i);
    rects.push_back({PixelX(p.x) - side / 2, PixelY(p.y) - side / 2, side, side});
  }
  return rects;
}

// The text's glyphs; the number of copies SDL took.
uint64_t DrawText(SdlPeer& peer)
{
  const float side = kTextSize * kPixelsPerUnit;
  float x = PixelX(kTextX);
  const float top = PixelY(kTextY + kTextSize);
  uint64_t copies = 0;
  for (const char* c = kText; *c; ++c, x += side)
  {
    const int cell = *c - 32;
    const SDL_Rect source{(cell & 63) * 64, (cell >> 6) * 64, 64, 64};
    const SDL_FRect target{x, top, side, side};
    copies += SDL_RenderCopyF(peer.renderer, peer.font, &source, &target) == 0 ? 1 : 0;
  }
  return copies;
}

// The draw calls GL receives for a frame of the scene. SDL (2.26) queues
// every copy as geometry, and its OpenGL back end draws each run of queued
// copies that share a texture and a blend mode with one call. SDL offers no
// count of its own, so the runs the frame queued are counted here: the
// sprites share one texture, the glyphs another.
uint64_t SdlDrawCalls(uint64_t spriteCopies, uint64_t glyphCopies)
{
  return (spriteCopies > 0 ? 1 : 0) + (glyphCopies > 0 ? 1 : 0);
}

// One frame of the scene, counted into `tally`; presented unless `present`
// is false.
void DrawSdlFrame(SdlPeer& peer, const std::vector<SDL_FRect>& rects, benchcheck::Tally& tally, bool present)
{
  SDL_SetRenderDrawColor(peer.renderer, 0, 0, 0, 255);
  SDL_RenderClear(peer.renderer);
  uint64_t sprites = 0;
  for (const SDL_FRect& r : rects)
    sprites += SDL_RenderCopyF(peer.renderer, peer.sprite, nullptr, &r) == 0 ? 1 : 0;
  tally.sprites += sprites;
  tally.draws += SdlDrawCalls(sprites, DrawText(peer));
  if (present)
    SDL_RenderPresent(peer.renderer);
}

// A timed frame, out of line so that a profile names it (bench/frame_instructions.sh).
__attribute__((noinline)) void SdlRendererFrame(SdlPeer& peer, const std::vector<SDL_FRect>& rects,
                                                benchcheck::Tally& tally)
{
  DrawSdlFrame(peer, rects, tally, true);
}

// One more frame, read back at the centre of the first sprite's place before it is presented.
benchcheck::Pixel SdlSpritePixel(SdlPeer& peer, const std::vector<SDL_FRect>& rects)
{
  benchcheck::Tally ignored;
  DrawSdlFrame(peer, rects, ignored, false);
  const Placement p = SpriteAt(0);
  const SDL_Rect spot{static_cast<int>(PixelX(p.x)), static_cast<int>(PixelY(p.y)), 1, 1};
  Uint8 rgba[4] = {0, 0, 0, 0};
  const bool read = SDL_RenderReadPixels(peer.renderer, &spot, SDL_PIXELFORMAT_ABGR8888, rgba, 4) == 0;
  SDL_RenderPresent(peer.renderer);
  if (!read)
    return {};
  return {rgba[0], rgba[1], rgba[2]};
}

void BM_PeerSdlRenderer(benchmark::State& state)
{
  SdlPeer* peer = PreparePeer();
  if (!peer)
  {
    state.SkipWithError("no SDL OpenGL renderer here");
    return;
  }
  const std::vector<SDL_FRect> rects = SpriteRects(static_cast<int>(state.range(0)));
  benchcheck::Tally tally;
  // The first frames, as BM_Frame: the driver's program variants made.
  for (int i = 0; i < kWarmUpFrames; ++i)
    DrawSdlFrame(*peer, rects, tally, true);
  tally = {};
  for (auto _ : state)
    SdlRendererFrame(*peer, rects, tally);
  benchcheck::Report(state, tally, static_cast<uint64_t>(state.range(0)), SdlSpritePixel(*peer, rects).Lit());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeerSdlRenderer)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- start-up

// The bare start's program, left bound for the check after the report.
GLuint gBareProgram = 0;

// A window, a GL 3.3 core context, one shader and one triangle presented.
bool BareGLStart()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("Peer", 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
  if (!window)
    return false;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context || SDL_GL_MakeCurrent(window, context) != 0)
    return false;
  GLuint vs = benchgl::CompileShader(
      GL_VERTEX_SHADER, "#version 330 core\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n");
  GLuint fs = benchgl::CompileShader(
      GL_FRAGMENT_SHADER, "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.5, 0.25, 1.0); }\n");
  if (!vs || !fs)
    return false;
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE)
    return false;
  const float triangle[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glViewport(0, 0, kWindowWidth, kWindowHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  SDL_GL_SwapWindow(window);
  glFinish();
  gBareProgram = program;
  return true;
}

// After the report, untimed: the triangle drawn again shows at the window's
// centre (what a swapped buffer holds is not defined, so it is read before a swap).
bool BareGLStartDrew()
{
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(gBareProgram);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  std::uint8_t rgba[4] = {0, 0, 0, 0};
  glReadPixels(kWindowWidth / 2, kWindowHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return benchcheck::Pixel{rgba[0], rgba[1], rgba[2]}.Lit();
}
const bool kBareGLRegistered = startup::RegisterChild("bare-gl", &BareGLStart, &BareGLStartDrew);

void BM_PeerStartup(benchmark::State& state) { startup::TimeChild(state, "bare-gl"); }
BENCHMARK(BM_PeerStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
