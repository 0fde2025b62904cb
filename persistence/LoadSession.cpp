#include "persistence/LoadSession.h"

#include <string>

#include "core/Log.h"
#include "objects/CTransform.h"
#include "objects/Component.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "objects/ParentRings.h"

namespace
{
thread_local LoadSession* gCurrent = nullptr;
}

LoadSession::LoadSession() : mOuter(gCurrent) { gCurrent = this; }

LoadSession::~LoadSession()
{
  if (!mSettled)
    Settle();
  if (gCurrent == this)
    gCurrent = mOuter;
}

void LoadSession::Note(GameObject* object)
{
  if (gCurrent && object && gCurrent->mObjects.insert(object).second)
    gCurrent->mObjectsInFileOrder.push_back(object);
}

void LoadSession::Note(Component* component)
{
  if (gCurrent && component)
    gCurrent->mComponents.insert(component);
}

bool LoadSession::Created(GameObject* object) { return !gCurrent || gCurrent->mObjects.count(object) != 0; }

void LoadSession::Keep(GameObject* root)
{
  if (root && mRootSet.insert(root).second)
    mRoots.push_back(root);
}

void LoadSession::RepairRoot(GameObject* root, std::unordered_set<Component*>& claimed)
{
  std::vector<Component*> kept;
  for (Component* c : root->mComponents)
  {
    // Null (a list cut short), made elsewhere, or already another object's.
    if (!c || !mComponents.count(c) || !claimed.insert(c).second)
    {
      ++mDropped;
      continue;
    }
    c->gameObject = root;
    kept.push_back(c);
  }
  root->mComponents = kept;
  std::unordered_set<Component*> own(kept.begin(), kept.end());
  std::erase_if(root->mComponentLookupTable, [&](const auto& entry) {
    bool foreign = !own.count(entry.second);
    mDropped += foreign;
    return foreign;
  });
  RepairClassNames(root);
  if (!own.count(root->transform))
  {
    root->transform = nullptr;
    for (Component* c : kept)
      if (auto* t = dynamic_cast<CTransform*>(c))
      {
        root->transform = t;
        break;
      }
  }
  if (root->mParent && !mRootSet.count(root->mParent))
  {
    root->mParent = nullptr;
    ++mDropped;
  }
}

void LoadSession::RepairClassNames(GameObject* root)
{
  // A type name that names another registered class would file the component
  // under that class wherever it is entered or copied; it takes its own.
  for (Component* c : root->mComponents)
  {
    ComponentRegistry::NoteClass(c);
    if (!ComponentRegistry::MayFileUnder(c, c->myType))
      c->myType = ComponentRegistry::ClassOf(c);
  }
  // An entry filed under another class's name would be cast to that class by
  // whoever looks it up. It is dropped, and the component it held is filed
  // under its own class when that place is free (so a swapped pair is put
  // right).
  std::string lies;
  std::vector<Component*> displaced;
  std::erase_if(root->mComponentLookupTable, [&](const auto& entry) {
    if (ComponentRegistry::MayFileUnder(entry.second, entry.first))
      return false;
    lies +=
        std::string(lies.empty() ? "" : ", ") + ComponentRegistry::ClassOf(entry.second) + " filed as " + entry.first;
    displaced.push_back(entry.second);
    ++mDropped;
    return true;
  });
  if (lies.empty())
    return;
  for (Component* c : displaced)
  {
    const std::string own = ComponentRegistry::ClassOf(c);
    if (!root->mComponentLookupTable.count(own))
      root->mComponentLookupTable[own] = c;
  }
  Log(2, "Archive: object " + root->mName + ": component table entries of another class dropped (" + lies + ")");
}

void LoadSession::BreakParentCycles()
{
  // Every parent is a root by now. Of each ring, the object the file holds
  // first loses its parent, whichever order the roots were kept in.
  std::vector<GameObject*> roots;
  roots.reserve(mRoots.size());
  for (GameObject* g : mObjectsInFileOrder)
    if (mRootSet.count(g))
      roots.push_back(g);
  for (const std::vector<GameObject*>& ring : ParentRings::Find(roots))
  {
    GameObject* first = ring.front();
    Log(2, "Archive: object " + first->mName + ": parent " + first->mParent->mName +
               " dropped, the parents formed a ring (" + ParentRings::Describe(ring) + ")");
    first->mParent = nullptr;
    ++mDropped;
  }
}

void LoadSession::Settle()
{
  if (mSettled)
    return;
  mSettled = true;
  // Every root is noted by its body; one that was not follows the rest.
  for (GameObject* g : mRoots)
    if (mObjects.insert(g).second)
      mObjectsInFileOrder.push_back(g);
  std::unordered_set<Component*> claimed;
  for (GameObject* root : mRoots)
    RepairRoot(root, claimed);
  BreakParentCycles();
  // What no root owns: objects and components the file named only in passing,
  // or that a broken read left behind.
  size_t strays = 0;
  for (Component* c : mComponents)
    if (!claimed.count(c))
    {
      c->gameObject = nullptr;
      delete c;
      ++strays;
    }
  for (GameObject* g : mObjects)
  {
    if (mRootSet.count(g))
      continue;
    ++strays;
    g->mComponents.clear();
    g->mComponentLookupTable.clear();
    g->transform = nullptr;
    g->mParent = nullptr;
    delete g;
  }
  if (mDropped || strays)
    Log(2, "Archive: " + std::to_string(mDropped) + " broken object references dropped, " + std::to_string(strays) +
               " unowned objects freed");
  mObjects.clear();
  mObjectsInFileOrder.clear();
  mComponents.clear();
}
