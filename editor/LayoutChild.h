#pragma once
// One entry of a layout (LayoutHorizontal, LayoutVertical): the child, owned
// by the layout, and the fraction of the layout's width or height it gets.
// Shares are not normalised: what they leave over shows the background, and
// children past the far edge get empty bounds.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

struct LayoutChild
{
  juce::Component* mComponent = nullptr;
  float mShare = 0.0f;
};

// The length a share gives out of `total`: the float product, truncated.
int LayoutShare(int total, float share);
// Appends {child, share}; a child that is not null becomes a visible child of
// `layout`, on top. Adding does not lay out.
void AddLayoutChild(juce::Component& layout, juce::Array<LayoutChild>& children, juce::Component* child, float share);
// Deletes the children from the first to the last, then empties the list.
void DeleteLayoutChildren(juce::Array<LayoutChild>& children);

// Places the children along one axis from its start: each gets its share of
// `total`, the one that reaches the far edge is cut there, those beyond it get
// empty bounds. place(component, start, length) sets a child's bounds on the
// axis; null children are skipped.
template <class Place>
void PlaceFromStart(const juce::Array<LayoutChild>& children, int total, Place place)
{
  int start = 0;
  for (const LayoutChild& child : children)
  {
    if (child.mComponent == nullptr)
      continue;
    const int length = LayoutShare(total, child.mShare);
    if (start + length < total)
      place(child.mComponent, start, length);
    else if (start < total)
      place(child.mComponent, start, total - start);
    else
      child.mComponent->setBounds(0, 0, 0, 0);
    start += std::max(0, std::min(length, total - start));
  }
}
