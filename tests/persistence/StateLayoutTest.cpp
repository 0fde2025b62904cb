// Maps of every older state layout, the slot table's two forms, the
// missing-prefab report and the slot table's own errors.

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <vector>

#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/vector.hpp>

#include "MapTestSupport.h"
#include "persistence/Prefab.h"
#include "persistence/StateArchives.h"

namespace
{
// Writes a state the way an older engine did: version N of the state's layout.
template <int N>
struct OldState
{
  // Written in every layout version under the name mManagedObjects; its order is the order the
  // loaded slots take.
  std::vector<GameObject*> managed;
  // Written only by version 0.
  std::vector<GameObject*> unmanaged;
  // Written from version 2 on, under loadedPrefabs.
  std::list<std::string> prefabs;
  // Written from version 3 on; all false unless a test sets a cell, so a loaded table with a false
  // diagonal shows that the file replaced the default.
  bool table[10][10] = {};
};

// The oldest slot-table form inside a current state.
struct OldSlotTable
{
  // Holds only the entries of objectList that are still live; an object missing here is dropped on
  // load, as the third object is in OldestSlotTableFormIsRebuilt.
  std::set<GameObject*> allocated;
  std::list<GameObject*> freeList;
  std::vector<GameObject*> objectList;
  uint32_t count = 0;
};
// Stands for a version 4 state whose mManagedObjects element still holds the oldest slot-table
// form.
struct StateWithOldTable
{
  OldSlotTable table;
  std::list<std::string> prefabs;
  bool collision[10][10] = {};
};
}  // namespace

// Each OldState<N> stamps version N into its class information, and the reader picks which members
// to expect from that number.
BOOST_CLASS_VERSION(OldState<0>, 0)
BOOST_CLASS_VERSION(OldState<1>, 1)
BOOST_CLASS_VERSION(OldState<2>, 2)
BOOST_CLASS_VERSION(OldState<3>, 3)
BOOST_CLASS_VERSION(OldSlotTable, 0)
BOOST_CLASS_VERSION(StateWithOldTable, 4)

namespace boost
{
namespace serialization
{
// Members go out in the order collisionTable, loadedPrefabs, mManagedObjects, mUnmanagedObjects,
// leaving out those the version lacks; for example, version 1 writes only mManagedObjects.
template <class Archive, int N>
void serialize(Archive& ar, OldState<N>& s, const unsigned int)
{
  if (N >= 3)
    ar& make_nvp("collisionTable", s.table);
  if (N >= 2)
    ar& make_nvp("loadedPrefabs", s.prefabs);
  ar& make_nvp("mManagedObjects", s.managed);
  if (N == 0)
    ar& make_nvp("mUnmanagedObjects", s.unmanaged);
}
// Member names carry the m_ prefix, with the allocated set ahead of the free list, object list and
// count.
template <class Archive>
void serialize(Archive& ar, OldSlotTable& t, const unsigned int)
{
  ar& make_nvp("m_allocated", t.allocated);
  ar& make_nvp("m_freeList", t.freeList);
  ar& make_nvp("m_objectList", t.objectList);
  ar& make_nvp("m_numOfObjects", t.count);
}
// Same member order as OldState<3>, but the managed element holds the whole old slot table instead
// of a plain vector.
template <class Archive>
void serialize(Archive& ar, StateWithOldTable& s, const unsigned int)
{
  ar& make_nvp("collisionTable", s.collision);
  ar& make_nvp("loadedPrefabs", s.prefabs);
  ar& make_nvp("mManagedObjects", s.table);
}
}  // namespace serialization
}  // namespace boost

namespace
{
// Writes any of the layouts above as XML under the top element name state.
template <class T>
std::string Archived(const T& value)
{
  return WriteXml("state", value);
}
}  // namespace

class StateLayoutTest : public MapTest
{
protected:
  MapSource src;
  std::vector<GameObject*> objects;
  void SetUp() override
  {
    MapTest::SetUp();
    // Makes Object1 to Object3 with probe values 1 to 3, so Values reports which object sits in
    // each slot.
    for (int i = 1; i <= 3; ++i)
      objects.push_back(src.Add("Object" + std::to_string(i), i));
  }
  // Loads the text as a map onto an empty stack.
  BaseState* Load(const std::string& text)
  {
    // EXPECT rather than ASSERT, so that a failed load still returns the top state to the caller.
    EXPECT_TRUE(StateSerializer().LoadState(true, ScratchFile("layout.xml", text)));
    return Top();
  }
  // Reads each object's ArchiveProbe value in slot order; at() throws if an object has no probe.
  static std::vector<int> Values(BaseState* s)
  {
    std::vector<int> values;
    for (GameObject* g : s->mManagedObjects.Objects())
      values.push_back(static_cast<ArchiveProbe*>(g->mComponentLookupTable.at("ArchiveProbe"))->value);
    return values;
  }
};

