// A long chain of parents nests each object inside the one before it in the
// archive; a file nested deeper than the reader allows is refused as a
// broken file, with a line naming it, before its recursion runs out of
// stack (a map at load, a prefab at start), on a worker thread's stack too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MapTestSupport.h"
#include "core/Config.h"
#include "objects/ObjectFactory.h"
#include "persistence/CheckedXmlIArchive.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"

namespace fs = std::filesystem;

namespace
{
// The deepest element nesting of an XML text.
unsigned NestingDepth(const std::string& text)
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
  return deepest;
}

// `count` objects of one state in a chain of parents, written by the
// engine's writer. The writer lists the objects by address and writes an
// object whole where it first meets it, so each is made the parent of the
// one below it in memory: the first object's element holds all the others.
std::string ChainMap(int count)
{
  MapSource src;
  std::vector<GameObject*> links;
  for (int i = 0; i < count; ++i)
    links.push_back(src.Add("Link" + std::to_string(i), i));
  std::sort(links.begin(), links.end(), std::less<GameObject*>());
  for (int i = 0; i + 1 < count; ++i)
    links[i]->mParent = links[i + 1];
  return src.Text();
}

// Chains written once for every test: one nearly as deep as the reader
// takes, one a little deeper. Each link adds the same number of levels; the
// reader's count and the file's nesting differ by a level or two (the root,
// an attribute being read), hence the margin.
constexpr int kMargin = 4;
struct Chains
{
  int fits = 0;
  std::string deepest, tooDeep;
};

const Chains& TheChains()
{
  static const Chains chains = [] {
    Chains c;
    const unsigned two = NestingDepth(ChainMap(2));
    const unsigned perLink = NestingDepth(ChainMap(3)) - two;
    c.fits = 2 + static_cast<int>((CheckedXmlIArchive::kMaxDepth - kMargin - two) / perLink);
    c.deepest = ChainMap(c.fits);
    c.tooDeep = ChainMap(c.fits + 4 * kMargin);
    return c;
  }();
  return chains;
}

class DeepNestingTest : public MapTest
{
protected:
  void SetUp() override
  {
    MapTest::SetUp();
    const Chains& c = TheChains();
    ASSERT_LE(NestingDepth(c.deepest) + kMargin, CheckedXmlIArchive::kMaxDepth);
    ASSERT_GT(NestingDepth(c.tooDeep), CheckedXmlIArchive::kMaxDepth + kMargin);
  }
};

TEST_F(DeepNestingTest, ChainAsDeepAsTheReaderTakesLoadsWhole)
{
  const std::string path = ScratchFile("deepest.xml", TheChains().deepest);
  ASSERT_TRUE(StateSerializer().LoadState(true, path));
  ASSERT_EQ(Top()->mManagedObjects.Count(), static_cast<size_t>(TheChains().fits));
  size_t withParent = 0;
  for (GameObject* g : Objects(Top()))
    withParent += g->mParent != nullptr;
  EXPECT_EQ(withParent, static_cast<size_t>(TheChains().fits - 1));
}

TEST_F(DeepNestingTest, MapNestedTooDeeplyIsRefusedWithItsName)
{
  PushNamed("previous");
  const std::string path = ScratchFile("too_deep.xml", TheChains().tooDeep);
  EXPECT_FALSE(StateSerializer().LoadState(true, path));
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Top()->name, "");
  EXPECT_EQ(Top()->mManagedObjects.Count(), 0u);
  EXPECT_EQ(CountLoggedLines("ERROR occurred during loading: " + path + ": elements nested deeper than " +
                             std::to_string(CheckedXmlIArchive::kMaxDepth) + " levels, file refused"),
            1);
}

// The prefab file of a chain's first object, which holds the whole chain,
// in the working directory's Assets/Prefabs.
std::string ChainPrefab(const std::string& name, int links)
{
  auto* state = new BlankState();
  state->active = true;
  GSM::GetInstance()->PushState(state);
  GameObject* head = nullptr;
  GameObject* child = nullptr;
  for (int i = 0; i < links; ++i)
  {
    GameObject* g = ObjectFactory::GetInstance()->CreateGameObject(i ? "Link" + std::to_string(i) : name);
    (child ? child->mParent : head) = g;
    child = g;
  }
  const std::string path = Prefab(head).GetPath();
  ClearStateStack();
  return path;
}

// Prefabs are read on the caller's thread, and a task worker's stack is the
// smallest a reader runs on: the deepest prefab the reader takes is read on
// one, and one a level deeper is refused with its name.
TEST_F(DeepNestingTest, PrefabsAtTheLimitReadOnAWorkerAndBeyondItAreRefused)
{
  const fs::path previous = fs::current_path();
  const fs::path root = fs::path(TestScratchDir()) / "deep_prefabs";
  fs::remove_all(root);
  fs::create_directories(root / "Assets" / "Prefabs");
  fs::current_path(root);
  const unsigned two = NestingDepth(ReadWholeFile(ChainPrefab("Two", 2)));
  const unsigned perLink = NestingDepth(ReadWholeFile(ChainPrefab("Three", 3))) - two;
  const int fits = 2 + static_cast<int>((CheckedXmlIArchive::kMaxDepth - kMargin - two) / perLink);
  struct
  {
    const char* name;
    int links;
    bool reads;
  } cases[] = {{"Deepest", fits, true}, {"TooDeep", fits + 4 * kMargin, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Prefab read;
    read.mName = c.name;
    read.mPath = ChainPrefab(c.name, c.links);
    const unsigned depth = NestingDepth(ReadWholeFile(read.mPath));
    EXPECT_EQ(depth + kMargin <= CheckedXmlIArchive::kMaxDepth, c.reads) << depth;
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
      EXPECT_EQ(problem, read.mPath + ": elements nested deeper than " + std::to_string(CheckedXmlIArchive::kMaxDepth) +
                             " levels, file refused");
  }
  fs::current_path(previous);
}

// The fuzz seeds of both readers: a chain of 300 bare objects.
TEST_F(DeepNestingTest, FuzzSeedsAreRefusedWithTheirNames)
{
  const fs::path corpus = fs::path(BRIVEL_SOURCE_DIR) / "fuzz" / "corpus";
  const std::string refused =
      ": elements nested deeper than " + std::to_string(CheckedXmlIArchive::kMaxDepth) + " levels, file refused";
  const std::string map = (corpus / "map" / "nested_too_deep.xml").string();
  PushNamed("previous");
  EXPECT_FALSE(StateSerializer().LoadState(true, map));
  EXPECT_EQ(CountLoggedLines("ERROR occurred during loading: " + map + refused), 1);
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
    EXPECT_EQ(e.what(), prefab.mPath + refused);
  }
}
}  // namespace
