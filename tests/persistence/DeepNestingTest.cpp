// A long chain of parents nests each object inside the one before it in the
// archive. A file nested deeper than the reader allows is refused as a broken
// file, with a line naming it, before its recursion runs out of stack (a map
// at load, a prefab at start), on a worker thread's stack too. The writers
// count the levels as the reader does and refuse to write such a file, before
// anything is written: the old file stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DeepChain.h"
#include "MapTestSupport.h"
#include "WorkingFolder.h"
#include "core/Config.h"
#include "persistence/BoundedXmlText.h"
#include "persistence/CheckedXmlIArchive.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"

namespace fs = std::filesystem;

namespace
{
constexpr unsigned kMax = CheckedXmlIArchive::kMaxDepth;
const std::string kTooDeep = ": elements nested deeper than " + std::to_string(kMax) + " levels";
const std::string kReadRefused = kTooDeep + ", file refused";
const std::string kWriteRefused = kTooDeep + ", which no reader takes; not written";

// The map of `count` objects of one level, each with a component, in a
// chain of parents, as `write` writes it.
template <class Write>
auto ChainMap(int count, Write&& write)
{
  MapSource src;
  std::vector<GameObject*> links;
  for (int i = 0; i < count; ++i)
    links.push_back(src.Add("Link" + std::to_string(i), i));
  ChainOfParents(links);
  return write(*src.state);
}

// The prefab of the head of a chain of `count` bare objects, as `write`
// writes it.
template <class Write>
auto ChainPrefab(const std::string& head, int count, Write&& write)
{
  auto* level = new BlankState();
  auto result = write(ChainInLevel(*level, count, head));
  level->RebuildPropertyTable();
  level->Shutdown();
  return result;
}

// The most links whose file the reader takes: each link adds the same
// number of levels.
int Fits(const std::function<unsigned(int)>& levels)
{
  const unsigned two = levels(2);
  return 2 + static_cast<int>((kMax - two) / (levels(3) - two));
}

int MapFits()
{
  static const int fits = Fits([](int n) { return LevelsInsideRoot(ChainMap(n, LibraryMapText)); });
  return fits;
}

std::string LibraryPrefab(GameObject* head) { return LibraryPrefabText(*head); }

int PrefabFits()
{
  static const int fits = Fits([](int n) { return LevelsInsideRoot(ChainPrefab("Probe", n, LibraryPrefab)); });
  return fits;
}

class DeepNestingTest : public MapTestWithFolder
{};

TEST_F(DeepNestingTest, ChainAsDeepAsTheReaderTakesIsWrittenAndLoadsWhole)
{
  const int fits = MapFits();
  const auto [deepest, library] =
      ChainMap(fits, [](const BaseState& s) { return std::make_pair(WriteMapText(s), LibraryMapText(s)); });
  // The bound changes nothing in what it lets through.
  EXPECT_TRUE(deepest == library);
  ASSERT_LE(LevelsInsideRoot(deepest), kMax);
  ASSERT_GT(LevelsInsideRoot(ChainMap(fits + 1, LibraryMapText)), kMax);
  const std::string path = ScratchFile("deepest.xml", deepest);
  ASSERT_TRUE(StateSerializer().LoadState(true, path));
  ASSERT_EQ(Top()->mManagedObjects.Count(), static_cast<size_t>(fits));
  size_t withParent = 0;
  for (GameObject* g : Objects(Top()))
    withParent += g->mParent != nullptr;
  EXPECT_EQ(withParent, static_cast<size_t>(fits - 1));
}

TEST_F(DeepNestingTest, MapNestedTooDeeplyIsRefusedWithItsName)
{
  PushNamed("previous");
  const std::string path = ScratchFile("too_deep.xml", ChainMap(MapFits() + 1, LibraryMapText));
  EXPECT_FALSE(StateSerializer().LoadState(true, path));
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Top()->name, "");
  EXPECT_EQ(Top()->mManagedObjects.Count(), 0u);
  EXPECT_EQ(CountLogLinesEndingWith("ERROR occurred during loading: " + path + kReadRefused), 1);
}

// A chain one link past what the reader takes, and one of 10,000 links whose
// writing would otherwise run out of stack: neither writer writes it, the
// reason is told, and the file it would have replaced stays byte for byte.
TEST_F(DeepNestingTest, WritersRefuseWhatTheReaderWouldRefuseAndKeepTheOldFile)
{
  const WorkingFolder in(folder);
  const std::string old = "<old>the level as the author last saved it</old>\n";
  struct
  {
    const char* name;
    int links;
    bool prefab;
  } cases[] = {{"map, a link too many", MapFits() + 1, false},
               {"map, 10000 links", 10000, false},
               {"prefab, a link too many", PrefabFits() + 1, true},
               {"prefab, 10000 links", 10000, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = c.prefab ? "Assets/Prefabs/Head.prefab" : "Level.xml";
    std::ofstream(path, std::ios::binary) << old;
    ResetLogForTests();
    if (c.prefab)
    {
      ChainPrefab("Head", c.links, [](GameObject* head) { return Prefab(head).GetPath(); });
      EXPECT_EQ(CountLogLinesEndingWith("ERROR occurred during prefab creation: " + path + kWriteRefused), 1);
    }
    else
    {
      auto* level = new BlankState();
      ChainInLevel(*level, c.links);
      std::string problem = "none";
      try
      {
        WriteMapFile(*level, path);
      }
      catch (const ArchiveDepthError& e)
      {
        problem = e.what();
      }
      level->RebuildPropertyTable();
      level->Shutdown();
      EXPECT_EQ(problem, path + kWriteRefused);
    }
    EXPECT_EQ(ReadWholeFile(path), old);
    // Nothing else was left beside it.
    size_t files = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path()))
      files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    fs::remove(path);
  }
}

