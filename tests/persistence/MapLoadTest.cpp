// Map loading: the state it leaves on the stack, its log lines, the objects
// it connects and starts, and every kind of broken map ending cleanly.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "MapTestSupport.h"
#include "core/GameFile.h"
#include "objects/CTransform.h"

namespace
{
std::string GoodMap()
{
  MapSource src;
  src.Add("First", 1);
  src.Add("Second", 2);
  src.Add("Third", 3);
  return src.Text();
}
}  // namespace

using MapLoadTest = MapTest;

TEST_F(MapLoadTest, LoadedStateIsOnTopConnectedAndStarted)
{
  BaseState* old = PushNamed("old");
  (void)old;
  std::string path = ScratchFile("good.xml", GoodMap());
  ASSERT_TRUE(StateSerializer().LoadState(true, path));
  ASSERT_EQ(Depth(), 1u);  // the old top was removed
  BaseState* s = Top();
  EXPECT_EQ(s->name, path);
  EXPECT_TRUE(s->active);
  ASSERT_EQ(s->mManagedObjects.Count(), 3u);
  std::vector<std::string> names;
  for (GameObject* g : Objects(s))
  {
    names.push_back(g->mName);
    EXPECT_EQ(g->mState, s);
    EXPECT_TRUE(g->m_alive);
    ASSERT_EQ(g->mComponents.size(), 2u);
    for (Component* c : g->mComponents)
      EXPECT_EQ(c->gameObject, g);
    auto* probe = static_cast<ArchiveProbe*>(g->mComponentLookupTable.at("ArchiveProbe"));
    EXPECT_EQ(probe->initialised, 1);
    EXPECT_EQ(g->transform->position.x, static_cast<float>(probe->value));
  }
  // Slot order is the order of the file's list (ascending address when written).
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(s->mPropertyTable["ArchiveProbe"].size(), 3u);
  EXPECT_EQ(s->mPropertyTable["CTransform"].size(), 3u);
  EXPECT_EQ(CountLogLinesEndingWith("Loading new state from " + path + " ..."), 1);
  EXPECT_EQ(CountLogLinesEndingWith("\t...New state added"), 1);
}

TEST_F(MapLoadTest, LoadWithoutUnloadKeepsThePreviousStateBelow)
{
  BaseState* old = PushNamed("old");
  std::string path = ScratchFile("good.xml", GoodMap());
  ASSERT_TRUE(StateSerializer().LoadState(false, path));
  ASSERT_EQ(Depth(), 2u);
  EXPECT_EQ(GSM::GetInstance()->mStates[0], old);
  EXPECT_EQ(Top()->name, path);
}

TEST_F(MapLoadTest, MissingFileChangesNothing)
{
  BaseState* old = PushNamed("old");
  for (bool unload : {true, false})
  {
    EXPECT_FALSE(StateSerializer().LoadState(unload, TestScratchDir() + "/nothing.xml"));
    ASSERT_EQ(Depth(), 1u);
    EXPECT_EQ(Top(), old);
  }
  EXPECT_EQ(CountLogLinesEndingWith("/nothing.xml not found, did not load"), 2);
}

TEST_F(MapLoadTest, DirectoryOrEmptyNameFailsToOpenAndPushesABlankState)
{
  for (const std::string& name : {TestScratchDir(), std::string()})
  {
    PushNamed("old");
    EXPECT_FALSE(StateSerializer().LoadState(true, name));
    ASSERT_EQ(Depth(), 1u);
    EXPECT_EQ(Top()->name, "");
    EXPECT_EQ(Top()->mManagedObjects.Count(), 0u);
    EXPECT_EQ(CountLogLinesEndingWith("ERROR: Problem loading " + name + "\nBlank state pushed"), 1);
    ClearStateStack();
  }
}

// A map may be far larger than the other game files: the writer spends about
// 10 KiB on an object, so a level of several thousand objects passes 64 MiB.
// Only a file beyond the maps' own limit is refused, before it is read.
TEST_F(MapLoadTest, LargeMapLoadsAndOnlyOneBeyondTheMapLimitIsRefused)
{
  std::string text = GoodMap();
  text.append(GameFile::kSizeLimit + 1 - text.size(), '\n');
  const std::string path = ScratchFile("large.xml", text);
  text = std::string();
  ASSERT_TRUE(StateSerializer().LoadState(true, path));
  EXPECT_EQ(Top()->mManagedObjects.Count(), 3u);

  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(GameFile::kArchiveSizeLimit + 1)), 0);
  EXPECT_FALSE(StateSerializer().LoadState(true, path));
  EXPECT_EQ(Top()->mManagedObjects.Count(), 0u);
  EXPECT_EQ(CountLogLinesEndingWith(path + ": larger than 1024 MiB"), 1);
  std::filesystem::remove(path);
}

