#pragma once
// Archive bodies of the settings archives: the settings part of every settings
// object, and the input manager with its records. The record classes stay at
// class version 0 while each of their members waits for version 1, so a save
// writes the manager's settings part and which player slots are in use, and
// nothing of the players themselves.
//
// Reading mirrors writing, element for element. The engine never reads a
// settings archive: reading into a manager replaces its player pointers, so
// the reading bodies are for tests and tools, never for the live manager.

#include <string>

#include <boost/serialization/export.hpp>
#include <boost/serialization/version.hpp>

#include "persistence/ISerializeable.h"
#include "services/InputManager.h"
#include "services/Player.h"
#include "services/RawInput.h"

template <class Archive>
void serialize(Archive& ar, ISerializeable& settings, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, InputManager& input, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, InputManager::Player& player, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, InputManager::RawInput& source, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, InputManager::INPUT_CODE& code, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, InputManager::Input_value& value, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, InputManager::InputNameMap_value& value, const unsigned int version);

BOOST_CLASS_VERSION(ISerializeable, 1)
BOOST_CLASS_VERSION(InputManager, 1)
// Version 0 on purpose: the files hold no player data.
BOOST_CLASS_VERSION(InputManager::Player, 0)
BOOST_CLASS_VERSION(InputManager::RawInput, 0)
BOOST_CLASS_VERSION(InputManager::INPUT_CODE, 0)
BOOST_CLASS_VERSION(InputManager::Input_value, 0)
BOOST_CLASS_VERSION(InputManager::InputNameMap_value, 0)
BOOST_CLASS_EXPORT_KEY(InputManager)

namespace boost
{
namespace serialization
{
// A settings part read through a pointer to itself (an object of no derived
// class) registers like any settings object; its "name" element names it.
template <class Archive>
void load_construct_data(Archive&, ISerializeable* settings, const unsigned int)
{
  ::new (settings) ISerializeable(nullptr, std::string());
}

// A source read through a pointer starts without a player; its "myPlayer"
// element names the one it belongs to.
template <class Archive>
void load_construct_data(Archive&, InputManager::RawInput* source, const unsigned int)
{
  ::new (source) InputManager::RawInput(nullptr);
}
}  // namespace serialization
}  // namespace boost
