/*
 * Archives a background as nothing but its component part, held in the element named "Component".
 */
#include "persistence/schema/CBackgroundArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ObjectArchives.h"

template <class Archive>
void serialize(Archive& ar, CBackground& background, const unsigned int)
{
  ArchiveBase<Component>(ar, "Component", background);
}

BRIVEL_ARCHIVE_BODY(CBackground)
