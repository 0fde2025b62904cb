#pragma once
// Archive bodies of the small value types: the DirectX storage structs, the
// colour, the four-float point and vector, the engine string and the vertex.
// They are always archived by value, as a member of something larger, under
// the member's own element name. The DirectX structs have no guard of their
// own: an error in one coordinate reaches the guard of the member holding them.

#include <algorithm>
#include <cstdint>
#include <string>

#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include "objects/Color.h"
#include "objects/Point4.h"
#include "objects/QuarnString.h"
#include "objects/Vector4.h"
#include "persistence/ArchiveGuard.h"
#include "platform/dxmath/DirectXMath.h"
#include "render/Vertex.h"

BOOST_CLASS_VERSION(Color, 1)
BOOST_CLASS_VERSION(Point4, 1)
BOOST_CLASS_VERSION(Vector4, 1)
BOOST_CLASS_VERSION(QuarnString, 2)
BOOST_CLASS_VERSION(Vertex, 0)

namespace boost
{
namespace serialization
{

template <class Archive>
void serialize(Archive& ar, DirectX::XMFLOAT2& t, const unsigned int)
{
  ar& make_nvp("t.x", t.x);
  ar& make_nvp("t.y", t.y);
}

template <class Archive>
void serialize(Archive& ar, DirectX::XMFLOAT3& t, const unsigned int)
{
  ar& make_nvp("t.x", t.x);
  ar& make_nvp("t.y", t.y);
  ar& make_nvp("t.z", t.z);
}

template <class Archive>
void serialize(Archive& ar, DirectX::XMFLOAT4& t, const unsigned int)
{
  ar& make_nvp("t.x", t.x);
  ar& make_nvp("t.y", t.y);
  ar& make_nvp("t.z", t.z);
  ar& make_nvp("t.w", t.w);
}

// Four rows of four floats; the library's array form refuses a count above 4
// ("array size too short") and reads only as many rows as a smaller count says.
template <class Archive>
void serialize(Archive& ar, DirectX::XMFLOAT4X4& t, const unsigned int)
{
  ar& make_nvp("t.m", t.m);
}

template <class Archive>
void serialize(Archive& ar, Color& c, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "r", c.r);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "g", c.g);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "b", c.b);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "a", c.a);
}

template <class Archive>
void serialize(Archive& ar, Point4& p, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "v", p.v);
}

template <class Archive>
void serialize(Archive& ar, Vector4& p, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "v", p.v);
}

template <class Archive>
void save(Archive& ar, const QuarnString& s, const unsigned int version)
{
  std::string text = s.Str();
  uint32_t length = s.length;
  uint32_t capacity = s.capacity;
  if (GateFrom(version, 1))
    ArchiveMember(ar, "str", text);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "length", length);
  if (GateFrom(version, 2))
    ArchiveMember(ar, "capacity", capacity);
}

// The capacity follows from the length; the archived one is read and dropped.
// A length beyond the text (or none at all) never reaches past the text.
template <class Archive>
void load(Archive& ar, QuarnString& s, const unsigned int version)
{
  std::string text;
  uint32_t length = 0;
  bool haveLength = false;
  if (GateFrom(version, 1))
    ArchiveMember(ar, "str", text);
  if (GateFrom(version, 1))
    haveLength = ArchiveMember(ar, "length", length) || length != 0;
  uint32_t size = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  uint32_t count = haveLength ? std::min(length, size) : size;
  s.Assign(text.data(), count);
  uint32_t capacity = 0;
  if (GateFrom(version, 2))
    ArchiveMember(ar, "capacity", capacity);
}

template <class Archive>
void serialize(Archive& ar, QuarnString& s, const unsigned int version)
{
  split_free(ar, s, version);
}

// Written at class version 0, so a vertex is an empty element and a read one
// keeps what it was built with; a file holding version 1 has the four members.
template <class Archive>
void serialize(Archive& ar, Vertex& v, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mPosition", v.mPosition);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mColor", v.mColor);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mTextureCoords", v.mTextureCoords);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mNormal", v.mNormal);
}

}  // namespace serialization
}  // namespace boost
