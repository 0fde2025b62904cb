#include "platform/fmod/EndTags.h"

#include "platform/fmod/ByteWindow.h"
#include "platform/fmod/SoundSource.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace brivel::fmod
{
namespace
{
constexpr std::int64_t kApeFooter = 32;  // and the header's length
constexpr std::uint32_t kApeV1 = 1000;
constexpr std::uint32_t kApeV2 = 2000;
constexpr std::uint32_t kApeHasHeader = 0x80000000u;
// The reader's item buffer holds this many bytes and one more.
constexpr std::size_t kApeBuffer = 256;
constexpr std::int64_t kId3v1 = 128;
constexpr std::int64_t kLyricsFooter = 15;  // six size digits, LYRICS200
constexpr std::int64_t kLyricsBegin = 11;
constexpr std::int64_t kLyricsEnd = 9;
constexpr std::int64_t kLyricsV1Search = 5120;
constexpr std::int64_t kMusicMatchFooter = 48;
constexpr std::int64_t kMusicMatchOffsets = 20;
constexpr std::int64_t kMusicMatchVersion = 256;
constexpr std::int64_t kMusicMatchHeader = 256;
// Real tags hold tens of items; a tag with more is cut off (only its
// metadata is lost), which also bounds the walk over a hostile one.
constexpr int kMostItems = 4096;
// A file ends in a tag or two, and each cut ends it at least 9 bytes
// earlier: a file cut this often is a pile of broken tags, and would take
// long to walk.
constexpr int kMostCuts = 4096;

std::uint32_t LE32(const unsigned char* p)
{
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

enum class Probe
{
  NotFound,
  Found,
  Invalid,  // the reader refuses the file there, reading no tag further
  Overruns  // an APE tag whose items overrun the reader's buffer
};

// The reader's view of the file: the bytes before `length`, a position in
// them, and its seeks (a seek before the start fails and leaves the
// position, one past the end stops at the end).
struct Tail
{
  ByteWindow& bytes;
  std::int64_t length;
  std::int64_t pos = 0;

  bool Seek(std::int64_t offset, bool fromEnd)
  {
    if (fromEnd)
      offset += length;
    if (offset < 0)
      return false;
    pos = std::min(offset, length);
    return true;
  }

  std::size_t Read(unsigned char* out, std::size_t n)
  {
    n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), length - pos));
    if (n > 0 && !bytes.Read(static_cast<std::uint64_t>(pos), out, n))
      return 0;
    pos += static_cast<std::int64_t>(n);
    return n;
  }
};

bool IsApe(const unsigned char* d)
{
  const std::uint32_t version = LE32(d + 8);
  return std::memcmp(d, "APETAGEX", 8) == 0 && (version == kApeV1 || version == kApeV2) && LE32(d + 24) == 0 &&
         LE32(d + 28) == 0;
}

bool IsMusicMatch(const unsigned char* d)
{
  auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  if (std::memcmp(d, "Brava Software Inc.             ", 32) != 0 || !digit(d[32]) || d[33] != '.' || !digit(d[34]) ||
      !digit(d[35]))
    return false;
  return std::all_of(d + 36, d + kMusicMatchFooter, [](unsigned char c) { return c == ' '; });
}

int LyricsVersion(const unsigned char* d)
{
  if (std::memcmp(d + 6, "LYRICS200", 9) == 0)
    return 2;
  return std::memcmp(d + 6, "LYRICSEND", 9) == 0 ? 1 : 0;
}

