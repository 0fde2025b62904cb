#pragma once
// The editor's inspector: the components of one game object as a vertical
// stack of component nodes, 5 apart from y 5, in the order of the object's
// class-name map. The host places it (usually in a viewport); its height
// follows its content.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "editor/ComponentNode.h"
#include "editor/ObjectRef.h"

class GameObject;

class InspectorPanel : public juce::Component
{
public:
  InspectorPanel();
  ~InspectorPanel() override;

  // Rebuilds the editor's inspector (EditorPanels) for `object`; nothing when
  // there is no inspector.
  static void RebuildComponentNodes(GameObject* object);
  // One node per component of `object`, stacked; null, or an object that is
  // not live in the active state, leaves no node and a height of 5.
  void Rebuild(GameObject* object);
  // Deletes every node; the size stays.
  void ClearComponentNodes();
  // Deletes every node when the object shown is gone (destroyed, its level
  // unloaded), even if another object now lives in its storage. The
  // hierarchy's list refresh asks; until then the nodes stay, inert.
  void ClearIfObjectGone();
  // True while `node`, made with `serial`, is one of the nodes shown.
  bool HoldsNode(const ComponentNode* node, std::uint32_t serial) const;
  // Deletes one node and leaves the others where they are; false (and
  // nothing done) for a node that is not in the list.
  bool RemoveComponentNode(ComponentNode* node);

  juce::OwnedArray<ComponentNode> mComponentNodes;

private:
  ObjectRef mShown;  // the object the nodes belong to
};
