// The ID3v2 tags at the start of a sound file: where the audio after them
// starts, and whether the mixer's own tag reader may be given them, for tags
// as taggers write them and for tags that claim what they do not hold, from
// memory and from a descriptor alike.
#include <gtest/gtest.h>

#include <string>

#include "Id3TestTags.h"
#include "TaggedSource.h"
#include "platform/fmod/Id3Tags.h"

using brivel::fmod::Id3Tags;
using namespace id3test;
using namespace std::string_literals;

namespace
{
Id3Tags ReadTags(const std::string& bytes, bool fromFile) { return ReadTagsOf<Id3Tags>(bytes, fromFile); }
}  // namespace

TEST(Id3TagsTest, TheAudioAfterTheTagsAndWhetherTheMixerMayReadThem)
{
  const std::string audio = std::string("\xff\xf3\x40\xc4", 4) + std::string(60, '\x11');
  const std::string title = Frame4("TIT2", Synchsafe(6), "\x03Step\0"s);
  const std::string v24 = Tag(4, 0, title + std::string(30, '\0'));
  const std::string plain = Tag(4, 0, Frame4("TXXX", Plain(200), std::string(200, 'a')));
  const std::string footer = Tag(4, kFooterFlag, title);
  const std::string v23 = Tag(3, 0, Frame4("TALB", Plain(0x85), std::string(0x85, 'b')));
  const std::string v22 = Tag(2, 0, "TT2\0\0\x05\0Step"s);
  // Unsynchronised: a 0 after each 0xff, which the frame's size does not count.
  const std::string unsynchronised = Tag(3, kUnsynchronisedFlag, Frame4("APIC", Plain(4), "\xff\0\xe0\xff\0\xfb"s));
  // A picture whose last ten bytes the mixer's walk, which steps past a
  // frame of 1 KiB or more by its length alone, takes for a long album frame.
  const std::string decoy = "TALB" + Plain(0x10000) + "\0\0"s;
  struct
  {
    const char* label;
    std::string file;
    std::uint64_t end;
    bool readable;
    bool pastTheEnd;
  } cases[] = {
      {"no tag", audio, 0, true, false},
      {"v2.4, 7-bit sizes and padding", v24 + audio, v24.size(), true, false},
      {"v2.4, a plain size", plain + audio, plain.size(), false, false},
      {"v2.4, a plain size of 256", Tag(4, 0, Frame4("TXXX", Plain(256), std::string(256, 'a'))) + audio, 276, false,
       false},
      {"v2.4 with a footer", footer + audio, footer.size(), true, false},
      {"v2.4, footer flag and no footer", Tag(4, kFooterFlag, title, false) + std::string(10, 'x') + audio,
       Tag(4, 0, title).size() + 10, false, false},
      {"v2.3, 8-bit sizes", v23 + audio, v23.size(), true, false},
      {"v2.3, a footer flag it does not have", Tag(3, kFooterFlag, title) + audio, Tag(3, 0, title).size(), false,
       false},
      {"v2.3 unsynchronised", unsynchronised + audio, unsynchronised.size(), false, false},
      {"v2.3 with an extended header", Tag(3, kExtendedFlag, Plain(6) + std::string(6, '\0') + title) + audio,
       Tag(3, 0, Plain(6) + std::string(6, '\0') + title).size(), false, false},
      {"v2.2", v22 + audio, v22.size(), true, false},
      {"v2.2, a frame past its tag", Tag(2, 0, "TT2\0\x10\0abc"s) + audio, 19, false, false},
      {"several in a row", footer + v23 + v22 + Tag(4, 0, "") + audio, footer.size() + v23.size() + v22.size() + 10,
       true, false},
      {"several, the second not readable", v24 + plain + v23 + audio, v24.size() + plain.size() + v23.size(), false,
       false},
      {"a frame past its tag", Tag(4, 0, Frame4("TALB", Synchsafe(64), "abcde")) + audio, 25, false, false},
      {"a title of 1023 bytes", Tag(3, 0, Frame4("TIT2", Plain(1023), std::string(1023, 'c'))) + audio, 1043, true,
       false},
      {"a title of 1 KiB", Tag(3, 0, Frame4("TIT2", Plain(1024), std::string(1024, 'c'))) + audio, 1044, false, false},
      {"a long album name, 7-bit sizes", Tag(4, 0, Frame4("TALB", Synchsafe(5000), std::string(5000, 'c'))) + audio,
       5020, false, false},
      {"a picture larger than a read",
       Tag(4, 0, Frame4("APIC", Synchsafe(100000), std::string(100000, 'p')) + title) + audio, 100036, true, false},
      {"a picture whose end the mixer takes for a frame",
       Tag(3, 0, Frame4("APIC", Plain(2000), std::string(1990, 'p') + decoy)) + audio, 2020, false, false},
      {"version 2.5", Tag(5, 0, title) + audio, 26, false, false},
      {"a size not in 7-bit bytes is no tag", "ID3\x04\0\0\0\0\x80\0"s + audio, 0, true, false},
      {"only a tag", v24, v24.size(), true, false},
      {"a tag past the end of the file", Tag(4, 0, title + std::string(30, '\0')).substr(0, 30), 30, false, true},
      // The fuzz stage's input that crashed the mixer's tag reader: a v2.4
      // frame size with a high bit set, a footer flag and no footer.
      {"the crashing seed", FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/id3_frame_past_its_tag.mp3"),
       32, false, false},
      {"a tag past the end behind one that fits", v24 + Tag(3, 0, title).substr(0, 12), v24.size() + 12, false, true},
      // The texts the mixer decodes: Latin-1 and UTF-8 ended by a 0 byte it
      // reads within the frame; UTF-8 without one, and UTF-16, it reads past.
      {"a Latin-1 title", Tag(3, 0, Frame4("TIT2", Plain(5), "\0Step"s)) + audio, 25, true, false},
      {"a UTF-8 artist without its 0 byte", Tag(3, 0, Frame4("TPE1", Plain(5), "\x03Step"s)) + audio, 25, false, false},
      {"a UTF-16 album with a byte order mark", Tag(3, 0, Frame4("TALB", Plain(9), "\x01\xff\xfeS\0t\0e\0"s)) + audio,
       29, false, false},
      {"a UTF-16 title without one", Tag(4, 0, Frame4("TIT2", Synchsafe(6), "\x02\0S\0t\0"s)) + audio, 26, false,
       false},
      {"a UTF-16 text the mixer does not decode", Tag(4, 0, Frame4("TXXX", Synchsafe(6), "\x02\0S\0t\0"s)) + audio, 26,
       true, false},
      {"a v2.2 UTF-16 title", Tag(2, 0, "TT2\0\0\x05\x02\0S\0t"s) + audio, 21, false, false},
      {"the fuzz stage's UTF-16 title",
       FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/id3_utf16_title_without_bom.mp3"), 46, false,
       false},
  };
  for (const auto& c : cases)
    for (bool fromFile : {false, true})
    {
      SCOPED_TRACE(std::string(c.label) + (fromFile ? " from the file" : " from memory"));
      const Id3Tags tags = ReadTags(c.file, fromFile);
      EXPECT_EQ(tags.end, c.end);
      EXPECT_EQ(tags.readable, c.readable);
      EXPECT_EQ(tags.pastTheEnd, c.pastTheEnd);
    }
  EXPECT_EQ(Id3Tags::Read(nullptr).end, 0u);
}
