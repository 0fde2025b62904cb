/*
 * Lays children out in a row, each at full height: from the left through PlaceFromStart, or from
 * the right edge leftwards in its own loop. It owns and deletes its children and paints the panel
 * background behind what the shares leave.
 */
#include "editor/LayoutHorizontal.h"

#include "editor/EditorStyle.h"

LayoutHorizontal::LayoutHorizontal(bool fromStart) : mFromStart(fromStart) {}

LayoutHorizontal::~LayoutHorizontal() { DeleteLayoutChildren(mChildren); }

void LayoutHorizontal::AddChild(juce::Component* child, float share) { AddLayoutChild(*this, mChildren, child, share); }

void LayoutHorizontal::paint(juce::Graphics& g) { g.fillAll(juce::Colour(EditorStyle::kPanelBackground)); }

void LayoutHorizontal::resized()
{
  const int width = getWidth();
  const int height = getHeight();
  if (mFromStart)
  {
    PlaceFromStart(mChildren, width, [height](juce::Component* c, int x, int w) { c->setBounds(x, 0, w, height); });
    return;
  }
  int x = width;
  for (int i = mChildren.size() - 1; i >= 0; --i)
  {
    juce::Component* component = mChildren.getReference(i).mComponent;
    if (component == nullptr)
      continue;
    const int w = LayoutShare(width, mChildren.getReference(i).mShare);
    if (x - w >= 0)
      component->setBounds(x - w, 0, w, height);
    else if (x > 0)
      component->setBounds(0, 0, x, height);  // cut at the left edge
    else
      component->setBounds(0, 0, 0, 0);
    // Steps back by the width just set, not by the share: with width 100 and shares 0.5 then 0.7,
    // the last child takes 30..100, the first is cut to 0..30, and x reaches 0.
    x -= component->getWidth();
  }
}
