#pragma once

#include <string>

// The editing form of one animation entry. Its archive body has the same six
// elements as an animation's; the running game never builds one.
class SetData
{
public:
  std::string name = "New Set";
  unsigned frameCount = 1;
  unsigned frameWidthTexels = 1;  // the frame width as a whole number
  unsigned loopType = 0;
  float animationSpeed = 1.0f;
  unsigned nextAnimationIndex = 0;
  float width = 1.0f;
};
