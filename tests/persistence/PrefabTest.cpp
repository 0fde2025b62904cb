// Prefab files, instantiation, transient copies, renaming and the registry.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "MapTestSupport.h"
#include "objects/CTransform.h"
#include "objects/ObjectFactory.h"
#include "persistence/Prefab.h"
#include "services/AvailableAsset.h"

namespace fs = std::filesystem;

// Runs in a folder of its own holding Assets/Prefabs, the working directory
// prefab paths are relative to.
class PrefabTest : public MapTest
{
protected:
  // The working directory before the test, restored in TearDown.
  fs::path previous;
  // A per-test folder under the scratch directory, named after the test.
  fs::path root;
  BaseState* state = nullptr;
  // Clears anything left by an earlier run, creates Assets/Prefabs and switches into the folder,
  // so that every relative prefab path lands inside it.
  void SetUp() override
  {
    MapTest::SetUp();
    previous = fs::current_path();
    root = fs::path(TestScratchDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root / "Assets" / "Prefabs");
    fs::current_path(root);
    // A state named "level" is pushed and set active before any object is made.
    state = PushNamed("level");
    state->active = true;
  }
  void TearDown() override
  {
    // Restores the previous working directory. The test folder is left on disk; SetUp removes it
    // on the next run.
    MapTest::TearDown();
    fs::current_path(previous);
  }
  // A live object with a transform and a probe.
  GameObject* Hero(const std::string& name = "Hero", int value = 5)
  {
    // Factory-made object at position (3, 4, 0), with a probe carrying value that the tests
    // compare after copies and reads.
    GameObject* g = ObjectFactory::GetInstance()->CreateGameObject(name);
    g->transform->position = {3, 4, 0};
    auto* probe = new ArchiveProbe();
    probe->value = value;
    g->AddComponent(probe, false, "ArchiveProbe");
    return g;
  }
  static ArchiveProbe* ProbeOf(GameObject* g)
  {
    // at() throws std::out_of_range when the object has no probe.
    return static_cast<ArchiveProbe*>(g->mComponentLookupTable.at("ArchiveProbe"));
  }
};

TEST_F(PrefabTest, PrefabFileHoldsOneObjectElementAndReadsBack)
{
  // Building a prefab from a live object writes Assets/Prefabs/<name>.prefab and renames the kept
  // template object.
  Prefab prefab(Hero());
  EXPECT_EQ(prefab.mPath, "Assets/Prefabs/Hero.prefab");
  EXPECT_EQ(prefab.GetDormantObject()->mName, "Dormant Prefab Object");
  std::string text = ReadWholeFile(prefab.mPath);
  // The file holds exactly the text kept in mArchiveText.
  EXPECT_EQ(text, prefab.mArchiveText);
  // One top-level element "g", with the object class written at version 3.
  EXPECT_NE(text.find("<g class_id=\"0\" tracking_level=\"1\" version=\"3\" object_id=\"_0\">"), std::string::npos);
  EXPECT_EQ(CountOf(text, "<g "), 1);
  EXPECT_NE(text.find("</boost_serialization>"), std::string::npos);
  EXPECT_EQ(CountLogLinesEndingWith("Wrote gameObject prefab to Assets/Prefabs/Hero.prefab"), 1);

  // Read back; a file without the root's closing tag reads the same.
  for (const std::string& body : {text, text.substr(0, text.find("</boost_serialization>"))})
  {
    // Writes the full text, and then the text cut before the root's closing tag, to the same path.
    std::ofstream("Assets/Prefabs/Copy.prefab", std::ios::binary) << body;
    Prefab loaded;
    loaded.mName = "Copy";
    loaded.mPath = "Assets/Prefabs/Copy.prefab";
    loaded.LoadFromFile();
    GameObject* dormant = loaded.GetDormantObject();
    EXPECT_EQ(dormant->mName, "Hero");  // the name stored in the file
    EXPECT_EQ(dormant->mState, nullptr);
    // Two components: the transform and the probe.
    ASSERT_EQ(dormant->mComponents.size(), 2u);
    EXPECT_EQ(ProbeOf(dormant)->value, 5);
    EXPECT_EQ(dormant->transform->position.y, 4.0f);
  }
}

