#pragma once
// Archive bodies of the object model: the script reference count, the game
// object, the shared component part and the transform. Every other component
// body starts with the "Component" part written here.
//
// A game object writes its "transform" (through a CTransform pointer) before
// "mComponents", so the transform becomes known to the archive without an
// export key and its entry in the component list is a reference to it. The
// order is part of the file format.

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "objects/CTransform.h"
#include "objects/Component.h"
#include "objects/GameObject.h"
#include "objects/IRegisterable.h"
#include "persistence/ArchiveGuard.h"
#include "persistence/LoadSession.h"
#include "persistence/ValueArchives.h"
#include "persistence/schema/ComponentOrder.h"

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Component)
BOOST_CLASS_VERSION(IRegisterable, 1)
BOOST_CLASS_VERSION(GameObject, 3)
BOOST_CLASS_VERSION(Component, 3)
BOOST_CLASS_VERSION(CTransform, 1)

namespace boost
{
namespace serialization
{

// Objects the library creates for a pointer are noted the moment they are
// built: a body that fails before its first member still leaves an object
// the read has to free.
template <class Archive>
void load_construct_data(Archive&, GameObject* g, const unsigned int)
{
  ::new (g) GameObject();
  LoadSession::Note(g);
}

template <class Archive>
void load_construct_data(Archive&, CTransform* t, const unsigned int)
{
  ::new (t) CTransform();
  LoadSession::Note(t);
}

// Every other component alike: a component whose body fails before its
// "Component" part (a lookup table's entry, say) is otherwise lost.
template <class Archive, class T>
requires std::is_base_of_v<Component, T>
void load_construct_data(Archive&, T* c, const unsigned int)
{
  ::new (c) T();
  LoadSession::Note(static_cast<Component*>(c));
}

template <class Archive>
void serialize(Archive& ar, IRegisterable& r, const unsigned int version)
{
  // The count is archived unsigned; the value read (or kept) goes back in.
  uint32_t count = static_cast<uint32_t>(r.as_ref_count);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "as_ref_count", count);
  if (Archive::is_loading::value)
    r.as_ref_count = static_cast<int>(count);
}

template <class Archive>
void serialize(Archive& ar, GameObject& g, const unsigned int version)
{
  if (Archive::is_loading::value)
    LoadSession::Note(&g);
  ar& make_nvp("IRegisterable", base_object<IRegisterable>(g));
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mName", g.mName);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "transform", g.transform);
  if (Archive::is_saving::value)
    ArrangeComponentsForArchive(g);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mComponents", g.mComponents);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mComponentLookupTable", g.mComponentLookupTable);
  if (GateFrom(version, 2))
    ArchiveMember(ar, "mParent", g.mParent);
  if (GateFrom(version, 2))
    ArchiveMember(ar, "isManaged", g.isManaged);
}

// Reading ends with the component's own defaults, so the members that its
// class's body then reads (or that an older file lacks) start from them.
template <class Archive>
void serialize(Archive& ar, Component& c, const unsigned int version)
{
  if (Archive::is_loading::value)
    LoadSession::Note(&c);
  ar& make_nvp("IRegisterable", base_object<IRegisterable>(c));
  if (GateFrom(version, 1))
    ArchiveMember(ar, "enabled", c.enabled);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "gameObject", c.gameObject);
  if (GateFrom(version, 3))
    ArchiveMember(ar, "myType", c.myType);
  if (Archive::is_loading::value)
    c.SetDefaults();
}

template <class Archive>
void serialize(Archive& ar, CTransform& t, const unsigned int version)
{
  ar& make_nvp("Component", base_object<Component>(t));
  if (GateFrom(version, 1))
    ArchiveMember(ar, "position", t.position);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "scale", t.scale);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "rotation", t.rotation);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mDirection", t.mDirection);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mScale", t.mScale);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mRotation", t.mRotation);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mWorld", t.mWorld);
}

}  // namespace serialization
}  // namespace boost
