#pragma once
// A std::vector member read item by item. The library's own vector reader
// sizes the vector to the count in the file before reading any item, so a
// file that claims billions of items allocates gigabytes; this reader grows
// the vector only as items actually arrive. The element form is the
// library's ("count", "item_version", one "item" each), so files do not
// change: like the library's vector it carries class information (version 0,
// untracked) at its first element, and writing goes through the library's
// own vector writer. Read a given vector type through this wrapper only, so
// its class number means one reader within an archive.
//
//   ArchiveMember(ar, "mComponents", BoundedVector(object.mComponents));

#include <algorithm>
#include <vector>

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/vector.hpp>

#include "persistence/ArchiveGuard.h"

template <class T>
struct BoundedVectorRef
{
  std::vector<T>& items;
};

template <class T>
BoundedVectorRef<T> BoundedVector(std::vector<T>& items)
{
  return BoundedVectorRef<T>{items};
}

// Overload so that ArchiveMember can take the wrapper as a temporary.
template <class Archive, class T>
bool ArchiveMember(Archive& ar, const char* name, BoundedVectorRef<T>&& ref)
{
  return ArchiveMember(ar, name, ref);
}

namespace boost
{
namespace serialization
{

template <class T>
struct implementation_level<BoundedVectorRef<T>>
{
  typedef mpl::integral_c_tag tag;
  typedef mpl::int_<object_class_info> type;
  BOOST_STATIC_CONSTANT(int, value = object_class_info);
};

template <class T>
struct tracking_level<BoundedVectorRef<T>>
{
  typedef mpl::integral_c_tag tag;
  typedef mpl::int_<track_never> type;
  BOOST_STATIC_CONSTANT(int, value = track_never);
};

template <class Archive, class T>
void save(Archive& ar, const BoundedVectorRef<T>& ref, const unsigned int version)
{
  boost::serialization::save(ar, static_cast<const std::vector<T>&>(ref.items), version);
}

template <class Archive, class T>
void load(Archive& ar, BoundedVectorRef<T>& ref, const unsigned int)
{
  collection_size_type count;
  item_version_type itemVersion(0);
  ar >> make_nvp("count", count);
  const library_version_type libraryVersion(ar.get_library_version());
  if (library_version_type(3) < libraryVersion)
    ar >> make_nvp("item_version", itemVersion);
  std::vector<T>& items = ref.items;
  items.clear();
  items.reserve(std::min<std::size_t>(count, 1024));
  for (std::size_t i = 0; i < count; ++i)
  {
    items.emplace_back();
    ar >> make_nvp("item", items.back());
  }
}

template <class Archive, class T>
void serialize(Archive& ar, BoundedVectorRef<T>& ref, const unsigned int version)
{
  split_free(ar, ref, version);
}

}  // namespace serialization
}  // namespace boost
