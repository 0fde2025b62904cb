#pragma once
// The channels of a FLAC's frames against those of its stream description.
// The mixer's FLAC reader takes as many channels from every frame as the
// description gives: a frame of fewer hands it a missing channel, which FLAC's
// decoder gives as a null buffer when the frame is longer than those before
// it (the game crashes) and as the samples of an earlier frame otherwise.
// FLAC's decoder finds a frame wherever a frame header stands, by its sync
// code and its header check: after the metadata, after a damaged frame (it
// searches on from the byte after that frame's sync code) and after a seek,
// which a looping music makes to its start or loop point and which lands on
// any byte. So every place of the audio is looked at, not only the chain of
// frames a reading from the start meets.
#include <SDL_rwops.h>

#include <cstddef>
#include <cstdint>

namespace brivel::fmod
{

class FlacFrames
{
public:
  static constexpr std::size_t kStreamInfoBytes = 34;  // a stream description's fields

  enum class Channels
  {
    Agree,           // no frame of another number anywhere
    Disagree,        // a frame FLAC's decoder reads whole has another number
    TooManyToCheck,  // more headers of another number than can be checked
  };

  // Looks at the audio of `source`, its bytes from `audio` to the end, for a
  // frame of another number of channels than `streamInfo` (the fields of the
  // file's stream description) gives. Each frame header of another number
  // (sync code and header check as FLAC's decoder reads them) is handed to
  // FLAC's decoder, which reads the frame there without decoding its samples:
  // a frame it reads whole (its check sum right) disagrees. A header that
  // stands there by chance in a file the flac tool wrote (about one in 20
  // megabytes) costs one such read. The reads together take at most twice
  // the audio's bytes (256 MiB at most) and 1 MiB more, each at least 4 KiB:
  // a file that needs more holds far more such headers than chance puts
  // there, and has too many to check. Leaves the source anywhere.
  static Channels Check(SDL_RWops* source, std::uint64_t audio, const unsigned char (&streamInfo)[kStreamInfoBytes]);

  // The channels of the frame header at `header` (`bytes` of it there), 0
  // when FLAC's decoder takes no frame header to start there: no sync code, a
  // reserved value where it refuses one, or a header check that fails. Takes
  // every header the decoder takes (and a few it refuses later).
  static int HeaderChannels(const unsigned char* header, std::size_t bytes);
};

}  // namespace brivel::fmod
