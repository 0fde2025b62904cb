#include "script/ScriptValueSize.h"

#include <angelscript.h>
#include <scriptany.h>
#include <scriptarray.h>
#include <scripthandle.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "objects/QuarnString.h"

using namespace AngelScript;

namespace
{
// What an `any` holds, read in place: copying it out to measure it would
// take the memory being measured.
struct AnyContents : CScriptAny
{
  static void* Object(const CScriptAny& any) { return (any.*(&AnyContents::value)).valueObj; }
};

// An array's capacity, which `reserve` or a shrinking `resize` leave above
// its length. The array keeps it in the word two before its elements, the
// length in the word before them; the capacity is believed only when that
// length agrees with the array's own, else the length alone counts.
asUINT ArrayCapacity(CScriptArray& array)
{
  const asUINT length = array.GetSize();
  const auto* elements = static_cast<const unsigned char*>(array.GetBuffer());
  if (!elements)
    return length;
  asDWORD words[2];
  std::memcpy(words, elements - sizeof(words), sizeof(words));
  return words[1] == length && words[0] >= length ? words[0] : length;
}

std::size_t StringBytes(const std::string& text)
{
  // Short strings live inside the object; longer ones own capacity + 1 bytes.
  const std::size_t inside = std::string().capacity();
  return sizeof(std::string) + (text.capacity() > inside ? text.capacity() + 1 : 0);
}

class Walk
{
public:
  Walk(asIScriptEngine* engine, std::size_t limit) : mEngine(engine), mLimit(limit) {}

  std::size_t Run(const void* address, int typeId)
  {
    if (!(typeId & asTYPEID_MASK_OBJECT))
      return mEngine->GetSizeOfPrimitiveType(typeId);
    Push(address, typeId);
    while (!mPending.empty() && mTotal <= mLimit)
    {
      Pending& top = mPending.back();
      if (top.array)
      {
        NextElement(top);
        continue;
      }
      const Pending next = top;
      mPending.pop_back();
      Visit(next.object, next.type);
    }
    return mTotal;
  }

private:
  // An object to visit, or an array whose elements from `next` on are still
  // to be queued. Elements are queued one at a time, each visited before the
  // next is queued, so the walk's own memory stays small however long the
  // array is.
  struct Pending
  {
    void* object = nullptr;
    asITypeInfo* type = nullptr;
    CScriptArray* array = nullptr;
    asUINT next = 0;
  };

  void NextElement(Pending& cursor)
  {
    CScriptArray* array = cursor.array;
    if (cursor.next >= array->GetSize())
    {
      mPending.pop_back();
      return;
    }
    const asUINT index = cursor.next++;
    Push(array->At(index), array->GetElementTypeId());  // may move `cursor`
  }

  // Queues the object that a value of `typeId` at `address` is or refers to.
  void Push(const void* address, int typeId)
  {
    if (!address || !(typeId & asTYPEID_MASK_OBJECT))
      return;
    void* object = (typeId & asTYPEID_OBJHANDLE) ? *static_cast<void* const*>(address) : const_cast<void*>(address);
    PushObject(object, mEngine->GetTypeInfoById(typeId));
  }

  void PushObject(void* object, asITypeInfo* type)
  {
    if (object && type && mSeen.insert(object).second)
      mPending.push_back({object, type, nullptr, 0});
  }

  void Visit(void* object, asITypeInfo* type)
  {
    const asDWORD flags = type->GetFlags();
    if (flags & asOBJ_SCRIPT_OBJECT)
      return VisitScriptObject(*static_cast<asIScriptObject*>(object), type);
    if (flags & asOBJ_FUNCDEF)
      return VisitFunction(*static_cast<asIScriptFunction*>(object));
    const std::string name = type->GetName();
    if (name == "array")
      return VisitArray(*static_cast<CScriptArray*>(object));
    if (name == "string")
      mTotal += StringBytes(*static_cast<const std::string*>(object));
    else if (name == "any")
    {
      const auto& any = *static_cast<const CScriptAny*>(object);
      mTotal += sizeof(CScriptAny);
      PushObject(AnyContents::Object(any), mEngine->GetTypeInfoById(any.GetTypeId()));
    }
    else if (name == "ref")
    {
      auto& handle = *static_cast<CScriptHandle*>(object);
      mTotal += sizeof(CScriptHandle);
      PushObject(handle.GetRef(), handle.GetType());
    }
    else if (name == "QuarnString")
      mTotal += sizeof(QuarnString) + static_cast<const QuarnString*>(object)->capacity;
    else
      mTotal += type->GetSize();  // the engine's own types own nothing a script can grow
  }

  void VisitScriptObject(asIScriptObject& object, asITypeInfo* type)
  {
    mTotal += type->GetSize();
    for (asUINT i = 0; i < object.GetPropertyCount(); ++i)
      Push(object.GetAddressOfProperty(i), object.GetPropertyTypeId(i));
  }

  void VisitFunction(asIScriptFunction& function)
  {
    mTotal += sizeof(void*);
    PushObject(function.GetDelegateObject(), function.GetDelegateObjectType());
  }

  void VisitArray(CScriptArray& array)
  {
    const int elementType = array.GetElementTypeId();
    const std::size_t elementSize =
        (elementType & asTYPEID_MASK_OBJECT) ? sizeof(void*) : mEngine->GetSizeOfPrimitiveType(elementType);
    mTotal += sizeof(CScriptArray) + static_cast<std::size_t>(ArrayCapacity(array)) * elementSize;
    if (elementType & asTYPEID_MASK_OBJECT)
      mPending.push_back({nullptr, nullptr, &array, 0});
  }

  asIScriptEngine* mEngine;
  std::size_t mLimit;
  std::size_t mTotal = 0;
  std::vector<Pending> mPending;
  std::unordered_set<const void*> mSeen;
};
}  // namespace

std::size_t ScriptValueSize::Of(asIScriptEngine* engine, const void* address, int typeId, std::size_t limit)
{
  if (!engine)
    return 0;
  return Walk(engine, limit).Run(address, typeId);
}
