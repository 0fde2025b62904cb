/*
 * Builds and tears down the inspector's stack of component nodes, remembering by identity which
 * object they belong to. Rebuild always clears first and sets mShown only for an object live in
 * the active state. ClearIfObjectGone later compares against that identity, and HoldsNode and
 * RemoveComponentNode work on the node list alone.
 */
#include "editor/InspectorPanel.h"

#include "editor/EditorPanels.h"
#include "editor/LiveObjects.h"
#include "editor/StateReadGuard.h"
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
  // One guard while the object and its components are read.
  const StateReadGuard guard;
  // An object not live in the active state, or a guard not held during a map load, leaves mShown
  // empty and so builds no nodes.
  mShown = guard.Held() && IsLiveInActiveState(object) ? ObjectRef::OfLive(object) : ObjectRef();
  if (mShown.Get(guard) != nullptr)
  {
    for (const auto& [className, component] : object->mComponentLookupTable)
    {
      auto* node = new ComponentNode(component, className);
      node->setBounds(kGap, y, ComponentNode::kWidth, node->getHeight());
      addAndMakeVisible(node);
      mComponentNodes.add(node);
      // Example: nodes 40 and 60 high sit at y 5 and y 50, and the panel ends 115 high.
      y += node->getHeight() + kGap;
    }
  }
  // The width is kept; only the height follows the stack, 5 when no node was made.
  setSize(getWidth(), y);
  repaint();
}

void InspectorPanel::ClearComponentNodes()
{
  // true deletes each node as it leaves the array; mShown is forgotten with them.
  mComponentNodes.clear(true);
  mShown = ObjectRef();
}

void InspectorPanel::ClearIfObjectGone()
{
  const StateReadGuard guard;
  if (!mComponentNodes.isEmpty() && mShown.Get(guard) == nullptr)
    ClearComponentNodes();
}

bool InspectorPanel::HoldsNode(const ComponentNode* node, std::uint32_t serial) const
{
  // The serial check rejects a pointer whose address now belongs to a different node made later.
  return node != nullptr && mComponentNodes.contains(node) && node->mSerial == serial;
}

bool InspectorPanel::RemoveComponentNode(ComponentNode* node)
{
  const int index = mComponentNodes.indexOf(node);
  if (index < 0)
    return false;
  // Removed with deletion; the other nodes keep their bounds, so a gap stays where this one was.
  mComponentNodes.remove(index, true);
  return true;
}