// The length of a MusicMatch tag whose footer ends the file, found as the
// reader finds it: from its offsets, the four sizes its metadata comes in
// and the optional header; -1 when none.
std::int64_t MusicMatchLength(Tail& t)
{
  static constexpr std::int64_t kMetaSizes[4] = {7868, 7936, 8004, 8132};
  static constexpr unsigned char kSync[10] = {'1', '8', '2', '7', '3', '6', '4', '5', 0, 0};
  unsigned char buf[kMusicMatchVersion] = {};
  auto spaces = [&buf](std::size_t from, std::size_t to) {
    return std::all_of(buf + from, buf + to, [](unsigned char c) { return c == ' '; });
  };
  t.Seek(-68, true);
  t.Read(buf, 20);
  const auto imageAt = static_cast<std::int32_t>(LE32(buf));
  const auto versionAt = static_cast<std::int32_t>(LE32(buf + 12));
  if (versionAt <= imageAt || versionAt <= 0 || imageAt <= 0)
    return -1;
  std::int64_t len = 0;
  int i = 0;
  for (; i < 4; ++i)
  {
    len = kMetaSizes[i] + kMusicMatchFooter + kMusicMatchOffsets + kMusicMatchVersion;
    if (t.length < len)
      return -1;
    t.Seek(-len, true);
    t.Read(buf, kMusicMatchVersion);
    if (spaces(30, kMusicMatchVersion) && std::memcmp(buf, kSync, 10) == 0)
      break;
  }
  if (i == 4)
    return -1;
  t.Seek(-(len + 4), true);
  t.Read(buf, 4);
  if (LE32(buf) != 0)
    return -1;
  len += std::int64_t{versionAt} - imageAt;
  if (t.length < len)
    return -1;
  t.Seek(-len, true);
  t.Read(buf, 8);
  const std::int64_t image = static_cast<std::int32_t>(LE32(buf + 4));
  if (image < 0 || image + 12 != std::int64_t{versionAt} - imageAt)
    return -1;
  if (t.length < len + kMusicMatchHeader)
    return len;
  t.Seek(-(len + kMusicMatchHeader), true);
  t.Read(buf, kMusicMatchHeader);
  if (std::memcmp(buf, kSync, 10) != 0 || !spaces(30, kMusicMatchHeader))
    return len;
  return len + kMusicMatchHeader;
}

Probe ProbeMusicMatch(Tail& t)
{
  unsigned char footer[kMusicMatchFooter];
  if (t.length < 68)
    return Probe::NotFound;
  t.Seek(-kMusicMatchFooter, true);
  if (t.Read(footer, sizeof footer) != sizeof footer)
    return Probe::Invalid;
  if (!IsMusicMatch(footer))
    return Probe::NotFound;
  const std::int64_t len = MusicMatchLength(t);
  if (len < 0 || len >= t.length)
    return Probe::Invalid;
  t.length -= len;
  return Probe::Found;
}

// `atEnd`: no MusicMatch tag followed; otherwise a "TAG" block that ends as
// another tag's footer does is taken for that tag.
Probe ProbeId3v1(Tail& t, bool atEnd)
{
  unsigned char tag[kId3v1];
  if (t.length < kId3v1)
    return Probe::NotFound;
  t.Seek(-kId3v1, true);
  if (t.Read(tag, sizeof tag) != sizeof tag)
    return Probe::Invalid;
  if (std::memcmp(tag, "TAG", 3) != 0)
    return Probe::NotFound;
  if (!atEnd && (IsMusicMatch(tag + kId3v1 - kMusicMatchFooter) || IsApe(tag + kId3v1 - kApeFooter) ||
                 LyricsVersion(tag + kId3v1 - kLyricsFooter) != 0))
    return Probe::NotFound;
  t.length -= kId3v1;
  return Probe::Found;
}

