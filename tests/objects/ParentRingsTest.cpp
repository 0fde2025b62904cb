// Rings of parents among a list of objects: each found once, named from its
// object that comes first in the list, each object followed by its parent;
// chains of any depth hold none, and a parent outside the list ends a chain.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "objects/GameObject.h"
#include "objects/ParentRings.h"

namespace
{

// Objects by name; each case links them by name, a parent "(outside)" being
// an object that is not in the list handed over.
struct Objects
{
  std::deque<GameObject> made;
  GameObject outside;

  GameObject* Named(const std::string& name)
  {
    if (name == "(outside)")
      return &outside;
    for (GameObject& g : made)
      if (g.mName == name)
        return &g;
    made.emplace_back();
    made.back().mName = name;
    return &made.back();
  }
};

std::vector<std::string> Described(const std::vector<GameObject*>& list)
{
  std::vector<std::string> rings;
  for (const std::vector<GameObject*>& ring : ParentRings::Find(list))
    rings.push_back(ParentRings::Describe(ring));
  return rings;
}

TEST(ParentRingsTest, EachRingIsNamedOnceFromItsFirstObject)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> list;                             // in order; a name twice is listed twice
    std::vector<std::pair<std::string, std::string>> parents;  // (object, its parent)
    std::vector<std::string> rings;
  };
  const Case cases[] = {
      {"no parents", {"A", "B", "C"}, {}, {}},
      {"a chain, parents first", {"A", "B", "C"}, {{"B", "A"}, {"C", "B"}}, {}},
      {"a chain, parents last", {"A", "B", "C"}, {{"A", "B"}, {"B", "C"}}, {}},
      {"a ring of one", {"Lamp", "Body"}, {{"Body", "Body"}}, {"Body > Body"}},
      {"the ring of the issue",
       {"Body", "Arm", "Hand"},
       {{"Body", "Hand"}, {"Hand", "Arm"}, {"Arm", "Body"}},
       {"Body > Hand > Arm > Body"}},
      {"a ring entered from a chain",
       {"Leg", "Arm", "Body", "Hand"},
       {{"Leg", "Body"}, {"Body", "Hand"}, {"Hand", "Arm"}, {"Arm", "Body"}},
       {"Arm > Body > Hand > Arm"}},
      {"two rings, in the order of their first objects",
       {"Tail", "X", "A", "Y", "B"},
       {{"Tail", "A"}, {"A", "B"}, {"B", "A"}, {"X", "Y"}, {"Y", "X"}},
       {"X > Y > X", "A > B > A"}},
      {"two chains into one ring",
       {"P", "Q", "R", "S"},
       {{"P", "R"}, {"Q", "R"}, {"R", "S"}, {"S", "R"}},
       {"R > S > R"}},
      {"a ring through an object outside the list",
       {"A", "B"},
       {{"A", "B"}, {"B", "(outside)"}, {"(outside)", "A"}},
       {}},
      {"an object listed twice", {"A", "A", "B"}, {{"A", "B"}, {"B", "A"}}, {"A > B > A"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Objects objects;
    std::vector<GameObject*> list;
    for (const std::string& name : c.list)
      list.push_back(objects.Named(name));
    list.insert(list.begin() + 1, nullptr);  // nothing to walk from
    for (const auto& [child, parent] : c.parents)
      objects.Named(child)->mParent = objects.Named(parent);
    EXPECT_EQ(Described(list), c.rings);
  }
}

// A chain of 100,000 parents holds no ring, whichever way it runs through
// the list, and a ring of as many is found once and named by its ends. The
// walk takes one step a link: a walk up from every object would take
// billions here.
TEST(ParentRingsTest, ALongChainIsWalkedOnce)
{
  constexpr size_t kLinks = 100000;
  std::vector<GameObject> links(kLinks);
  std::vector<GameObject*> list;
  for (size_t i = 0; i < kLinks; ++i)
  {
    links[i].mName = "Link" + std::to_string(i);
    list.push_back(&links[i]);
  }
  for (size_t i = 0; i + 1 < kLinks; ++i)
    links[i].mParent = &links[i + 1];
  EXPECT_TRUE(ParentRings::Find(list).empty());
  links[0].mParent = nullptr;
  for (size_t i = 0; i + 1 < kLinks; ++i)
    links[i + 1].mParent = &links[i];
  EXPECT_TRUE(ParentRings::Find(list).empty());

  links[0].mParent = &links[kLinks - 1];
  const std::vector<std::vector<GameObject*>> rings = ParentRings::Find(list);
  ASSERT_EQ(rings.size(), 1u);
  ASSERT_EQ(rings[0].size(), kLinks);
  EXPECT_EQ(rings[0][1], links[0].mParent);
  EXPECT_EQ(ParentRings::Describe(rings[0]),
            "Link0 > Link99999 > Link99998 > Link99997 > Link99996 > Link99995 > Link99994 > Link99993 > Link99992 > "
            "Link99991 > ... > Link1 > Link0 (100000 objects)");
}

TEST(ParentRingsTest, ARingIsDescribedWithItsNamesQuotedOrNot)
{
  Objects objects;
  GameObject* camera = objects.Named("Main Camera");
  camera->mParent = camera;
  EXPECT_EQ(ParentRings::Describe({camera}), "Main Camera > Main Camera");
  EXPECT_EQ(ParentRings::Describe({camera}, "\""), "\"Main Camera\" > \"Main Camera\"");
  std::vector<GameObject*> twelve;
  std::string named;
  for (int i = 0; i < 12; ++i)
  {
    twelve.push_back(objects.Named(std::to_string(i)));
    named += std::to_string(i) + " > ";
  }
  EXPECT_EQ(ParentRings::Describe(twelve), named + "0") << "twelve are named in full";
}

}  // namespace
