// Image files through stb_image: information and shader-resource views.

#include "platform/d3d11/D3DX11.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
using d3d11::kMaxImageSide;

struct Image
{
  UINT width = 0;
  UINT height = 0;
  D3DX11_IMAGE_FILE_FORMAT format = D3DX11_IFF_PNG;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

std::string Lower(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, const char* suffix)
{
  std::string t(suffix);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Which of the four formats the bytes are; TGA has no signature, so the name says.
bool DetectFormat(const unsigned char* bytes, size_t size, const std::string& path, D3DX11_IMAGE_FILE_FORMAT* format)
{
  static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::equal(png, png + 8, bytes))
    *format = D3DX11_IFF_PNG;
  else if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    *format = D3DX11_IFF_JPG;
  else if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    *format = D3DX11_IFF_BMP;
  else if (EndsWith(Lower(path), ".tga"))
    *format = D3DX11_IFF_TGA;
  else
    return false;
  return true;
}

// Decodes the whole image, so an image that passes is one that loads.
HRESULT DecodeImage(const unsigned char* data, size_t size, const std::string& name, UINT maxSide, Image* image)
{
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX))
    return D3DX11_ERR_INVALID_DATA;
  if (!DetectFormat(data, size, name, &image->format) || !d3d11::JpegHuffmanTablesFit(data, size))
    return D3DX11_ERR_INVALID_DATA;
  int w = 0, h = 0, channels = 0;
  int length = static_cast<int>(size);
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return D3DX11_ERR_INVALID_DATA;
  // A BMP stored top row first says so by a negative height; the information
  // call hands it on as it is, the decoder turns the rows itself.
  if (image->format == D3DX11_IFF_BMP && h < 0 && h != INT32_MIN)
    h = -h;
  if (w <= 0 || h <= 0)
    return D3DX11_ERR_INVALID_DATA;
  // Refuse before decoding: a huge header must not allocate gigabytes.
  if (static_cast<UINT>(w) > maxSide || static_cast<UINT>(h) > maxSide)
    return E_INVALIDARG;
  image->pixels.reset(stbi_load_from_memory(data, length, &w, &h, &channels, 4));
  if (!image->pixels)
    return D3DX11_ERR_INVALID_DATA;
  image->width = static_cast<UINT>(w);
  image->height = static_cast<UINT>(h);
  return S_OK;
}

// Reads the whole file and decodes it; for tools and tests; the engine reads
// its game files itself and hands the bytes over.
HRESULT LoadImage(const std::string& path, UINT maxSide, Image* image)
{
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in)
    return D3D11_ERROR_FILE_NOT_FOUND;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeImage(bytes.data(), bytes.size(), path, maxSide, image);
}

HRESULT Report(HRESULT hr, HRESULT* pHResult)
{
  if (pHResult)
    *pHResult = hr;
  return hr;
}
}  // namespace

