#pragma once
// Archive bodies of the physics component and of its collision shapes. The
// shape is a polymorphic pointer: "OBB", "Circle" and "Box" carry export keys,
// the generic shape has none and is written as no shape at all.

#include <boost/serialization/assume_abstract.hpp>

#include "persistence/schema/ArchiveCommon.h"
#include "physics/Box.h"
#include "physics/CPhysics.h"
#include "physics/Circle.h"
#include "physics/CollisionShape.h"
#include "physics/OBB.h"

template <class Archive>
void serialize(Archive& ar, CPhysics& physics, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, CollisionShape& shape, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, Box& shape, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, Circle& shape, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, OBB& shape, const unsigned int version);

BOOST_SERIALIZATION_ASSUME_ABSTRACT(CollisionShape)
BOOST_CLASS_VERSION(CPhysics, 9)
BOOST_CLASS_VERSION(CollisionShape, 1)
BOOST_CLASS_VERSION(Box, 1)
BOOST_CLASS_VERSION(Circle, 1)
BOOST_CLASS_VERSION(OBB, 1)
BOOST_CLASS_EXPORT_KEY(CPhysics)
BOOST_CLASS_EXPORT_KEY(Box)
BOOST_CLASS_EXPORT_KEY(Circle)
BOOST_CLASS_EXPORT_KEY(OBB)
