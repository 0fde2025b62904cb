#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "objects/Component.h"

using ComponentCreator = Component* (*)();

// Component classes by name. Filled once at start-up by
// RegisterEngineComponents (one explicit call, no static initialisers).
class ComponentRegistry
{
public:
  static constexpr int kMaxComponents = 256;
  static constexpr int kNameSize = 50;

  // A new, only constructed instance of the class registered under `name`, or null.
  static Component* Create(std::string name);
  // Every registered name, in registration order.
  static std::vector<std::string> GetNames();
  // The name the component's own class is registered under, or empty when its
  // class was registered without its type (or not at all). What a component
  // is comes from the object itself, never from a name a file gave it.
  static std::string ClassOf(const Component* component);
  // False only when `name` is a registered class and the component is known
  // to be of another: filing it under that name would lie to every lookup.
  static bool MayFileUnder(const Component* component, const std::string& name);
  // False when `name` is a class registered with its type and the component
  // is not exactly of that class. A level lists a component under a class
  // name only when this holds, so its lists are read without a check.
  static bool IsExactly(const Component* component, const std::string& name);
  // Notes on the component the id of its own class (0 when that class is not
  // registered with its type), so that a cast of it compares two numbers.
  // Called where components are filed and where a map is read.
  static void NoteClass(Component* component);
  // A class id never handed out before; 0 once all are taken.
  static std::uint16_t NewClassId();
  // Empties the table (tests only).
  static void ResetForTests();

  static char names[kMaxComponents][kNameSize];
  static ComponentCreator creators[kMaxComponents];
  static const std::type_info* types[kMaxComponents];
  static std::uint16_t classIds[kMaxComponents];
  static int count;

private:
  // The first slot registered with the component's own class, or -1.
  static int SlotOf(const Component* component);
};

// Stores `name` (at most 49 characters, else "NAME_TOO_LONG") and its creator;
// a full table logs and drops the registration. `type` is the class the
// creator makes, when known, and `classId` that class's id.
void RegisterComponentType(std::string name, ComponentCreator creator, const std::type_info* type = nullptr,
                           std::uint16_t classId = 0);

// Creator of a component class with a default constructor.
template <class T>
Component* CreateComponentOf()
{
  return new (std::nothrow) T();
}

// Registers T under T::ClassName(). Owners of component classes call this from
// their RegisterXxx function, which RegisterEngineComponents calls in order.
template <class T>
void RegisterComponentClass()
{
  // The id stays T's for the whole run, whatever tests do to the table.
  if (gComponentClassId<T> == 0)
    gComponentClassId<T> = ComponentRegistry::NewClassId();
  RegisterComponentType(T::ClassName(), &CreateComponentOf<T>, &typeid(T), gComponentClassId<T>);
}

// One editable member of a component class.
struct ComponentProperty
{
  std::string typeName;    // a converter type name ("float", "Color", ...)
  std::string memberName;  // as listed (leading spaces are part of the name)
  uint32_t memberOffset;   // byte offset from the start of the component
  uint32_t memberSize;     // bytes (the converter's element size)
};

struct ComponentPropertyIndexEntry
{
  char className[52];
  const ComponentProperty* properties;
  uint32_t count;
};

constexpr int kComponentPropertyClasses = 13;
// The thirteen classes in their fixed order; each entry's properties are
// filled when the class's owner calls SetComponentProperties.
extern ComponentPropertyIndexEntry ComponentPropertyIndex[kComponentPropertyClasses];

// Copies of the class's descriptors in table order, or an empty vector.
std::vector<ComponentProperty> GetComponentProperties(std::string className);

// Installs the descriptor array of one class of the index (the array must live
// until exit). Returns false for a class that is not in the index.
bool SetComponentProperties(const std::string& className, const ComponentProperty* properties, uint32_t count);

// Registers T together with its descriptor table (which must live until exit),
// counted from the array so the two cannot drift apart.
template <class T, std::size_t N>
void RegisterComponentClass(const ComponentProperty (&properties)[N])
{
  RegisterComponentClass<T>();
  SetComponentProperties(T::ClassName(), properties, static_cast<uint32_t>(N));
}

// Offset of a member inside a component class, for descriptor tables. It is
// measured on a real, default-constructed instance (component classes are
// polymorphic, so a member's address through a made-up pointer is undefined).
template <class Class>
struct ComponentMemberOffsetOf
{
  template <class Member, class Owner>
  static uint32_t Of(Member Owner::*member)
  {
    std::unique_ptr<Class> probe = std::make_unique<Class>();
    const Class& object = *probe;
    const char* base = reinterpret_cast<const char*>(std::addressof(object));
    const char* field = reinterpret_cast<const char*>(std::addressof(object.*member));
    return static_cast<uint32_t>(field - base);
  }
};

#define COMPONENT_MEMBER_OFFSET(Class, member) (::ComponentMemberOffsetOf<Class>::Of(&Class::member))