namespace d3d11
{
bool JpegHuffmanTablesFit(const unsigned char* data, std::size_t size)
{
  // The decoder takes any file that opens with FF bytes and then D8 for a
  // JPEG, whatever its name says.
  std::size_t start = 0;
  while (start < size && data[start] == 0xFF)
    ++start;
  if (start == 0 || start >= size || data[start] != 0xD8)
    return true;
  // Every define-Huffman-table marker, wherever it stands (progressive files
  // define tables between scans; entropy-coded data never holds FF C4). Its
  // tables are read as the decoder reads them, past the segment if the
  // segment's length says so.
  // The decoder reads a byte past the end as 0, and so does this scan.
  auto byteAt = [data, size](std::size_t i) -> long { return i < size ? data[i] : 0; };
  for (std::size_t at = start + 1; at + 1 < size; ++at)
  {
    if (data[at] != 0xFF || data[at + 1] != 0xC4)
      continue;
    long left = ((byteAt(at + 2) << 8) | byteAt(at + 3)) - 2;
    std::size_t pos = at + 4;
    while (left > 0 && pos < size)
    {
      if ((byteAt(pos) >> 4) > 1 || (byteAt(pos) & 15) > 3)
        break;  // the decoder refuses this header itself
      long codes = 0;
      for (std::size_t i = 1; i <= 16; ++i)
        codes += byteAt(pos + i);
      if (codes > 256)
        return false;
      pos += 17 + static_cast<std::size_t>(codes);
      left -= 17 + codes;
    }
  }
  return true;
}

std::string NarrowPath(LPCWSTR path)
{
  std::string narrow;
  for (const wchar_t* p = path; p && *p; ++p)
    narrow += static_cast<char>(*p);
  return narrow;
}

bool WritePNG(const char* path, UINT width, UINT height, const std::vector<std::uint8_t>& rgba)
{
  if (!path || width == 0 || height == 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
    return false;
  return stbi_write_png(path, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(width * 4)) != 0;
}
}  // namespace d3d11

namespace
{
HRESULT InfoOf(HRESULT decoded, const Image& image, D3DX11_IMAGE_INFO* srcInfo, HRESULT* pHResult)
{
  if (FAILED(decoded))
    return Report(decoded, pHResult);
  *srcInfo = {};
  srcInfo->Width = image.width;
  srcInfo->Height = image.height;
  srcInfo->Depth = 1;
  srcInfo->ArraySize = 1;
  srcInfo->MipLevels = 1;
  srcInfo->Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  srcInfo->ResourceDimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
  srcInfo->ImageFileFormat = image.format;
  return Report(S_OK, pHResult);
}

HRESULT ViewOf(HRESULT decoded, const Image& image, ID3D11Device* device, ID3D11ShaderResourceView** view,
               HRESULT* pHResult)
{
  if (FAILED(decoded))
    return Report(decoded, pHResult);
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = image.width;
  desc.Height = image.height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA data{image.pixels.get(), image.width * 4, 0};
  ID3D11Texture2D* texture = nullptr;
  HRESULT hr = device->CreateTexture2D(&desc, &data, &texture);
  if (FAILED(hr))
    return Report(hr, pHResult);
  hr = device->CreateShaderResourceView(texture, nullptr, view);
  texture->Release();  // the view holds the texture
  return Report(hr, pHResult);
}

std::string NameHint(LPCSTR name) { return name ? std::string(name) : std::string(); }
}  // namespace

HRESULT D3DX11GetImageInfoFromFile(LPCSTR srcFile, ID3DX11ThreadPump* pump, D3DX11_IMAGE_INFO* srcInfo,
                                   HRESULT* pHResult)
{
  (void)pump;
  if (!srcFile || !srcInfo)
    return Report(E_INVALIDARG, pHResult);
  Image image;
  return InfoOf(LoadImage(srcFile, kMaxImageSide, &image), image, srcInfo, pHResult);
}

HRESULT D3DX11GetImageInfoFromFile(LPCWSTR srcFile, ID3DX11ThreadPump* pump, D3DX11_IMAGE_INFO* srcInfo,
                                   HRESULT* pHResult)
{
  if (!srcFile)
    return Report(E_INVALIDARG, pHResult);
  return D3DX11GetImageInfoFromFile(d3d11::NarrowPath(srcFile).c_str(), pump, srcInfo, pHResult);
}

HRESULT D3DX11GetImageInfoFromMemory(LPCVOID srcData, SIZE_T srcDataSize, ID3DX11ThreadPump* pump,
                                     D3DX11_IMAGE_INFO* srcInfo, HRESULT* pHResult, LPCSTR name)
{
  (void)pump;
  if (!srcInfo)
    return Report(E_INVALIDARG, pHResult);
  Image image;
  const HRESULT decoded =
      DecodeImage(static_cast<const unsigned char*>(srcData), srcDataSize, NameHint(name), kMaxImageSide, &image);
  return InfoOf(decoded, image, srcInfo, pHResult);
}

HRESULT D3DX11CreateShaderResourceViewFromFile(ID3D11Device* device, LPCSTR srcFile, D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                               ID3DX11ThreadPump* pump, ID3D11ShaderResourceView** view,
                                               HRESULT* pHResult)
{
  (void)loadInfo;
  (void)pump;
  if (view)
    *view = nullptr;
  if (!device || !srcFile || !view)
    return Report(E_INVALIDARG, pHResult);
  Image image;
  return ViewOf(LoadImage(srcFile, kMaxImageSide, &image), image, device, view, pHResult);
}

HRESULT D3DX11CreateShaderResourceViewFromFile(ID3D11Device* device, LPCWSTR srcFile, D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                               ID3DX11ThreadPump* pump, ID3D11ShaderResourceView** view,
                                               HRESULT* pHResult)
{
  if (!srcFile)
  {
    if (view)
      *view = nullptr;
    return Report(E_INVALIDARG, pHResult);
  }
  return D3DX11CreateShaderResourceViewFromFile(device, d3d11::NarrowPath(srcFile).c_str(), loadInfo, pump, view,
                                                pHResult);
}

HRESULT D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* device, LPCVOID srcData, SIZE_T srcDataSize,
                                                 D3DX11_IMAGE_LOAD_INFO* loadInfo, ID3DX11ThreadPump* pump,
                                                 ID3D11ShaderResourceView** view, HRESULT* pHResult, LPCSTR name)
{
  (void)loadInfo;
  (void)pump;
  if (view)
    *view = nullptr;
  if (!device || !view)
    return Report(E_INVALIDARG, pHResult);
  Image image;
  const HRESULT decoded =
      DecodeImage(static_cast<const unsigned char*>(srcData), srcDataSize, NameHint(name), kMaxImageSide, &image);
  return ViewOf(decoded, image, device, view, pHResult);
}
