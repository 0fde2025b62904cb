// A map or prefab whose parents close a ring (written by hand, or by a tool
// that let one through) loads with the ring broken at one link: the object
// of the ring that the file holds first loses its parent, a line of the log
// names it and the parent it had, and every other link and object stays.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "objects/CTransform.h"
#include "persistence/Prefab.h"

namespace
{
const std::string kCorpus = std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/";

// The map seed the level tool writes (fuzz/corpus/map/two_objects.xml):
// "Parent", the first object of the file, and "Child" under it.
const std::string kNoParent = "<mParent class_id=\"-1\"></mParent>";

class ParentRingLoadTest : public MapTest
{};

TEST_F(ParentRingLoadTest, ARingInAMapLosesTheParentOfItsFirstObjectNamedInTheLog)
{
  struct Case
  {
    const char* name;
    std::string text;
    std::map<std::string, std::string> parents;  // after the load; "" for none
    std::map<std::string, float> x;
    std::string line;
  };
  const std::string twoObjects = ReadWholeFile(kCorpus + "map/two_objects.xml");
  ASSERT_FALSE(twoObjects.empty());
  const Case cases[] = {
      // Body under Hand, Hand under Arm, Arm under Body, and Leg under Body;
      // Lamp alone.
      {"a ring of three with a chain into it",
       ReadWholeFile(kCorpus + "map/parent_ring.xml"),
       {{"Body", ""}, {"Hand", "Arm"}, {"Arm", "Body"}, {"Leg", "Body"}, {"Lamp", ""}},
       {{"Body", 1.0f}, {"Hand", 3.0f}, {"Arm", 2.0f}, {"Leg", 0.0f}, {"Lamp", 5.0f}},
       "Archive: object Body: parent Hand dropped, the parents formed a ring (Body > Hand > Arm > Body)"},
      // The first object made its own parent, as a user edits the file.
      {"a ring of one",
       Edit(twoObjects, kNoParent, "<mParent class_id_reference=\"4\" object_id_reference=\"_0\"></mParent>"),
       {{"Parent", ""}, {"Child", "Parent"}},
       {{"Parent", 1.0f}, {"Child", -1.0f}},
       "Archive: object Parent: parent Parent dropped, the parents formed a ring (Parent > Parent)"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    ASSERT_FALSE(c.text.empty());
    ASSERT_TRUE(StateSerializer().LoadState(true, ScratchFile("parent_ring_load.xml", c.text)));
    EXPECT_EQ(CountLogLinesEndingWith(c.line), 1);
    EXPECT_EQ(CountLogLines("parents formed a ring"), 1);
    EXPECT_EQ(CountLogLinesEndingWith("Archive: 1 broken object references dropped, 0 unowned objects freed"), 1);
    std::map<std::string, std::string> parents;
    std::map<std::string, float> x;
    for (GameObject* g : Top()->mManagedObjects.Live())
    {
      parents[g->mName] = g->mParent ? g->mParent->mName : "";
      ASSERT_NE(g->transform, nullptr);
      x[g->mName] = g->transform->position.x;
      EXPECT_EQ(g->mComponents.size(), 1u) << g->mName;
    }
    EXPECT_EQ(parents, c.parents);
    EXPECT_EQ(x, c.x);
  }
}

TEST_F(ParentRingLoadTest, APrefabThatIsItsOwnParentLosesItNamedInTheLog)
{
  // The prefab seed the level tool writes, its object made its own parent.
  const std::string text = Edit(ReadWholeFile(kCorpus + "prefab/parent.prefab"), kNoParent,
                                "<mParent class_id_reference=\"0\" object_id_reference=\"_0\"></mParent>");
  Prefab prefab;
  prefab.mName = "Ringed";
  prefab.mPath = ScratchFile("parent_ring_load.prefab", text);
  ASSERT_NO_THROW(prefab.LoadFromFile());
  GameObject* dormant = prefab.GetDormantObject();
  ASSERT_NE(dormant, nullptr);
  EXPECT_EQ(dormant->mParent, nullptr);
  EXPECT_EQ(dormant->mName, "Parent");
  ASSERT_NE(dormant->transform, nullptr);
  EXPECT_EQ(dormant->transform->position.x, 1.0f);
  EXPECT_EQ(CountLogLinesEndingWith(
                "Archive: object Parent: parent Parent dropped, the parents formed a ring (Parent > Parent)"),
            1);
}

}  // namespace
