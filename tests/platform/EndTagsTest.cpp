// The tags at the end of an MP3 file: where the mixer is to be given the file
// to, for tags as taggers write them, for the APE items the mixer's reader
// would overrun its buffer on, and for tags that claim what they do not
// hold, from memory and from a descriptor alike.
#include <gtest/gtest.h>

#include <string>

#include "EndTestTags.h"
#include "TaggedSource.h"
#include "platform/fmod/EndTags.h"
#include "platform/fmod/SoundSource.h"

using brivel::fmod::EndTags;
using brivel::fmod::SoundSource;
using namespace endtest;
using namespace std::string_literals;

namespace
{
EndTags ReadTags(const std::string& bytes, bool fromFile) { return ReadTagsOf<EndTags>(bytes, fromFile); }
}  // namespace

TEST(EndTagsTest, WhereTheMixerIsGivenTheFileTo)
{
  const std::string audio = std::string("\xff\xf3\x40\xc4", 4) + std::string(60, '\x11');
  const std::uint64_t a = audio.size();
  const std::string good = Ape({ApeItem("Title", "Step"), ApeItem("Artist", "Brivel")});
  // The key "Title", its zero byte and the value come to 253 to 256 bytes:
  // the reader ends the value past its buffer.
  const std::string longTitle = Ape({ApeItem("Title", std::string(250, 't'))});
  // The reader reads an item's value size and 40 bytes (at most 256), so a
  // long key only overruns with a value long enough to be read with it.
  const std::string longKey = Ape({ApeItem(std::string(30, 'k'), std::string(225, 'v'))});
  const std::string longV1 = Ape({ApeItem("Title", std::string(247, 't'))}, kApeV1);
  struct
  {
    const char* label;
    std::string file;
    std::uint64_t end;
    bool readable;
  } cases[] = {
      {"no tag", audio, a, true},
      {"APE v2 with its header", audio + good, a + good.size(), true},
      {"APE v2 without a header", audio + Ape({ApeItem("Title", "Step")}, kApeV2, false), a + 50, true},
      {"APE v1", audio + Ape({ApeItem("Title", "Step")}, kApeV1), a + 50, true},
      {"a value of 246 bytes", audio + Ape({ApeItem("Title", std::string(246, 't'))}), a + 324, true},
      {"a value of 247 bytes", audio + Ape({ApeItem("Title", std::string(247, 't'))}), a, false},
      {"a value of 250 bytes", audio + longTitle, a, false},
      {"a value of 251 bytes", audio + Ape({ApeItem("Title", std::string(251, 't'))}), a + 329, true},
      {"a long key and a long value", audio + longKey, a, false},
      {"a long key and a short value", audio + Ape({ApeItem(std::string(240, 'k'), std::string(15, 'v'))}),
       a + 64 + 8 + 241 + 15, true},
      {"the second item overruns", audio + Ape({ApeItem("Artist", "Me"), ApeItem("Album", std::string(249, 'b'))}), a,
       false},
      {"APE v1 overruns", audio + longV1, a, false},
      // The reader looks for no items in a v2 tag without its header.
      {"APE v2 without a header, long", audio + Ape({ApeItem("Title", std::string(250, 't'))}, kApeV2, false), a + 296,
       true},
      {"ID3v1", audio + Id3v1(), a + 128, true},
      {"Lyrics3 v1", audio + Lyrics3v1(), a + 29, true},
      {"Lyrics3 v2", audio + Lyrics3v2(), a + 36, true},
      {"MusicMatch", audio + MusicMatch(), a + MusicMatch().size(), true},
      {"APE, Lyrics3 and ID3v1", audio + good + Lyrics3v2() + Id3v1(), a + good.size() + 36 + 128, true},
      {"overrunning APE, Lyrics3 v2 and ID3v1", audio + longTitle + Lyrics3v2() + Id3v1(), a, false},
      {"overrunning APE, Lyrics3 v1", audio + longTitle + Lyrics3v1(), a, false},
      {"overrunning APE and MusicMatch", audio + longTitle + MusicMatch(), a, false},
      {"overrunning APE, MusicMatch, ID3v1", audio + longTitle + MusicMatch() + Id3v1(), a, false},
      {"two overrunning APE tags", audio + longTitle + longV1, a, false},
      {"an overrunning APE tag behind a good one", audio + good + longTitle, a + good.size(), false},
      // Lying sizes: the reader stops, reading nothing out of bounds, or it
      // refuses the file, losing the text it has read; then the footer is
      // cut off and the rest of the broken tag goes with the audio.
      {"a tag size of 2^32-1", audio + Ape({ApeItem("Title", std::string(250, 't'))}, kApeV1, true, 0xffffffff),
       a + 296, true},
      {"a tag bigger than the file", audio + Ape({ApeItem("Title", std::string(250, 't'))}, kApeV2, true, 100000),
       a + 296, false},
      {"a tag size under its footer", audio + Ape({ApeItem("Title", std::string(250, 't'))}, kApeV1, true, 3), a + 296,
       true},
      {"an item count of 2^32-1", audio + Ape({ApeItem("Title", "Step")}, kApeV2, true, -1, 0xffffffff), a + 82, true},
      {"a value size of 2^32-1", audio + Ape({ApeItem("Title", "Step", 0xffffffff)}), a + 82, true},
      {"a value size that wraps the read to nothing", audio + Ape({ApeItem("Title", "Step", 0xffffffd8)}), a + 82,
       true},
      {"a key without its zero byte", audio + Ape({std::string(8, '\0') + std::string(300, 'k')}), a + 372, true},
      {"a Lyrics3 size of 999999", audio + longTitle + Lyrics3v2("IND0000200", "999999"), a + longTitle.size() + 27,
       false},
      {"a Lyrics3 v1 without its start, then an overrunning APE tag", audio + longTitle + "LYRICSEND", a, false},
      {"a MusicMatch footer without its tag, behind ID3v1", audio + MusicMatch().substr(8000) + Id3v1(),
       a + MusicMatch().size() - 8000 - 48, false},
      {"a MusicMatch picture whose size lies", audio + ".jpg" + LE32(17) + MusicMatch().substr(8),
       a + MusicMatch().size() - 48, false},
      // The mixer reads the end tags of a file it takes for MP3 only.
      {"not an MP3", "OggS" + audio.substr(4) + longTitle, a + longTitle.size(), true},
      {"only an overrunning tag", longTitle, longTitle.size(), true},
  };
  for (const auto& c : cases)
    for (bool fromFile : {false, true})
    {
      SCOPED_TRACE(std::string(c.label) + (fromFile ? " from the file" : " from memory"));
      const EndTags tags = ReadTags(c.file, fromFile);
      EXPECT_EQ(tags.end, c.end);
      EXPECT_EQ(tags.readable, c.readable);
    }
  EXPECT_EQ(EndTags::Read(nullptr).end, 0u);

  // A pile of broken tags, one cut after the other, up to the bound.
  std::string pile = audio;
  for (int i = 0; i < 4096; ++i)
    pile += "LYRICSEND";
  for (bool fromFile : {false, true})
  {
    const EndTags all = ReadTags(pile, fromFile);
    EXPECT_EQ(all.end, a);
    EXPECT_FALSE(all.tooMany);
    EXPECT_TRUE(ReadTags(pile + "LYRICSEND", fromFile).tooMany);
  }
}

// A source that ends earlier serves only its bytes up to there, from where
// it starts.
TEST(EndTagsTest, ASourceEndsWhereItIsToldTo)
{
  const std::string bytes = "0123456789";
  SDL_RWops* source = SoundSource::FromMemory(bytes.data(), bytes.size());
  SoundSource::StartAt(source, 2);
  SoundSource::EndAt(source, 5);
  EXPECT_EQ(SDL_RWsize(source), 5);
  char out[10] = {};
  EXPECT_EQ(SDL_RWread(source, out, 1, sizeof out), 5u);
  EXPECT_EQ(std::string(out, 5), "23456");
  EXPECT_EQ(SDL_RWseek(source, 0, RW_SEEK_END), 5);
  SoundSource::EndAt(source, 100);
  EXPECT_EQ(SDL_RWsize(source), 5) << "never longer than it was";
  SDL_RWclose(source);
}
