#pragma once
// What every archive body of the schema needs: the member guard, names,
// base parts, versions, export keys and the primitive kinds.

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include "persistence/ArchiveGuard.h"
#include "persistence/CheckedXmlIArchive.h"
// How a component read through a pointer is built must be seen wherever its
// pointer reader is compiled.
#include "persistence/ObjectArchives.h"

// A base part: one element named after the base class, outside every guard.
template <class Base, class Archive, class Derived>
void ArchiveBase(Archive& ar, const char* name, Derived& object)
{
  ar& boost::serialization::make_nvp(name, boost::serialization::base_object<Base>(object));
}

// A member archived as another type than it is held in (an enum as int, a
// vector as a colour): written from a copy, read into one and stored back even
// when the step fails, so a value stored before a late error (a wrong end tag)
// is kept, as for a member archived directly.
template <class Stored, class Archive, class Held>
bool ArchiveMemberAs(Archive& ar, const char* name, Held& value)
{
  Stored stored = static_cast<Stored>(value);
  const bool ok = ArchiveMember(ar, name, stored);
  if constexpr (Archive::is_loading::value)
    value = static_cast<Held>(stored);
  return ok;
}

// Body definitions live in the schema's .cpp files and are compiled once for
// each archive kind the engine opens: the engine's own checked reader, and the
// library's plain reader and writer.
#define BRIVEL_ARCHIVE_BODY(T)                                                                                  \
  template void serialize<CheckedXmlIArchive>(CheckedXmlIArchive&, T&, const unsigned int);                     \
  template void serialize<boost::archive::xml_iarchive>(boost::archive::xml_iarchive&, T&, const unsigned int); \
  template void serialize<boost::archive::xml_oarchive>(boost::archive::xml_oarchive&, T&, const unsigned int);