TEST_F(PrefabTest, InstantiatedObjectsCarryThePrefabNameAndShareNothing)
{
  Prefab prefab(Hero());
  // Renamed first, so instantiated objects take "Template" rather than "Hero".
  prefab.Rename("Template");
  GameObject* a = ObjectFactory::GetInstance()->CreateGameObject("a");
  GameObject* b = ObjectFactory::GetInstance()->CreateGameObject("b");
  prefab.Instantiate(a);
  prefab.Instantiate(b);
  for (GameObject* g : {a, b})
  {
    EXPECT_EQ(g->mName, "Template");
    ASSERT_EQ(g->mComponents.size(), 2u);
    EXPECT_EQ(ProbeOf(g)->value, 5);
    // Each copied probe is initialised once, and its back-pointer is set to the object it was
    // copied into.
    EXPECT_EQ(ProbeOf(g)->initialised, 1);
    EXPECT_EQ(ProbeOf(g)->gameObject, g);
    EXPECT_EQ(g->transform->position.x, 3.0f);
  }
  // Components are fresh per target and not shared with the template either.
  EXPECT_NE(ProbeOf(a), ProbeOf(b));
  EXPECT_NE(a->transform, b->transform);
  EXPECT_NE(ProbeOf(a), ProbeOf(prefab.GetDormantObject()));
}

TEST_F(PrefabTest, UnsafeNamesWriteNothing)
{
  // Empty, parent-escaping, bare "..", slashed and backslashed names are each refused.
  for (const char* name : {"", "../Escaped", "..", "Sub/Name", "Back\\Slash"})
  {
    // Clears the log per name so that the logged check below applies to this name only.
    ResetLogForTests();
    Prefab prefab(Hero(name));
    EXPECT_EQ(prefab.mArchiveText, "") << name;
    EXPECT_NE(prefab.GetDormantObject(), nullptr);  // the template itself is still made
    EXPECT_EQ(CountLogLinesEndingWith("Wrote gameObject prefab to"), 0);
    bool logged = false;
    for (const LogRecord& r : GetLogHistory())
      logged |= r.line.find("ERROR occurred during prefab creation: invalid prefab name") != std::string::npos;
    EXPECT_TRUE(logged) << name;
  }
  EXPECT_FALSE(fs::exists("Assets/Escaped.prefab"));
  EXPECT_FALSE(fs::exists("Assets/Prefabs/Sub"));
  // No name wrote anything; the prefab folder is still empty.
  EXPECT_EQ(std::distance(fs::directory_iterator("Assets/Prefabs"), fs::directory_iterator()), 0);
}

TEST_F(PrefabTest, SavingReplacesTheFileWholeAndReportsAnUnwritableFolder)
{
  GameObject* hero = Hero();
  Prefab first(hero);
  // Changing the probe and saving again must replace the whole file.
  ProbeOf(hero)->value = 99;
  Prefab second(hero);
  EXPECT_NE(ReadWholeFile("Assets/Prefabs/Hero.prefab").find("<value>99</value>"), std::string::npos);
  // A single entry shows no temporary file is left after the replace.
  EXPECT_EQ(std::distance(fs::directory_iterator("Assets/Prefabs"), fs::directory_iterator()), 1);  // no leftovers

  // Removing the folder makes the next save fail to write.
  fs::remove_all("Assets/Prefabs");
  ResetLogForTests();
  Prefab third(hero);
  EXPECT_EQ(CountLogLinesEndingWith("Wrote gameObject prefab to Assets/Prefabs/Hero.prefab"), 0);
  bool logged = false;
  for (const LogRecord& r : GetLogHistory())
    logged |= r.line.find("ERROR occurred during prefab creation: Could not write prefab file") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The temporary file of a save is always made anew: a link planted at its
// name (to send the save outside the prefab folder) or a stale file there is
// passed over and left as it was.
TEST_F(PrefabTest, SavingNeverWritesThroughWhatStandsAtTheTemporaryName)
{
  GameObject* hero = Hero();
  // Temporary names are this stem plus a counter. Name 0 is a link pointing out of the folder and
  // name 1 is a stale file, so the save should use name 2 and then move it onto the prefab.
  const std::string stem = "Assets/Prefabs/Hero.prefab.tmp" + std::to_string(::getpid()) + "-";
  fs::create_symlink("../../outside.txt", stem + "0");
  std::ofstream(stem + "1") << "stale";
  {
    Prefab saved(hero);
  }
  EXPECT_FALSE(fs::exists("outside.txt"));
  EXPECT_TRUE(fs::is_symlink(stem + "0"));
  EXPECT_EQ(ReadWholeFile(stem + "1"), "stale");
  EXPECT_NE(ReadWholeFile("Assets/Prefabs/Hero.prefab").find("<value>5</value>"), std::string::npos);
  EXPECT_FALSE(fs::exists(stem + "2")) << "the temporary file became the prefab";

  // With every name taken the save fails, and the file it had stays.
  for (int i = 2; i < 64; ++i)
    std::ofstream(stem + std::to_string(i)) << "stale";
  // A new value reveals whether the refused save touched the prefab file.
  ProbeOf(hero)->value = 6;
  ResetLogForTests();
  {
    Prefab refused(hero);
  }
  EXPECT_EQ(CountLogLinesEndingWith("Wrote gameObject prefab to Assets/Prefabs/Hero.prefab"), 0);
  // With names 0 through 63 all taken, the save gives up and reports the file-exists error.
  EXPECT_EQ(CountLogLinesEndingWith(
                "ERROR occurred during prefab creation: Could not write prefab file: Assets/Prefabs/Hero.prefab (File "
                "exists)"),
            1);
  // The prefab still holds value 5 from the earlier save.
  EXPECT_NE(ReadWholeFile("Assets/Prefabs/Hero.prefab").find("<value>5</value>"), std::string::npos);
  EXPECT_FALSE(fs::exists("outside.txt"));
}

TEST_F(PrefabTest, ReadingAMissingOrBrokenFileThrows)
{
  Prefab missing;
  missing.mPath = "Assets/Prefabs/None.prefab";
  try
  {
    missing.LoadFromFile();
    ADD_FAILURE() << "no exception";
  }
  catch (const std::runtime_error& e)
  {
    // A missing file throws std::runtime_error naming the path.
    EXPECT_STREQ(e.what(), "Could not open prefab file: Assets/Prefabs/None.prefab");
  }
  std::ofstream("Assets/Prefabs/Bad.prefab") << "<not an archive/>";
  Prefab bad;
  bad.mPath = "Assets/Prefabs/Bad.prefab";
  // Unparsable XML surfaces as the archive library's own exception.
  EXPECT_THROW(bad.LoadFromFile(), boost::archive::archive_exception);
}

TEST_F(PrefabTest, TransientPrefabCopiesWithoutAFile)
{
  GameObject* hero = Hero();
  {
    TransientPrefab copy(hero);
    // A transient prefab has no path and no archive text, and writes no file.
    EXPECT_EQ(copy.mPath, "");
    EXPECT_EQ(copy.mArchiveText, "");
    GameObject* target = ObjectFactory::GetInstance()->CreateGameObject("target");
    // Copies the template into an existing object, which takes the template's name and fresh
    // components.
    ObjectFactory::GetInstance()->ApplyPrefab(&copy, target);
    EXPECT_EQ(target->mName, "Hero");
    EXPECT_EQ(ProbeOf(target)->value, 5);
    EXPECT_NE(ProbeOf(target), ProbeOf(hero));
    EXPECT_NE(ProbeOf(target), ProbeOf(copy.GetDormantObject()));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator("Assets/Prefabs"), fs::directory_iterator()), 0);
}

