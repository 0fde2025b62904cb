#include "platform/fmod/Id3Tags.h"

#include "platform/fmod/ByteWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace brivel::fmod
{
namespace
{
constexpr std::size_t kTagHeader = 10;  // and the footer's length
constexpr unsigned char kUnsynchronised = 0x80;
constexpr unsigned char kExtendedHeader = 0x40;
constexpr unsigned char kFooter = 0x10;
// The buffer the mixer's tag reader copies a frame into.
constexpr std::uint64_t kReaderBuffer = 1024;
// Real tags hold tens of frames; a tag with more is skipped (only its
// metadata is lost), which also bounds the walks over a hostile one.
constexpr int kMostFrames = 4096;

using Window = ByteWindow;

bool IsTagHeader(const unsigned char* h)
{
  return std::memcmp(h, "ID3", 3) == 0 && h[3] != 0xff && h[4] != 0xff && (h[6] | h[7] | h[8] | h[9]) < 0x80;
}

bool AllZero(const unsigned char* bytes, std::size_t n)
{
  return std::all_of(bytes, bytes + n, [](unsigned char b) { return b == 0; });
}

// A frame's size as the mixer's reader takes it: three bytes in v2.2, four
// in v2.3, four 7-bit bytes in v2.4 (each byte shifted as it is, high bit
// and all).
std::uint64_t FrameSize(const unsigned char* size, unsigned version)
{
  if (version == 2)
    return std::uint64_t{size[0]} << 16 | std::uint64_t{size[1]} << 8 | size[2];
  if (version == 3)
    return std::uint64_t{size[0]} << 24 | std::uint64_t{size[1]} << 16 | std::uint64_t{size[2]} << 8 | size[3];
  return (std::uint64_t{size[0]} << 21) + (std::uint64_t{size[1]} << 14) + (std::uint64_t{size[2]} << 7) + size[3];
}

// The frames the mixer's reader decodes: a title, artist, album or
// copyright (v2.3 and v2.4 ids, or v2.2's).
bool DecodedByTheReader(const unsigned char* id, unsigned version)
{
  static const char* const kV22[] = {"TT2", "TP1", "TAL", "TCR"};
  static const char* const kV23[] = {"TIT2", "TPE1", "TALB", "TCOP"};
  const std::size_t length = version == 2 ? 3 : 4;
  for (const char* decoded : version == 2 ? kV22 : kV23)
    if (std::memcmp(id, decoded, length) == 0)
      return true;
  return false;
}

// Whether the reader decodes the text frame `data` (what it read of the
// frame, its encoding byte first) without reading past it. Latin-1 it copies
// into a buffer of its own with a terminator. UTF-8 it copies up to a 0 byte
// it looks for without a bound, so one must end the text. UTF-16 (with a
// byte order mark or without) it converts into a string its later copy reads
// past the end of for some texts (an odd length among them), so none is
// given to it. Texts too short to hold a character, and unknown encodings,
// it leaves alone.
bool TextIsSafe(const unsigned char* data, std::size_t length)
{
  if (length <= 2)
    return true;
  switch (data[0])
  {
    case 0:
      return true;
    case 1:
      return length <= 5;
    case 2:
      return length <= 3;
    case 3:
      return std::find(data + 1, data + length, 0) != data + length;
    default:
      return true;
  }
}

// The frames of the tag from `at` to `tagEnd` as written: each inside the
// tag, a v2.4 size in 7-bit bytes; a frame id of zero bytes starts padding.
bool FramesFit(Window& bytes, std::uint64_t at, std::uint64_t tagEnd, unsigned version)
{
  const std::size_t header = version == 2 ? 6 : 10;
  const std::size_t idLength = version == 2 ? 3 : 4;
  unsigned char frame[10];
  for (int frames = 0; at < tagEnd; ++frames)
  {
    if (tagEnd - at >= idLength && bytes.Read(at, frame, idLength) && AllZero(frame, idLength))
      return true;
    if (frames == kMostFrames || tagEnd - at < header || !bytes.Read(at, frame, header))
      return false;
    if (version == 4 && (frame[4] | frame[5] | frame[6] | frame[7]) >= 0x80)
      return false;
    const std::uint64_t size = FrameSize(frame + idLength, version);
    if (size > tagEnd - at - header)
      return false;
    at += header + size;
  }
  return true;
}

// The mixer's own walk over a tag's frames from `at` while it is before
// `walkEnd` (the end of the tag and its footer): it stops at a frame id of
// zero bytes or a frame header the file cuts short, steps past a frame under
// 1 KiB by its header and length (or to the end of the file) and past a
// longer one by its length alone, having read only its first 1 KiB. Whether
// every frame on that walk that it decodes, it decodes within what it read:
// in v2.3 and v2.4 it hands on the length a frame claims, so a decoded frame
// of 1 KiB or more is copied past its buffer.
bool ReaderWalkIsSafe(Window& bytes, std::uint64_t at, std::uint64_t walkEnd, unsigned version)
{
  const std::size_t header = version == 2 ? 6 : 10;
  const std::size_t idLength = version == 2 ? 3 : 4;
  unsigned char frame[10];
  unsigned char text[kReaderBuffer];
  for (int frames = 0; at < walkEnd; ++frames)
  {
    if (!bytes.Read(at, frame, header) || AllZero(frame, idLength))
      return true;
    if (frames == kMostFrames)
      return false;
    const std::uint64_t size = FrameSize(frame + idLength, version);
    if (DecodedByTheReader(frame, version))
    {
      if (version != 2 && size >= kReaderBuffer)
        return false;
      const std::uint64_t available = bytes.Size() - std::min(bytes.Size(), at + header);
      const auto read = static_cast<std::size_t>(std::min({size, kReaderBuffer, available}));
      if ((version != 2 && read < size) || !bytes.Read(at + header, text, read) || !TextIsSafe(text, read))
        return false;
    }
    at = std::min(bytes.Size(), size < kReaderBuffer ? at + header + size : at + size);
  }
  return true;
}

// Whether the tag whose header `head` is at `at` (its frames ending at
// `tagEnd`) may be given to the mixer's tag reader.
bool Readable(Window& bytes, const unsigned char* head, std::uint64_t at, std::uint64_t tagEnd)
{
  const unsigned version = head[3];
  const unsigned char flags = head[5];
  if (version < 2 || version > 4 || (flags & kUnsynchronised) != 0 || (version >= 3 && (flags & kExtendedHeader) != 0))
    return false;
  const bool footer = (flags & kFooter) != 0;
  unsigned char mark[3];
  if (footer && (version != 4 || !bytes.Read(tagEnd, mark, sizeof mark) || std::memcmp(mark, "3DI", 3) != 0))
    return false;
  if (!FramesFit(bytes, at + kTagHeader, tagEnd, version))
    return false;
  return ReaderWalkIsSafe(bytes, at + kTagHeader, tagEnd + (footer ? kTagHeader : 0), version);
}

}  // namespace

Id3Tags Id3Tags::Read(SDL_RWops* source)
{
  Id3Tags tags;
  const Sint64 size = source ? SDL_RWsize(source) : -1;
  if (size <= 0)
    return tags;
  Window bytes(source, static_cast<std::uint64_t>(size));
  unsigned char head[kTagHeader];
  std::uint64_t at = 0;
  while (bytes.Read(at, head, sizeof head) && IsTagHeader(head))
  {
    const std::uint64_t length =
        std::uint64_t{head[6]} << 21 | std::uint64_t{head[7]} << 14 | std::uint64_t{head[8]} << 7 | head[9];
    const std::uint64_t tagEnd = at + kTagHeader + length;
    const std::uint64_t next = tagEnd + (head[3] >= 4 && (head[5] & kFooter) != 0 ? kTagHeader : 0);
    if (next > bytes.Size())
    {
      tags.pastTheEnd = true;
      tags.readable = false;
      at = bytes.Size();
      break;
    }
    if (at == 0)
    {
      tags.firstFrames = kTagHeader;
      tags.firstFramesEnd = tagEnd;
    }
    if (tags.readable)
      tags.readable = Readable(bytes, head, at, tagEnd);
    at = next;
  }
  tags.end = at;
  SDL_RWseek(source, 0, RW_SEEK_SET);
  return tags;
}

}  // namespace brivel::fmod
