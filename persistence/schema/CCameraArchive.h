#pragma once
// Archive body of the camera. The element order is the file's, not the order
// in which the class declares its members.

#include "persistence/schema/ArchiveCommon.h"
#include "render/CCamera.h"

template <class Archive>
void serialize(Archive& ar, CCamera& camera, const unsigned int version);

BOOST_CLASS_VERSION(CCamera, 3)
BOOST_CLASS_EXPORT_KEY(CCamera)
