#include "editor/DataNodeComponent.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorStyle.h"
#include "editor/StateReadGuard.h"
#include "objects/Component.h"
#include "services/InputManager.h"

namespace
{
constexpr int kRefreshItem = 1;
constexpr int kTrackItem = 2;
}  // namespace

DataNodeComponent::DataNodeComponent(std::string typeName, std::string variableName, void* data, int size,
                                     ::Component* owner)
{
  mField.mTypeName = std::move(typeName);
  mField.mVariableName = std::move(variableName);
  mField.mData = data;
  mField.mSize = size;
  mField.mOwner = owner;
  // Creators bind values of live components only, so the owner may be read here.
  mOwnerTracked = owner != nullptr && owner->gameObject != nullptr;
  if (mOwnerTracked)
    mOwnerRef = ComponentRef::OfLive(owner);
  setWantsKeyboardFocus(true);
}

DataNodeComponent::~DataNodeComponent()
{
  if (mHashButton)
    mHashButton->removeListener(this);
}

bool DataNodeComponent::InitDataNode()
{
  mField.mViewModel = FindViewModel(mField.mTypeName);
  if (mField.mViewModel == nullptr)
  {
    Log(0, "Type name lookup failed for [" + mField.mTypeName + " " + mField.mVariableName + "]");
    return false;
  }
  if (mHashButton)
    mHashButton->removeListener(this);
  mHashButton = std::make_unique<juce::TextButton>("#");
  mHashButton->setBounds(0, 0, 10, 10);
  mHashButton->setColour(juce::TextButton::buttonColourId, juce::Colour(EditorStyle::kHighlight));
  addAndMakeVisible(*mHashButton);
  mHashButton->addListener(this);
  mWatcher.reset();
  setSize(kWidth, kHeight);
  mFont = getLookAndFeel().getTextButtonFont(*mHashButton, mHashButton->getHeight()).withHeight(11.0f);
  return true;
}

bool DataNodeComponent::InitThenRefresh()
{
  const bool initialised = DataNodeComponent::InitDataNode();
  RefreshData();
  return initialised;
}

bool DataNodeComponent::BoundValueIsLive(const StateReadGuard& guard) const
{
  // A component that was on no object (a test's, a prefab's dormant copy)
  // is memory the editor cannot track: it is trusted as given.
  return !mOwnerTracked || mOwnerRef.Get(guard) != nullptr;
}

std::string DataNodeComponent::RefreshData()
{
  const StateReadGuard guard;
  if (mField.mData == nullptr || mField.mViewModel == nullptr || !BoundValueIsLive(guard))
    return std::string();
  return mField.mViewModel->ToString(mField.mData);
}

void DataNodeComponent::SetData(std::string text)
{
  GUIViewModel* model = mField.mViewModel;
  if (model == nullptr)
    return;
  void* value = model->FromString(text);
  if (value == nullptr)
  {
    Log(0, "Invalid data entered for variable " + mField.mVariableName);
    RefreshData();
    return;
  }
  const StateReadGuard guard;
  if (mField.mData == nullptr)
    Log(3, "Error: set data on null field");
  else if (!BoundValueIsLive(guard))
    Log(2, "Editor: " + mField.mVariableName + " belongs to a component that is gone; nothing written");
  else
    WriteValue(value);
  model->Delete(value);
}

void DataNodeComponent::WriteValue(const void* value)
{
  GUIViewModel* model = mField.mViewModel;
  const auto valueSize = static_cast<int>(model->elementSize);
  // A value of the bound size is assigned through its type, so a string or a
  // handle gives back what it held and keeps its own copy of the new value.
  if (mField.mSize == valueSize && model->AssignTo(mField.mData, value))
    return;
  if (mField.mSize == valueSize || !model->OwnsMemory())
  {
    std::memcpy(mField.mData, value, static_cast<size_t>(std::clamp(mField.mSize, 0, valueSize)));
    return;
  }
  // Part of a string or a handle copied over other memory would be freed
  // with the parsed value while still in use there.
  if (mField.mSize != 0)
    Log(3, "Error: " + mField.mVariableName + " is bound as " + std::to_string(mField.mSize) + " bytes, a " +
               mField.mTypeName + " has " + std::to_string(valueSize) + "; nothing written");
}

void DataNodeComponent::paint(juce::Graphics& g)
{
  g.fillAll(juce::Colour(EditorStyle::kValueBackground));
  g.setColour(juce::Colour(EditorStyle::kText));
  g.setFont(mFont);
  g.drawFittedText(juce::String::fromUTF8(mField.mTypeName.c_str()), 10, 0, 40, kHeight, juce::Justification::centred,
                   1, 0.7f);
  g.drawFittedText(juce::String::fromUTF8(mField.mVariableName.c_str()), 50, 0, 70, kHeight,
                   juce::Justification::centred, 1, 0.7f);
}

void DataNodeComponent::buttonClicked(juce::Button* button)
{
  if (button == nullptr || button != mHashButton.get())
    return;
  int choice = 0;
  {
    // The game reads no input while a menu of the editor is open.
    const InputDisableGuard inputOff;
    juce::PopupMenu menu;
    menu.addItem(kTrackItem, "Track Data", false, mTracking);
    menu.addItem(kRefreshItem, "Refresh Data", true, false);
    choice = EditorDialogs::Get().ShowMenu(menu, mHashButton.get());
  }
  if (choice == kRefreshItem)
  {
    RefreshData();
  }
  else if (choice == kTrackItem)
  {
    if (!mWatcher)
      mWatcher = std::make_unique<Observable<DataNodeComponent>>(mField.mData, mField.mSize, this,
                                                                 &DataNodeComponent::OnWatchedDataChanged);
    mWatcher->mEnabled = !mWatcher->mEnabled;
    mTracking = mWatcher->mEnabled;
  }
}

void DataNodeComponent::OnWatchedDataChanged(void*)
{
  const juce::MessageManagerLock messageLock;
  RefreshData();
}
