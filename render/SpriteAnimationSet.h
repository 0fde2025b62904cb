#pragma once

#include <map>
#include <string>
#include <vector>

#include "render/SpriteAnimation.h"

// The animations of one sprite sheet, by name and in row order (top row first).
class SpriteAnimationSet
{
public:
  // The animation of that name, or null.
  SpriteAnimation* GetAnimation(const std::string& name);
  // Gives each listed animation its row; a listed name the map lacks gets a
  // default animation of that name.
  void RebuildIndices();

  std::map<std::string, SpriteAnimation> mAnimations;
  std::vector<std::string> mAnimationsByIndex;
};
