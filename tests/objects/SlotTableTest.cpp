#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "objects/SlotTable.h"

namespace
{

struct Item : pvx::ISlottable
{
  Item(const std::string& n, BaseState*, bool) : name(n) { ++alive; }
  Item(const Item& src, BaseState*) : name(src.name + "-copy") { ++alive; }
  ~Item() override { --alive; }
  std::string name;
  static int alive;
};
int Item::alive = 0;

using Table = pvx::SlotTable<Item>;

void ExpectCountMatchesSet(const Table& t) { EXPECT_EQ(t.m_numOfObjects, t.m_allocated.size()); }

TEST(SlotTable, ReleasedStorageIsReusedLastInFirstOut)
{
  Table t;
  Item* a = t.Create(nullptr, true, "a");
  Item* b = t.Create(nullptr, true, "b");
  Item* c = t.Create(nullptr, true, "c");
  struct
  {
    Item* obj;
    int slot;
  } fresh[] = {{a, 0}, {b, 1}, {c, 2}};
  for (auto& f : fresh)
  {
    EXPECT_EQ(f.obj->m_slotIndex, f.slot);
    EXPECT_EQ(f.obj->m_reuseCount, 1u);
    EXPECT_TRUE(f.obj->m_alive);
  }
  EXPECT_EQ(t.Release(a), 0);
  EXPECT_EQ(t.Release(c), 0);
  ExpectCountMatchesSet(t);

  Item* d = t.Create(nullptr, true, "d");  // takes C's storage and slot (released last)
  EXPECT_EQ(d, c);
  EXPECT_EQ(d->m_slotIndex, 2);
  EXPECT_EQ(d->m_reuseCount, 2u);
  EXPECT_EQ(d->name, "d");
  Item* e = t.Create(nullptr, true, "e");  // then A's
  EXPECT_EQ(e, a);
  EXPECT_EQ(e->m_slotIndex, 0);
  EXPECT_EQ(t.m_objectList.size(), 3u);
  EXPECT_EQ(t.Count(), 3u);
  ExpectCountMatchesSet(t);
}

TEST(SlotTable, InsertAndReleaseResults)
{
  Table t;
  Item* outside = new Item("outside", nullptr, true);
  EXPECT_EQ(t.Insert(outside), 0);
  EXPECT_EQ(outside->m_slotIndex, 0);
  EXPECT_EQ(outside->m_reuseCount, 1u);
  EXPECT_EQ(t.Insert(outside), 2);  // already live
  EXPECT_EQ(t.m_objectList.size(), 1u);

  EXPECT_EQ(t.Release(outside), 0);
  EXPECT_EQ(t.Release(outside), 1);  // not live any more: nothing changes
  EXPECT_EQ(t.m_freeList.size(), 1u);
  EXPECT_EQ(t.Count(), 0u);
  ExpectCountMatchesSet(t);

  Item* reused = t.Create(nullptr, true, "reused");  // storage of the inserted object
  EXPECT_EQ(reused, outside);
  EXPECT_EQ(reused->m_reuseCount, 2u);
}

// A released object's storage already belongs to the table (its free list):
// taking it in again would list it live and free at once and end it twice.
TEST(SlotTable, InsertRefusesAnObjectReleasedIntoTheSameTable)
{
  int before = Item::alive;
  {
    Table t;
    Item* a = t.Create(nullptr, true, "a");
    ASSERT_EQ(t.Release(a), 0);
    EXPECT_EQ(t.Insert(a), 2);
    EXPECT_EQ(t.m_objectList.size(), 1u);
    EXPECT_EQ(t.m_freeList.size(), 1u);
    EXPECT_EQ(t.Count(), 0u);
    ExpectCountMatchesSet(t);
    Item* b = t.Create(nullptr, true, "b");  // the storage is still handed out once
    EXPECT_EQ(b, a);
    EXPECT_EQ(t.Count(), 1u);
  }
  EXPECT_EQ(Item::alive, before);
}

TEST(SlotTable, CreateCopyUsesTheCopyConstructorAndReleaseAllEndsEverything)
{
  int before = Item::alive;
  {
    Table t;
    Item* a = t.Create(nullptr, true, "a");
    Item* copy = t.CreateCopy(*a, nullptr);
    EXPECT_EQ(copy->name, "a-copy");
    EXPECT_TRUE(t.IsLive(copy));
    t.ReleaseAll();
    EXPECT_EQ(Item::alive, before);
    EXPECT_EQ(t.Count(), 0u);
    t.Create(nullptr, true, "b");
  }
  EXPECT_EQ(Item::alive, before);  // the table's destructor ends what is live
}

TEST(SlotTable, DeletingALiveObjectDirectlyIsLoggedAndForgotten)
{
  gConsoleEnabled = true;
  ResetLogForTests();
  Table t;
  Item* a = t.Create(nullptr, true, "a");
  Item* b = t.Create(nullptr, true, "b");
  delete a;  // not through the table
  bool logged = false;
  for (const LogRecord& r : GetLogHistory())
    if (r.level == 4 && r.line.find("Cannot explicitly destroy ISlottable") != std::string::npos)
      logged = true;
  EXPECT_TRUE(logged);
  EXPECT_FALSE(t.IsLive(a));
  EXPECT_EQ(t.Count(), 1u);
  ExpectCountMatchesSet(t);
  EXPECT_EQ(t.m_objectList[0], nullptr);  // the slot is never handed out again
  EXPECT_EQ(t.Release(b), 0);
  EXPECT_EQ(t.Create(nullptr, true, "c"), b);
}

// The vector the per-frame walks read follows the set through every change,
// and the count of endings moves whenever an object stops being live.
TEST(SlotTable, LiveListFollowsTheLiveSetAndEndedCountTheEndings)
{
  gConsoleEnabled = false;
  Table t;
  Item* a = t.Create(nullptr, true, "a");
  Item* b = t.Create(nullptr, true, "b");
  Item* c = nullptr;
  const struct
  {
    const char* step;
    std::function<void()> run;
    uint64_t ended;
  } steps[] = {
      {"made", [] {}, 0},
      {"one made", [&] { c = t.Create(nullptr, true, "c"); }, 0},
      {"one released", [&] { t.Release(b); }, 1},
      {"storage reused", [&] { t.Create(nullptr, true, "d"); }, 1},
      {"one deleted behind the table's back", [&] { delete a; }, 2},
      {"a failed release", [&] { t.Release(a); }, 2},
      {"all released (two objects, then the emptied set)", [&] { t.ReleaseAll(); }, 5},
  };
  const uint64_t start = t.EndedCount();
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.step);
    s.run();
    const std::vector<Item*> expected(t.Live().begin(), t.Live().end());
    EXPECT_EQ(t.LiveList(), expected);
    EXPECT_EQ(t.EndedCount() - start, s.ended);
  }
  EXPECT_NE(c, nullptr);
}

}  // namespace
