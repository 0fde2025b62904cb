#pragma once
// The editor's look: fixed 32-bit ARGB colours shared by every panel, and the
// row painter of its trees.

#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorStyle
{
constexpr juce::uint32 kPanelBackground = 0xff353535;
constexpr juce::uint32 kAccent = 0xffc5cb99;
constexpr juce::uint32 kText = 0xfffaebd7;             // antique white
constexpr juce::uint32 kValueBackground = 0xff4f3c33;  // a value editor's row
// Text on the accent in every value editor (the text field, an asset's name):
// black reads at about 12:1 there, where the toolkit's white gave 1.7:1.
constexpr juce::uint32 kValueText = 0xff000000;
constexpr juce::uint32 kHighlight = 0xff559878;  // "#" buttons, a hovering drop, material lines
constexpr int kValueRowHeight = 25;

// A tree row: a selected row is first washed with the accent at alpha 0.3,
// then the text is drawn from x 4, centred vertically, at 0.7 of the row height.
void PaintTreeRow(juce::Graphics& g, int width, int height, const juce::String& text, bool selected);
}  // namespace EditorStyle
