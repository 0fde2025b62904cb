#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "objects/GameObject.h"
#include "objects/SlotTable.h"

class CTransform;
class Component;

// One level's object store: owns the level's game objects, lists the
// components of every class, and queues deletions until the end of Update.
class BaseState
{
public:
  BaseState();
  BaseState(const BaseState&) = delete;
  BaseState& operator=(const BaseState&) = delete;
  virtual ~BaseState();

  virtual void Load() = 0;
  virtual void Initialize() = 0;
  virtual void Update();
  virtual void LateUpdate();
  virtual void Draw();
  virtual void Free() = 0;
  virtual void Unload() = 0;

  // Registers an object made for this state (called by GameObject's constructors).
  void AddObject(GameObject* obj, bool managed);
  void RemoveUnmanagedObject(GameObject* obj);
  // Deletes the managed objects flagged for destruction (and unmanaged ones
  // destroyed), and with each every object whose parent goes, to any depth.
  void FlushDeleteQueue();
  // Frees the queued components. While their Free operations run (a
  // script's OnEnd among them), each object whose transform is queued reads
  // it again as its `transform`.
  void RemoveFromPropertyTable();
  // Takes a component out of every list of the table; false when none held it.
  bool EraseFromPropertyTable(Component* component);
  void AddToPropertyTable(const std::string& className, Component* component);
  void RebuildPropertyTable();
  // True and the class's components when the class is in the table.
  bool GetComponentsOfType(const std::string& className, std::vector<Component*>& out);
  // Ends the state and deletes it.
  void Shutdown();

  // Queues a component taken off its object; freed at the next flush.
  void QueueComponentRemoval(Component* component);
  // Queues an unmanaged object whose components were released; deleted at the next flush.
  void QueueUnmanagedDelete(GameObject* obj);

  std::string name;
  std::vector<GameObject*> mNewUnmanagedObjects;
  std::vector<GameObject*> mCreatedThisFrame;
  pvx::SlotTable<GameObject> mManagedObjects;
  std::vector<GameObject*> mUnmanagedObjects;
  std::vector<Component*> mComponentRemovalQueue;
  std::map<std::string, std::vector<Component*>> mPropertyTable;
  bool collisionTable[10][10];
  bool active = false;
  bool mObjectsRemoved = false;
  bool mObjectsAdded = false;
  // Set when Shutdown begins. Nothing is created in a level that is going away
  // (a script's OnEnd runs during its shut-down): what was made would outlive
  // the flushes that delete the level's objects.
  bool mGoingAway = false;
  // Unmanaged objects destroyed this frame, deleted by the next flush.
  std::vector<GameObject*> mUnmanagedDeleteQueue;

  // What Draw does once every transform is updated: hands the frame's mesh
  // renderers, lights and cameras to the renderer and draws. Set by start-up.
  using DrawHook = void (*)(BaseState& state);
  static void SetDrawHook(DrawHook hook);

  // Tells this level from every other made in this run: a level's address is
  // soon another's, its serial never is. Never 0.
  std::uint64_t Serial() const { return mSerial; }

private:
  friend class boost::serialization::access;

  // Adds to the objects going (managed, unmanaged) every object of this level
  // whose parent goes with them, at any depth, and clears the parent of those
  // of other levels.
  void TakeChildrenAlong(std::vector<GameObject*>& managed, std::vector<GameObject*>& unmanaged);
  // Every object of the other levels on the stack whose parent is among
  // `going` becomes a root. Sorts `going`.
  void ForgetParentsGoing(std::vector<GameObject*>& going);

  std::uint64_t mSerial;
};
