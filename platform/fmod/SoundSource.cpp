#include "platform/fmod/SoundSource.h"

#include "platform/fmod/FlacFrames.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace brivel::fmod
{
namespace
{

// A length served in place of the file's four bytes at `offset`.
struct Mend
{
  std::uint64_t offset = 0;
  std::uint32_t value = 0;
};

struct Source
{
  const unsigned char* bytes = nullptr;  // in memory, or
  int fd = -1;                           // read from the descriptor
  std::uint64_t base = 0;                // where the bytes served start in the file
  std::uint64_t size = 0;                // of what is served, from `base`
  std::uint64_t at = 0;
  // The file's own length and the one chunk that runs past the end: once a
  // chunk is cut to the end nothing follows it.
  Mend mends[2];
  int mendCount = 0;
  // Served as zero bytes: the frames of a tag whose text is not to be read.
  std::uint64_t blankFrom = 0;
  std::uint64_t blankTo = 0;
  bool hasFormat = false;  // of a WAV: its format chunk's channels and rate
  std::uint32_t channels = 0;
  std::uint32_t sampleRate = 0;
};

std::uint32_t ReadLE32(const unsigned char* p)
{
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Up to `n` of the original bytes at `offset` of what is served; the count
// read.
std::size_t ReadRaw(const Source& s, std::uint64_t offset, void* out, std::size_t n)
{
  if (offset >= s.size)
    return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, s.size - offset));
  offset += s.base;
  if (s.bytes)
  {
    std::memcpy(out, s.bytes + offset, n);
    return n;
  }
  std::size_t done = 0;
  while (done < n)
  {
    const ssize_t got =
        ::pread(s.fd, static_cast<unsigned char*>(out) + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Chunk headers of a file on a descriptor, read through a window so that a
// file of many small chunks costs a read a window, not one a chunk.
class HeaderWindow
{
public:
  explicit HeaderWindow(const Source& s) : mSource(s) {}

  bool Read(std::uint64_t at, unsigned char (&out)[8])
  {
    if (mSource.bytes)
      return ReadRaw(mSource, at, out, sizeof out) == sizeof out;
    if (at < mStart || at + sizeof out > mStart + mFilled)
    {
      mWindow.resize(kWindow);
      mStart = at;
      mFilled = ReadRaw(mSource, at, mWindow.data(), mWindow.size());
      if (mFilled < sizeof out)
        return false;
    }
    std::memcpy(out, mWindow.data() + (at - mStart), sizeof out);
    return true;
  }

private:
  static constexpr std::size_t kWindow = std::size_t(64) << 10;
  const Source& mSource;
  std::vector<unsigned char> mWindow;
  std::uint64_t mStart = 0;
  std::size_t mFilled = 0;
};

void AddMend(Source& s, std::uint64_t offset, std::uint64_t value)
{
  if (s.mendCount < 2)
    s.mends[s.mendCount++] = Mend{offset, static_cast<std::uint32_t>(value)};
}

// Where the chunks of a WAV start: after "RIFF", its length and "WAVE", or
// after a lone "WAVE", a file that lost its RIFF header, which SDL's reader
// also takes. 0 for any other file.
std::uint64_t FirstChunk(const unsigned char (&head)[12], std::size_t got)
{
  if (got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    return 12;
  if (got >= 4 && std::memcmp(head, "WAVE", 4) == 0)
    return 4;
  return 0;
}

// The lengths of a WAV file that say more than the file holds.
void FindMends(Source& s)
{
  unsigned char head[12];
  std::uint64_t at = FirstChunk(head, ReadRaw(s, 0, head, sizeof head));
  if (at == 0)
    return;
  if (at == 12 && ReadLE32(head + 4) > s.size - 8)
    AddMend(s, 4, s.size - 8);
  HeaderWindow window(s);
  unsigned char chunk[8];
  while (at + 8 <= s.size && window.Read(at, chunk))
  {
    const std::uint64_t room = s.size - at - 8;
    std::uint64_t length = ReadLE32(chunk + 4);
    unsigned char format[8];
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !s.hasFormat && std::min(length, room) >= 8 &&
        ReadRaw(s, at + 8, format, sizeof format) == sizeof format)
    {
      s.hasFormat = true;
      s.channels = std::uint32_t(format[2]) | std::uint32_t(format[3]) << 8;
      s.sampleRate = ReadLE32(format + 4);
    }
    if (length > room)
    {
      length = room;
      AddMend(s, at + 4, length);
    }
    at += 8 + length + (length & 1);  // chunks are padded to even lengths
  }
}

void ApplyMends(const Source& s, std::uint64_t at, unsigned char* out, std::size_t n)
{
  for (int m = 0; m < s.mendCount; ++m)
  {
    for (std::uint64_t i = 0; i < 4; ++i)
    {
      const std::uint64_t pos = s.mends[m].offset + i;
      if (pos >= at && pos < at + n)
        out[pos - at] = static_cast<unsigned char>(s.mends[m].value >> (8 * i));
    }
  }
}

Source& Of(SDL_RWops* context) { return *static_cast<Source*>(context->hidden.unknown.data1); }

Sint64 SizeOf(SDL_RWops* context) { return static_cast<Sint64>(Of(context).size); }

Sint64 Seek(SDL_RWops* context, Sint64 offset, int whence)
{
  Source& s = Of(context);
  Sint64 base = 0;
  if (whence == RW_SEEK_CUR)
    base = static_cast<Sint64>(s.at);
  else if (whence == RW_SEEK_END)
    base = static_cast<Sint64>(s.size);
  else if (whence != RW_SEEK_SET)
    return SDL_SetError("Unknown value for 'whence'");
  // As SDL's memory reader: kept within the file.
  const Sint64 to = std::clamp<Sint64>(base + offset, 0, static_cast<Sint64>(s.size));
  s.at = static_cast<std::uint64_t>(to);
  return to;
}

size_t Read(SDL_RWops* context, void* out, size_t size, size_t count)
{
  Source& s = Of(context);
  if (size == 0 || count == 0)
    return 0;
  const std::size_t want = count > SIZE_MAX / size ? SIZE_MAX : size * count;
  const std::size_t got = ReadRaw(s, s.at, out, want);
  ApplyMends(s, s.at, static_cast<unsigned char*>(out), got);
  const std::uint64_t from = std::max(s.at, s.blankFrom), to = std::min(s.at + got, s.blankTo);
  if (from < to)
    std::memset(static_cast<unsigned char*>(out) + (from - s.at), 0, static_cast<std::size_t>(to - from));
  s.at += got;
  return got / size;
}

size_t Write(SDL_RWops*, const void*, size_t, size_t)
{
  SDL_SetError("A sound file is only read");
  return 0;
}

int Close(SDL_RWops* context)
{
  if (!context)
    return 0;
  Source* s = static_cast<Source*>(context->hidden.unknown.data1);
  if (s->fd >= 0)
    ::close(s->fd);
  delete s;
  SDL_FreeRW(context);
  return 0;
}

SDL_RWops* Make(Source* source)
{
  FindMends(*source);
  SDL_RWops* context = SDL_AllocRW();
  if (!context)
  {
    if (source->fd >= 0)
      ::close(source->fd);
    delete source;
    return nullptr;
  }
  context->size = SizeOf;
  context->seek = Seek;
  context->read = Read;
  context->write = Write;
  context->close = Close;
  context->type = SDL_RWOPS_UNKNOWN;
  context->hidden.unknown.data1 = source;
  return context;
}

// Moves past the ID3v2 tags at the source's position, as libFLAC does before
// it looks for a FLAC stream: "ID3", version (2 bytes), flags, then the size
// of what follows in four 7-bit bytes, plus a 10-byte footer when its flag is
// set; any number of tags in a row. False when a tag runs past the end.
bool SkipId3Tags(SDL_RWops* source)
{
  constexpr int kMostTags = 4096;
  constexpr unsigned char kFooter = 0x10;
  unsigned char tag[10];
  for (int i = 0; i < kMostTags; ++i)
  {
    const Sint64 start = SDL_RWtell(source);
    if (SDL_RWread(source, tag, 1, sizeof tag) != sizeof tag || std::memcmp(tag, "ID3", 3) != 0)
      return SDL_RWseek(source, start, RW_SEEK_SET) == start;
    Sint64 length = 0;
    for (int b = 6; b < 10; ++b)
      length = (length << 7) | (tag[b] & 0x7f);
    if ((tag[5] & kFooter) != 0)
      length += sizeof tag;
    const Sint64 end = start + Sint64{sizeof tag} + length;
    if (end > SDL_RWsize(source) || SDL_RWseek(source, end, RW_SEEK_SET) != end)
      return false;
  }
  return true;
}

// What is wrong with a FLAC metadata block of `type` and `length`, the
// `index`th of the file, with `room` bytes after its header; null when
// nothing is.
constexpr int kFlacComments = 4;  // the block type of the Vorbis comments

const char* FlacBlockFault(int type, Sint64 length, int index, Sint64 room)
{
  constexpr int kStreamInfo = 0;
  constexpr int kApplication = 2;
  constexpr int kInvalid = 127;
  if (type == kStreamInfo && index > 0)
    return SoundSource::kFlacTwoStreams;
  if (length > room)
    return SoundSource::kFlacCutShort;
  // The stream description has 34 bytes of fields and an application block
  // a 4-byte identity: the decoder reads that much whatever the length says.
  if (type == kInvalid || (type == kStreamInfo && length < 34) || (type == kApplication && length < 4))
    return SoundSource::kFlacBadBlock;
  return nullptr;
}

// Whether the comment block of `length` bytes at the source's position holds
// an empty comment: the decoder hands such a comment on as a null text,
// which the mixer copies as a string. Counted within the block; a count or
// length past it is the decoder's to refuse. The position is left anywhere.
bool HasEmptyComment(SDL_RWops* source, Sint64 length)
{
  const auto readLength = [source](std::uint32_t& value) {
    unsigned char bytes[4];
    if (SDL_RWread(source, bytes, 1, 4) != 4)
      return false;
    value = ReadLE32(bytes);
    return true;
  };
  const Sint64 end = SDL_RWtell(source) + length;
  std::uint32_t vendor = 0, count = 0;
  if (!readLength(vendor))
    return false;
  const Sint64 afterVendor = SDL_RWseek(source, vendor, RW_SEEK_CUR);
  if (afterVendor < 0 || afterVendor + 4 > end || !readLength(count))
    return false;
  for (std::uint32_t i = 0; i < count && SDL_RWtell(source) + 4 <= end; ++i)
  {
    std::uint32_t comment = 0;
    if (!readLength(comment))
      return false;
    if (comment == 0)
      return true;
    const Sint64 next = SDL_RWseek(source, comment, RW_SEEK_CUR);
    if (next < 0 || next > end)
      return false;
  }
  return false;
}

// The fields of a stream description whose body is at `at`, into `fields`;
// false when they cannot be read. The source is put back at `at`.
bool ReadStreamInfo(SDL_RWops* source, Sint64 at, unsigned char (&fields)[FlacFrames::kStreamInfoBytes])
{
  const bool read = SDL_RWread(source, fields, 1, sizeof fields) == sizeof fields;
  SDL_RWseek(source, at, RW_SEEK_SET);
  return read;
}

}  // namespace

bool SoundSource::WaveFormatFits(SDL_RWops* source)
{
  constexpr std::uint32_t kMostChannels = 8;
  constexpr std::uint32_t kHighestRate = 384000;
  if (!source || source->close != Close || !Of(source).hasFormat)
    return true;
  const Source& s = Of(source);
  return s.channels >= 1 && s.channels <= kMostChannels && s.sampleRate >= 1 && s.sampleRate <= kHighestRate;
}

const char* SoundSource::FlacHeaderFault(SDL_RWops* source)
{
  constexpr int kMostBlocks = 4096;  // far past any real file's metadata
  if (!source)
    return nullptr;
  unsigned char header[4];
  const char* fault = nullptr;
  if (SDL_RWseek(source, 0, RW_SEEK_SET) == 0 && SkipId3Tags(source) && SDL_RWread(source, header, 1, 4) == 4 &&
      std::memcmp(header, "fLaC", 4) == 0)
  {
    fault = kFlacTooManyBlocks;
    unsigned char streamInfo[FlacFrames::kStreamInfoBytes];
    bool described = false;
    for (int block = 0; block < kMostBlocks; ++block)
    {
      if (SDL_RWread(source, header, 1, 4) != 4)
      {
        fault = kFlacCutShort;
        break;
      }
      const Sint64 at = SDL_RWtell(source);
      const Sint64 length = (Sint64{header[1]} << 16) | (Sint64{header[2]} << 8) | header[3];
      fault = FlacBlockFault(header[0] & 0x7f, length, block, SDL_RWsize(source) - at);
      if (!fault && block == 0 && (header[0] & 0x7f) == 0)
        described = ReadStreamInfo(source, at, streamInfo);
      if (!fault && (header[0] & 0x7f) == kFlacComments && HasEmptyComment(source, length))
        fault = kFlacEmptyComment;
      const bool last = (header[0] & 0x80) != 0;
      if (fault || SDL_RWseek(source, at + length, RW_SEEK_SET) != at + length)
        break;
      if (last)
      {
        // The frames start where the metadata ends. Without a description
        // the mixer takes no frame at all.
        const FlacFrames::Channels channels =
            described ? FlacFrames::Check(source, static_cast<std::uint64_t>(at + length), streamInfo)
                      : FlacFrames::Channels::Agree;
        fault = channels == FlacFrames::Channels::Disagree         ? kFlacChannels
                : channels == FlacFrames::Channels::TooManyToCheck ? kFlacChannelsUnchecked
                                                                   : nullptr;
        break;
      }
      fault = kFlacTooManyBlocks;
    }
  }
  SDL_RWseek(source, 0, RW_SEEK_SET);
  return fault;
}

SoundSource::Format SoundSource::FormatAt(SDL_RWops* source, std::uint64_t at)
{
  if (!source || at > static_cast<std::uint64_t>(INT64_MAX))
    return Format::Unknown;
  unsigned char magic[12] = {};
  const bool read = SDL_RWseek(source, static_cast<Sint64>(at), RW_SEEK_SET) == static_cast<Sint64>(at) &&
                    SDL_RWread(source, magic, 1, sizeof magic) > 0;
  SDL_RWseek(source, 0, RW_SEEK_SET);
  if (!read)
    return Format::Unknown;
  if (TakenForMp3(magic))
    return Format::Mp3;
  auto starts = [&](const char* name) { return std::memcmp(magic, name, std::strlen(name)) == 0; };
  const bool wave = (starts("RIFF") && std::memcmp(magic + 8, "WAVE", 4) == 0) || starts("WAVE");
  return wave || starts("FORM") || starts("OggS") || starts("fLaC") || starts("MThd") ? Format::Other : Format::Unknown;
}

void SoundSource::StartAt(SDL_RWops* source, std::uint64_t offset)
{
  if (!source || source->close != Close)
    return;
  Source& s = Of(source);
  offset = std::min(offset, s.size);
  s.base += offset;
  s.size -= offset;
  s.at = 0;
  s.blankFrom = s.blankTo = 0;
  s.mendCount = 0;
  s.hasFormat = false;
  FindMends(s);
}

void SoundSource::BlankBetween(SDL_RWops* source, std::uint64_t from, std::uint64_t to)
{
  if (!source || source->close != Close)
    return;
  Source& s = Of(source);
  s.blankFrom = from;
  s.blankTo = to;
}

void SoundSource::EndAt(SDL_RWops* source, std::uint64_t end)
{
  if (!source || source->close != Close)
    return;
  Source& s = Of(source);
  s.size = std::min(end, s.size);
  s.at = 0;
  s.mendCount = 0;
  s.hasFormat = false;
  FindMends(s);
}

SDL_RWops* SoundSource::FromMemory(const void* data, std::size_t size)
{
  if (!data)
    return nullptr;
  auto* source = new Source();
  source->bytes = static_cast<const unsigned char*>(data);
  source->size = size;
  return Make(source);
}

SDL_RWops* SoundSource::FromDescriptor(int fd, std::uint64_t size)
{
  if (fd < 0)
    return nullptr;
  auto* source = new Source();
  source->fd = fd;
  source->size = size;
  return Make(source);
}

}  // namespace brivel::fmod
