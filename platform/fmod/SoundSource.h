#pragma once
// What the mixer reads a sound file from: its bytes in memory or an opened
// descriptor, read-only. SDL's WAV readers allocate what a chunk's length says
// before reading the chunk, so a 100-byte file claiming 4 GB of samples would
// take 4 GB; each length (the file's own included) is served cut to the bytes
// that are there, which also keeps a file cut short playable, as the reader
// allows. Only those lengths are mended: the rest is served from the original.
#include <SDL_rwops.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brivel::fmod
{

class SoundSource
{
public:
  // A reader of the `size` bytes at `data`, which must outlive it.
  static SDL_RWops* FromMemory(const void* data, std::size_t size);
  // A reader of the first `size` bytes of the file open on `fd` (read with
  // pread, so any thread may read it); the reader owns the descriptor and
  // closes it with itself. Null (the descriptor closed) when none can be made.
  static SDL_RWops* FromDescriptor(int fd, std::uint64_t size);
  // False for a WAV source whose format chunk gives no channels, more than
  // SDL converts (8), no sample rate or one above the highest studio rate
  // (384 kHz): SDL's stream reader passes them on to a converter that takes
  // the channels as a byte and works out its buffers in int, and divides by
  // zero or overflows. True for any other source.
  static bool WaveFormatFits(SDL_RWops* source);
  // What is wrong with the metadata of a FLAC source, or with the channels
  // of its frames, null when nothing is (or it is no FLAC). The mixer's FLAC
  // reader makes a converter when it reads the stream description and loses
  // it when the metadata after that fails, so every way the decoder fails
  // there is told first: a second description (STREAMINFO, which a FLAC file
  // has once, first), a block running past the end or a file ending before
  // the last block, a block shorter than the decoder reads of it, the invalid
  // block type 127, or more blocks than any real file has. So is an empty
  // comment in the comment block, which the decoder hands the mixer as a null
  // text that it copies as a string. Then the audio after the metadata is
  // looked at for a frame of other channels than the description gives
  // anywhere (FlacFrames: the mixer reads as many of a frame's channels as
  // the description says). Reads the block headers from the start, past any
  // ID3v2 tags in front as FLAC's own reader skips them, and puts the source
  // back there.
  static const char* FlacHeaderFault(SDL_RWops* source);
  static constexpr const char* kFlacTwoStreams = "its FLAC header describes the stream more than once";
  static constexpr const char* kFlacCutShort = "its FLAC header is cut short";
  static constexpr const char* kFlacBadBlock = "its FLAC header holds a block of a type or size no FLAC file has";
  static constexpr const char* kFlacTooManyBlocks = "its FLAC header has more than 4096 blocks";
  static constexpr const char* kFlacEmptyComment = "its FLAC header holds an empty comment";
  static constexpr const char* kFlacChannels =
      "its FLAC audio holds a frame of another number of channels than its header";
  static constexpr const char* kFlacChannelsUnchecked =
      "its FLAC audio holds more frame headers of another number of channels than can be checked";
  // True for a source whose first bytes name a format the mixer knows as
  // they do: a WAV ("RIFF" and "WAVE", or a lone "WAVE"), an AIFF ("FORM"),
  // an Ogg stream ("OggS"), a FLAC ("fLaC"), a MIDI file ("MThd") or an MP3
  // (an ID3v2 tag, or a layer III frame's sync). The mixer takes any other
  // file for a tracker module and hands it to its module library, which
  // tries a dozen formats that have no such bytes: on a damaged file one of
  // them may take it for a song that never ends, which a sound loaded whole
  // is decoded into until memory runs out. Puts the source back at its start.
  static bool HasKnownFormat(SDL_RWops* source) { return FormatAt(source, 0) != Format::Unknown; }
  // What the bytes from `at` on name: none of those formats, an MP3 (as the
  // mixer takes one), or one of the others. Puts the source back at its start.
  enum class Format
  {
    Unknown,
    Mp3,
    Other,
  };
  static Format FormatAt(SDL_RWops* source, std::uint64_t at);
  // The mixer takes a file for an MP3 by its first four bytes, `first`: an
  // ID3v2 tag, or a layer III frame's sync.
  static bool TakenForMp3(const unsigned char* first)
  {
    return std::memcmp(first, "ID3", 3) == 0 || (first[0] == 0xFF && (first[1] & 0xE6) == 0xE2);
  }
  static constexpr const char* kUnknownFormat =
      "its first bytes are not those of a WAV, AIFF, Ogg, FLAC, MP3 or MIDI file";
  // Serves a source made here from `offset` on (at most its end), as if
  // its file began there: the lengths of a WAV that starts there are cut as
  // they would be. Back at the new start. Other sources are left as they are.
  static void StartAt(SDL_RWops* source, std::uint64_t offset);
  // Serves the bytes of a source made here from `from` up to `to` (from its
  // start) as zeros. Other sources are left as they are.
  static void BlankBetween(SDL_RWops* source, std::uint64_t from, std::uint64_t to);
  // Serves a source made here only up to `end` (from its start, at most its
  // size), as if its file ended there: the lengths of a WAV are cut as they
  // would be. Back at the start. Other sources are left as they are.
  static void EndAt(SDL_RWops* source, std::uint64_t end);
};

}  // namespace brivel::fmod
