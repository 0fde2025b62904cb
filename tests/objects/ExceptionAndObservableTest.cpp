/*
 * Checks that QuarnException writes its message to the log at level 4 only when constructed with
 * true as its second argument, and that a copy keeps the message. It also checks that deleting an
 * IObservable clears only the observer-list entry it was registered in, and that ids rise by one
 * per construction.
 */
#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/Log.h"
#include "objects/IObservable.h"
#include "objects/QuarnException.h"

namespace
{

TEST(QuarnException, LogsAtLevelFourOnlyWhenAsked)
{
  gConsoleEnabled = true;
  ResetLogForTests();
  QuarnException quiet("quiet one");
  QuarnException loud("loud one", true);
  // Copying the loud exception must not log again; exactly one level-4 line for "loud one" is
  // expected.
  QuarnException copy(loud);
  EXPECT_STREQ(copy.what(), "loud one");
  int quietLines = 0, loudLines = 0;
  for (const LogRecord& r : GetLogHistory())
  {
    quietLines += r.line.find("quiet one") != std::string::npos;
    loudLines += r.level == 4 && r.line.find("loud one") != std::string::npos;
  }
  EXPECT_EQ(quietLines, 0);
  EXPECT_EQ(loudLines, 1);
}

struct Watched : IObservable
{
  Watched() : IObservable("watched") {}
  void Check() override {}
};

TEST(IObservable, DestroyingClearsItsContainerOnly)
{
  auto& list = GetObserverList();
  size_t before = list.size();
  auto* registered = new Watched();
  RegisterObservable(registered);
  delete new Watched();  // never registered: the list is unchanged
  EXPECT_EQ(list.size(), before + 1);
  EXPECT_EQ(list.back()->observable, registered);
  // Deleting the registered object keeps its entry in the list but sets the entry's observable
  // pointer to null.
  delete registered;
  EXPECT_EQ(list.size(), before + 1);
  EXPECT_EQ(list.back()->observable, nullptr);
  Watched a, b;
  // Ids are handed out consecutively at construction time.
  EXPECT_EQ(b.id, a.id + 1);
}

}  // namespace
