/*
 * Finds animations by name and numbers each listed one by its place in the name list.
 */
#include "render/SpriteAnimationSet.h"

SpriteAnimation* SpriteAnimationSet::GetAnimation(const std::string& name)
{
  auto it = mAnimations.find(name);
  return it == mAnimations.end() ? nullptr : &it->second;
}

void SpriteAnimationSet::RebuildIndices()
{
  for (size_t i = 0; i < mAnimationsByIndex.size(); ++i)
  {
    const std::string& name = mAnimationsByIndex[i];
    auto it = mAnimations.find(name);
    if (it == mAnimations.end())
    {
      SpriteAnimation animation;
      animation.name = name;
      it = mAnimations.emplace(name, animation).first;
    }
    // A name listed twice ends with its last position, and map entries missing from the list keep
    // whatever row they had.
    it->second.rowIndex = static_cast<unsigned>(i);
  }
}
