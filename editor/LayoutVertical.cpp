/*
 * Stacks children top to bottom at full width through PlaceFromStart, each a share of the height;
 * it owns and deletes them and paints the panel background behind them.
 */
#include "editor/LayoutVertical.h"

#include "editor/EditorStyle.h"

LayoutVertical::LayoutVertical() = default;

LayoutVertical::~LayoutVertical() { DeleteLayoutChildren(mChildren); }

void LayoutVertical::AddChild(juce::Component* child, float share) { AddLayoutChild(*this, mChildren, child, share); }

void LayoutVertical::paint(juce::Graphics& g) { g.fillAll(juce::Colour(EditorStyle::kPanelBackground)); }

void LayoutVertical::resized()
{
  const int width = getWidth();
  const int height = getHeight();
  PlaceFromStart(mChildren, height, [width](juce::Component* c, int y, int h) { c->setBounds(0, y, width, h); });
}
