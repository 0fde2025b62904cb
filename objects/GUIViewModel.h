#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Outcome of the latest conversion: set true when a conversion starts,
// false when its parser meets text it cannot use.
extern bool LastConversionSucceeded;

namespace TypeMVC
{
namespace GUIView
{

// Converts between one value of a named type and its text.
class GUIViewModel
{
public:
  GUIViewModel(std::string type, uint32_t size) : typeName(std::move(type)), elementSize(size) {}
  GUIViewModel(const GUIViewModel&) = delete;
  GUIViewModel& operator=(const GUIViewModel&) = delete;

  virtual std::string ToString(const void* value) = 0;
  // A newly allocated value (the caller owns it; release it with Delete), or
  // null when a vector parser fails.
  virtual void* FromString(std::string text) = 0;
  // Gives back a value made by FromString.
  virtual void Delete(void* value) = 0;
  // True when FromString reads all of `text` as one value: no characters
  // left over, no part read as 0 for want of a number, no number out of the
  // type's range, and for "bool" one of the two texts ToString writes.
  // FromString itself reads the start of a text as a typed field does ("4x2"
  // gives 4); a text written by hand is held to this. A converter that cannot
  // tell says no. Leaves LastConversionSucceeded as it was.
  virtual bool ReadsWhole(const std::string& text)
  {
    (void)text;
    return false;
  }
  // Assigns a value made by FromString to a live object of the type at
  // `field` when the type owns memory (strings, handles); false for plain
  // values, which are copied byte for byte.
  virtual bool AssignTo(void* field, const void* value)
  {
    (void)field;
    (void)value;
    return false;
  }
  // True for the types whose values own memory (AssignTo assigns them): their
  // bytes must never be copied over another value.
  virtual bool OwnsMemory() const { return false; }

  virtual ~GUIViewModel() = default;

  std::string typeName;
  uint32_t elementSize;
};

}  // namespace GUIView
}  // namespace TypeMVC

using GUIViewModel = TypeMVC::GUIView::GUIViewModel;

// The converters by type name, built on first request and owned here. The
// object model's own value types are built in; converters of types from the
// folders above (the asset handles) are added by start-up.
using ViewModelRegistry = std::map<std::string, std::unique_ptr<GUIViewModel>>;
const ViewModelRegistry& GetViewModelRegistry();
// Adds a converter under its type name; a name already registered keeps its own.
void AddViewModel(std::unique_ptr<GUIViewModel> model);
// The converter registered under exactly that name, or null.
GUIViewModel* FindViewModel(std::string typeName);

// "r, g, b, a" with the default number text.
std::string ColorToText(float r, float g, float b, float a);
std::string UnsignedToString(uint32_t value);
