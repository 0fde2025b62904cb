#pragma once
// Result codes, interface identities and the reference-counted base shared by
// Brivel's Direct3D-shaped graphics layer. The engine's render code is written
// against COM-like interfaces; here they stand on OpenGL 3.3 core.

#include <cstddef>
#include <cstdint>

#include "platform/win32/Win32.h"

// ------------------------------------------------------------- basic types
using HRESULT = std::int32_t;
using FLOAT = float;
using INT = int;
using ULONG = unsigned long;
using UINT8 = std::uint8_t;
using SIZE_T = std::size_t;
using LPCSTR = const char*;
using LPCVOID = const void*;

// ------------------------------------------------------------ result codes
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// A file that is not there or cannot be read.
constexpr HRESULT D3D11_ERROR_FILE_NOT_FOUND = static_cast<HRESULT>(0x887C0002u);
// The data is not what the reader understands (bad image, bad effect file).
constexpr HRESULT D3DX11_ERR_INVALID_DATA = static_cast<HRESULT>(0x88760B59u);
constexpr HRESULT DXGI_ERROR_INVALID_CALL = static_cast<HRESULT>(0x887A0001u);
constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002u);
constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = static_cast<HRESULT>(0x887A0005u);
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Name of a result code ("E_FAIL", ...), or "unknown result" for others.
const char* ResultCodeName(HRESULT hr);

// ------------------------------------------------------ interface identity
// Interfaces are told apart by small numbers instead of GUIDs.
using IID = std::uint32_t;
using REFIID = IID;
constexpr IID IID_IUnknown = 1;
constexpr IID IID_ID3D11Device = 2;
constexpr IID IID_ID3D11DeviceContext = 3;
constexpr IID IID_ID3D11Resource = 4;
constexpr IID IID_ID3D11Buffer = 5;
constexpr IID IID_ID3D11Texture2D = 6;
constexpr IID IID_IDXGIObject = 20;
constexpr IID IID_IDXGIDevice = 21;
constexpr IID IID_IDXGIAdapter = 22;
constexpr IID IID_IDXGIFactory = 23;
constexpr IID IID_IDXGISwapChain = 24;

// ------------------------------------------------------------ base interface
// Every object starts with one reference; Release deletes it at zero.
class IUnknown
{
public:
  // Hands out another interface of the same object (with a new reference), or
  // E_NOINTERFACE and a null pointer.
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  virtual ~IUnknown() = default;
};

// Releases a pointer when it is not null and sets it to null.
template <typename T>
inline void ReleaseCOM(T*& p)
{
  if (p)
  {
    p->Release();
    p = nullptr;
  }
}

// ------------------------------------------------------------------- blobs
// A block of bytes handed back by the compiler (code or messages).
class ID3D10Blob : public IUnknown
{
public:
  virtual void* GetBufferPointer() = 0;
  virtual SIZE_T GetBufferSize() = 0;
};
using ID3DBlob = ID3D10Blob;
using LPD3D10BLOB = ID3D10Blob*;

// A new blob holding a copy of the bytes (S_OK), for tests and the layer itself.
HRESULT D3DCreateBlob(SIZE_T size, ID3D10Blob** blob);