TEST_F(PrefabTest, RenameMovesTheFileOrChangesNothing)
{
  Prefab a(Hero("A"));
  Prefab b(Hero("B"));
  a.Rename("C");
  EXPECT_EQ(a.mName, "C");
  EXPECT_EQ(a.mPath, "Assets/Prefabs/C.prefab");
  EXPECT_TRUE(fs::exists("Assets/Prefabs/C.prefab"));
  EXPECT_FALSE(fs::exists("Assets/Prefabs/A.prefab"));

  // B.prefab already exists, so the rename fails, the name stays "C" and an error is logged.
  a.Rename("B");  // a file stands in the way
  EXPECT_EQ(a.mName, "C");
  bool logged = false;
  for (const LogRecord& r : GetLogHistory())
    logged |= r.line.find("Error renaming prefab: ") != std::string::npos;
  EXPECT_TRUE(logged);

  fs::remove("Assets/Prefabs/C.prefab");
  // The file was removed, so the rename only changes name and path and creates nothing.
  a.Rename("D");  // no file: only name and path change
  EXPECT_EQ(a.mName, "D");
  EXPECT_FALSE(fs::exists("Assets/Prefabs/D.prefab"));

  // The copy constructor shares the dormant object pointer; it does not deep-copy it.
  Prefab duplicate(b);  // shares the dormant object
  EXPECT_EQ(duplicate.GetDormantObject(), b.GetDormantObject());
}

TEST_F(PrefabTest, RegistryFindsAddsReplacesAndRemoves)
{
  PrefabRegistry* registry = GetPrefabRegistry();
  // The registry starts out empty for each test.
  EXPECT_EQ(registry->Find("Hero"), nullptr);
  std::list<std::string> names;
  registry->GetPrefabNames(names);
  EXPECT_TRUE(names.empty());

  auto* hero = new Prefab(Hero());
  auto* other = new Prefab(Hero("Other"));
  registry->Add(hero);
  registry->Add(other);
  auto* copy = new Prefab(*hero);
  // A prefab of the same name replaces the earlier entry, logs the overwrite and moves to the end,
  // giving the order Other, Hero.
  EXPECT_TRUE(registry->Add(copy));  // same name: replaces, moves to the end
  EXPECT_EQ(CountLogLinesEndingWith("Overwrote Previous Prefab"), 1);
  EXPECT_EQ(registry->Find("Hero"), copy);
  registry->GetPrefabNames(names);
  EXPECT_EQ(names, (std::list<std::string>{"Other", "Hero"}));

  registry->Remove(copy);
  EXPECT_EQ(registry->Find("Hero"), nullptr);
  // Removing an entry also deletes its file.
  EXPECT_FALSE(fs::exists("Assets/Prefabs/Hero.prefab"));
  registry->Remove(other);
  ResetLogForTests();
  // Removing an entry whose file is already gone logs nothing.
  registry->Remove(other);  // file already gone, no error
  EXPECT_EQ(GetLogHistory().size(), 0u);

  // The factory instantiates through the registry.
  auto* spawn = new Prefab(Hero("Spawn", 11));
  registry->Add(spawn);
  // The factory looks the name up in the registry and instantiates from that prefab.
  GameObject* made = ObjectFactory::GetInstance()->Instantiate("Spawn");
  EXPECT_EQ(made->mName, "Spawn");
  EXPECT_EQ(ProbeOf(made)->value, 11);
  EXPECT_EQ(ProbeOf(made)->initialised, 1);
}

