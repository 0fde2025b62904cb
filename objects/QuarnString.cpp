#include "objects/QuarnString.h"

#include <cstddef>
#include <cstring>

#include "core/Log.h"

namespace
{
bool RefuseLength(uint64_t length)
{
  if (length <= QuarnString::kMaxLength)
    return false;
  Log(3, "QuarnString: " + std::to_string(length) + " characters is more than a string can hold; left unchanged");
  return true;
}
}  // namespace

QuarnString::QuarnString(const QuarnString& other)
{
  if (other.buffer)
    Assign(other.buffer, other.length);
}

QuarnString& QuarnString::operator=(const QuarnString& other)
{
  if (this != &other)
  {
    if (other.buffer)
      Assign(other.buffer, other.length);
    else
      ScriptDestruct(this);
  }
  return *this;
}

QuarnString::~QuarnString()
{
  delete[] buffer;
  // An ended component may stay behind for a script's kept handle: its text
  // then reads as empty, never as the freed buffer. Volatile, so that the
  // stores are not dropped as stores into an ending object.
  volatile unsigned char* bytes = reinterpret_cast<volatile unsigned char*>(this);
  for (std::size_t i = 0; i < sizeof(QuarnString); ++i)
    bytes[i] = 0;
}

uint32_t QuarnString::CapacityFor(uint32_t length)
{
  if (length > kMaxLength)
    return 0;
  if (length != 0 && (length & (length - 1)) == 0)
    return length + 1;
  uint32_t cap = 1;
  while (cap <= length)
    cap <<= 1;
  return cap;
}

void QuarnString::Assign(const char* bytes, uint32_t count)
{
  // The new buffer is filled before the old one is freed, so the source may
  // be this string's own contents.
  if (RefuseLength(count))
    return;
  uint32_t cap = CapacityFor(count);
  char* fresh = new char[cap];
  std::memset(fresh, 0, cap);
  if (count)
    std::memcpy(fresh, bytes, count);
  delete[] buffer;
  buffer = fresh;
  length = count;
  capacity = cap;
}

std::string QuarnString::Str() const
{
  if (!buffer)
    return std::string();
  return std::string(buffer, length);
}

void QuarnString::FromStr(std::string s)
{
  if (RefuseLength(s.size()))
    return;
  Assign(s.data(), static_cast<uint32_t>(s.size()));
}

void QuarnString::ScriptConstruct(QuarnString* self)
{
  self->buffer = nullptr;
  self->length = 0;
  self->capacity = 0;
}

void QuarnString::ScriptDestruct(QuarnString* self)
{
  delete[] self->buffer;
  ScriptConstruct(self);
}
