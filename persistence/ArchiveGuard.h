#pragma once
// The per-member rule of every archive body: each member is read or written in
// a guard of its own. An archive error (the library's archive exception or its
// XML kind) is logged with the library's own text at level 0 and the body goes
// on with the next member; any other exception passes through.

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/nvp.hpp>

#include "core/Log.h"

// Member errors caught on this thread so far: a writer compares the count
// before and after to tell whether everything went into the file.
inline thread_local unsigned long gArchiveMemberErrors = 0;

template <class Archive, class T>
bool ArchiveMember(Archive& ar, const char* name, T& value)
{
  try
  {
    ar& boost::serialization::make_nvp(name, value);
    return true;
  }
  catch (const boost::archive::archive_exception& e)
  {
    ++gArchiveMemberErrors;
    Log(0, e.what());
    return false;
  }
}

// Version gates, named as the bodies' tables write them.
constexpr bool GateFrom(unsigned version, unsigned n) { return version >= n; }
constexpr bool GateUpTo(unsigned version, unsigned n) { return version <= n; }
constexpr bool GateOnly(unsigned version, unsigned n) { return version == n; }
