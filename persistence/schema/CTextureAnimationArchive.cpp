#include "persistence/schema/CTextureAnimationArchive.h"

#include <algorithm>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "objects/GameObject.h"
#include "persistence/ObjectArchives.h"
#include "persistence/SpriteAnimationArchive.h"
#include "persistence/schema/ArchiveOwnership.h"
#include "persistence/schema/ComponentOrder.h"
#include "persistence/schema/MaterialArchive.h"
#include "render/CMeshRenderer.h"
#include "render/SpriteAnimationSet.h"

namespace
{

// The material pointer is never owned. One read that is not a renderer's
// material of this archive (a damaged file, or one written in the wrong
// component order) was made by the read itself; it goes with the archive
// and the start of the component points it at the mesh renderer's again.
template <class Archive>
void ReadMaterialPointer(Archive& ar, CTextureAnimation& animation)
{
  Material* read = nullptr;
  if (!ArchiveMember(ar, "mMaterial", read) && !read)
    return;
  if (read && !ArchiveOwnership::HeldByValue(ar, read))
  {
    if (ArchiveOwnership::ClaimOnce(ar, read))
      ArchiveOwnership::DeleteWithArchive(ar, read);
    read = nullptr;
  }
  animation.mMaterial = read;
}

// The set is owned: taken once, the one held before given up.
template <class Archive>
void ReadAnimationSet(Archive& ar, CTextureAnimation& animation)
{
  SpriteAnimationSet* read = nullptr;
  if (!ArchiveMember(ar, "mAnimationSet", read) && !read)
    return;
  if (read && !ArchiveOwnership::ClaimOnce(ar, read))
    read = nullptr;
  if (read != animation.mAnimationSet)
    delete animation.mAnimationSet;
  animation.mAnimationSet = read;
  animation.mCurrentAnimation = nullptr;
}

// The current animation is one of the set's; anything else the read made
// goes with the archive.
template <class Archive>
void ReadCurrentAnimation(Archive& ar, CTextureAnimation& animation)
{
  SpriteAnimation* read = nullptr;
  ArchiveMember(ar, "mCurrentAnimation", read);
  if (!read)
    return;
  SpriteAnimationSet* set = animation.mAnimationSet;
  const bool inSet = set && std::any_of(set->mAnimations.begin(), set->mAnimations.end(),
                                        [read](const auto& entry) { return &entry.second == read; });
  if (!inSet)
  {
    if (ArchiveOwnership::ClaimOnce(ar, read))
      ArchiveOwnership::DeleteWithArchive(ar, read);
    read = nullptr;
  }
  animation.mCurrentAnimation = read;
}

}  // namespace

template <class Archive>
void serialize(Archive& ar, CTextureAnimation& animation, const unsigned int version)
{
  constexpr bool loading = Archive::is_loading::value;
  ArchiveBase<Component>(ar, "Component", animation);
  if (GateFrom(version, 1))
  {
    ArchiveMember(ar, "mIsPlaying", animation.mIsPlaying);
    if constexpr (loading)
      ReadMaterialPointer(ar, animation);
    else
      ArchiveMember(ar, "mMaterial", animation.mMaterial);
    ArchiveMember(ar, "mAnimationTimeScale", animation.mAnimationTimeScale);
    ArchiveMember(ar, "mCurrentFrame", animation.mCurrentFrame);
  }
  if (GateFrom(version, 2))
  {
    if constexpr (loading)
      ReadAnimationSet(ar, animation);
    else
      ArchiveMember(ar, "mAnimationSet", animation.mAnimationSet);
  }
  // Only files of version 2 hold the current animation.
  if constexpr (loading)
    if (GateOnly(version, 2))
      ReadCurrentAnimation(ar, animation);
}

void ArrangeComponentsForArchive(GameObject& object)
{
  auto& list = object.mComponents;
  auto isAnimation = [](Component* c) { return dynamic_cast<CTextureAnimation*>(c) != nullptr; };
  // The mesh renderer whose material the animation takes: the one found by name.
  auto named = object.mComponentLookupTable.find(CMeshRenderer::ClassName());
  if (named == object.mComponentLookupTable.end() || !named->second)
    return;
  auto animation = std::find_if(list.begin(), list.end(), isAnimation);
  auto renderer = std::find(list.begin(), list.end(), named->second);
  if (animation == list.end() || renderer == list.end() || renderer < animation)
    return;
  Component* moved = *renderer;
  list.erase(renderer);
  list.insert(animation, moved);
}

BRIVEL_ARCHIVE_BODY(CTextureAnimation)
