/*
 * Archives the state machine controller as its component part alone; the class version is never
 * consulted.
 */
#include "persistence/schema/CStateMachineControllerArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ObjectArchives.h"

template <class Archive>
void serialize(Archive& ar, CStateMachineController& controller, const unsigned int)
{
  ArchiveBase<Component>(ar, "Component", controller);
}

BRIVEL_ARCHIVE_BODY(CStateMachineController)
