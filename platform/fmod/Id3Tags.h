#pragma once
// The ID3v2 tags at the start of a sound file, any number in a row, and
// whether the mixer's own tag reader may be given them.
//
// That reader (SDL2_mixer 2.6.2) walks the first tag's frames by the sizes
// they claim, without undoing unsynchronisation, and copies a title, artist,
// album or copyright frame out of a 1 KiB buffer of its own by the length
// the frame claims, so such a frame of 1 KiB or more reads past the buffer
// (a long enough one crashes). A frame of 1 KiB or more also leaves its walk
// 10 bytes short of the next frame, which it then reads from the middle of
// the data. It decodes those four texts unsafely too: UTF-8 up to a 0 byte it
// looks for without a bound, UTF-16 into a string it then reads past the end
// of. Players skip a tag they cannot read; the engine does the same: a
// tag the reader does not read safely and as written is skipped whole by the
// size in its header, and the mixer is given the audio after the tags.
#include <SDL_rwops.h>

#include <cstdint>

namespace brivel::fmod
{

struct Id3Tags
{
  // Where what follows the tags starts: 0 for a file that starts with none.
  std::uint64_t end = 0;
  // Every tag is one the mixer's tag reader reads safely and as written: of
  // version 2.2, 2.3 or 2.4, neither unsynchronised nor with an extended
  // header, its frames inside the tag by the sizes its version writes
  // (7-bit bytes in v2.4), a footer only in v2.4 and there, and no frame on
  // the reader's own walk that it would copy or decode past its buffer (a
  // title, artist, album or copyright of 1 KiB or more, in UTF-16, or in
  // UTF-8 without a 0 byte to end it).
  bool readable = true;
  // A tag's header claims more bytes than the file holds.
  bool pastTheEnd = false;
  // Where the first tag's frames start and end (both 0 without a tag): the
  // mixer's tag reader reads the first tag's frames only.
  std::uint64_t firstFrames = 0;
  std::uint64_t firstFramesEnd = 0;

  // The tags at the start of `source`, which is put back at its start. A tag
  // starts with "ID3", a version and revision below 255, flags and its size
  // in four 7-bit bytes (what follows the 10-byte header, less the 10-byte
  // footer a v2.4 tag may have), as the mixer also tells a tag.
  static Id3Tags Read(SDL_RWops* source);
};

}  // namespace brivel::fmod
