#pragma once
// The tags at the end of an MP3 file (APE, Lyrics3, ID3v1, MusicMatch), and
// where the mixer is to be given the file to.
//
// The mixer's MP3 reader (SDL2_mixer 2.6.2) peels these tags off the end of
// a file it takes for MP3 (one that starts with "ID3" or an MPEG frame sync)
// and reads the items of the one APE tag it finds into a 257-byte buffer of
// its own. It ends each item's value with a zero byte at the place the
// value's claimed size gives, and it checks that place against the buffer
// only loosely: an item whose key (with its zero byte) and value come to 253
// to 256 bytes, read together (it reads the value's size and 40 bytes, at
// most 256) -- a title of 250 characters does it -- has that byte written up
// to 4 bytes past the buffer, on the stack. An ID3v2 tag in front that the
// reader reads keeps it from the APE items; the tag is cut off all the same
// (only its text is lost). Players skip a tag they cannot read; the engine
// does the same: an APE tag with such an item is cut off the file with
// whatever follows it, and the mixer plays the audio before it.
//
// A tag whose footer is found but not its start (a MusicMatch, Lyrics3 or
// APE tag whose size or offsets lie) makes the reader refuse the whole file,
// and it then frees its music without the text it has read from the other
// tags (ID3v1, APE, the ID3v2 tags in front), which leaks. Such a footer is
// cut off, with whatever follows it, so that the reader takes the rest of
// the broken tag for audio, as a player does, and the sound plays. Every
// other tag at the end is left as it is: the reader peels them by their own
// sizes and reads nothing of them out of bounds.
#include <SDL_rwops.h>

#include <cstdint>

namespace brivel::fmod
{

struct EndTags
{
  // Where the file is to end for the mixer: its size, where the first APE
  // tag the reader would overrun its buffer on starts, or where the footer
  // of a tag it would refuse the file for starts.
  std::uint64_t end = 0;
  // Nothing was cut off.
  bool readable = true;
  // More than 4096 tags were to be cut off, one behind the other: no tagger
  // writes that, and no file that does is given to the mixer.
  bool tooMany = false;

  // The tags at the end of `source`, walked as the mixer's reader walks
  // them: MusicMatch, then ID3v1, then Lyrics3, MusicMatch and APE in any
  // order, each by its own footer and size. Cut again for as long as the
  // shorter file ends in another such tag. `source` is put back at its
  // start.
  static EndTags Read(SDL_RWops* source);
};

}  // namespace brivel::fmod
