#pragma once
// A std::vector in the library's collection form ("count", "item_version", one
// "item" per entry), read without trusting "count": the library's own reader
// reserves and resizes to the count before reading a single item, so a
// damaged count of a few billion asks for that much memory. Here every item is
// read and appended in turn, and a short file simply ends the loop with the
// library's stream error. What was read before an error stays in the vector.
// Items are default-constructible values or pointers; nothing may point into
// the vector while it is read (it grows as it goes).

#include <type_traits>
#include <vector>

#include <boost/archive/basic_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/traits.hpp>
#include <boost/serialization/version.hpp>

template <class T>
struct ArchiveVector : public boost::serialization::wrapper_traits<const ArchiveVector<T>>
{
  explicit ArchiveVector(std::vector<T>& v) : items(v) {}
  std::vector<T>& items;

  template <class Archive>
  void save(Archive& ar, const unsigned int) const
  {
    const boost::serialization::collection_size_type count(items.size());
    ar << BOOST_SERIALIZATION_NVP(count);
    const boost::serialization::item_version_type item_version(boost::serialization::version<T>::value);
    ar << BOOST_SERIALIZATION_NVP(item_version);
    for (const T& item : items)
      ar << boost::serialization::make_nvp("item", item);
  }

  template <class Archive>
  void load(Archive& ar, const unsigned int)
  {
    boost::serialization::collection_size_type count;
    ar >> BOOST_SERIALIZATION_NVP(count);
    boost::serialization::item_version_type item_version(0);
    if (boost::archive::library_version_type(3) < ar.get_library_version())
      ar >> BOOST_SERIALIZATION_NVP(item_version);
    for (std::size_t i = 0; i < count; ++i)
    {
      // Value-initialised: an item whose element holds nothing (a
      // vertex of class version 0) reads back as zeros.
      T item{};
      try
      {
        ar >> boost::serialization::make_nvp("item", item);
      }
      catch (...)
      {
        // The library hands out an object it made before its body
        // failed, and never frees it: it goes to the vector's owner.
        if constexpr (std::is_pointer_v<T>)
          if (item)
            items.push_back(item);
        throw;
      }
      items.push_back(item);
      ar.reset_object_address(&items.back(), &item);
    }
  }

  BOOST_SERIALIZATION_SPLIT_MEMBER()
};
