#pragma once
// Opening the files a game is made of (settings, maps, prefabs, scripts,
// animations, effects). Each must be a regular file: a pipe would block the
// reader and a device such as /dev/zero would never end, and a link to one
// looks like any other name. Whatever is asked of a name is asked again of
// the opened descriptor, so a swap between the two cannot slip through, and a
// whole-file read stops at a size far beyond any real game file.

#include <cstdint>
#include <string>

class GameFile
{
public:
  // 64 MiB: settings, scripts and animations are a few KiB.
  static constexpr std::uintmax_t kSizeLimit = std::uintmax_t(64) << 20;
  // 1 GiB for maps and prefabs: the map writer spends about 10 KiB on an
  // object, so a level of some thousand objects the editor saved would not
  // load again under the limit of the other files.
  static constexpr std::uintmax_t kArchiveSizeLimit = std::uintmax_t(1) << 30;

  // A read-only descriptor of the regular file at `path` (links followed),
  // never waiting on a pipe; -1 with the reason in `problem` otherwise.
  static int OpenRegular(const std::string& path, std::string& problem);

  // True when `path` opens as a regular file of at most `limit` bytes; for
  // readers that hand the name to a library of their own.
  static bool Check(const std::string& path, std::string& problem, std::uintmax_t limit = kSizeLimit);

  // The whole file into `text`; false with the reason in `problem` (and
  // `text` empty) when it is no regular file, is larger than `limit` or
  // cannot be read.
  static bool Read(const std::string& path, std::string& text, std::string& problem, std::uintmax_t limit = kSizeLimit);
};
