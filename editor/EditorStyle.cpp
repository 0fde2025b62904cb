/*
 * Paints one hierarchy tree row in the shared editor colours.
 */
#include "editor/EditorStyle.h"

void EditorStyle::PaintTreeRow(juce::Graphics& g, int width, int height, const juce::String& text, bool selected)
{
  if (selected)
    g.fillAll(juce::Colour(kAccent).withAlpha(0.3f));
  g.setColour(juce::Colour(kText));
  g.setFont(static_cast<float>(height) * 0.7f);
  // The final true lets JUCE shorten text too long for width - 4 with an ellipsis.
  g.drawText(text, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}
