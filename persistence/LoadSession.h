#pragma once
// Everything an archive read creates, so that a broken file leaves nothing
// behind that is half-owned or owned twice.
//
// The game object and component bodies note each object they read. When the
// reader is done (or gives up), Settle() keeps the objects it names as roots
// and makes them consistent: component lists lose null, repeated and foreign
// entries, look-up tables and transforms point only into the object's own
// list and file each component under its own class, parents are roots and
// form no ring (of each ring, the object the file holds first loses its
// parent, and a line of the log names it). Every other object the archive
// made (a parent outside the table, a component only a look-up table named)
// is deleted. The library itself never deletes what it created, even after
// an error, so every noted address stays valid until Settle(). Game objects
// and transforms are noted as soon as the library constructs them, before
// their bodies run; other components when their "Component" part starts.
// Only noted addresses are ever looked into or freed: a reference in a
// damaged file can name an object as another class than it is.
//
// Sessions nest (a map read may trigger prefab reads); the innermost is the
// one the bodies note into. With no session open, noting does nothing.

#include <cstddef>
#include <unordered_set>
#include <vector>

class Component;
class GameObject;

class LoadSession
{
public:
  LoadSession();
  ~LoadSession();  // settles with the roots kept so far when Settle() was not called
  LoadSession(const LoadSession&) = delete;
  LoadSession& operator=(const LoadSession&) = delete;

  static void Note(GameObject* object);
  static void Note(Component* component);
  // True when the innermost session created this object (or no session is open).
  static bool Created(GameObject* object);

  // An object the reader keeps; its components are kept with it.
  void Keep(GameObject* root);
  void Settle();

  std::size_t ObjectCount() const { return mObjects.size(); }
  std::size_t ComponentCount() const { return mComponents.size(); }

private:
  void RepairRoot(GameObject* root, std::unordered_set<Component*>& claimed);
  void RepairClassNames(GameObject* root);
  void BreakParentCycles();

  std::unordered_set<GameObject*> mObjects;
  std::vector<GameObject*> mObjectsInFileOrder;  // as the library built them
  std::unordered_set<Component*> mComponents;
  std::vector<GameObject*> mRoots;
  std::unordered_set<GameObject*> mRootSet;
  LoadSession* mOuter = nullptr;
  bool mSettled = false;
  std::size_t mDropped = 0;
};
