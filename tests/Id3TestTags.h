#pragma once
// ID3v2 tags as taggers write them, made by the tests: a header ("ID3",
// version, revision 0, flags, the size of what follows in 7-bit bytes), the
// frames, and a footer when a v2.4 tag's flag says so.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace id3test
{
constexpr char kUnsynchronisedFlag = char(0x80);
constexpr char kExtendedFlag = 0x40;
constexpr char kFooterFlag = 0x10;

// `n` in four 7-bit bytes, as v2.4 writes sizes.
inline std::string Synchsafe(std::uint32_t n)
{
  return {char(n >> 21 & 0x7f), char(n >> 14 & 0x7f), char(n >> 7 & 0x7f), char(n & 0x7f)};
}

// `n` in four plain bytes, as v2.3 writes sizes (and some taggers v2.4's).
inline std::string Plain(std::uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }

// A v2.3 or v2.4 frame: its id, the size as written, no flags, its data.
inline std::string Frame4(const char* id, const std::string& size, const std::string& data)
{
  return std::string(id, 4) + size + std::string(2, '\0') + data;
}

// A tag of `body`; a v2.4 tag with the footer flag gets its footer unless
// `footer` is false.
inline std::string Tag(char version, char flags, const std::string& body, bool footer = true)
{
  const std::string rest = std::string{version, '\0', flags} + Synchsafe(static_cast<std::uint32_t>(body.size()));
  const bool withFooter = version == 4 && (flags & kFooterFlag) != 0 && footer;
  return "ID3" + rest + body + (withFooter ? "3DI" + rest : "");
}

// The whole of a file (a sound to put tags in front of).
inline std::string FileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace id3test
