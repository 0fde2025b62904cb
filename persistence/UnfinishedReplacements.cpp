#include "persistence/UnfinishedReplacements.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>

struct UnfinishedReplacements::Entry
{
  // Read by a handler at any moment: set only once the name is whole.
  std::atomic<bool> listed{false};
  std::unique_ptr<char[]> name;
  size_t capacity = 0;
  Entry* next = nullptr;
};

namespace
{
// Entries are added at the head and never taken out or freed: a handler may
// be walking the list whenever it runs.
std::atomic<UnfinishedReplacements::Entry*> gHead{nullptr};
// Listing and striking off from several threads at once.
std::mutex gListing;
}  // namespace

UnfinishedReplacements::Entry* UnfinishedReplacements::List(const std::string& temporary)
{
  const std::lock_guard<std::mutex> lock(gListing);
  Entry* entry = nullptr;
  for (Entry* e = gHead.load(); e != nullptr && entry == nullptr; e = e->next)
    if (!e->listed.load() && e->capacity > temporary.size())
      entry = e;
  if (entry == nullptr)
  {
    // Linked while not listed yet: a handler passes over it until its name is whole.
    auto made = std::make_unique<Entry>();
    made->capacity = temporary.size() + 1;
    made->name = std::make_unique<char[]>(made->capacity);
    made->next = gHead.load();
    entry = made.release();
    gHead.store(entry);
  }
  std::memcpy(entry->name.get(), temporary.c_str(), temporary.size() + 1);
  entry->listed.store(true);
  return entry;
}

void UnfinishedReplacements::StrikeOff(Entry* entry)
{
  if (entry != nullptr)
    entry->listed.store(false);
}

size_t UnfinishedReplacements::RemoveAll() noexcept
{
  size_t removed = 0;
  for (Entry* e = gHead.load(); e != nullptr; e = e->next)
    if (e->listed.exchange(false) && ::unlink(e->name.get()) == 0)
      ++removed;
  return removed;
}

size_t UnfinishedReplacements::Count() noexcept
{
  size_t count = 0;
  for (Entry* e = gHead.load(); e != nullptr; e = e->next)
    if (e->listed.load())
      ++count;
  return count;
}
