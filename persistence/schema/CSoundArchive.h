#pragma once
// Archive body of the sound component.

#include "persistence/schema/ArchiveCommon.h"
#include "services/CSound.h"

template <class Archive>
void serialize(Archive& ar, CSound& sound, const unsigned int version);

BOOST_CLASS_VERSION(CSound, 4)
BOOST_CLASS_EXPORT_KEY(CSound)
