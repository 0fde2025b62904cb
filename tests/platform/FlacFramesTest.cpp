// The frames of a FLAC against its stream description, as the sound loader
// checks them before the mixer reads the file: files FLAC's encoder and the
// flac tool wrote agree whatever their shape; files spliced from the frames
// of genuine mono and stereo files (each frame whole, its check sums right)
// disagree wherever the odd frame stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlacTestFiles.h"
#include "Id3TestTags.h"
#include "platform/fmod/FlacFrames.h"
#include "platform/fmod/SoundSource.h"

using brivel::fmod::FlacFrames;
using brivel::fmod::SoundSource;
using flactest::Encode;
using flactest::Shape;
using flactest::Tone;
using flactest::WithSeekTable;

namespace
{
std::string Fault(const std::string& file)
{
  SDL_RWops* source = SoundSource::FromMemory(file.data(), file.size());
  const char* fault = SoundSource::FlacHeaderFault(source);
  EXPECT_EQ(SDL_RWtell(source), 0);
  SDL_RWclose(source);
  return fault ? fault : "none";
}

// Frames `from` up to `to` of a file.
std::string Frames(const flactest::Encoded& file, std::size_t from, std::size_t to)
{
  std::string bytes;
  for (std::size_t i = from; i < to && i < file.frames.size(); ++i)
    bytes += file.frames[i];
  return bytes;
}

// An ID3v2.4 tag of 20 bytes of padding, as taggers put in front of a FLAC.
const std::string kTag = std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');

std::string Corpus(const char* name)
{
  return id3test::FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/" + name);
}
}  // namespace

