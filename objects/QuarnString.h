#pragma once

#include <cstdint>
#include <string>

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

// The engine's own string: an owned, zero-filled buffer whose capacity is the
// length + 1 for a power-of-two length, else the next power of two above it.
class QuarnString {
 public:
  QuarnString() = default;
  QuarnString(const QuarnString& other);
  QuarnString& operator=(const QuarnString& other);
  explicit QuarnString(const std::string& s) { FromStr(s); }
  ~QuarnString();

  // Replaces the contents with `count` bytes (which may lie in this string's own buffer).
  void Assign(const char* bytes, uint32_t count);
  std::string Str() const;
  void FromStr(std::string s);
  uint32_t Length() const { return length; }

  // Script construction and destruction in place.
  static void ScriptConstruct(QuarnString* self);
  static void ScriptDestruct(QuarnString* self);

  // The capacity the rule gives for a length.
  static uint32_t CapacityFor(uint32_t length);

  char* buffer = nullptr;
  uint32_t length = 0;
  uint32_t capacity = 0;

 private:
  friend class boost::serialization::access;
};
