#pragma once
// Archive body of the background: its component part and nothing else.

#include "persistence/schema/ArchiveCommon.h"
#include "render/CBackground.h"

template <class Archive>
void serialize(Archive& ar, CBackground& background, const unsigned int version);

BOOST_CLASS_VERSION(CBackground, 1)
BOOST_CLASS_EXPORT_KEY(CBackground)
