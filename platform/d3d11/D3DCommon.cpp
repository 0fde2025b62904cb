/*
 * Turns result codes into names for messages and makes byte blobs: D3DCreateBlob allocates a Blob
 * of the asked size, and the caller reaches its bytes through GetBufferPointer and GetBufferSize.
 */
#include "platform/d3d11/D3DCommon.h"

#include "platform/d3d11/RefCounted.h"

#include <cstring>
#include <vector>

const char* ResultCodeName(HRESULT hr)
{
  switch (hr)
  {
    case S_OK:
      return "S_OK";
    case S_FALSE:
      return "S_FALSE";
    case E_NOTIMPL:
      return "E_NOTIMPL";
    case E_NOINTERFACE:
      return "E_NOINTERFACE";
    case E_POINTER:
      return "E_POINTER";
    case E_FAIL:
      return "E_FAIL";
    case E_OUTOFMEMORY:
      return "E_OUTOFMEMORY";
    case E_INVALIDARG:
      return "E_INVALIDARG";
    case D3D11_ERROR_FILE_NOT_FOUND:
      return "D3D11_ERROR_FILE_NOT_FOUND";
    case D3DX11_ERR_INVALID_DATA:
      return "D3DX11_ERR_INVALID_DATA";
    case DXGI_ERROR_INVALID_CALL:
      return "DXGI_ERROR_INVALID_CALL";
    case DXGI_ERROR_NOT_FOUND:
      return "DXGI_ERROR_NOT_FOUND";
    case DXGI_ERROR_DEVICE_REMOVED:
      return "DXGI_ERROR_DEVICE_REMOVED";
    case DXGI_ERROR_UNSUPPORTED:
      return "DXGI_ERROR_UNSUPPORTED";
    // Any code not listed above lands here, including success codes other than S_OK and S_FALSE.
    default:
      return "unknown result";
  }
}

namespace
{
class Blob final : public d3d11::RefCounted<ID3D10Blob>
{
public:
  // The vector starts as size zero bytes; a size of 0 leaves it empty, and data() may then be
  // null.
  explicit Blob(SIZE_T size) : mBytes(size) {}
  HRESULT QueryInterface(REFIID riid, void** object) override
  {
    return d3d11::QuerySelf(this, riid, {IID_IUnknown}, object);
  }
  void* GetBufferPointer() override { return mBytes.data(); }
  SIZE_T GetBufferSize() override { return mBytes.size(); }

private:
  std::vector<unsigned char> mBytes;
};
}  // namespace

HRESULT D3DCreateBlob(SIZE_T size, ID3D10Blob** blob)
{
  // A null out-pointer allocates nothing.
  if (!blob)
    return E_POINTER;
  *blob = new Blob(size);
  return S_OK;
}
