// What the mixer reads of a sound file: the file's own bytes, but a WAV's
// lengths that claim more than the file holds are cut to what is there, from
// memory and from a descriptor alike, however the reads are cut up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Id3TestTags.h"
#include "TestScratch.h"
#include "WaveFile.h"
#include "platform/fmod/SoundSource.h"

using brivel::fmod::SoundSource;

namespace
{
const std::string kSamples = std::string(63, '\x7F') + '\x01';

// Everything the source serves, read `piece` bytes at a time.
std::string ReadAll(SDL_RWops* source, size_t piece)
{
  std::string out;
  std::string buffer(piece, '\0');
  for (;;)
  {
    const size_t got = SDL_RWread(source, buffer.data(), 1, piece);
    if (got == 0)
      return out;
    out.append(buffer.data(), got);
  }
}

// The bytes through a source of each kind: from memory and from the file.
std::string Served(const std::string& bytes, bool fromFile, size_t piece)
{
  if (!fromFile)
  {
    SDL_RWops* source = SoundSource::FromMemory(bytes.data(), bytes.size());
    const std::string out = ReadAll(source, piece);
    SDL_RWclose(source);
    return out;
  }
  const std::string path = TestScratchDir() + "/source.wav";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  SDL_RWops* source = SoundSource::FromDescriptor(fd, bytes.size());
  const std::string out = ReadAll(source, piece);
  SDL_RWclose(source);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor goes with the source";
  std::filesystem::remove(path);
  return out;
}
}  // namespace

TEST(SoundSourceTest, LengthsPastTheEndAreCutAndNothingElseChanges)
{
  const std::string truthful = WaveHeader(kSamples.size()) + kSamples;
  // An odd chunk is padded to an even length; the one after it is found.
  const std::string padded =
      "RIFF" + LE32(4 + 8 + 3 + 1 + 8 + 2) + "WAVE" + "odd " + LE32(3) + "abc" + '\0' + "data" + LE32(2) + "xy";
  struct
  {
    const char* label;
    std::string file;
    std::string served;
  } cases[] = {
      {"truthful", truthful, truthful},
      {"both lengths lie", WaveHeader(kSamples.size(), 0xFFFFFFFF, 0xFFFFFFFF) + kSamples, truthful},
      {"a hostile data length", WaveHeader(kSamples.size(), 0, 0xF8280040) + kSamples, truthful},
      {"cut off in the samples", WaveHeader(1000) + kSamples, WaveHeader(kSamples.size()) + kSamples},
      {"padded chunks", padded, padded},
      {"cut off in a chunk header", truthful.substr(0, 40), truthful.substr(0, 4) + LE32(32) + truthful.substr(8, 32)},
      {"without its RIFF header", truthful.substr(8, 28) + "data" + LE32(0xF8280040) + kSamples,
       truthful.substr(8, 28) + "data" + LE32(kSamples.size()) + kSamples},
      {"not a WAV", "OggS" + LE32(0xFFFFFFFF) + "WAVE" + kSamples, "OggS" + LE32(0xFFFFFFFF) + "WAVE" + kSamples},
      {"empty", "", ""},
  };
  for (const auto& c : cases)
    for (bool fromFile : {false, true})
      for (size_t piece : {size_t(1), size_t(3), size_t(4096)})
      {
        SCOPED_TRACE(std::string(c.label) + (fromFile ? " from the file, " : " from memory, ") + std::to_string(piece));
        EXPECT_EQ(Served(c.file, fromFile, piece), c.served);
      }
}

