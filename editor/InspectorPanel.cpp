#include "editor/InspectorPanel.h"

#include "editor/EditorPanels.h"
#include "editor/LiveObjects.h"
#include "objects/GameObject.h"

namespace
{
constexpr int kGap = 5;
}  // namespace

InspectorPanel::InspectorPanel() = default;

InspectorPanel::~InspectorPanel() = default;

void InspectorPanel::RebuildComponentNodes(GameObject* object)
{
  if (InspectorPanel* inspector = EditorPanels::Inspector())
    inspector->Rebuild(object);
}

void InspectorPanel::Rebuild(GameObject* object)
{
  ClearComponentNodes();
  int y = kGap;
  if (IsLiveInActiveState(object))
  {
    for (const auto& [className, component] : object->mComponentLookupTable)
    {
      auto* node = new ComponentNode(component, className);
      node->setBounds(kGap, y, ComponentNode::kWidth, node->getHeight());
      addAndMakeVisible(node);
      mComponentNodes.add(node);
      y += node->getHeight() + kGap;
    }
  }
  setSize(getWidth(), y);
  repaint();
}

void InspectorPanel::ClearComponentNodes() { mComponentNodes.clear(true); }

bool InspectorPanel::RemoveComponentNode(ComponentNode* node)
{
  const int index = mComponentNodes.indexOf(node);
  if (index < 0)
    return false;
  mComponentNodes.remove(index, true);
  return true;
}
