#pragma once
// Opening the files a game is made of (settings, maps, prefabs, scripts,
// animations, effects). Each must be a regular file: a pipe would block the
// reader and a device such as /dev/zero would never end, and a link to one
// looks like any other name. Whatever is asked of a name is asked again of
// the opened descriptor, so a swap between the two cannot slip through, and a
// whole-file read stops at a size far beyond any real game file.

#include <cstdint>
#include <string>
#include <utility>

class GameFile
{
public:
  // 64 MiB: settings, scripts and animations are a few KiB.
  static constexpr std::uintmax_t kSizeLimit = std::uintmax_t(64) << 20;
  // 1 GiB for maps and prefabs: the map writer spends about 10 KiB on an
  // object, so a level of some thousand objects the editor saved would not
  // load again under the limit of the other files.
  static constexpr std::uintmax_t kArchiveSizeLimit = std::uintmax_t(1) << 30;
  // Images: the largest texture the renderer takes is 16384 x 16384 with four
  // bytes a pixel (1 GiB) as a plain 32-bit BMP, TGA or stored PNG; 16 MiB
  // more holds any format's headers, palette, chunk and run overhead and
  // metadata. A larger file cannot be a texture the renderer shows.
  static constexpr std::uintmax_t kLargestTextureSide = 16384;
  static constexpr std::uintmax_t kTextureSizeLimit =
      kLargestTextureSide * kLargestTextureSide * 4 + (std::uintmax_t(16) << 20);
  // Sounds: 4 GiB is as long as a WAV file can be (its lengths are 32-bit),
  // 6 h 45 min at CD quality; compressed music of that size lasts days. Large
  // sounds are streamed, so the limit is not what a sound costs in memory.
  static constexpr std::uintmax_t kSoundSizeLimit = std::uintmax_t(4) << 30;

  // An opened descriptor, closed when it goes unless it was handed on.
  class Descriptor
  {
  public:
    explicit Descriptor(int fd) : mFd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return mFd; }
    // The descriptor, now the caller's to close.
    int Release() { return std::exchange(mFd, -1); }

  private:
    int mFd;
  };

  // A read-only descriptor of the regular file at `path` (links followed),
  // never waiting on a pipe; -1 with the reason in `problem` otherwise.
  static int OpenRegular(const std::string& path, std::string& problem);

  // The size of the opened file; false with the reason when it is larger
  // than `limit` or cannot be asked.
  static bool SizeWithin(int fd, std::uintmax_t limit, std::uintmax_t& size, std::string& problem);

  // The rest of the opened file into `text`, as Read does; the descriptor
  // stays open.
  static bool ReadOpened(int fd, std::string& text, std::string& problem, std::uintmax_t limit);

  // True when `path` opens as a regular file of at most `limit` bytes; for
  // readers that hand the name to a library of their own.
  static bool Check(const std::string& path, std::string& problem, std::uintmax_t limit = kSizeLimit);

  // The whole file into `text`; false with the reason in `problem` (and
  // `text` empty) when it is no regular file, is larger than `limit` or
  // cannot be read.
  static bool Read(const std::string& path, std::string& text, std::string& problem, std::uintmax_t limit = kSizeLimit);
};
