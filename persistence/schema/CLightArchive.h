#pragma once
// Archive bodies of the light and of the light record it keeps by value.

#include "persistence/schema/ArchiveCommon.h"
#include "render/CLight.h"
#include "render/LightProperties.h"

template <class Archive>
void serialize(Archive& ar, CLight& light, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, LightProperties& record, const unsigned int version);

BOOST_CLASS_VERSION(CLight, 1)
BOOST_CLASS_VERSION(LightProperties, 1)
BOOST_CLASS_EXPORT_KEY(CLight)
