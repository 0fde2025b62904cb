#include "editor/LayoutChild.h"

#include <limits>

int LayoutShare(int total, float share)
{
  // In float, as the layouts' figures assume: 600 x 0.01f is 6, not 5.
  const float product = static_cast<float>(total) * share;
  if (!(product > 0.0f))  // negative, zero or not a number
    return 0;
  return product < 2147483520.0f ? static_cast<int>(product) : std::numeric_limits<int>::max();
}

void AddLayoutChild(juce::Component& layout, juce::Array<LayoutChild>& children, juce::Component* child, float share)
{
  children.add(LayoutChild{child, share});
  if (child != nullptr)
    layout.addAndMakeVisible(child);
}

void DeleteLayoutChildren(juce::Array<LayoutChild>& children)
{
  for (const LayoutChild& child : children)
    delete child.mComponent;
  children.clear();
}