// Prefabs are read on the caller's thread, and a task worker's stack is the
// smallest a reader runs on: the deepest prefab the writer writes is read on
// one, and one a level deeper (as the archive library writes it) is refused
// with its name.
TEST_F(DeepNestingTest, PrefabsAtTheLimitReadOnAWorkerAndBeyondItAreRefused)
{
  const WorkingFolder in(folder);
  const int fits = PrefabFits();
  struct
  {
    const char* name;
    int links;
    bool reads;
  } cases[] = {{"Deepest", fits, true}, {"TooDeep", fits + 1, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Prefab read;
    read.mName = c.name;
    if (c.reads)
      read.mPath = ChainPrefab(c.name, c.links, [](GameObject* head) { return Prefab(head).GetPath(); });
    else
      read.mPath = ScratchFile(std::string(c.name) + ".prefab", ChainPrefab(c.name, c.links, LibraryPrefab));
    ASSERT_TRUE(fs::is_regular_file(read.mPath));
    EXPECT_EQ(LevelsInsideRoot(ReadWholeFile(read.mPath)) <= kMax, c.reads);
    std::string problem = "none";
    std::thread([&] {
      try
      {
        read.LoadFromFile();
      }
      catch (const std::exception& e)
      {
        problem = e.what();
      }
    }).join();
    if (c.reads)
    {
      EXPECT_EQ(problem, "none");
      ASSERT_NE(read.GetDormantObject(), nullptr);
    }
    else
      EXPECT_EQ(problem, read.mPath + kReadRefused);
  }
}

// The writer's count, on texts as the library writes them (a declaration, a
// document type, attributes that hold markup characters, empty elements),
// however the library hands them over: whole or a character at a time.
TEST_F(DeepNestingTest, WrittenTextIsCountedAsTheReaderCountsIt)
{
  const auto nested = [](unsigned levels, const std::string& inner) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"10\">\n";
    for (unsigned i = 0; i < levels; ++i)
      text += "<e name=\"a/>b<c\">";
    text += inner;
    for (unsigned i = 0; i < levels; ++i)
      text += "</e>";
    return text + "</boost_serialization>\n";
  };
  struct
  {
    const char* name;
    std::string text;
    bool written;
  } cases[] = {
      {"as deep as the reader takes", nested(kMax, "x &lt; y"), true},
      {"empty elements at the limit", nested(kMax - 1, "<a/><b x=\"/\"/><c></c>"), true},
      {"a level deeper", nested(kMax + 1, ""), false},
      {"an element below the limit", nested(kMax, "<f></f>"), false},
  };
  for (const auto& c : cases)
    for (bool byCharacter : {false, true})
    {
      SCOPED_TRACE(std::string(c.name) + (byCharacter ? ", by character" : ", whole"));
      BoundedXmlText out("probe.xml");
      std::string problem = "none";
      try
      {
        if (byCharacter)
          for (char ch : c.text)
            out.Stream().put(ch);
        else
          out.Stream() << c.text;
      }
      catch (const ArchiveDepthError& e)
      {
        problem = e.what();
      }
      EXPECT_EQ(problem, c.written ? "none" : "probe.xml" + kWriteRefused);
      if (c.written)
      {
        EXPECT_EQ(out.Text(), c.text);
      }
    }
}

// The fuzz seeds of both readers: a chain of 300 bare objects.
TEST_F(DeepNestingTest, FuzzSeedsAreRefusedWithTheirNames)
{
  const fs::path corpus = fs::path(BRIVEL_SOURCE_DIR) / "fuzz" / "corpus";
  const std::string map = (corpus / "map" / "nested_too_deep.xml").string();
  PushNamed("previous");
  EXPECT_FALSE(StateSerializer().LoadState(true, map));
  EXPECT_EQ(CountLogLinesEndingWith("ERROR occurred during loading: " + map + kReadRefused), 1);
  ASSERT_EQ(Depth(), 1u);
  Prefab prefab;
  prefab.mPath = (corpus / "prefab" / "nested_too_deep.prefab").string();
  try
  {
    prefab.LoadFromFile();
    ADD_FAILURE() << "the prefab was read";
  }
  catch (const std::runtime_error& e)
  {
    EXPECT_EQ(e.what(), prefab.mPath + kReadRefused);
  }
}
}  // namespace
