// Image files through the texture loader: the header check, the decoder and
// the upload onto a headless device (when one can be made).
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <stb_image.h>

#include "FuzzSupport.h"
#include "core/GameFile.h"
#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/D3DX11.h"

namespace
{
ID3D11Device* Device()
{
  static ID3D11Device* device = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // headless unless told otherwise
    ID3D11Device* made = nullptr;
    ID3D11DeviceContext* context = nullptr;
    D3D_FEATURE_LEVEL level{};
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &made,
                                 &level, &context)))
      return static_cast<ID3D11Device*>(nullptr);
    return made;  // kept for the whole run
  }();
  return device;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // TGA has no signature and is told by the name: let the first byte choose.
  const char* suffix = size > 0 && (data[0] & 1) ? ".tga" : ".png";
  // A header may declare a valid image of hundreds of megabytes; decoding and
  // uploading it takes seconds under the sanitizers and finds nothing a small
  // one does not, so past 4 M pixels only the header is read.
  int width = 0, height = 0, channels = 0;
  if (size <= static_cast<size_t>(INT32_MAX) && d3d11::JpegHuffmanTablesFit(data, size) &&
      stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) &&
      static_cast<long long>(width) * height > (4ll << 20))
    return 0;
  // As the asset manager loads a texture: the file read through the game-file
  // check, then decoded from the bytes read.
  std::string path = fuzz::WriteScratch(data, size, suffix);
  std::string bytes, why;
  D3DX11_IMAGE_INFO info{};
  if (GameFile::Read(path, bytes, why, GameFile::kTextureSizeLimit) &&
      SUCCEEDED(D3DX11GetImageInfoFromMemory(bytes.data(), bytes.size(), nullptr, &info, nullptr, path.c_str())) &&
      Device())
  {
    ID3D11ShaderResourceView* view = nullptr;
    if (SUCCEEDED(D3DX11CreateShaderResourceViewFromMemory(Device(), bytes.data(), bytes.size(), nullptr, nullptr,
                                                           &view, nullptr, path.c_str())))
      view->Release();
  }
  fuzz::QuietLog();
  std::remove(path.c_str());
  return 0;
}
