#pragma once
// The tags taggers write at the end of an MP3 file, made by the tests: APE
// (v1, v2 with or without its header), Lyrics3 v1 and v2, ID3v1 and
// MusicMatch.
#include <cstdint>
#include <string>
#include <vector>

namespace endtest
{
constexpr std::uint32_t kApeV1 = 1000;
constexpr std::uint32_t kApeV2 = 2000;

inline std::string LE32(std::uint32_t n) { return {char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; }

// An APE item: its value's size (as given, or the value's own), flags, the
// key and its zero byte, the value.
inline std::string ApeItem(const std::string& key, const std::string& value, std::int64_t size = -1)
{
  return LE32(static_cast<std::uint32_t>(size < 0 ? value.size() : size)) + LE32(0) + key + '\0' + value;
}

// An APE tag of `items`; `size` and `count` as written when given, else
// what the tag holds (its items and footer). A v2 tag has its header in
// front unless `header` is false.
inline std::string Ape(const std::vector<std::string>& items, std::uint32_t version = kApeV2, bool header = true,
                       std::int64_t size = -1, std::int64_t count = -1)
{
  std::string body;
  for (const std::string& item : items)
    body += item;
  const auto tagSize = static_cast<std::uint32_t>(size < 0 ? body.size() + 32 : size);
  const auto itemCount = static_cast<std::uint32_t>(count < 0 ? items.size() : count);
  const bool withHeader = header && version == kApeV2;
  const std::uint32_t flags = withHeader ? 0x80000000u : 0;
  const std::string fields = LE32(version) + LE32(tagSize) + LE32(itemCount);
  const std::string reserved(8, '\0');
  return (withHeader ? "APETAGEX" + fields + LE32(flags | 0x20000000u) + reserved : "") + body + "APETAGEX" + fields +
         LE32(flags) + reserved;
}

inline std::string Id3v1(const std::string& title = "Step")
{
  std::string tag = "TAG" + title;
  tag.resize(127, '\0');
  return tag + '\xff';  // no genre
}

inline std::string Lyrics3v1(const std::string& lyrics = "[00:00]la") { return "LYRICSBEGIN" + lyrics + "LYRICSEND"; }

// `size` the six digits written, when given.
inline std::string Lyrics3v2(const std::string& fields = "IND0000200", const std::string& size = "")
{
  const std::string tag = "LYRICSBEGIN" + fields;
  std::string digits = std::to_string(tag.size());
  digits.insert(0, 6 - digits.size(), '0');
  return tag + (size.empty() ? digits : size) + "LYRICS200";
}

// A MusicMatch tag of version 3.00 with a picture of `picture` bytes: the
// picture, its version block, 7868 bytes of metadata, the offsets and the
// footer.
inline std::string MusicMatch(std::uint32_t picture = 16)
{
  std::string version = std::string("18273645\0\0", 10) + std::string(20, 'x');
  version.resize(256, ' ');
  const std::uint32_t pictureAt = 1000;
  const std::string offsets = LE32(pictureAt) + LE32(0) + LE32(0) + LE32(pictureAt + picture + 12) + LE32(0);
  std::string footer = "Brava Software Inc.";
  footer.resize(32, ' ');
  footer += "3.00" + std::string(12, ' ');
  return ".jpg" + LE32(picture) + std::string(picture, 'p') + LE32(0) + version + std::string(7868, 'm') + offsets +
         footer;
}
}  // namespace endtest
