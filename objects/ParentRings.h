#pragma once
// Rings in the objects' parent links (`mParent`). Nothing in the engine may
// meet one: a transform's world matrix follows the chain up to an object
// without a parent. Only C++ can close a ring (a level's code, a damaged
// file); the level tool refuses one and the map and prefab readers break one.

#include <string>
#include <vector>

class GameObject;

class ParentRings
{
public:
  // The rings among the parent links of `objects`. Each ring lists its
  // objects once, each followed by its parent, starting with the one that
  // comes first in `objects`; the rings come in the order of those first
  // objects. A parent that is not one of `objects` ends its chain there and
  // is never looked into. One step a link, whatever the depth of the chains.
  static std::vector<std::vector<GameObject*>> Find(const std::vector<GameObject*>& objects);

  // "Body > Hand > Arm > Body": the ring's names, each followed by its
  // parent's, back to the first; each name between `quote`s. A long ring
  // names its first and last objects and how many it holds.
  static std::string Describe(const std::vector<GameObject*>& ring, const std::string& quote = "");
};