// As SDL's own memory reader: positions stay within the file, reads count
// whole objects, and a source is never written.
TEST(SoundSourceTest, SeeksStayWithinTheFile)
{
  const std::string file = WaveHeader(kSamples.size(), 0xFFFFFFFF) + kSamples;
  SDL_RWops* source = SoundSource::FromMemory(file.data(), file.size());
  const Sint64 size = static_cast<Sint64>(file.size());
  EXPECT_EQ(SDL_RWsize(source), size);
  EXPECT_EQ(SDL_RWseek(source, -10, RW_SEEK_SET), 0);
  EXPECT_EQ(SDL_RWseek(source, 10, RW_SEEK_END), size);
  EXPECT_EQ(SDL_RWseek(source, -4, RW_SEEK_END), size - 4);
  EXPECT_EQ(SDL_RWseek(source, -100, RW_SEEK_CUR), size - 104);
  EXPECT_EQ(SDL_RWseek(source, 0, 42), -1);
  char word[8];
  EXPECT_EQ(SDL_RWseek(source, 4, RW_SEEK_SET), 4);
  EXPECT_EQ(SDL_RWread(source, word, 4, 1), 1u);
  EXPECT_EQ(std::string(word, 4), LE32(static_cast<std::uint32_t>(size - 8)));
  EXPECT_EQ(SDL_RWseek(source, -6, RW_SEEK_END), size - 6);
  EXPECT_EQ(SDL_RWread(source, word, 4, 2), 1u) << "six bytes are one whole object of four";
  EXPECT_EQ(SDL_RWtell(source), size);
  EXPECT_EQ(SDL_RWwrite(source, word, 1, 4), 0u);
  SDL_RWclose(source);
}

// A blanked range reads as zeros however a read meets it, from memory and
// from the file; the bytes around it are the file's.
TEST(SoundSourceTest, ABlankedRangeReadsAsZeros)
{
  const std::string file = "ID3abcdefghijklmnopq";
  const std::string path = TestScratchDir() + "/blanked.mp3";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  for (SDL_RWops* source : {SoundSource::FromMemory(file.data(), file.size()),
                            SoundSource::FromDescriptor(fd, static_cast<std::uint64_t>(file.size()))})
  {
    SoundSource::BlankBetween(source, 5, 12);
    char all[32] = {};
    EXPECT_EQ(SDL_RWread(source, all, 1, sizeof all), file.size());
    EXPECT_EQ(std::string(all, file.size()), "ID3ab" + std::string(7, '\0') + "jklmnopq");
    char part[4] = {};
    SDL_RWseek(source, 10, RW_SEEK_SET);
    EXPECT_EQ(SDL_RWread(source, part, 1, 4), 4u);
    EXPECT_EQ(std::string(part, 4), std::string(2, '\0') + "jk");
    SDL_RWclose(source);
  }
  std::remove(path.c_str());
}

