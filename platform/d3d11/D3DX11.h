#pragma once
// D3DX11-shaped helpers: image information and textures from image files
// (.png, .jpg, .bmp, .tga through stb_image) and effect compilation from .fx
// files in this engine's effect format.
//
// Paths come narrow or wide; a wide path is narrowed one character to one
// byte, undoing the byte-by-byte widening the engine does. The FromFile forms
// open the name as it stands and serve tools and tests; the engine reads its
// game files through its checked reader and hands the bytes to the
// FromMemory forms.

#include "platform/d3d11/D3D11.h"

#include <string>

class ID3DX11ThreadPump;  // never used: always pass null
class ID3D10Include;      // never used: always pass null
using LPD3D10INCLUDE = ID3D10Include*;

struct D3D10_SHADER_MACRO
{
  LPCSTR Name;
  LPCSTR Definition;
};

enum D3DX11_IMAGE_FILE_FORMAT : UINT
{
  D3DX11_IFF_BMP = 0,
  D3DX11_IFF_JPG = 1,
  D3DX11_IFF_PNG = 3,
  D3DX11_IFF_TGA = 100,  // a code of our own
};

struct D3DX11_IMAGE_INFO
{
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT ArraySize;
  UINT MipLevels;
  UINT MiscFlags;
  DXGI_FORMAT Format;
  D3D11_RESOURCE_DIMENSION ResourceDimension;
  D3DX11_IMAGE_FILE_FORMAT ImageFileFormat;
};

struct D3DX11_IMAGE_LOAD_INFO;  // never used: always pass null

// Width and height of an image file. D3D11_ERROR_FILE_NOT_FOUND when the file
// cannot be opened; D3DX11_ERR_INVALID_DATA for an empty, truncated, corrupt or
// unknown file. pHResult, when given, receives the result too.
HRESULT D3DX11GetImageInfoFromFile(LPCSTR srcFile, ID3DX11ThreadPump* pump, D3DX11_IMAGE_INFO* srcInfo,
                                   HRESULT* pHResult);
HRESULT D3DX11GetImageInfoFromFile(LPCWSTR srcFile, ID3DX11ThreadPump* pump, D3DX11_IMAGE_INFO* srcInfo,
                                   HRESULT* pHResult);
inline HRESULT D3DX11GetImageInfoFromFileW(LPCWSTR srcFile, ID3DX11ThreadPump* pump, D3DX11_IMAGE_INFO* srcInfo,
                                           HRESULT* pHResult)
{
  return D3DX11GetImageInfoFromFile(srcFile, pump, srcInfo, pHResult);
}

// An RGBA8 texture (one mip level, shader-resource bind) and its view from an
// image file. Failures as above, plus E_INVALIDARG for a null device or an
// image larger than the device allows; *view stays null on failure.
HRESULT D3DX11CreateShaderResourceViewFromFile(ID3D11Device* device, LPCSTR srcFile, D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                               ID3DX11ThreadPump* pump, ID3D11ShaderResourceView** view,
                                               HRESULT* pHResult);
HRESULT D3DX11CreateShaderResourceViewFromFile(ID3D11Device* device, LPCWSTR srcFile, D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                               ID3DX11ThreadPump* pump, ID3D11ShaderResourceView** view,
                                               HRESULT* pHResult);
inline HRESULT D3DX11CreateShaderResourceViewFromFileW(ID3D11Device* device, LPCWSTR srcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* loadInfo, ID3DX11ThreadPump* pump,
                                                       ID3D11ShaderResourceView** view, HRESULT* pHResult)
{
  return D3DX11CreateShaderResourceViewFromFile(device, srcFile, loadInfo, pump, view, pHResult);
}

// The same from an image already in memory (as a game file is read). A TGA has
// no signature and is told by its name's ending: `name`, when given, is the
// file the bytes came from (an extra argument of ours; the rest is as D3DX11's).
HRESULT D3DX11GetImageInfoFromMemory(LPCVOID srcData, SIZE_T srcDataSize, ID3DX11ThreadPump* pump,
                                     D3DX11_IMAGE_INFO* srcInfo, HRESULT* pHResult, LPCSTR name = nullptr);
HRESULT D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* device, LPCVOID srcData, SIZE_T srcDataSize,
                                                 D3DX11_IMAGE_LOAD_INFO* loadInfo, ID3DX11ThreadPump* pump,
                                                 ID3D11ShaderResourceView** view, HRESULT* pHResult,
                                                 LPCSTR name = nullptr);

// Compiles an effect file. The profile must be "fx_5_0" (others:
// E_INVALIDARG); defines, include handler and entry point are ignored.
// *shader receives the compiled code for D3DX11CreateEffectFromMemory.
// *errorMsgs receives the compiler's messages, warnings included, as
// "file(line): error|warning: text" lines ending in a zero byte, or null when
// there are none. When a GL context is current every pass is also compiled and
// linked by GL so its messages are reported here. Failures: file not readable
// D3D11_ERROR_FILE_NOT_FOUND, errors in the file D3DX11_ERR_INVALID_DATA (no code).
HRESULT D3DX11CompileFromFile(LPCSTR srcFile, const D3D10_SHADER_MACRO* defines, LPD3D10INCLUDE include,
                              LPCSTR functionName, LPCSTR profile, UINT flags1, UINT flags2, ID3DX11ThreadPump* pump,
                              ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* pHResult);
HRESULT D3DX11CompileFromFile(LPCWSTR srcFile, const D3D10_SHADER_MACRO* defines, LPD3D10INCLUDE include,
                              LPCSTR functionName, LPCSTR profile, UINT flags1, UINT flags2, ID3DX11ThreadPump* pump,
                              ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* pHResult);
inline HRESULT D3DX11CompileFromFileW(LPCWSTR srcFile, const D3D10_SHADER_MACRO* defines, LPD3D10INCLUDE include,
                                      LPCSTR functionName, LPCSTR profile, UINT flags1, UINT flags2,
                                      ID3DX11ThreadPump* pump, ID3D10Blob** shader, ID3D10Blob** errorMsgs,
                                      HRESULT* pHResult)
{
  return D3DX11CompileFromFile(srcFile, defines, include, functionName, profile, flags1, flags2, pump, shader,
                               errorMsgs, pHResult);
}

// Compiles an effect already in memory, as D3DX11CompileFromFile does a file;
// `fileName` names it in the messages.
HRESULT D3DX11CompileFromMemory(LPCSTR srcData, SIZE_T srcDataLen, LPCSTR fileName, const D3D10_SHADER_MACRO* defines,
                                LPD3D10INCLUDE include, LPCSTR functionName, LPCSTR profile, UINT flags1, UINT flags2,
                                ID3DX11ThreadPump* pump, ID3D10Blob** shader, ID3D10Blob** errorMsgs,
                                HRESULT* pHResult);

namespace d3d11
{
// Direct3D 11's largest 2D texture side; images beyond it are refused before
// they are decoded (the device may allow less).
constexpr UINT kMaxImageSide = 16384;
// The narrow form of a path widened byte by byte.
std::string NarrowPath(LPCWSTR path);
// False for a JPEG whose Huffman tables declare more than the 256 codes a
// table holds: the image decoder would write past its tables. Anything else
// (other formats, truncated files) is left to the decoder's own checks.
bool JpegHuffmanTablesFit(const unsigned char* data, std::size_t size);
}  // namespace d3d11
