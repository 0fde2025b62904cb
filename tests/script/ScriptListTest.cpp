// The script list: the first entry kept inline, longer lists on the heap,
// always in the same order as a plain vector given the same edits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "script/ScriptList.h"

namespace
{
Script* Fake(std::uintptr_t n) { return reinterpret_cast<Script*>(n * 64); }

struct Edit
{
  bool push;          // else erase
  std::size_t value;  // pushed id, or erased index
};

void ExpectSame(const ScriptList& list, const std::vector<Script*>& model)
{
  ASSERT_EQ(list.size(), model.size());
  EXPECT_EQ(list.empty(), model.empty());
  EXPECT_EQ(list.ToVector(), model);
  for (std::size_t i = 0; i < model.size(); ++i)
    EXPECT_EQ(list[i], model[i]) << "at " << i;
  if (!model.empty())
  {
    EXPECT_EQ(list.front(), model.front());
    EXPECT_EQ(list.back(), model.back());
  }
}
}  // namespace

TEST(ScriptListTest, EditsKeepTheOrderOfAPlainVector)
{
  const std::vector<std::vector<Edit>> cases = {
      // one entry, removed and added again
      {{true, 1}, {false, 0}, {true, 2}},
      // growth past the inline entry, then removal from the front, middle and back
      {{true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}, {false, 0}, {false, 1}, {false, 2}},
      // down to one on the heap, to none, and growing again
      {{true, 1}, {true, 2}, {true, 3}, {false, 1}, {false, 0}, {false, 0}, {true, 4}, {true, 5}, {true, 6}},
      // many entries
      {{true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}, {true, 6}, {true, 7}, {true, 8}, {true, 9}, {false, 4}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c)
  {
    SCOPED_TRACE("case " + std::to_string(c));
    ScriptList list;
    std::vector<Script*> model;
    for (const Edit& edit : cases[c])
    {
      if (edit.push)
      {
        list.push_back(Fake(edit.value));
        model.push_back(Fake(edit.value));
      }
      else
      {
        auto next = list.erase(list.begin() + static_cast<std::ptrdiff_t>(edit.value));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(edit.value));
        EXPECT_EQ(next, list.begin() + static_cast<std::ptrdiff_t>(edit.value));
      }
      ExpectSame(list, model);
    }
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
  }
}