// Formats SDL's stream reader would hand on to a converter that divides by
// the channels taken as a byte or overflows on the rate are told apart.
TEST(SoundSourceTest, WaveFormatsBeyondWhatIsPlayedAreTold)
{
  const std::string file = WaveHeader(kSamples.size()) + kSamples;
  auto with = [&](size_t at, std::uint32_t value, int bytes) {
    std::string changed = file;
    changed.replace(at, bytes, LE32(value).substr(0, bytes));
    return changed;
  };
  struct
  {
    const char* label;
    std::string file;
    bool fits;
  } cases[] = {
      {"stereo at 44.1 kHz", file, true},         {"eight channels", with(22, 8, 2), true},
      {"studio rate", with(24, 384000, 4), true}, {"no channels", with(22, 0, 2), false},
      {"256 channels", with(22, 256, 2), false},  {"no rate", with(24, 0, 4), false},
      {"7 MHz", with(24, 7340096, 4), false},     {"not a WAV", "OggS" + with(22, 0, 2).substr(4), true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    SDL_RWops* source = SoundSource::FromMemory(c.file.data(), c.file.size());
    EXPECT_EQ(SoundSource::WaveFormatFits(source), c.fits);
    SDL_RWclose(source);
  }
  EXPECT_EQ(SoundSource::FromDescriptor(-1, 10), nullptr);
}

// A FLAC header holds its stream description once, first; a second one is
// refused before the mixer's reader sees it (it would leak the first), also
// behind the ID3v2 tags that FLAC's own reader skips.
TEST(SoundSourceTest, AFlacHeaderTheDecoderWouldFailOnIsTold)
{
  auto block = [](unsigned char type, std::size_t length, bool last) {
    std::string b(4 + length, '\0');
    b[0] = static_cast<char>(type | (last ? 0x80 : 0));
    b[1] = static_cast<char>(length >> 16);
    b[2] = static_cast<char>(length >> 8);
    b[3] = static_cast<char>(length);
    return b;
  };
  // An ID3v2.4 tag of `length` bytes (sized in 7-bit bytes), with a footer
  // after it when asked.
  auto id3 = [](std::size_t length, bool footer) {
    std::string size = {char(length >> 21 & 0x7f), char(length >> 14 & 0x7f), char(length >> 7 & 0x7f),
                        char(length & 0x7f)};
    const std::string flags(1, footer ? '\x10' : '\0');
    const std::string version("\x04\x00", 2);  // ID3v2.4.0
    return "ID3" + version + flags + size + std::string(length, '\xff') +
           (footer ? "3DI" + version + flags + size : "");
  };
  const std::string twice = "fLaC" + block(0, 34, false) + block(0, 34, true);
  const char* const fits = nullptr;
  const char* const again = SoundSource::kFlacTwoStreams;
  const char* const cut = SoundSource::kFlacCutShort;
  const char* const bad = SoundSource::kFlacBadBlock;
  // A description and padding, `blocks` blocks in all.
  auto blocksInAll = [&](int blocks) {
    std::string file = "fLaC" + block(0, 34, false);
    for (int i = 2; i < blocks; ++i)
      file += block(1, 0, false);
    return file + block(1, 0, true);
  };
  // A comment block (type 4): the vendor, then the comments, each length
  // first in four little-endian bytes.
  auto comments = [&block](std::vector<std::string> texts, std::uint32_t count) {
    auto word = [](std::uint32_t n) {
      return std::string{char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)};
    };
    std::string body = word(6) + "vendor" + word(count);
    for (const std::string& text : texts)
      body += word(static_cast<std::uint32_t>(text.size())) + text;
    std::string b = block(4, body.size(), true);
    return b.replace(4, body.size(), body);
  };
  const std::string described = "fLaC" + block(0, 34, false);
  // A mono tone as the flac tool wrote it, and the same with a description
  // that says two channels (the 13th byte of its body holds them).
  const std::string tone = id3test::FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/tone.flac");
  std::string toneSaysStereo = tone;
  toneSaysStereo[8 + 12] = static_cast<char>((toneSaysStereo[8 + 12] & ~0x0e) | 0x02);
  struct
  {
    const char* label;
    std::string file;
    const char* fault;
  } cases[] = {
      {"a mono tone", tone, fits},
      {"a mono tone described as stereo", toneSaysStereo, SoundSource::kFlacChannels},
      {"comments", described + comments({"TITLE=Step", "ARTIST=Me"}, 2) + "frames", fits},
      {"an empty comment", described + comments({"TITLE=Step", ""}, 2) + "frames", SoundSource::kFlacEmptyComment},
      {"more comments counted than the block holds", described + comments({"TITLE=Step"}, 9) + "frames", fits},
      {"one stream description", "fLaC" + block(0, 34, false) + block(4, 8, true) + "frames", fits},
      {"described twice", "fLaC" + block(0, 34, false) + block(0, 34, true), again},
      {"described again after a comment", "fLaC" + block(0, 34, false) + block(4, 8, false) + block(0, 34, true),
       again},
      {"a longer first description", "fLaC" + block(0, 82, false) + block(0, 34, true), again},
      {"cut short in the description", "fLaC" + block(0, 34, false).substr(0, 20), cut},
      {"a last block running past the end", "fLaC" + block(0, 34, false) + block(4, 8, true).substr(0, 8), cut},
      {"no last block before the end", "fLaC" + block(0, 34, false) + block(1, 10, false), cut},
      {"nothing after the name", "fLaC", cut},
      {"a short description", "fLaC" + block(0, 18, true) + "frames", bad},
      {"an application block without its identity", "fLaC" + block(0, 34, false) + block(2, 3, true), bad},
      {"a block of the invalid type", "fLaC" + block(0, 34, false) + block(127, 0, true), bad},
      {"an application block and padding", "fLaC" + block(0, 34, false) + block(2, 4, false) + block(1, 0, true), fits},
      {"4096 blocks", blocksInAll(4096), fits},
      {"more blocks than any file has", blocksInAll(4097), SoundSource::kFlacTooManyBlocks},
      {"not a FLAC", "RIFF" + block(0, 34, false) + block(0, 34, true), fits},
      {"described twice behind a tag", id3(200, false) + twice, again},
      {"behind a tag of 7-bit size bytes", id3(0x3fff, false) + twice, again},
      {"behind a tag with a footer", id3(20, true) + twice, again},
      {"behind several tags", id3(20, true) + id3(5, false) + id3(0, false) + twice, again},
      {"once behind a tag", id3(20, false) + "fLaC" + block(0, 34, true) + "frames", fits},
      {"a tag that runs past the end", id3(20, false).substr(0, 25), fits},
      {"a tag before something else", id3(20, false) + "RIFF" + block(0, 34, false) + block(0, 34, true), fits},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    SDL_RWops* source = SoundSource::FromMemory(c.file.data(), c.file.size());
    const char* fault = SoundSource::FlacHeaderFault(source);
    EXPECT_STREQ(fault ? fault : "none", c.fault ? c.fault : "none");
    EXPECT_EQ(SDL_RWtell(source), 0);
    SDL_RWclose(source);
  }
}

