#include "objects/ParentRings.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "objects/GameObject.h"

namespace
{
// Past this many objects a ring is named by its ends.
constexpr size_t kNamedInFull = 12;
constexpr size_t kNamedAtStart = 10;
}  // namespace

std::vector<std::vector<GameObject*>> ParentRings::Find(const std::vector<GameObject*>& objects)
{
  // Each object is walked from once: a walk stops at an object an earlier
  // walk went through, or at one of its own (a ring).
  std::unordered_map<const GameObject*, size_t> index;
  index.reserve(objects.size());
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i])
      index.emplace(objects[i], i);
  enum : std::uint8_t
  {
    kUnwalked,
    kOnThisWalk,
    kWalked
  };
  std::vector<std::uint8_t> walked(objects.size(), kUnwalked);
  std::vector<std::pair<size_t, std::vector<GameObject*>>> rings;  // by the index of the first object
  std::vector<size_t> path;
  for (size_t start = 0; start < objects.size(); ++start)
  {
    if (walked[start] != kUnwalked || !objects[start] || index.at(objects[start]) != start)
      continue;
    path.clear();
    size_t at = start;
    bool closed = false;
    for (;;)
    {
      walked[at] = kOnThisWalk;
      path.push_back(at);
      const GameObject* parent = objects[at]->mParent;
      const auto found = parent ? index.find(parent) : index.end();
      if (found == index.end())
        break;
      at = found->second;
      if (walked[at] != kUnwalked)
      {
        closed = walked[at] == kOnThisWalk;
        break;
      }
    }
    if (closed)
    {
      // The ring is the end of the path from `at` on; it is listed from its
      // member that comes first in `objects`.
      const auto from = std::find(path.begin(), path.end(), at);
      const auto first = std::min_element(from, path.end());
      std::vector<GameObject*> ring;
      ring.reserve(static_cast<size_t>(path.end() - from));
      for (auto it = first; it != path.end(); ++it)
        ring.push_back(objects[*it]);
      for (auto it = from; it != first; ++it)
        ring.push_back(objects[*it]);
      rings.emplace_back(*first, std::move(ring));
    }
    for (const size_t i : path)
      walked[i] = kWalked;
  }
  std::sort(rings.begin(), rings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::vector<GameObject*>> found;
  found.reserve(rings.size());
  for (auto& ring : rings)
    found.push_back(std::move(ring.second));
  return found;
}

std::string ParentRings::Describe(const std::vector<GameObject*>& ring, const std::string& quote)
{
  if (ring.empty())
    return std::string();
  const auto name = [&quote](const GameObject* g) { return quote + g->mName + quote; };
  std::string text;
  if (ring.size() <= kNamedInFull)
  {
    for (const GameObject* g : ring)
      text += name(g) + " > ";
  }
  else
  {
    for (size_t i = 0; i < kNamedAtStart; ++i)
      text += name(ring[i]) + " > ";
    text += "... > " + name(ring.back()) + " > ";
  }
  text += name(ring.front());
  if (ring.size() > kNamedInFull)
    text += " (" + std::to_string(ring.size()) + " objects)";
  return text;
}
