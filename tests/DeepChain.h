// Long chains of parents, for the tests of how deeply a file may nest, and
// such files as the archive library itself writes them: the engine's writers
// refuse to write what its readers would refuse to read.
#pragma once

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/xml_oarchive.hpp>

#include "objects/BaseState.h"
#include "objects/GameObject.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/ObjectArchives.h"
#include "persistence/StateArchives.h"

// Makes the objects a chain of parents that nests one archive level per
// link, in a map as in a prefab of its head. A map lists its objects by
// address and writes each whole where it first meets it, so each object is
// made the parent of the next one in memory. The head, the first by
// address, is returned; the prefab of it holds the whole chain.
inline GameObject* ChainOfParents(std::vector<GameObject*> links)
{
  std::sort(links.begin(), links.end(), std::less<GameObject*>());
  for (size_t i = 0; i + 1 < links.size(); ++i)
    links[i]->mParent = links[i + 1];
  return links.empty() ? nullptr : links.front();
}

// `count` bare objects of `level` in a chain; the head is named `head`.
inline GameObject* ChainInLevel(BaseState& level, int count, const std::string& head = "Link0")
{
  std::vector<GameObject*> links;
  for (int i = 0; i < count; ++i)
    links.push_back(level.mManagedObjects.Create(&level, true, "Link" + std::to_string(i)));
  GameObject* first = ChainOfParents(links);
  if (first)
    first->mName = head;
  return first;
}

// The archive text of `value` under the top-level name `name`, written by
// the archive library's own writer, which sets no limit on nesting.
template <class T>
std::string LibraryArchiveText(const char* name, const T& value)
{
  PrepareArchives();
  std::ostringstream out;
  {
    boost::archive::xml_oarchive ar(out, 0);
    ar << boost::serialization::make_nvp(name, value);
  }
  return out.str();
}

// A map and a prefab file as the library writes them, under the names the
// engine's writers give their top-level elements.
inline std::string LibraryMapText(const BaseState& level) { return LibraryArchiveText("b", level); }
inline std::string LibraryPrefabText(const GameObject& head) { return LibraryArchiveText("g", head); }

// The deepest element nesting of an XML text, the root not counted (the
// readers count the levels inside it).
inline unsigned LevelsInsideRoot(const std::string& text)
{
  unsigned depth = 0, deepest = 0;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
  {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    const size_t end = text.find('>', at);
    if (next == '?' || next == '!' || end == std::string::npos)
      continue;
    if (next == '/')
      --depth;
    else if (text[end - 1] != '/')
      deepest = std::max(deepest, ++depth);
  }
  return deepest > 0 ? deepest - 1 : 0;
}