// A component that adds another in its Initialize no longer keeps the
// components after it from starting.
TEST_F(MapLoadTest, EveryComponentPresentAtTheStartIsStarted)
{
  MapSource src;
  GameObject* g = src.Add("Spawner", 1);
  auto* late = new ArchiveProbeB();
  g->AddComponent(late, false, "ArchiveProbeB");
  std::string path = ScratchFile("spawner.xml", src.Text());

  ASSERT_TRUE(StateSerializer().LoadState(true, path));
  GameObject* loaded = Objects(Top()).at(0);
  auto* first = static_cast<ArchiveProbe*>(loaded->mComponentLookupTable.at("ArchiveProbe"));
  auto* second = static_cast<ArchiveProbe*>(loaded->mComponentLookupTable.at("ArchiveProbeB"));
  EXPECT_EQ(first->initialised, 1);
  EXPECT_EQ(second->initialised, 1);

  // The same walk through an object whose first probe adds a component.
  first->onInitialize = [](ArchiveProbe* p) { p->gameObject->AddComponent<CTransform>(); };
  second->initialised = 0;
  loaded->InitializeComponents();
  EXPECT_EQ(second->initialised, 1);
}

TEST_F(MapLoadTest, NotAnArchiveOnTheOnlyStateLeavesABlankState)
{
  PushNamed("only");
  std::string path = ScratchFile("text.xml", "just some text\n");
  EXPECT_FALSE(StateSerializer().LoadState(true, path));
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Top()->name, "");
  EXPECT_EQ(CountLogLinesEndingWith("blank state pushed"), 1);
  bool logged = false;
  for (const LogRecord& r : GetLogHistory())
    logged |= r.line.find("ERROR occurred during loading: ") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Every kind of broken map ends with a logged outcome, a state on top of the
