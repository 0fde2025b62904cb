#pragma once
// A sound source's bytes at any place, read through a window so that a walk
// over many small records (tag frames, tag items) costs a read a window, not
// one a record.
#include <SDL_rwops.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace brivel::fmod
{

class ByteWindow
{
public:
  ByteWindow(SDL_RWops* source, std::uint64_t size) : mSource(source), mSize(size) {}

  std::uint64_t Size() const { return mSize; }

  // The `n` bytes at `at` (n at most 64 KiB); false when the file ends
  // before them.
  bool Read(std::uint64_t at, unsigned char* out, std::size_t n)
  {
    if (at > mSize || n > mSize - at)
      return false;
    if (at < mStart || at + n > mStart + mFilled)
    {
      mWindow.resize(kWindow);
      mStart = at;
      mFilled = 0;
      if (SDL_RWseek(mSource, static_cast<Sint64>(at), RW_SEEK_SET) == static_cast<Sint64>(at))
        mFilled = SDL_RWread(mSource, mWindow.data(), 1, mWindow.size());
      if (mFilled < n)
        return false;
    }
    std::memcpy(out, mWindow.data() + (at - mStart), n);
    return true;
  }

private:
  static constexpr std::size_t kWindow = std::size_t(64) << 10;
  SDL_RWops* mSource;
  std::uint64_t mSize;
  std::vector<unsigned char> mWindow;
  std::uint64_t mStart = 0;
  std::size_t mFilled = 0;
};

}  // namespace brivel::fmod