TEST_F(PrefabTest, ScanLoadsEveryReadableFileOnce)
{
  // Two files of one stem in two folders, an unreadable one between them, and
  // one whose extension differs in case.
  Prefab(Hero("Crate", 1));
  fs::create_directories("Assets/Other");
  {
    // Writes a Crate with value 2 and moves it to Assets/Other, where it is catalogued after the
    // Prefabs copy with value 1.
    Prefab later(Hero("Crate", 2));
    fs::rename("Assets/Prefabs/Crate.prefab", "Assets/Other/Crate.prefab");
  }
  Prefab(Hero("Crate", 1));
  std::ofstream("Assets/Prefabs/Broken.prefab") << "<?xml version=\"1.0\"?>\n<nonsense";
  Prefab(Hero("Barrel", 3));
  fs::copy_file("Assets/Prefabs/Barrel.prefab", "Assets/Prefabs/Upper.PREFAB");

  // The catalogue is rebuilt with exactly these paths, in this order.
  AvailableAsset::ResetCatalogueForTests();
  for (const char* p : {"Assets/Prefabs/Crate.prefab", "Assets/Prefabs/Broken.prefab", "Assets/Other/Crate.prefab",
                        "Assets/Prefabs/Barrel.prefab", "Assets/Prefabs/Upper.PREFAB"})
    AvailableAsset::Get(p, true);
  // After the reset, the next GetPrefabRegistry call builds a registry that scans at start while
  // the flag is set; the flag is cleared again right after.
  ResetPrefabRegistryForTests();
  gLoadPrefabsAtStart = true;
  ResetLogForTests();
  PrefabRegistry* registry = GetPrefabRegistry();
  gLoadPrefabsAtStart = false;

  std::list<std::string> names;
  registry->GetPrefabNames(names);
  // Crate and Barrel are each listed once, and the broken file adds no entry.
  EXPECT_EQ(names, (std::list<std::string>{"Crate", "Barrel"}));
  EXPECT_EQ(CountLogLinesEndingWith("Overwrote Previous Prefab"), 1);
  // The Crate catalogued later (value 2) replaces the earlier one, which is the single overwrite
  // logged.
  EXPECT_EQ(ProbeOf(registry->Find("Crate")->GetDormantObject())->value, 2);  // the one found later
  bool logged = false;
  for (const LogRecord& r : GetLogHistory())
    logged |= r.line.find("ERROR loading prefab Assets/Prefabs/Broken.prefab: ") != std::string::npos;
  EXPECT_TRUE(logged);
  // The scan returns false when the registry is not empty, so no second scan runs.
  EXPECT_FALSE(registry->ScanPrefabFiles());  // not empty: no second scan
  // Resets the catalogue so these paths do not reach later tests.
  AvailableAsset::ResetCatalogueForTests();
}

// A value the archive cannot read back would make the whole file unreadable:
// the save fails and the old file stays.
TEST_F(PrefabTest, NonFiniteValueFailsTheSaveAndKeepsTheOldFile)
{
  GameObject* hero = Hero();
  Prefab first(hero);
  std::string before = ReadWholeFile("Assets/Prefabs/Hero.prefab");
  // An infinite coordinate cannot be read back from the archive text.
  hero->transform->position.x = std::numeric_limits<float>::infinity();
  ResetLogForTests();
  Prefab second(hero);
  // The failed save leaves the earlier file byte for byte, and the log names the offending
  // element.
  EXPECT_EQ(ReadWholeFile("Assets/Prefabs/Hero.prefab"), before);
  bool logged = false;
  for (const LogRecord& r : GetLogHistory())
    logged |=
        r.line.find("ERROR occurred during prefab creation: a value that cannot be read back (inf) in element <t.x>") !=
        std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(CountLogLinesEndingWith("Wrote gameObject prefab to Assets/Prefabs/Hero.prefab"), 0);
}
