/*
 * Keeps an asset handle in step with a bound asset id and paints that asset's name in a field that
 * accepts drags. RefreshData reads the id as text and takes a new handle for it. Drag calls accept
 * only a file whose asset type matches the shown asset. A drop writes the new id through SetData,
 * then refreshes, so the handle follows whatever value was actually stored.
 */
#include "editor/DataNodeComponent_Asset.h"

#include <cstdlib>

#include "editor/EditorStyle.h"
#include "services/Asset.h"
#include "services/AssetManager.h"
#include "services/AvailableAsset.h"

DataNodeComponent_Asset::DataNodeComponent_Asset(std::string typeName, std::string variableName, void* data, int size,
                                                 ::Component* owner)
    : DataNodeComponent(std::move(typeName), std::move(variableName), data, size, owner)
{}

// mHandle gives its use back as it goes.
DataNodeComponent_Asset::~DataNodeComponent_Asset() = default;

bool DataNodeComponent_Asset::InitDataNode() { return InitThenRefresh(); }

std::string DataNodeComponent_Asset::RefreshData()
{
  // The base text is "" once the value or its owner is gone, and strtol turns that into id 0. For
  // example, "42" gives mAssetId 42.
  std::string text = DataNodeComponent::RefreshData();
  mAssetId = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
  AssetManager* assets = AssetManager::GetInstance();
  // The use held for the previous asset is given back before a new handle is taken, so repeated
  // refreshes hold one use at a time. Id 0 marks a handle that holds nothing to release.
  if (mHandle.mId != 0)
    assets->Release(mHandle);
  mHandle = assets->MakeHandle(static_cast<uint32_t>(mAssetId));
  return text;
}

void DataNodeComponent_Asset::mouseDown(const juce::MouseEvent&) {}

void DataNodeComponent_Asset::paint(juce::Graphics& g)
{
  DataNodeComponent::paint(g);
  g.setColour(juce::Colour(mDragOver ? EditorStyle::kHighlight : EditorStyle::kAccent));
  g.fillRect(FieldBounds());
  if (mHandle.mAsset == nullptr)
    return;
  g.setColour(juce::Colour(EditorStyle::kValueText));
  g.setFont(mFont);
  g.drawSingleLineText(juce::String::fromUTF8(mHandle.mAsset->mName.c_str()), FieldBounds().getX(), 15,
                       juce::Justification::left);
}

// The drag description is the dragged file's path. The true argument lets a path that has no
// record yet get one.
AvailableAsset* DataNodeComponent_Asset::RecordOf(const SourceDetails& details)
{
  return AvailableAsset::Get(details.description.toString().toStdString(), true);
}

// With no asset shown, no type matches, so this node then refuses every drag.
bool DataNodeComponent_Asset::SameTypeAsShown(int type) const
{
  return mHandle.mAsset != nullptr && mHandle.mAsset->type == type;
}

bool DataNodeComponent_Asset::isInterestedInDragSource(const SourceDetails& details)
{
  const AvailableAsset* record = RecordOf(details);
  return record != nullptr && SameTypeAsShown(record->type);
}

void DataNodeComponent_Asset::itemDragEnter(const SourceDetails&)
{
  mDragOver = true;
  repaint();
}

void DataNodeComponent_Asset::itemDragExit(const SourceDetails&)
{
  mDragOver = false;
  repaint();
}

void DataNodeComponent_Asset::itemDropped(const SourceDetails& details)
{
  if (const AvailableAsset* record = RecordOf(details))
  {
    const IAssetHandle dropped = record->GetHandle();
    // The type is checked again on the dropped record's own handle, because a drag can be dropped
    // without passing through isInterestedInDragSource's answer.
    if (dropped.mAsset != nullptr && SameTypeAsShown(dropped.mAsset->type))
      SetData(UnsignedToString(dropped.mId));
    // The refresh runs whether or not anything was written, so the handle and the painted name
    // show the value the memory now holds.
    RefreshData();
  }
  mDragOver = false;
  repaint();
}
