/*
 * Converts asset handles to and from text. A handle is written as its id; it is read back by
 * taking the leading decimal number of the text and asking the asset manager, through a
 * member-function pointer fixed per asset kind, for a handle with that id. The three concrete
 * classes only pick the type name and that maker, and the three New functions hand start-up a heap
 * converter of each.
 */
#include "objects/GVM_AssetHandles.h"

#include <sstream>

#include "render/Mesh.h"
#include "services/AssetHandle.h"
#include "services/AssetManager.h"
#include "services/Sound.h"
#include "services/Texture2D.h"

namespace
{

// The leading decimal number of the text, 0 when there is none.
uint32_t LeadingId(const std::string& text)
{
  std::istringstream in(text);
  uint32_t id = 0;
  // A failed read forces 0: "abc" gives 0, "12abc" gives 12, and an overflowing "99999999999"
  // would otherwise leave the type's maximum.
  if (!(in >> id))
    id = 0;
  return id;
}

template <class T>
class HandleModel : public GUIViewModel
{
public:
  using Maker = AssetHandle<T> (AssetManager::*)(uint32_t);
  HandleModel(const char* name, Maker maker) : GUIViewModel(name, sizeof(AssetHandle<T>)), mMaker(maker) {}

  std::string ToString(const void* value) override
  {
    LastConversionSucceeded = true;
    return UnsignedToString(static_cast<const AssetHandle<T>*>(value)->mId);
  }
  void* FromString(std::string text) override
  {
    LastConversionSucceeded = true;
    // Both conversions report success, so an unreadable text yields the handle for id 0 rather
    // than a failure.
    return new AssetHandle<T>((AssetManager::GetInstance()->*mMaker)(LeadingId(text)));
  }
  void Delete(void* value) override { delete static_cast<AssetHandle<T>*>(value); }
  // The field gives its old use back before it takes the new asset.
  bool AssignTo(void* field, const void* value) override
  {
    auto* handle = static_cast<AssetHandle<T>*>(field);
    // Release comes before the overwrite: assigning first would lose the old handle and its use
    // would never be given back.
    AssetManager::GetInstance()->Release(*handle);
    *handle = *static_cast<const AssetHandle<T>*>(value);
    return true;
  }
  bool OwnsMemory() const override { return true; }

private:
  Maker mMaker;
};

}  // namespace

namespace TypeMVC
{
namespace GUIView
{
class GVM_AssetHandleMesh : public HandleModel<Mesh>
{
public:
  GVM_AssetHandleMesh() : HandleModel("AssetHandleMesh", &AssetManager::MakeMeshHandle) {}
};
class GVM_AssetHandleSound : public HandleModel<Sound>
{
public:
  GVM_AssetHandleSound() : HandleModel("AssetHandleSound", &AssetManager::MakeSoundHandle) {}
};
class GVM_AssetHandleTexture2D : public HandleModel<Texture2D>
{
public:
  GVM_AssetHandleTexture2D() : HandleModel("AssetHandleTexture2D", &AssetManager::MakeTextureHandle) {}
};
}  // namespace GUIView
}  // namespace TypeMVC

GUIViewModel* NewMeshHandleModel() { return new TypeMVC::GUIView::GVM_AssetHandleMesh(); }
GUIViewModel* NewSoundHandleModel() { return new TypeMVC::GUIView::GVM_AssetHandleSound(); }
GUIViewModel* NewTexture2DHandleModel() { return new TypeMVC::GUIView::GVM_AssetHandleTexture2D(); }