// A source served from a later place is served as if its file began there:
// a WAV that starts there has its lying lengths cut and its format read,
// from memory and from the file, and a place past the end serves nothing.
TEST(SoundSourceTest, ASourceStartedLaterServesWhatFollowsAsItsFile)
{
  const std::string truthful = WaveHeader(kSamples.size()) + kSamples;
  const std::string lying = WaveHeader(kSamples.size(), 0xFFFFFFFF, 0xFFFFFFFF) + kSamples;
  const std::string front = "ID3" + std::string(17, '\x01');
  const std::string path = TestScratchDir() + "/later.wav";
  for (bool fromFile : {false, true})
    for (std::uint64_t skip : {std::uint64_t(0), std::uint64_t(front.size()), std::uint64_t(1) << 40})
    {
      SCOPED_TRACE(std::string(fromFile ? "from the file, " : "from memory, ") + std::to_string(skip));
      const std::string file = front + lying;
      std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
      SDL_RWops* source = fromFile
                              ? SoundSource::FromDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC), file.size())
                              : SoundSource::FromMemory(file.data(), file.size());
      SDL_RWseek(source, 7, RW_SEEK_SET);
      SoundSource::StartAt(source, skip);
      EXPECT_EQ(SDL_RWtell(source), 0);
      const std::string served = ReadAll(source, 5);
      if (skip == 0)
        EXPECT_EQ(served, file) << "a WAV behind other bytes is not a WAV";
      else if (skip == front.size())
        EXPECT_EQ(served, truthful);
      else
        EXPECT_EQ(served, "");
      EXPECT_EQ(SDL_RWsize(source), static_cast<Sint64>(served.size()));
      SDL_RWclose(source);
    }
  std::filesystem::remove(path);
  // Its format is the one read where the WAV starts.
  const std::string noChannels = "ID3" + truthful.substr(0, 22) + std::string(2, '\0') + truthful.substr(24);
  SDL_RWops* source = SoundSource::FromMemory(noChannels.data(), noChannels.size());
  EXPECT_TRUE(SoundSource::WaveFormatFits(source));
  SoundSource::StartAt(source, 3);
  EXPECT_FALSE(SoundSource::WaveFormatFits(source));
  SDL_RWclose(source);
}

// The formats the mixer knows by their first bytes, as it tells them;
// anything else it would take for a tracker module.
TEST(SoundSourceTest, FormatsAreKnownByTheFirstBytesAsTheMixerKnowsThem)
{
  const std::string riff = "RIFF" + LE32(4) + "WAVE";
  struct
  {
    const char* label;
    std::string bytes;
    bool known;
  } cases[] = {
      {"WAV", riff, true},
      {"WAV without its RIFF header", "WAVEfmt ", true},
      {"RIFF of another kind", "RIFF" + LE32(4) + "AVI ", false},
      {"AIFF", "FORM" + LE32(4) + "AIFF", true},
      {"Ogg", "OggS" + std::string(8, '\0'), true},
      {"FLAC", "fLaC", true},
      {"MIDI", "MThd", true},
      {"MP3 behind a tag", "ID3\x04", true},
      {"MPEG-1 layer III frame", std::string("\xFF\xFB\x90\x00", 4), true},
      {"MPEG-2 layer III frame", std::string("\xFF\xF3\x90\x00", 4), true},
      {"MPEG layer II frame", std::string("\xFF\xFD\x90\x00", 4), false},
      {"a module", std::string(1080, '\0') + "M.K.", false},
      {"ABC text", "X:1\nK:C\n", false},
      {"two bytes", "RI", false},
      {"empty", "", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    SDL_RWops* source = SoundSource::FromMemory(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(SoundSource::HasKnownFormat(source), c.known);
    EXPECT_EQ(SDL_RWtell(source), 0);
    SDL_RWclose(source);
  }
}