TEST_F(StateLayoutTest, EachOlderLayoutReads)
{
  // Files list objects in their own order; the slot order follows it.
  std::vector<GameObject*> order = {objects[2], objects[0], objects[1]};
  {
    OldState<1> v1;
    v1.managed = order;
    BaseState* s = Load(Archived(v1));
    // The order 3, 1, 2 follows the file's list, not the objects' creation order.
    EXPECT_EQ(Values(s), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(s->mManagedObjects.Count(), 3u);
    // Version 1 has no table, so the default stays: the diagonal true and other cells false.
    EXPECT_TRUE(s->collisionTable[4][4]);  // left at its default
    EXPECT_FALSE(s->collisionTable[4][5]);
    EXPECT_EQ(CountLogLinesEndingWith("\nMissing Prefabs: \n"), 0);
  }
  {
    OldState<0> v0;
    v0.managed = {objects[0]};
    v0.unmanaged = {objects[1], objects[2]};
    BaseState* s = Load(Archived(v0));
    EXPECT_EQ(Values(s), (std::vector<int>{1}));
    ASSERT_EQ(s->mUnmanagedObjects.size(), 2u);
    // Unmanaged objects keep the file's order: index 1 is objects[2].
    EXPECT_EQ(s->mUnmanagedObjects[1]->mName, "Object3");
  }
  {
    OldState<2> v2;
    v2.managed = order;
    v2.prefabs = {"NotThere"};
    Load(Archived(v2));
    // NotThere is not registered, so the report appears once.
    EXPECT_EQ(CountLogLinesEndingWith("\nMissing Prefabs: \n"), 1);
  }
  {
    OldState<3> v3;
    v3.managed = order;
    v3.table[0][1] = true;
    BaseState* s = Load(Archived(v3));
    EXPECT_TRUE(s->collisionTable[0][1]);
    EXPECT_FALSE(s->collisionTable[0][0]);  // the file's table replaces the default
    EXPECT_EQ(Values(s).size(), 3u);
  }
}

TEST_F(StateLayoutTest, CurrentLayoutKeepsCollisionTableAndCount)
{
  // Set before saving so the reload can show that the table was kept.
  src.state->collisionTable[2][3] = true;
  std::string text = src.Text();
  EXPECT_NE(text.find("<validObjects "), std::string::npos);
  EXPECT_NE(text.find("<m_numOfObjects>3</m_numOfObjects>"), std::string::npos);
  BaseState* s = Load(Edit(text, "<m_numOfObjects>3</m_numOfObjects>", "<m_numOfObjects>7</m_numOfObjects>"));
  EXPECT_TRUE(s->collisionTable[2][3]);
  EXPECT_EQ(s->mManagedObjects.Live().size(), 3u);
  // The edited count of 7 is kept even though only three objects are live.
  EXPECT_EQ(s->mManagedObjects.m_numOfObjects, 7u);  // the file's count stands
}

TEST_F(StateLayoutTest, OldestSlotTableFormIsRebuilt)
{
  StateWithOldTable old;
  for (int i = 0; i < 10; ++i)
    old.collision[i][i] = true;
  // Gives values 2, 1, 3 in list order; the third is left out of the allocated set and is dropped.
  old.table.objectList = {objects[1], objects[0], objects[2]};
  old.table.allocated = {objects[0], objects[1]};  // the third was released
  old.table.count = 2;
  BaseState* s = Load(Archived(old));
  EXPECT_EQ(Values(s), (std::vector<int>{2, 1}));
  EXPECT_EQ(s->mManagedObjects.Count(), 2u);
  for (GameObject* g : s->mManagedObjects.Live())
    EXPECT_TRUE(g->m_alive);
}

TEST_F(StateLayoutTest, MissingPrefabReportNamesEachMissingOne)
{
  GameObject* shape = objects[0];
  // Set false before the registry is filled.
  gLoadPrefabsAtStart = false;
  auto* known = new TransientPrefab(shape);
  known->mName = "Known";
  GetPrefabRegistry()->Add(known);
  OldState<2> v2;
  v2.managed = {objects[1]};
  v2.prefabs = {"Known"};
  Load(Archived(v2));
  EXPECT_EQ(CountLogLinesEndingWith("\nMissing Prefabs: \n"), 0);

  ResetLogForTests();
  // Known is skipped each time it appears; duplicates of Gone are not merged.
  v2.prefabs = {"Known", "Gone", "Known", "Gone"};
  Load(Archived(v2));
  EXPECT_EQ(CountLogLinesEndingWith("\nMissing Prefabs: \n"), 1);
  EXPECT_EQ(CountLogLinesEndingWith("] Gone"), 2);  // listed twice, reported twice
  // The report closes with one blank line, however many names it lists.
  EXPECT_EQ(CountLogLinesEndingWith("\n\n"), 1);
}
