// Image files through the texture loader: the header check, the decoder and
// the upload onto a headless device (when one can be made).
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include <stb_image.h>

#include "FuzzSupport.h"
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
  std::string path = fuzz::WriteScratch(data, size, suffix);
  D3DX11_IMAGE_INFO info{};
  if (SUCCEEDED(D3DX11GetImageInfoFromFile(path.c_str(), nullptr, &info, nullptr)) && Device())
  {
    ID3D11ShaderResourceView* view = nullptr;
    if (SUCCEEDED(D3DX11CreateShaderResourceViewFromFile(Device(), path.c_str(), nullptr, nullptr, &view, nullptr)))
      view->Release();
  }
  fuzz::QuietLog();
  std::remove(path.c_str());
  return 0;
}
