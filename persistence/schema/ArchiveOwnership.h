#pragma once
// Who owns what an archive hands out. The library records every object it
// writes or reads by address for the life of the archive, and never deletes
// what it created; these helpers live exactly as long as the archive.
//
// ClaimOnce: an owning pointer read from a file takes its object only the
// first time; a damaged file can name one object from two owners, and the
// second would free it again.
// NoteHeldByValue / HeldByValue: objects read as members of others (a
// renderer's material), which pointers read later may refer to without owning.
// DeleteWithArchive: an object that must go, but whose address the archive
// still holds (it may be written or referred to again), is deleted when the
// archive is.

#include <memory>
#include <unordered_set>
#include <vector>

namespace ArchiveOwnership
{

struct Claimed
{
  std::unordered_set<const void*> objects;
};

struct Held
{
  std::unordered_set<const void*> objects;
};

struct Doomed
{
  std::vector<std::shared_ptr<void>> objects;
};

// The archive's one helper of this kind (the library finds helpers by an
// address alone: one per helper kind).
template <class Helper, class Archive>
Helper& HelperOf(Archive& ar)
{
  static char key;
  return ar.template get_helper<Helper>(&key);
}

template <class Archive>
bool ClaimOnce(Archive& ar, const void* object)
{
  return HelperOf<Claimed>(ar).objects.insert(object).second;
}

template <class Archive>
void NoteHeldByValue(Archive& ar, const void* object)
{
  HelperOf<Held>(ar).objects.insert(object);
}

template <class Archive>
bool HeldByValue(Archive& ar, const void* object)
{
  return HelperOf<Held>(ar).objects.count(object) != 0;
}

template <class Archive, class T>
void DeleteWithArchive(Archive& ar, T* object)
{
  if (object)
    HelperOf<Doomed>(ar).objects.emplace_back(object);
}

}  // namespace ArchiveOwnership