Probe ProbeLyrics3(Tail& t)
{
  unsigned char footer[kLyricsFooter + 1] = {};
  if (t.length < kLyricsFooter)
    return Probe::NotFound;
  t.Seek(-kLyricsFooter, true);
  if (t.Read(footer, kLyricsFooter) != kLyricsFooter)
    return Probe::Invalid;
  const int version = LyricsVersion(footer);
  if (version == 2)
  {
    // Its size in six decimal digits, read as the reader reads it.
    const std::int64_t len = std::strtol(reinterpret_cast<const char*>(footer), nullptr, 10) + kLyricsFooter;
    unsigned char begin[kLyricsBegin];
    if (len >= t.length || len < kLyricsFooter)
      return Probe::Invalid;
    t.Seek(-len, true);
    if (t.Read(begin, sizeof begin) != sizeof begin || std::memcmp(begin, "LYRICSBEGIN", kLyricsBegin) != 0)
      return Probe::Invalid;
    t.length -= len;
    return Probe::Found;
  }
  if (version == 1)
  {
    // Found by looking for its start in the last 5120 bytes.
    if (t.length < 20)
      return Probe::Invalid;
    std::vector<unsigned char> buf(kLyricsV1Search);
    const std::int64_t len = std::min(t.length, kLyricsV1Search) - kLyricsEnd;
    t.Seek(-(len + kLyricsEnd), true);
    t.Read(buf.data(), static_cast<std::size_t>(len));
    for (std::int64_t p = 0; p <= len - kLyricsBegin; ++p)
    {
      if (std::memcmp(buf.data() + p, "LYRICSBEGIN", kLyricsBegin) == 0)
      {
        t.length -= len - p + kLyricsEnd;
        return Probe::Found;
      }
    }
    return Probe::Invalid;
  }
  return Probe::NotFound;
}

// Whether the reader walks the items of the APE tag whose header (v2) or
// footer (v1) is at `at` without overrunning its buffer. Its buffer is
// followed byte for byte, what earlier reads left in it included; a walk
// that would look at bytes no read has put there counts as overrunning.
bool ApeItemsFit(Tail& t, std::int64_t at, std::uint32_t version)
{
  std::array<unsigned char, kApeBuffer + 1> buf{};
  std::size_t known = 0;  // bytes of `buf` a read or the reader has set
  t.Seek(at, false);
  if (t.Read(buf.data(), kApeFooter) < kApeFooter)
    return true;
  known = kApeFooter;
  const std::uint32_t tagSize = LE32(buf.data() + 12);
  const std::uint32_t items = LE32(buf.data() + 16);
  if (version == kApeV1)
  {
    if (at - std::int64_t{static_cast<std::uint32_t>(tagSize - kApeFooter)} < 0)
      return true;
    t.Seek(at - std::int64_t{static_cast<std::uint32_t>(tagSize - kApeFooter)}, false);
  }
  else if (at + std::int64_t{tagSize} + kApeFooter > t.length)
    return true;
  for (std::uint32_t i = 0; i < items; ++i)
  {
    if (i == kMostItems)
      return false;
    const std::int64_t item = t.pos;
    unsigned char sizeBytes[4];
    if (t.Read(sizeBytes, 4) < 4)
      return true;
    std::memcpy(buf.data(), sizeBytes, 4);
    const std::uint32_t valueSize = LE32(sizeBytes);
    const std::size_t want = valueSize + 40u < kApeBuffer ? valueSize + 40u : kApeBuffer;
    const std::size_t got = t.Read(buf.data(), want);
    buf[got] = 0;
    known = std::max(known, got + 1);
    // The key runs from byte 4 to a zero byte before byte 256.
    std::size_t zero = 4;
    for (; zero < kApeBuffer; ++zero)
    {
      if (zero >= known)
        return false;
      if (buf[zero] == 0)
        break;
    }
    if (zero == kApeBuffer)
      return true;  // no key: the reader stops
    const std::uint32_t keyLength = static_cast<std::uint32_t>(zero - 3);
    if (valueSize <= kApeBuffer - keyLength)
    {
      const std::size_t end = zero + 1 + valueSize;
      if (end > kApeBuffer)
        return false;
      buf[end] = 0;
      known = std::max(known, end + 1);
    }
    else
    {
      buf[kApeBuffer] = 0;
      known = kApeBuffer + 1;
    }
    const std::uint32_t itemSize = 4 + valueSize + keyLength;
    if (itemSize == 0)
      return true;
    t.Seek(item + std::int64_t{itemSize} + 4, false);
  }
  return true;
}

