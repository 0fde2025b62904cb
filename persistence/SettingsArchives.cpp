/*
 * Defines the archive bodies for settings objects and the input manager and its records. Each
 * member sits behind GateFrom(version, 1), so a class at version 0 archives nothing, and members
 * are read back in the order they are written.
 */
#include "persistence/SettingsArchives.h"

#include <bitset>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "persistence/schema/ArchiveCommon.h"

template <class Archive>
void serialize(Archive& ar, ISerializeable& settings, const unsigned int version)
{
  // The element order, willBeAutoSerialized and then name, is the file's order; reading expects
  // the same.
  if (GateFrom(version, 1))
    ArchiveMember(ar, "willBeAutoSerialized", settings.willBeAutoSerialized);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "name", settings.name);
}

// Ten slots, in the library's own vector form: a null pointer for an empty
// slot, else the player.
template <class Archive>
void serialize(Archive& ar, InputManager& input, const unsigned int version)
{
  // The settings part comes first, under "ISerializeable", before any of the manager's own
  // members.
  ArchiveBase<ISerializeable>(ar, "ISerializeable", input);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "players", input.players);
}

template <class Archive>
void serialize(Archive& ar, InputManager::Player& player, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "input", player.input);
  if (GateFrom(version, 1))
  {
    // The source set travels as the number its bits make; of a number read,
    // the four low bits count.
    unsigned long bits = player.currentInputSourceNum.to_ulong();
    ArchiveMember(ar, "currentInputSourceNum", bits);
    if constexpr (Archive::is_loading::value)
      player.currentInputSourceNum = std::bitset<4>(bits & 0xFu);
  }
  if (GateFrom(version, 1))
    ArchiveMember(ar, "rawFrameInputMap", player.rawFrameInputMap);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "nameMap", player.nameMap);
}

template <class Archive>
void serialize(Archive& ar, InputManager::RawInput& source, const unsigned int version)
{
  // Only the owner pointer is archived; a source read through a pointer is built without a player
  // and gets it here.
  if (GateFrom(version, 1))
    ArchiveMember(ar, "myPlayer", source.myPlayer);
}

template <class Archive>
void serialize(Archive& ar, InputManager::INPUT_CODE& code, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "kb_code", code.kb_code);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "gb_code", code.gb_code);
}

template <class Archive>
void serialize(Archive& ar, InputManager::Input_value& value, const unsigned int version)
{
  // Both frame values are archived together, the current one before the last, so a reader restores
  // the pair as it was saved.
  if (GateFrom(version, 1))
    ArchiveMember(ar, "currentFrameValue", value.currentFrameValue);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "lastFrameValue", value.lastFrameValue);
}

template <class Archive>
void serialize(Archive& ar, InputManager::InputNameMap_value& value, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "kb_key", value.kb_key);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "gp_button", value.gp_button);
}

BRIVEL_ARCHIVE_BODY(ISerializeable)
BRIVEL_ARCHIVE_BODY(InputManager)
BRIVEL_ARCHIVE_BODY(InputManager::Player)
BRIVEL_ARCHIVE_BODY(InputManager::RawInput)
BRIVEL_ARCHIVE_BODY(InputManager::INPUT_CODE)
BRIVEL_ARCHIVE_BODY(InputManager::Input_value)
BRIVEL_ARCHIVE_BODY(InputManager::InputNameMap_value)
