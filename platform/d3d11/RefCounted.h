#pragma once
// The reference count and interface lookup every object of the graphics layer
// shares (layer-internal).

#include "platform/d3d11/D3DCommon.h"

#include <atomic>
#include <initializer_list>

namespace d3d11
{

// Reference count shared by every object of the layer.
template <typename Interface>
class RefCounted : public Interface
{
public:
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override
  {
    ULONG left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }

private:
  std::atomic<ULONG> mRefs{1};
};

// The usual QueryInterface: hands out `self` with a new reference when riid is
// one of the identities the object answers to.
template <typename Interface>
HRESULT QuerySelf(Interface* self, REFIID riid, std::initializer_list<IID> answers, void** object)
{
  if (!object)
    return E_POINTER;
  for (IID id : answers)
    if (riid == id)
    {
      self->AddRef();
      *object = self;
      return S_OK;
    }
  *object = nullptr;
  return E_NOINTERFACE;
}

}  // namespace d3d11