// The APE tag at the end, probed as the reader does; `cut` is where it
// starts.
Probe ProbeApe(Tail& t, std::int64_t& cut)
{
  unsigned char footer[kApeFooter];
  if (t.length < kApeFooter)
    return Probe::NotFound;
  t.Seek(-kApeFooter, true);
  if (t.Read(footer, sizeof footer) != sizeof footer)
    return Probe::Invalid;
  if (!IsApe(footer))
    return Probe::NotFound;
  const std::uint32_t version = LE32(footer + 8);
  std::int64_t len = static_cast<std::int32_t>(LE32(footer + 12));
  if (version == kApeV2 && (LE32(footer + 20) & kApeHasHeader) != 0)
    len += kApeFooter;
  if (len >= t.length)
    return Probe::Invalid;
  cut = t.length - len;
  if (version == kApeV2)
  {
    unsigned char header[kApeFooter];
    t.Seek(-len, true);
    const std::int64_t at = t.pos;
    if (t.Read(header, sizeof header) != sizeof header)
      return Probe::Invalid;
    if (!IsApe(header))
    {
      t.length -= len;
      return Probe::NotFound;
    }
    if (!ApeItemsFit(t, at, version))
      return Probe::Overruns;
  }
  else if (!ApeItemsFit(t, t.length - kApeFooter, version))
  {
    return Probe::Overruns;
  }
  t.length -= len;
  return Probe::Found;
}

// Where the file's first `length` bytes are to end for the reader: before
// the first APE tag it overruns its buffer on, or before the footer of a tag
// it refuses the file for; 0 when neither.
std::int64_t Cut(ByteWindow& bytes, std::int64_t length)
{
  Tail t{bytes, length};
  std::int64_t cut = 0;
  // The reader refuses the file at a footer whose tag it cannot find.
  auto refused = [&t](std::int64_t footer) { return t.length - footer; };
  const Probe musicMatch = ProbeMusicMatch(t);
  if (musicMatch == Probe::Invalid)
    return refused(kMusicMatchFooter);
  if (ProbeId3v1(t, musicMatch == Probe::NotFound) == Probe::Invalid)
    return refused(kId3v1);
  bool lyrics = false;
  bool matched = musicMatch == Probe::Found;
  for (;;)
  {
    if (!lyrics)
    {
      const Probe p = ProbeLyrics3(t);
      if (p == Probe::Invalid)
        return refused(kLyricsEnd);
      if ((lyrics = p == Probe::Found))
        continue;
    }
    if (!matched)
    {
      const Probe p = ProbeMusicMatch(t);
      if (p == Probe::Invalid)
        return refused(kMusicMatchFooter);
      if ((matched = p == Probe::Found))
        continue;
    }
    // The reader reads the items of one APE tag at most.
    const Probe p = ProbeApe(t, cut);
    if (p == Probe::Invalid)
      return refused(kApeFooter);
    return p == Probe::Overruns ? cut : 0;
  }
}

// Whether the mixer takes the file for MP3, so that it reads its end tags.
bool TakenForMp3(ByteWindow& bytes)
{
  unsigned char magic[4];
  return bytes.Read(0, magic, sizeof magic) && SoundSource::TakenForMp3(magic);
}

}  // namespace

EndTags EndTags::Read(SDL_RWops* source)
{
  EndTags tags;
  const Sint64 size = source ? SDL_RWsize(source) : -1;
  if (size <= 0)
    return tags;
  tags.end = static_cast<std::uint64_t>(size);
  ByteWindow bytes(source, tags.end);
  if (TakenForMp3(bytes))
  {
    // Each cut leaves a shorter file whose end the reader walks again.
    std::int64_t length = size;
    int cuts = 0;
    for (std::int64_t cut = Cut(bytes, length); cut > 0 && cut < length; cut = Cut(bytes, length))
    {
      if (++cuts > kMostCuts)
      {
        tags.tooMany = true;
        break;
      }
      length = cut;
      tags.end = static_cast<std::uint64_t>(cut);
      tags.readable = false;
    }
  }
  SDL_RWseek(source, 0, RW_SEEK_SET);
  return tags;
}

}  // namespace brivel::fmod
