#include "objects/ScriptHandles.h"

#include <mutex>
#include <unordered_map>

namespace
{
// Storage of gone objects that scripts still hold, with how to free it.
struct Kept
{
  std::mutex lock;
  std::unordered_map<const IRegisterable*, void (*)(void*)> storage;
};

// Never destroyed: handles may be let go by script objects ended at exit.
Kept& KeptStorage()
{
  static auto* kept = new Kept;
  return *kept;
}
}  // namespace

bool ScriptHandles::KeepIfHeld(void* storage, void (*free)(void*))
{
  // The object has ended: only the words of its IRegisterable part, at the
  // start of the storage, are read and written.
  auto* object = static_cast<IRegisterable*>(storage);
  const std::uint32_t word = Word(object);
  if ((word & kCountMask) == 0)
    return false;
  SetWord(object, (word & kCountMask) | kGone);
  Kept& kept = KeptStorage();
  std::lock_guard<std::mutex> guard(kept.lock);
  kept.storage[object] = free;
  return true;
}

void ScriptHandles::AdoptForScripts(IRegisterable* record)
{
  SetWord(record, kOwned);
  AddRef(record);
}

std::size_t ScriptHandles::KeptCount()
{
  Kept& kept = KeptStorage();
  std::lock_guard<std::mutex> guard(kept.lock);
  return kept.storage.size();
}

void ScriptHandles::LastHandleLetGo(IRegisterable* object)
{
  if (Word(object) & kOwned)
  {
    delete object;
    return;
  }
  void (*free)(void*) = nullptr;
  {
    Kept& kept = KeptStorage();
    std::lock_guard<std::mutex> guard(kept.lock);
    auto found = kept.storage.find(object);
    if (found == kept.storage.end())
      return;
    free = found->second;
    kept.storage.erase(found);
  }
  free(object);
}
