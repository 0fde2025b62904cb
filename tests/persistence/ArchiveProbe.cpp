/*
 * Provides the Boost.Serialization export definitions for the two archive probe classes.
 */
#include "ArchiveProbe.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/CheckedXmlIArchive.h"

BOOST_CLASS_EXPORT_IMPLEMENT(ArchiveProbe)
BOOST_CLASS_EXPORT_IMPLEMENT(ArchiveProbeB)
