/*
 * Tests the sprite animation file loader and the archive code for sprite animation sets. The file
 * tests build their text with AnimFileText from a list of rows and a row order, then edit it with
 * ReplaceFirst so that one thing breaks. Each test checks the result code, the messages LogCapture
 * collects, and what the target set holds afterwards. The archive tests write objects with the
 * library's XML archives and read them back, checking that rows are rebuilt from list position.
 */
#include "AnimTestFiles.h"
#include "LogCapture.h"
#include "TestScratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/SpriteAnimationArchive.h"
#include "persistence/SpriteAnimationFile.h"
#include "render/SetData.h"
#include "render/SpriteAnimationSet.h"

namespace
{

// Two rows listed in the opposite order to the map's name order.
const std::vector<AnimRow> kRows = {{"Idle", 4, 64, 1, 8}, {"Walk", 3, 32, 3, 12, 1}};
// Walk is row 0 and Idle row 1, so a loader that followed the map's name order would swap them.
const std::vector<std::string> kOrder = {"Walk", "Idle"};

// Only the first match is replaced. A pattern that is not found fails the running test and leaves
// the text unchanged, so a case whose edit no longer applies cannot pass as a good file.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

TEST(SpriteAnimationFile, GoodFileKeepsTheFileRowOrder)
{
  SpriteAnimationSet set;
  LogCapture log;
  // The sheet is 257 texels wide: Idle's 4 frames of 64 take 256. The 255 case below fails by one
  // texel.
  ASSERT_EQ(LoadSpriteAnimationText(AnimFileText(kRows, kOrder), "hero.anim", 257, 128, set), AnimFileResult::Loaded)
      << log.All();
  // The row checks below read rowIndex after this rebuild, where each row is the name's position
  // in kOrder.
  set.RebuildIndices();
  EXPECT_EQ(set.mAnimationsByIndex, kOrder);
  const SpriteAnimation* walk = set.GetAnimation("Walk");
  const SpriteAnimation* idle = set.GetAnimation("Idle");
  ASSERT_TRUE(walk && idle);
  EXPECT_EQ(walk->rowIndex, 0u);
  EXPECT_EQ(idle->rowIndex, 1u);
  EXPECT_EQ(walk->frameCount, 3u);
  EXPECT_FLOAT_EQ(walk->frameWidth, 32);
  EXPECT_EQ(walk->loopType, 3);
  EXPECT_FLOAT_EQ(walk->animationSpeed, 12);
  EXPECT_EQ(walk->nextAnimationIndex, 1u);
  EXPECT_EQ(log.Count("ERROR"), 0);
}

// Each broken file is refused with its line, and the set keeps what it held.
TEST(SpriteAnimationFile, BrokenFilesAreLoggedWithTheirLineAndNotBuilt)
{
  const std::string good = AnimFileText(kRows, kOrder);
  struct Case
  {
    const char* what;
    std::string text;
    unsigned width, height;
    const char* log;
    AnimFileResult result;
  };
  // Each case gives the file text, the sheet size, a message that must be logged exactly once, and
  // the expected result. Only "not an archive" expects Broken; the others expect Rejected.
  const Case cases[] = {
      {"count beyond the items",
       ReplaceFirst(good, "<count>2</count>\n\t<item_version>0</item_version>\n\t<item>W",
                    "<count>4294967295</count>\n\t<item_version>0</item_version>\n\t<item>W"),
       257, 128, "hero.anim(31): count 4294967295 does not match the 2 items", AnimFileResult::Rejected},
      {"map count short", ReplaceFirst(good, "<count>2</count>", "<count>1</count>"), 257, 128,
       "hero.anim(5): count 1 does not match the 2 items", AnimFileResult::Rejected},
      {"no frames", ReplaceFirst(good, "<frameCount>4</frameCount>", "<frameCount>0</frameCount>"), 257, 128,
       "hero.anim(11): \"Idle\" has no frames", AnimFileResult::Rejected},
      {"row wider than the sheet", good, 255, 128, "hero.anim(11): \"Idle\": 4 frames do not fit a sheet 255",
       AnimFileResult::Rejected},
      {"negative frame width", ReplaceFirst(good, "<frameWidth>32", "<frameWidth>-32"), 257, 128,
       "hero.anim(23): \"Walk\" has no usable frame width", AnimFileResult::Rejected},
      {"frames narrower than a texel",
       ReplaceFirst(ReplaceFirst(good, "<frameCount>4<", "<frameCount>4294967295<"), "<frameWidth>64.000000<",
                    "<frameWidth>1e-30<"),
       257, 128, "hero.anim(12): \"Idle\" has frames narrower than a texel", AnimFileResult::Rejected},
      {"frame width below the smallest float",
       ReplaceFirst(ReplaceFirst(good, "<frameCount>4<", "<frameCount>4294967295<"), "<frameWidth>64.000000<",
                    "<frameWidth>1e-40<"),
       257, 128, "hero.anim(12): \"Idle\" has frames narrower than a texel", AnimFileResult::Rejected},
      {"loop type beyond an int", ReplaceFirst(good, "<loopType>1<", "<loopType>2147483648<"), 257, 128,
       "hero.anim(13): \"2147483648\" is not a value for <loopType>", AnimFileResult::Rejected},
      {"loop type below an int", ReplaceFirst(good, "<loopType>1<", "<loopType>-2147483649<"), 257, 128,
       "hero.anim(13): \"-2147483649\" is not a value for <loopType>", AnimFileResult::Rejected},
      {"more rows than texels", good, 257, 1, "hero.anim(30): 2 rows do not fit a sheet 1 texels high",
       AnimFileResult::Rejected},
      {"chained to a missing row", ReplaceFirst(good, "<nextAnimationIndex>1<", "<nextAnimationIndex>7<"), 257, 128,
       "hero.anim(26): \"Walk\" goes on to row 7", AnimFileResult::Rejected},
      {"cut short", good.substr(0, good.find("</item>")), 257, 128, "is never closed", AnimFileResult::Rejected},
      {"not an archive", ReplaceFirst(good, "serialization::archive", "something else"), 257, 128,
       "ERROR occurred during loading: ", AnimFileResult::Broken},
      {"renamed member",
       ReplaceFirst(ReplaceFirst(good, "<loopType>", "<loopTypeAndMore>"), "</loopType>", "</loopTypeAndMore>"), 257,
       128, "hero.anim(13): <loopTypeAndMore> where <loopType> belongs", AnimFileResult::Rejected},
      {"value with trailing text", ReplaceFirst(good, "<frameWidth>32.000000<", "<frameWidth>32.0#0<"), 257, 128,
       "hero.anim(23): \"32.0#0\" is not a value for <frameWidth>", AnimFileResult::Rejected},
      {"empty", "", 257, 128, "hero.anim(1): no root element", AnimFileResult::Rejected},
      // Not white space to the archive library: it would stop reading there.
      {"a vertical tab between members", ReplaceFirst(good, "\t\t\t<name>Walk", "\v\t\t<name>Walk"), 257, 128,
       "hero.anim(20): text \"\v\" between the elements of <second>", AnimFileResult::Rejected},
  };
  // Every case starts with a fresh set seeded with "kept", so a refused load can be seen to leave
  // the by-index list alone and add no animations.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SpriteAnimationSet set;
    set.mAnimationsByIndex = {"kept"};
    LogCapture log;
    EXPECT_EQ(LoadSpriteAnimationText(c.text, "hero.anim", c.width, c.height, set), c.result);
    // Counting one match, not just any, also catches a message logged twice for one fault.
    EXPECT_EQ(log.Count(c.log), 1) << log.All();
    EXPECT_EQ(set.mAnimationsByIndex, std::vector<std::string>{"kept"});
    EXPECT_TRUE(set.mAnimations.empty());
  }
}