// Files as FLAC's encoder writes them, of every number of channels, sample
// size, rate and block size it writes, a last frame shorter than the others,
// with a seek table and padding, and behind an ID3 tag; its frames as a
// stream of variable block sizes numbers them; and the files the flac tool
// wrote for the fuzz stage.
TEST(FlacFramesTest, GenuineFilesOfEveryShapeAgree)
{
  struct
  {
    const char* label;
    Shape shape;
  } cases[] = {
      {"mono", Tone(1, 16, 44100, 4096, 4096 * 3)},
      {"stereo", Tone(2, 16, 44100, 4096, 4096 * 3)},
      {"three channels", Tone(3, 16, 44100, 1152, 1152 * 3)},
      {"six channels", Tone(6, 24, 48000, 1152, 1152 * 3)},
      {"eight channels", Tone(8, 16, 44100, 576, 576 * 3)},
      {"8-bit", Tone(2, 8, 22050, 1152, 1152 * 3)},
      {"12-bit", Tone(1, 12, 16000, 1152, 1152 * 3)},
      {"20-bit", Tone(2, 20, 96000, 4608, 4608 * 3)},
      {"24-bit", Tone(2, 24, 192000, 4096, 4096 * 3)},
      {"32-bit", Tone(2, 32, 44100, 4096, 4096 * 3)},
      {"a rate in Hz", Tone(2, 16, 11025, 1152, 1152 * 3)},
      {"a rate in tens of Hz", Tone(1, 16, 7350, 1152, 1152 * 3)},
      {"blocks of 16 samples", Tone(2, 16, 44100, 16, 16 * 300)},
      {"blocks of 65535 samples", Tone(2, 16, 44100, 65535, 65535 * 2)},
      {"a short last frame", Tone(2, 16, 44100, 4096, 4096 * 3 + 100)},
      {"a seek table and padding", WithSeekTable(Tone(2, 16, 44100, 1152, 1152 * 20), 10, 8192)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    const std::string file = Encode(c.shape).Whole();
    EXPECT_EQ(Fault(file), "none");
    EXPECT_EQ(Fault(kTag + file), "none");
  }
  // Frames of 1152 and 576 samples by turns, numbered by their first sample.
  const std::string variable = flactest::VariableBlocks(
      {Encode(Tone(2, 16, 44100, 1152, 1152 * 40)), Encode(Tone(2, 16, 44100, 576, 576 * 40))});
  EXPECT_EQ(Fault(variable), "none");
  for (const char* name : {"tone.flac", "tagged_by_id3v2.flac", "flac_tool_stereo_16_frames.flac",
                           "flac_tool_mono_192_frames.flac", "flac_tool_24bit_seektable.flac"})
  {
    SCOPED_TRACE(name);
    EXPECT_EQ(Fault(Corpus(name)), "none");
  }
}

// A frame of other channels than the description gives is told wherever it
// stands: after a first frame that agrees, behind a byte the decoder skips,
// deep in a long file, as the last frame, of the same length as those
// before it, with more channels, behind an ID3 tag, and inside the samples
// of a frame that agrees, where only a seek lands. A header of other
// channels whose frame is not whole is no frame to the decoder: the file
// agrees, and so do frames of another sample size or rate. A file packed
// with such headers has too many to check.
TEST(FlacFramesTest, AFrameOfOtherChannelsAnywhereIsTold)
{
  const auto stereoShort = Encode(Tone(2, 16, 44100, 16, 16 * 4));
  const auto stereo = Encode(Tone(2, 16, 44100, 4096, 4096 * 4));
  const auto mono = Encode(Tone(1, 16, 44100, 4096, 4096 * 4));
  const auto stereoLong = Encode(Tone(2, 16, 44100, 1024, 1024 * 300));
  // A stereo file whose left channel holds a mono frame's bytes as its
  // samples among noise (16 bits each: the encoder stores noise as it is),
  // the right one silent.
  const std::string hidden = mono.frames[1] + std::string(mono.frames[1].size() % 2, '\0');
  Shape carrierShape = Tone(2, 16, 44100, 4096, 4096);
  carrierShape.joinedStereo = false;
  carrierShape.given.assign(2 * 4096, 0);
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < 4096; ++i)
  {
    noise = noise * 1103515245u + 12345u;
    const std::size_t at = 2 * (i - 100);  // the frame from the 100th sample on
    const bool inFrame = i >= 100 && at + 1 < hidden.size();
    carrierShape.given[2 * i] = static_cast<std::int16_t>(inFrame ? static_cast<unsigned char>(hidden[at]) << 8 |
                                                                        static_cast<unsigned char>(hidden[at + 1])
                                                                  : noise >> 16);
  }
  const std::string carrier = Encode(carrierShape).Whole();
  ASSERT_NE(carrier.find(mono.frames[1]), std::string::npos) << "the encoder stored the samples as they are";
  // A mono frame's header alone, again and again.
  std::string packed = stereo.metadata;
  for (int i = 0; i < 2000; ++i)
    packed += mono.frames[1].substr(0, 6);

  const std::string other = SoundSource::kFlacChannels;
  struct
  {
    const char* label;
    std::string file;
    std::string fault;
  } cases[] = {
      {"stereo, then longer mono frames", stereoShort.metadata + stereoShort.frames[0] + Frames(mono, 1, 4), other},
      {"a byte that is no frame, then mono frames", stereo.metadata + '\0' + Frames(mono, 0, 4), other},
      {"frame 200 of 300 mono",
       stereoLong.metadata + Frames(stereoLong, 0, 200) + mono.frames[1] + Frames(stereoLong, 201, 300), other},
      {"the last frame mono", stereo.metadata + Frames(stereo, 0, 3) + mono.frames[3], other},
      {"a mono frame as long as the others", stereo.metadata + Frames(stereo, 0, 2) + mono.frames[2] + stereo.frames[3],
       other},
      {"a stereo frame in a mono file", mono.metadata + Frames(mono, 0, 2) + stereo.frames[2] + mono.frames[3], other},
      {"behind an ID3 tag", kTag + stereoShort.metadata + stereoShort.frames[0] + Frames(mono, 1, 4), other},
      {"a mono frame inside a stereo frame's samples", carrier, other},
      {"a mono frame cut short",
       stereo.metadata + Frames(stereo, 0, 2) + mono.frames[2].substr(0, 100) + Frames(stereo, 2, 4), "none"},
      {"mono frame headers packed", packed, SoundSource::kFlacChannelsUnchecked},
      {"stereo frames", stereo.Whole(), "none"},
      {"a 24-bit frame in a 16-bit file",
       stereo.metadata + Frames(stereo, 0, 2) + Encode(Tone(2, 24, 44100, 4096, 4096 * 4)).frames[2] + stereo.frames[3],
       "none"},
      {"a 48 kHz frame in a 44.1 kHz file",
       stereo.metadata + Frames(stereo, 0, 2) + Encode(Tone(2, 16, 48000, 4096, 4096 * 4)).frames[2] + stereo.frames[3],
       "none"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Fault(c.file), c.fault);
  }
}

// The header fields read as FLAC's decoder reads them: a frame header of
// each length the encoder writes (a number of one to three bytes, a block
// size or rate of its own after it) is taken with its check right, and not
// with another channel assignment under the same check, nor cut short.
TEST(FlacFramesTest, AFrameHeaderIsTakenByItsCheck)
{
  for (const Shape& shape : {Tone(1, 16, 44100, 4096, 4096 * 3), Tone(2, 16, 11025, 1000, 1000 * 3),
                             Tone(6, 16, 44100, 4096, 4096 * 70), Tone(2, 16, 7350, 16, 16 * 3000)})
  {
    const auto file = Encode(shape);
    for (const std::string& frame : file.frames)
    {
      const auto* bytes = reinterpret_cast<const unsigned char*>(frame.data());
      ASSERT_EQ(FlacFrames::HeaderChannels(bytes, frame.size()), static_cast<int>(shape.channels));
      std::string changed = frame;
      changed[3] = static_cast<char>(changed[3] ^ 0x10);  // another channel assignment
      EXPECT_EQ(FlacFrames::HeaderChannels(reinterpret_cast<const unsigned char*>(changed.data()), changed.size()), 0);
      EXPECT_EQ(FlacFrames::HeaderChannels(bytes, 4), 0) << "cut short";
    }
  }
}
