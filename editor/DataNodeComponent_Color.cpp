/*
 * Edits a bound colour through a swatch that opens JUCE's colour selector in a call-out box. The
 * node keeps its own copy of the colour in mColor. RefreshData fills that copy by parsing the
 * converter's text, and the selector's change messages update it and write it back as text through
 * SetData. CloseSelector has to run before a new selector opens and when the node is deleted, so
 * only one box listens to this node.
 */
#include "editor/DataNodeComponent_Color.h"

#include <cstring>

#include "editor/EditorDialogs.h"

namespace
{
// JUCE's float factory takes each channel in the range 0 to 1, which is the same range Color uses.
juce::Colour ToColour(const Color& c) { return juce::Colour::fromFloatRGBA(c.r, c.g, c.b, c.a); }
}  // namespace

DataNodeComponent_Color::DataNodeComponent_Color(std::string typeName, std::string variableName, void* data, int size,
                                                 ::Component* owner)
    : DataNodeComponent(std::move(typeName), std::move(variableName), data, size, owner)
{}

DataNodeComponent_Color::~DataNodeComponent_Color() { CloseSelector(); }

void DataNodeComponent_Color::CloseSelector()
{
  // The listener is removed before the box is dismissed, so a change message still queued does not
  // come back to this node.
  if (mSelector != nullptr)
    mSelector->removeChangeListener(this);
  if (mCallOut != nullptr)
    mCallOut->dismiss();
  // The SafePointers are cleared by hand as well, because a box that is dismissed asynchronously
  // may still exist for a moment.
  mSelector = nullptr;
  mCallOut = nullptr;
}

bool DataNodeComponent_Color::InitDataNode() { return InitThenRefresh(); }

std::string DataNodeComponent_Color::RefreshData()
{
  std::string text = DataNodeComponent::RefreshData();
  // Empty text, from a missing value or a gone owner, leaves the swatch showing its last colour.
  if (GUIViewModel* model = mField.mViewModel; model != nullptr && !text.empty())
    if (void* parsed = model->FromString(text))
    {
      // The copy is capped at the smaller of the two sizes, so a converter whose element is larger
      // than Color cannot overrun mColor.
      std::memcpy(&mColor, parsed, std::min<size_t>(sizeof mColor, model->elementSize));
      model->Delete(parsed);
    }
  return text;
}

void DataNodeComponent_Color::mouseDown(const juce::MouseEvent& e)
{
  if (!e.mods.isLeftButtonDown())
    return;
  CloseSelector();
  auto selector = std::make_unique<juce::ColourSelector>(
      juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
          juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace,
      4);
  selector->setName("Color");
  // dontSendNotification sets the starting colour without calling changeListenerCallback, which
  // would write the unchanged value back.
  selector->setCurrentColour(ToColour(mColor), juce::dontSendNotification);
  selector->addChangeListener(this);
  selector->setColour(juce::ColourSelector::backgroundColourId, juce::Colour(0x00000000));
  selector->setSize(300, 400);
  mSelector = selector.get();
  // Without a display the box cannot go on the desktop: it opens inside the
  // top-level component the node is shown in.
  juce::Component* parent = EditorDialogs::HasDisplay() ? nullptr : getTopLevelComponent();
  // With a parent, the node's own bounds are converted into that parent's coordinates. Without
  // one, the box targets screen coordinates.
  const juce::Rectangle<int> target =
      parent == nullptr ? getScreenBounds() : parent->getLocalArea(this, getLocalBounds());
  // The box takes ownership of the selector, so only the SafePointers are kept here.
  mCallOut = &juce::CallOutBox::launchAsynchronously(std::move(selector), target, parent);
}

void DataNodeComponent_Color::paint(juce::Graphics& g)
{
  DataNodeComponent::paint(g);
  g.setColour(ToColour(mColor));
  g.fillRect(SwatchBounds());
}

void DataNodeComponent_Color::changeListenerCallback(juce::ChangeBroadcaster* source)
{
  auto* selector = dynamic_cast<juce::ColourSelector*>(source);
  if (selector == nullptr)
    return;
  const juce::Colour colour = selector->getCurrentColour();
  // JUCE channels run from 0 to 255 and are scaled into 0 to 1. For example, a red of 128 becomes
  // about 0.502.
  mColor = Color(colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f,
                 colour.getAlpha() / 255.0f);
  SetData(ColorToText(mColor.r, mColor.g, mColor.b, mColor.a));
  repaint();
}