// Every int is a loop type; any but 1, 2 and 3 plays once.
TEST(SpriteAnimationFile, SmallestIntIsALoopType)
{
  // INT32_MIN itself must load, while the "below an int" case, one less, is refused.
  const std::string text =
      ReplaceFirst(AnimFileText(kRows, kOrder), "<loopType>1<", "<loopType>" + std::to_string(INT32_MIN) + "<");
  SpriteAnimationSet set;
  LogCapture log;
  ASSERT_EQ(LoadSpriteAnimationText(text, "hero.anim", 257, 128, set), AnimFileResult::Loaded) << log.All();
  ASSERT_NE(set.GetAnimation("Idle"), nullptr);
  EXPECT_EQ(set.GetAnimation("Idle")->loopType, INT32_MIN);
}

TEST(SpriteAnimationFile, ValuesThatDoNotParseNeverBuildTheSet)
{
  const std::string good = AnimFileText(kRows, kOrder);
  // A word where a count is expected, a word where a width is expected, and a map entry with its
  // key removed. Any result but Loaded passes, since each may come back as Rejected or Broken.
  for (const std::string& text :
       {ReplaceFirst(good, "<frameCount>4<", "<frameCount>four<"),
        ReplaceFirst(good, "<frameWidth>64", "<frameWidth>wide"), ReplaceFirst(good, "<first>Idle</first>", "")})
  {
    SpriteAnimationSet set;
    LogCapture log;
    EXPECT_NE(LoadSpriteAnimationText(text, "hero.anim", 257, 128, set), AnimFileResult::Loaded) << text;
    EXPECT_TRUE(set.mAnimations.empty());
  }
}