// stack, and nothing leaked or freed twice (the suite runs under the sanitizers).
TEST_F(MapLoadTest, BrokenMapsEndCleanly)
{
  const std::string good = GoodMap();
  auto cutAt = [&](const std::string& marker, int nth) {
    size_t at = 0;
    for (int i = 0; i <= nth; ++i)
      at = good.find(marker, i ? at + 1 : 0);
    return good.substr(0, at);
  };
  auto without = [&](const std::string& from, const std::string& to) {
    size_t a = good.find(from), b = good.find(to, a);
    return good.substr(0, a) + good.substr(b + to.size());
  };
  struct Case
  {
    const char* name;
    std::string text;
    bool loads;           // LoadState's result
    int objects;          // objects on the new top state, -1: not checked
    const char* logLine;  // a line that must appear (substring)
  };
  const Case cases[] = {
      {"not xml", "\x01\x02 binary junk", false, 0, "ERROR occurred during loading: "},
      {"empty", "", false, 0, "ERROR occurred during loading: "},
      {"wrong signature", Edit(good, "serialization::archive", "serialization::other"), false, 0, "invalid signature"},
      {"truncated inside an object", cutAt("<position", 1), false, 0, "SlotTable serialization data corrupted"},
      {"truncated between objects", cutAt("<item class_id_reference", 1), false, 0,
       "SlotTable serialization data corrupted"},
      {"truncated after the state", cutAt("</b>", 0) + "</b>\n", true, 3, "...New state added"},
      {"no root end tag", cutAt("</boost_serialization>", 0), true, 3, "...New state added"},
      // The next element is a pointer, not text: the stream is lost from there.
      {"missing element", without("<mName>", "</mName>"), false, 0, "SlotTable serialization data corrupted"},
      {"misnamed element", Edit(Edit(good, "<mName>", "<name>"), "</mName>", "</name>"), true, 3,
       "XML start/end tag mismatch - mName"},
      {"value that does not parse", Edit(good, "<enabled>1</enabled>", "<enabled>yes</enabled>"), false, 0,
       "SlotTable serialization data corrupted"},
      {"unknown class name", Edit(good, "class_name=\"ArchiveProbe\"", "class_name=\"NoSuchClass\""), false, 0,
       "SlotTable serialization data corrupted"},
      {"absurd object count", Edit(good, "<count>3</count>", "<count>1000000</count>"), false, 0,
       "SlotTable serialization data corrupted"},
      // Items are read as they come, so the count allocates nothing; the list
      // runs into the next element and the top level reports it.
      {"absurd component count", Edit(good, "<count>2</count>", "<count>4000000000</count>"), true, -1,
       "Un-handled serialization exception occurred, map may not be valid"},
      // Numbers the library would index its tables with are checked first.
      {"negative class number", Edit(good, "<item class_id=\"4\"", "<item class_id=\"-4\""), false, 0,
       "malformed archive: class_id out of order"},
      {"reference ahead", Edit(good, "object_id_reference=\"_0\"", "object_id_reference=\"_99\""), false, 0,
       "malformed archive: object_id_reference out of order"},
      {"class reference ahead", Edit(good, "class_id_reference=\"4\"", "class_id_reference=\"40\""), false, 0,
       "malformed archive: class_id_reference to an unknown number"},
      {"bad collision count", Edit(good, "<count>10</count>", "<count>11</count>"), false, 0, "array size too short"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    PushNamed("previous");
    std::string path = ScratchFile("broken.xml", c.text);
    EXPECT_EQ(StateSerializer().LoadState(true, path), c.loads);
    ASSERT_EQ(Depth(), 1u);
    ASSERT_NE(Top(), nullptr);
    if (c.objects >= 0)
    {
      EXPECT_EQ(Top()->mManagedObjects.Live().size(), static_cast<size_t>(c.objects));
    }
    bool logged = false;
    for (const LogRecord& r : GetLogHistory())
      logged |= r.line.find(c.logLine) != std::string::npos;
    EXPECT_TRUE(logged) << "expected a log line holding: " << c.logLine;
    // Whatever was loaded is consistent: every component belongs to its object.
    for (GameObject* g : Top()->mManagedObjects.Live())
      for (Component* comp : g->mComponents)
        EXPECT_EQ(comp->gameObject, g);
    ClearStateStack();
  }
}

// A map that simply ends is no system error: the stream error is logged
// without whatever the system's last error text happens to be, and the slot
// table's message is set apart from the library's text.
TEST_F(MapLoadTest, MapThatEndsEarlyIsReportedWithoutASystemErrorText)
{
  const std::string good = GoodMap();
  struct Case
  {
    const char* name;
    std::string text;
    bool loads;
    const char* logLine;  // the whole line, time stamp aside
  };
  const Case cases[] = {
      {"empty", "", false, "ERROR occurred during loading: input stream error"},
      // The state itself is the top-level element: an empty state is pushed.
      {"header only", good.substr(0, good.find("<b ")), true, "Exception: input stream error"},
      {"cut inside an object", good.substr(0, good.find("<mComponents")), false,
       "ERROR occurred during loading: SlotTable serialization data corrupted: input stream error"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string path = ScratchFile("ends_early.xml", c.text);
    errno = ENOENT;  // what a failed look-up before the load leaves behind
    EXPECT_EQ(StateSerializer().LoadState(true, path), c.loads);
    EXPECT_EQ(CountLogLinesEndingWith(c.logLine), 1);
    for (const LogRecord& r : GetLogHistory())
    {
      EXPECT_EQ(r.line.find("stream error-"), std::string::npos) << r.line;
      EXPECT_EQ(r.line.find("corruptedinput"), std::string::npos) << r.line;
    }
    ClearStateStack();
  }
}

// Repeated, null and foreign entries in an object list or a component list
// are dropped, so nothing is owned twice.
TEST_F(MapLoadTest, DuplicateAndNullEntriesAreNeverTakenTwice)
{
  std::string good = GoodMap();
  // The last object's list item becomes a reference to the first object.
  size_t second = good.find("<item class_id_reference=\"4\" object_id=");
  second = good.find("<item class_id_reference=\"4\" object_id=", second + 1);
  size_t end = good.find("\n\t\t\t</item>", second) + 11;
  ASSERT_NE(second, std::string::npos);
  std::string dup =
      good.substr(0, second) + "<item class_id_reference=\"4\" object_id_reference=\"_0\"></item>" + good.substr(end);
  PushNamed("previous");
  EXPECT_FALSE(StateSerializer().LoadState(true, ScratchFile("dup.xml", dup)));
  EXPECT_EQ(CountLogLinesEndingWith("ERROR occurred during loading: SlotTable failed to serialize an object"), 1);
  ASSERT_EQ(Depth(), 1u);

  // A component list naming the transform twice and a null entry.
  std::string comps = Edit(good, "<count>2</count>", "<count>4</count>");
  size_t list = comps.find("<mComponents");
  size_t firstItem = comps.find("<item class_id_reference", list);
  comps.insert(firstItem,
               "<item class_id=\"-1\"></item><item class_id_reference=\"6\" object_id_reference=\"_1\"></item>");
  ClearStateStack();
  PushNamed("previous");
  StateSerializer().LoadState(true, ScratchFile("comps.xml", comps));
  ASSERT_NE(Top(), nullptr);
  for (GameObject* g : Top()->mManagedObjects.Live())
  {
    std::set<Component*> unique(g->mComponents.begin(), g->mComponents.end());
    EXPECT_EQ(unique.size(), g->mComponents.size());
    EXPECT_EQ(unique.count(nullptr), 0u);
  }
}

// Class and object numbers that the reader's own table cannot take: each is
// refused before the library looks anything up with it or builds an object,
// the member that held it is logged and skipped, and the map ends cleanly.
TEST_F(MapLoadTest, CraftedClassAndObjectNumbersAreRefusedAsRead)
{
  const std::string good = GoodMap();
  auto editAll = [](std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  // Every number from 11 on moved up by one: the text is consistent, but the
  // reader has numbered only 11 classes when the component names number 12.
  std::string skipped = editAll(good, "class_id_reference=\"11\"", "class_id_reference=\"12\"");
  skipped = Edit(skipped, "<item class_id=\"13\"", "<item class_id=\"14\"");
  skipped = Edit(skipped, "<mComponentLookupTable class_id=\"12\"", "<mComponentLookupTable class_id=\"13\"");
  skipped = Edit(skipped, "<item class_id=\"11\" class_name", "<item class_id=\"12\" class_name");
  auto lastParentAs = [&](const std::string& element) {
    const std::string null = "<mParent class_id=\"-1\"></mParent>";
    size_t at = good.rfind(null);
    return good.substr(0, at) + element + good.substr(at + null.size());
  };
  // The next object number, for a new object in the last object's parent.
  const std::string next = "_" + std::to_string(CountOf(good, " object_id=\"_"));
  struct Case
  {
    const char* name;
    std::string text;
    const char* logLine;
  };
  const Case cases[] = {
      {"new class number beyond the next", skipped, "malformed archive: class_id out of order (12, 11 classes known)"},
      {"class numbered twice",
       Edit(good, "<item class_id_reference=\"11\" object_id=\"_5\">",
            "<item class_id=\"14\" class_name=\"ArchiveProbe\" tracking_level=\"1\" version=\"1\" object_id=\"_5\">"),
       "malformed archive: class ArchiveProbe numbered twice"},
      {"new class the pointer cannot hold",
       lastParentAs("<mParent class_id=\"14\" class_name=\"ShaderNode\" tracking_level=\"1\" version=\"1\" "
                    "object_id=\"" +
                    next +
                    "\"><MatAttribNode class_id=\"15\" tracking_level=\"0\" version=\"1\">"
                    "<mAttribName>x</mAttribName><mNodeType>0</mNodeType></MatAttribNode>"
                    "<mShaderName>y</mShaderName></mParent>"),
       "malformed archive: class ShaderNode cannot be held as"},
      {"known class the pointer cannot hold",
       lastParentAs("<mParent class_id_reference=\"6\" object_id=\"" + next + "\"></mParent>"),
       "malformed archive: class_id 6 cannot be held as"},
      {"reference to an object of another class",
       lastParentAs("<mParent class_id_reference=\"4\" object_id_reference=\"_1\"></mParent>"),
       "malformed archive: object_id_reference _1 to an object of another class"},
      {"end tag longer than the name", Edit(good, "</mName>", "</mNameAndMore>"), "XML start/end tag mismatch - mName"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    PushNamed("previous");
    StateSerializer().LoadState(true, ScratchFile("crafted.xml", c.text));
    ASSERT_EQ(Depth(), 1u);
    ASSERT_NE(Top(), nullptr);
    bool logged = false;
    for (const LogRecord& r : GetLogHistory())
      logged |= r.line.find(c.logLine) != std::string::npos;
    EXPECT_TRUE(logged) << "expected a log line holding: " << c.logLine;
    for (GameObject* g : Top()->mManagedObjects.Live())
    {
      EXPECT_EQ(g->mParent, nullptr);
      for (Component* comp : g->mComponents)
        EXPECT_EQ(comp->gameObject, g);
    }
    ClearStateStack();
  }
}

// A component built for a look-up table entry whose body fails before its
// shared part: nothing but the read knows it, so the read frees it (the
// sanitizer suite reports it otherwise).
TEST_F(MapLoadTest, ComponentWhoseBodyFailsAtOnceIsFreed)
{
  const std::string good = GoodMap();
  const std::string next = "_" + std::to_string(CountOf(good, " object_id=\"_"));
  size_t at = good.rfind("<second class_id_reference=\"11\"");
  size_t end = good.find("</second>", at);
  ASSERT_NE(at, std::string::npos);
  const std::string text =
      good.substr(0, at) + "<second class_id_reference=\"11\" object_id=\"" + next + "\">" + good.substr(end);
  PushNamed("previous");
  StateSerializer().LoadState(true, ScratchFile("entry.xml", text));
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(CountLogLinesEndingWith(", 1 unowned objects freed"), 1);
}
