#include "platform/fmod/FlacFrames.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace brivel::fmod
{
namespace
{
constexpr std::size_t kLongestHeader = 16;  // sync to header check, the longest a frame header is
constexpr std::size_t kWindow = std::size_t(64) << 10;
// What the decoder is given of the file at a time: once a frame has failed,
// the decoder goes on searching only through what it holds.
constexpr std::size_t kPiece = 1024;
// What a read of a frame costs the budget at least: about what starting a
// decoder and reading a piece take, as long as reading 4 KiB of frames.
constexpr std::uint64_t kLeastCharge = 4096;
// The budget of the reads: twice the audio's bytes, up to this, and 1 MiB.
constexpr std::uint64_t kMostBudget = std::uint64_t(256) << 20;

// FLAC's frame header check: CRC-8, polynomial x^8 + x^2 + x + 1.
unsigned char Crc8(const unsigned char* bytes, std::size_t n)
{
  unsigned crc = 0;
  for (std::size_t i = 0; i < n; ++i)
  {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80) != 0 ? ((crc << 1) ^ 0x07) & 0xff : (crc << 1) & 0xff;
  }
  return static_cast<unsigned char>(crc);
}

// One read of a frame by FLAC's decoder: the stream description first, as
// the file's metadata, then the source's bytes from the frame header on.
struct FrameRead
{
  SDL_RWops* source = nullptr;
  unsigned char metadata[4 + 4 + FlacFrames::kStreamInfoBytes] = {};
  std::size_t metadataServed = 0;
  std::uint64_t at = 0;      // the source's next byte to serve
  std::uint64_t end = 0;     // the source's end
  std::uint64_t budget = 0;  // of the source's bytes, for every read left
  bool failed = false;       // the decoder found no whole frame at the header
  bool outOfBudget = false;
};

FLAC__StreamDecoderReadStatus ReadBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
  FrameRead& r = *static_cast<FrameRead*>(data);
  if (r.metadataServed < sizeof r.metadata)
  {
    const std::size_t n = std::min(*bytes, sizeof r.metadata - r.metadataServed);
    std::memcpy(buffer, r.metadata + r.metadataServed, n);
    r.metadataServed += n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  }
  // Once the frame has failed, nothing the decoder searches on to matters.
  if (r.failed)
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  if (r.budget == 0)
  {
    r.outOfBudget = true;
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  }
  std::uint64_t n = std::min<std::uint64_t>({*bytes, kPiece, r.budget, r.end - r.at});
  if (n == 0 || SDL_RWseek(r.source, static_cast<Sint64>(r.at), RW_SEEK_SET) != static_cast<Sint64>(r.at))
  {
    *bytes = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  n = SDL_RWread(r.source, buffer, 1, static_cast<std::size_t>(n));
  r.at += n;
  r.budget -= n;
  *bytes = static_cast<std::size_t>(n);
  return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Not called: frames are read, not decoded.
FLAC__StreamDecoderWriteStatus WriteNothing(const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[],
                                            void*)
{
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void NoteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
  static_cast<FrameRead*>(data)->failed = true;
}

// The channels of the frame FLAC's decoder reads whole at `at`, 0 when it
// reads none there. A decoder of its own for each frame: what one frame
// leaves in a decoder (a byte it looked ahead at) must not reach the next.
int ChannelsOfFrameAt(FrameRead& r, std::uint64_t at)
{
  r.at = at;
  r.metadataServed = 0;
  r.failed = false;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (!decoder)
    return 0;
  int channels = 0;
  if (FLAC__stream_decoder_init_stream(decoder, ReadBytes, nullptr, nullptr, nullptr, nullptr, WriteNothing, nullptr,
                                       NoteError, &r) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
      FLAC__stream_decoder_process_until_end_of_metadata(decoder) && !r.failed &&
      FLAC__stream_decoder_skip_single_frame(decoder) && !r.failed &&
      FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC)
    channels = static_cast<int>(FLAC__stream_decoder_get_channels(decoder));
  FLAC__stream_decoder_delete(decoder);
  return channels;
}

}  // namespace

int FlacFrames::HeaderChannels(const unsigned char* h, std::size_t bytes)
{
  if (bytes < 5 || h[0] != 0xff || (h[1] & 0xfe) != 0xf8)
    return 0;
  const int blockSize = h[2] >> 4, rate = h[2] & 0x0f, assignment = h[3] >> 4;
  if (blockSize == 0 || rate == 15 || assignment > 10)
    return 0;
  // The frame's number, coded as UTF-8 codes a character: 1 to 7 bytes.
  int leading = 0;
  while (leading < 8 && (h[4] & (0x80 >> leading)) != 0)
    ++leading;
  if (leading == 1 || leading > 7)
    return 0;
  std::size_t length = 5 + (leading == 0 ? 0 : leading - 1);
  length += blockSize == 6 ? 1 : blockSize == 7 ? 2 : 0;
  length += rate == 12 ? 1 : rate == 13 || rate == 14 ? 2 : 0;
  if (length >= bytes || Crc8(h, length) != h[length])
    return 0;
  return assignment < 8 ? assignment + 1 : 2;
}

FlacFrames::Channels FlacFrames::Check(SDL_RWops* source, std::uint64_t audio,
                                       const unsigned char (&streamInfo)[kStreamInfoBytes])
{
  const int described = ((streamInfo[12] >> 1) & 7) + 1;
  const Sint64 size = SDL_RWsize(source);
  if (size < 0 || audio >= static_cast<std::uint64_t>(size))
    return Channels::Agree;
  const std::uint64_t end = static_cast<std::uint64_t>(size);

  FrameRead read;
  read.source = source;
  read.end = end;
  read.budget = std::min(2 * (end - audio), kMostBudget) + (std::uint64_t(1) << 20);
  const unsigned char head[] = {'f', 'L', 'a', 'C', 0x80, 0, 0, kStreamInfoBytes};
  std::memcpy(read.metadata, head, sizeof head);
  std::memcpy(read.metadata + sizeof head, streamInfo, kStreamInfoBytes);

  // Windows that overlap by a header's length, so no header is cut in two.
  std::vector<unsigned char> window(kWindow + kLongestHeader);
  for (std::uint64_t start = audio; start < end; start += kWindow)
  {
    if (SDL_RWseek(source, static_cast<Sint64>(start), RW_SEEK_SET) != static_cast<Sint64>(start))
      return Channels::Agree;
    const std::size_t got = SDL_RWread(source, window.data(), 1, window.size());
    const std::size_t scan = std::min(got, kWindow);
    const unsigned char* const first = window.data();
    for (const unsigned char* p = first; p < first + scan;)
    {
      p = static_cast<const unsigned char*>(std::memchr(p, 0xff, static_cast<std::size_t>(first + scan - p)));
      if (!p)
        break;
      const std::size_t offset = static_cast<std::size_t>(p - first);
      const int inHeader = HeaderChannels(p, got - offset);
      if (inHeader != 0 && inHeader != described)
      {
        // Every read costs something, so that a file of headers packed byte
        // to byte runs out of budget as one of long frames does.
        const std::uint64_t before = read.budget;
        const int inFrame = ChannelsOfFrameAt(read, start + offset);
        if (read.outOfBudget)
          return Channels::TooManyToCheck;
        read.budget = std::min(read.budget, before > kLeastCharge ? before - kLeastCharge : 0);
        if (inFrame != 0 && inFrame != described)
          return Channels::Disagree;
      }
      ++p;
    }
  }
  return Channels::Agree;
}

}  // namespace brivel::fmod