TEST(SpriteAnimationFile, MissingAndUnreadableFiles)
{
  SpriteAnimationSet set;
  LogCapture log;
  const std::string missing = TestScratchDir() + "/nothing_here.anim";
  // A missing file is not an error here: it logs nothing at all.
  EXPECT_EQ(LoadSpriteAnimationFile(missing, 64, 64, set), AnimFileResult::Missing);
  EXPECT_EQ(log.All(), "");

  const std::string folder = TestScratchDir() + "/folder.anim";  // exists, but no file to read
  std::filesystem::create_directories(folder);
  // A directory exists but cannot be read as a file, so it gives Unreadable and one logged error
  // naming the path.
  EXPECT_EQ(LoadSpriteAnimationFile(folder, 64, 64, set), AnimFileResult::Unreadable);
  EXPECT_EQ(log.Count("ERROR: Problem loading " + folder), 1);

  const std::string good = TestScratchDir() + "/good.anim";
  ASSERT_TRUE(WriteTextFile(good, AnimFileText(kRows, kOrder)));
  // The same set is reused after the two failures and still takes both rows from a good file.
  EXPECT_EQ(LoadSpriteAnimationFile(good, 257, 128, set), AnimFileResult::Loaded);
  EXPECT_EQ(set.mAnimations.size(), 2u);
}

