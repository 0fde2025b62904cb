#pragma once
// How the engine's reader (CheckedXmlIArchive) reads a std::vector or a
// std::list: in the library's own form, as the library writes it ("count",
// "item_version", one "item" each, under the container's class information),
// but without trusting "count". The library's own readers size the container
// to the count before reading a single item, so a damaged count of a few
// billion asks for that much memory; here each item is read and appended in
// turn, and a short file simply ends the loop with the library's stream error.
// What was read before an error stays in the container.
//
// Bodies archive their lists as plain std::vector and std::list members: the
// writer is the library's own, and the class a list takes in a file (and so
// every class number after it) is the library's. These overloads are picked
// over the library's for this archive alone, wherever it reads a list, because
// every file that reads through it includes this header with the archive.

#include <algorithm>
#include <cstddef>
#include <list>
#include <type_traits>
#include <vector>

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/tracking.hpp>

class CheckedXmlIArchive;

namespace brivel_archive
{
// "count", and "item_version" where the file's library version has one.
template <class Archive>
std::size_t ReadCollectionHead(Archive& ar)
{
  boost::serialization::collection_size_type count;
  ar >> boost::serialization::make_nvp("count", count);
  boost::serialization::item_version_type itemVersion(0);
  if (boost::serialization::library_version_type(3) < ar.get_library_version())
    ar >> boost::serialization::make_nvp("item_version", itemVersion);
  return count;
}

// Enough room for any list a real file holds; more grows as items arrive.
constexpr std::size_t kReserveLimit = 1024;
}  // namespace brivel_archive

// Found by argument-dependent lookup through the archive's own namespace, and
// more specialised than the library's loaders for any archive.
template <class T, class Allocator>
requires(!std::is_same_v<T, bool>) void load(CheckedXmlIArchive& ar, std::vector<T, Allocator>& items,
                                             const unsigned int)
{
  // A value read into place would move when the vector grows, leaving the
  // library a stale address for an object it tracks.
  static_assert(
      std::is_pointer_v<T> || boost::serialization::tracking_level<T>::value != boost::serialization::track_always,
      "tracked values are not kept in archived vectors");
  const std::size_t count = brivel_archive::ReadCollectionHead(ar);
  items.clear();
  items.reserve(std::min(count, brivel_archive::kReserveLimit));
  for (std::size_t i = 0; i < count; ++i)
  {
    // Value-initialised: an item whose element holds nothing (a vertex of
    // class version 0) reads back as zeros. A pointer the library set before
    // its object's body failed stays in the vector, for its owner to free.
    items.emplace_back();
    ar >> boost::serialization::make_nvp("item", items.back());
  }
}

template <class T, class Allocator>
void load(CheckedXmlIArchive& ar, std::list<T, Allocator>& items, const unsigned int)
{
  const std::size_t count = brivel_archive::ReadCollectionHead(ar);
  items.clear();
  for (std::size_t i = 0; i < count; ++i)
  {
    // A list's items stay where they are read, tracked or not.
    items.emplace_back();
    ar >> boost::serialization::make_nvp("item", items.back());
  }
}
