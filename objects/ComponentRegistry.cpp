/*
 * Keeps four parallel fixed arrays indexed by registration slot (names, creators, type_info
 * pointers, class ids), with `count` the number of filled slots. Registration appends a slot.
 * Create and the name checks scan the slots and compare exact bytes, while SlotOf matches by
 * type_info. NoteClass stores that slot's id on the component so that ComponentCast can compare
 * numbers. The file also holds the thirteen-entry property index: SetComponentProperties installs
 * each entry's descriptor array and GetComponentProperties copies it out.
 */
#include "objects/ComponentRegistry.h"

#include <cstring>

#include "core/Log.h"
#include "objects/Component.h"

char ComponentRegistry::names[ComponentRegistry::kMaxComponents][ComponentRegistry::kNameSize] = {};
ComponentCreator ComponentRegistry::creators[ComponentRegistry::kMaxComponents] = {};
const std::type_info* ComponentRegistry::types[ComponentRegistry::kMaxComponents] = {};
std::uint16_t ComponentRegistry::classIds[ComponentRegistry::kMaxComponents] = {};
int ComponentRegistry::count = 0;

void RegisterComponentType(std::string name, ComponentCreator creator, const std::type_info* type,
                           std::uint16_t classId)
{
  if (ComponentRegistry::count >= ComponentRegistry::kMaxComponents)
  {
    // A full table keeps nothing of this call, not even the name.
    Log(0, "Too many components, go complain to Trebin");
    return;
  }
  // kNameSize is 50, so a 49-byte name still fits with its terminating zero, and a 50-byte one is
  // stored as NAME_TOO_LONG.
  if (name.size() >= static_cast<size_t>(ComponentRegistry::kNameSize))
    name = "NAME_TOO_LONG";
  char* slot = ComponentRegistry::names[ComponentRegistry::count];
  // Zeroing the whole slot leaves the stored name zero-terminated, which the strlen compares below
  // depend on.
  std::memset(slot, 0, ComponentRegistry::kNameSize);
  std::memcpy(slot, name.data(), name.size());
  ComponentRegistry::creators[ComponentRegistry::count] = creator;
  ComponentRegistry::types[ComponentRegistry::count] = type;
  // A registration without a type gets id 0, so ComponentCast falls back to typeid for that class.
  ComponentRegistry::classIds[ComponentRegistry::count] = type ? classId : 0;
  ++ComponentRegistry::count;
}

Component* ComponentRegistry::Create(std::string name)
{
  // With duplicate names the first slot registered wins.
  for (int i = 0; i < count; ++i)
  {
    // Same length and same bytes; a name holding a zero byte never matches.
    if (std::strlen(names[i]) == name.size() && std::memcmp(names[i], name.data(), name.size()) == 0)
      return creators[i] ? creators[i]() : nullptr;
  }
  return nullptr;
}

std::vector<std::string> ComponentRegistry::GetNames()
{
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    out.emplace_back(names[i]);
  return out;
}

int ComponentRegistry::SlotOf(const Component* component)
{
  if (!component)
    return -1;
  const std::type_info& type = typeid(*component);
  for (int i = 0; i < count; ++i)
    if (types[i] && *types[i] == type)
      return i;
  return -1;
}

std::string ComponentRegistry::ClassOf(const Component* component)
{
  const int slot = SlotOf(component);
  return slot < 0 ? std::string() : std::string(names[slot]);
}

bool ComponentRegistry::MayFileUnder(const Component* component, const std::string& name)
{
  const std::string own = ClassOf(component);
  // A component of unknown class may be filed under any name.
  if (own.empty() || own == name)
    return true;
  // Example: a registered CTransform filed under "CCamera" is refused, while under an unregistered
  // name it is allowed.
  for (int i = 0; i < count; ++i)
    if (std::strlen(names[i]) == name.size() && std::memcmp(names[i], name.data(), name.size()) == 0)
      return false;
  return true;
}

bool ComponentRegistry::IsExactly(const Component* component, const std::string& name)
{
  // The first slot with this name and a type decides. A name that is unregistered, or registered
  // only without a type, gives true, and a null component under a typed name gives false.
  for (int i = 0; i < count; ++i)
    if (types[i] && std::strlen(names[i]) == name.size() && std::memcmp(names[i], name.data(), name.size()) == 0)
      return component && typeid(*component) == *types[i];
  return true;
}

void ComponentRegistry::NoteClass(Component* component)
{
  const int slot = SlotOf(component);
  // Writing 0 for an unregistered class also clears an id noted earlier.
  if (component)
    component->mNotedClass = slot < 0 ? 0 : classIds[slot];
}

std::uint16_t ComponentRegistry::NewClassId()
{
  // Registration runs on the start-up thread only.
  static std::uint16_t last = 0;
  // Ids start at 1 because 0 means no id. Once 65535 has been handed out, `last` stays there and
  // every later call returns 0.
  if (last == UINT16_MAX)
    return 0;
  return ++last;
}

void ComponentRegistry::ResetForTests()
{
  // The counter inside NewClassId is not reset, so ids handed out before a reset are never reused.
  std::memset(names, 0, sizeof(names));
  for (auto& c : creators)
    c = nullptr;
  for (auto& t : types)
    t = nullptr;
  for (auto& id : classIds)
    id = 0;
  count = 0;
}

// Every entry starts with no descriptors and a count of 0.
ComponentPropertyIndexEntry ComponentPropertyIndex[kComponentPropertyClasses] = {
    {"CMeshRenderer", nullptr, 0}, {"CCamera", nullptr, 0},
    {"CScript", nullptr, 0},       {"CSound", nullptr, 0},
    {"CBackground", nullptr, 0},   {"CParticleEmitter", nullptr, 0},
    {"CFontRenderer", nullptr, 0}, {"CStateMachineController", nullptr, 0},
    {"CPhysics", nullptr, 0},      {"CTextureAnimation", nullptr, 0},
    {"CLight", nullptr, 0},        {"CParticleRenderer", nullptr, 0},
    {"CTransform", nullptr, 0},
};

static ComponentPropertyIndexEntry* FindIndexEntry(const std::string& className)
{
  for (auto& entry : ComponentPropertyIndex)
    if (className.size() == std::strlen(entry.className) &&
        std::memcmp(entry.className, className.data(), className.size()) == 0)
      return &entry;
  return nullptr;
}

std::vector<ComponentProperty> GetComponentProperties(std::string className)
{
  ComponentPropertyIndexEntry* entry = FindIndexEntry(className);
  if (!entry || !entry->properties)
    return {};
  // The caller gets its own copies, so the installed array is never handed out.
  return std::vector<ComponentProperty>(entry->properties, entry->properties + entry->count);
}

bool SetComponentProperties(const std::string& className, const ComponentProperty* properties, uint32_t count)
{
  ComponentPropertyIndexEntry* entry = FindIndexEntry(className);
  if (!entry)
    return false;
  entry->properties = properties;
  // A null array is stored with a count of 0, so GetComponentProperties returns empty for it.
  entry->count = properties ? count : 0;
  return true;
}