// The bodies written by the archive library read back; row indices are never stored.
TEST(SpriteAnimationArchive, SetWrittenAndReadBackRebuildsRows)
{
  SpriteAnimationSet set;
  // After the round trip, every value here but the 5 reappears; Idle's row comes back as 1, its
  // place in mAnimationsByIndex.
  set.mAnimations["Idle"] = SpriteAnimation{"Idle", 5, 4, 16, 8.5f, 2, 1};
  set.mAnimationsByIndex = {"Jump", "Idle"};  // "Jump" has no animation of its own
  std::ostringstream out;
  {
    boost::archive::xml_oarchive archive(out);
    archive << boost::serialization::make_nvp("set", set);
  }
  // The written text must not contain rowIndex at all, so rows can only come from list order when
  // read.
  EXPECT_EQ(out.str().find("rowIndex"), std::string::npos);

  SpriteAnimationSet back;
  std::istringstream in(out.str());
  boost::archive::xml_iarchive archive(in);
  archive >> boost::serialization::make_nvp("set", back);
  EXPECT_EQ(back.mAnimationsByIndex, set.mAnimationsByIndex);
  ASSERT_TRUE(back.GetAnimation("Idle"));
  const SpriteAnimation& idle = *back.GetAnimation("Idle");
  EXPECT_EQ(idle.rowIndex, 1u);
  EXPECT_EQ(idle.frameCount, 4u);
  EXPECT_FLOAT_EQ(idle.frameWidth, 16);
  EXPECT_FLOAT_EQ(idle.animationSpeed, 8.5f);
  EXPECT_EQ(idle.loopType, 2);
  EXPECT_EQ(idle.nextAnimationIndex, 1u);
  // Jump was only listed, yet reading gives it an animation with row 0, its position.
  ASSERT_TRUE(back.GetAnimation("Jump"));  // a listed name always has an animation
  EXPECT_EQ(back.GetAnimation("Jump")->rowIndex, 0u);
}

TEST(SpriteAnimationArchive, VersionZeroSetKeepsItsContentsAndRebuildsRows)
{
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
      "<!DOCTYPE boost_serialization>\n"
      "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
      "<set class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\"></set>\n"
      "</boost_serialization>\n";
  SpriteAnimationSet set;
  set.mAnimationsByIndex = {"A", "B"};
  std::istringstream in(text);
  boost::archive::xml_iarchive archive(in);
  archive >> boost::serialization::make_nvp("set", set);
  // A and B survive the read; B then sits at row 1.
  EXPECT_EQ(set.mAnimationsByIndex, (std::vector<std::string>{"A", "B"}));
  ASSERT_TRUE(set.GetAnimation("B"));
  EXPECT_EQ(set.GetAnimation("B")->rowIndex, 1u);
}

// The editing record writes width / texels as "frameWidth" and reads it back truncated.
TEST(SpriteAnimationArchive, SetDataHasTheSixElements)
{
  SetData data;
  data.name = "Run";
  data.frameWidthTexels = 4;
  data.width = 130.0f;
  std::ostringstream out;
  {
    boost::archive::xml_oarchive archive(out);
    archive << boost::serialization::make_nvp("data", data);
  }
  const std::string text = out.str();
  // Some elements are matched only by their opening text, so the exact number format is not
  // pinned.
  for (const char* element : {"<name>Run</name>", "<frameCount>1</frameCount>", "<frameWidth>3.25",
                              "<loopType>0</loopType>", "<animationSpeed>", "<nextAnimationIndex>0<"})
    EXPECT_NE(text.find(element), std::string::npos) << element;

  SetData back;
  std::istringstream in(text);
  boost::archive::xml_iarchive archive(in);
  archive >> boost::serialization::make_nvp("data", back);
  EXPECT_EQ(back.name, "Run");
  // Reading gives 32 texels back from the written frame width, not the 4 that was set.
  EXPECT_EQ(back.frameWidthTexels, 32u);
}

}  // namespace

namespace
{

// The sample game's sheet and its animations, as the tool draws them.
TEST(SpriteAnimationFile, SampleSheetAnimationsLoad)
{
  SpriteAnimationSet set;
  LogCapture log;
  // The sample sheet is checked at its own size: the three rows must load in file order with their
  // loop type and frame count.
  ASSERT_EQ(LoadSpriteAnimationFile(std::string(BRIVEL_SOURCE_DIR) + "/Assets/Textures/Slime.anim", 193, 97, set),
            AnimFileResult::Loaded)
      << log.All();
  EXPECT_EQ(set.mAnimationsByIndex, (std::vector<std::string>{"Idle", "Hop", "Squash"}));
  ASSERT_TRUE(set.GetAnimation("Squash"));
  EXPECT_EQ(set.GetAnimation("Squash")->loopType, 3);
  EXPECT_EQ(set.GetAnimation("Hop")->frameCount, 6u);
}

}  // namespace
