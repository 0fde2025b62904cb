#pragma once
// Archive bodies of a sprite sheet's animations: SpriteAnimation,
// SpriteAnimationSet and SetData. Every member has its own guard and is held
// from class version 1 on.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "persistence/ArchiveGuard.h"
#include "render/SetData.h"
#include "render/SpriteAnimation.h"
#include "render/SpriteAnimationSet.h"

BOOST_CLASS_VERSION(SpriteAnimation, 1)
BOOST_CLASS_VERSION(SpriteAnimationSet, 1)
BOOST_CLASS_VERSION(SetData, 1)
// The texture animation component points at both, so each is stored once.
BOOST_CLASS_TRACKING(SpriteAnimation, boost::serialization::track_always)
BOOST_CLASS_TRACKING(SpriteAnimationSet, boost::serialization::track_always)

namespace boost
{
namespace serialization
{

template <class Archive>
void serialize(Archive& ar, SpriteAnimation& animation, const unsigned int version)
{
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "name", animation.name);
  ArchiveMember(ar, "frameCount", animation.frameCount);
  ArchiveMember(ar, "frameWidth", animation.frameWidth);
  ArchiveMember(ar, "loopType", animation.loopType);
  ArchiveMember(ar, "animationSpeed", animation.animationSpeed);
  ArchiveMember(ar, "nextAnimationIndex", animation.nextAnimationIndex);
}

template <class Archive>
void serialize(Archive& ar, SpriteAnimationSet& set, const unsigned int version)
{
  if (GateFrom(version, 1))
  {
    ArchiveMember(ar, "mAnimations", set.mAnimations);
    ArchiveMember(ar, "mAnimationsByIndex", set.mAnimationsByIndex);
  }
  // Row indices are never stored: whatever was read, they follow the list.
  if (Archive::is_loading::value)
    set.RebuildIndices();
}

// "frameWidth" is written as width / frameWidthTexels and read back, truncated,
// into frameWidthTexels: the two are not inverse.
template <class Archive>
void ArchiveSetDataWidth(Archive& ar, SetData& data, std::true_type /*saving*/)
{
  float frameWidth = data.width / static_cast<float>(data.frameWidthTexels);
  ArchiveMember(ar, "frameWidth", frameWidth);
}

template <class Archive>
void ArchiveSetDataWidth(Archive& ar, SetData& data, std::false_type /*loading*/)
{
  float frameWidth = 0.0f;
  if (ArchiveMember(ar, "frameWidth", frameWidth) && frameWidth >= 0.0f && frameWidth < 4294967296.0f)
    data.frameWidthTexels = static_cast<unsigned>(frameWidth);
}

template <class Archive>
void serialize(Archive& ar, SetData& data, const unsigned int version)
{
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "name", data.name);
  ArchiveMember(ar, "frameCount", data.frameCount);
  ArchiveSetDataWidth(ar, data, std::integral_constant<bool, Archive::is_saving::value>());
  ArchiveMember(ar, "loopType", data.loopType);
  ArchiveMember(ar, "animationSpeed", data.animationSpeed);
  ArchiveMember(ar, "nextAnimationIndex", data.nextAnimationIndex);
}

}  // namespace serialization
}  // namespace boost
