#pragma once

#include <cstdint>
#include <string>

namespace boost
{
namespace serialization
{
class access;
}
}  // namespace boost

// The engine's own string: an owned, zero-filled buffer whose capacity is the
// length + 1 for a power-of-two length, else the next power of two above it.
class QuarnString
{
public:
  QuarnString() = default;
  QuarnString(const QuarnString& other);
  QuarnString& operator=(const QuarnString& other);
  explicit QuarnString(const std::string& s) { FromStr(s); }
  ~QuarnString();

  // The longest contents: a longer one has no capacity the rule can give.
  static constexpr uint32_t kMaxLength = 0x80000000u;

  // Replaces the contents with `count` bytes (which may lie in this string's
  // own buffer). A count above kMaxLength is logged and changes nothing.
  void Assign(const char* bytes, uint32_t count);
  std::string Str() const;
  // As Assign; a string longer than kMaxLength is logged and changes nothing.
  void FromStr(std::string s);
  uint32_t Length() const { return length; }

  // Script construction and destruction in place.
  static void ScriptConstruct(QuarnString* self);
  static void ScriptDestruct(QuarnString* self);

  // The capacity the rule gives for a length; 0 above kMaxLength.
  static uint32_t CapacityFor(uint32_t length);

  // Byte-aligned: scripts hold QuarnStrings in their own memory, which
  // AngelScript lays out in 32-bit words, so the string as a whole is only
  // ever 4-byte aligned (its two counts need no more).
  [[gnu::packed]] char* buffer = nullptr;
  uint32_t length = 0;
  uint32_t capacity = 0;

private:
  friend class boost::serialization::access;
};
