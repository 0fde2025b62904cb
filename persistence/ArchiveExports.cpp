#include "persistence/ArchiveExports.h"

// The archive kinds come first: each export below instantiates the pointer
// serializers of every archive kind already included.
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/export.hpp>

#include "persistence/schema/AssetArchive.h"

// The assets, material nodes and collision shapes.
BOOST_CLASS_EXPORT_IMPLEMENT(Texture2D)

void RegisterArchiveExports()
{
    // The registrations are the static objects of this file; nothing to run.
}
