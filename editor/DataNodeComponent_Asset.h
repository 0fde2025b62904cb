#pragma once
// A value editor for an asset handle: the asset's name in a field onto which
// an asset file of the same type can be dragged (the drag description is the
// file's path). The node keeps a handle of its own to the shown asset, so the
// name it paints stays valid.

#include "editor/DataNodeComponent.h"
#include "services/IAssetHandle.h"

class AvailableAsset;

class DataNodeComponent_Asset : public DataNodeComponent, public juce::DragAndDropTarget
{
public:
  DataNodeComponent_Asset(std::string typeName, std::string variableName, void* data, int size, ::Component* owner);
  ~DataNodeComponent_Asset() override;

  bool InitDataNode() override;
  // The base text (the asset id); the display handle follows it.
  std::string RefreshData() override;
  void mouseDown(const juce::MouseEvent& e) override;
  void paint(juce::Graphics& g) override;

  // Only a file whose asset type is the shown asset's.
  bool isInterestedInDragSource(const SourceDetails& details) override;
  void itemDragEnter(const SourceDetails& details) override;
  void itemDragExit(const SourceDetails& details) override;
  // Writes the dropped file's asset when its type is the shown asset's.
  void itemDropped(const SourceDetails& details) override;

  static juce::Rectangle<int> FieldBounds() { return {120, 0, 110, 25}; }

  int mAssetId = 0;
  IAssetHandle mHandle;  // holds one use of the shown asset
  bool mDragOver = false;

private:
  // The record of the dragged file (made when the path has none), or null.
  static AvailableAsset* RecordOf(const SourceDetails& details);
  bool SameTypeAsShown(int type) const;
};
