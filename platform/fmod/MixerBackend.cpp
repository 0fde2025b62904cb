// SDL2_mixer backend: a sound is decoded whole into a chunk and played on one
// of the mixer's channels, or streamed as the mixer's music from its file
// while it plays. The mixer has one music stream: a stream started on one
// voice ends the one another voice played. Without a sound device it falls
// back to SDL's dummy driver so the game runs silent.
#include "platform/fmod/AudioBackend.h"

#include "platform/PlatformLog.h"
#include "platform/fmod/AlsaErrorCapture.h"
#include "platform/fmod/EndTags.h"
#include "platform/fmod/Id3Tags.h"
#include "platform/fmod/SoundSource.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brivel::fmod
{
namespace
{
struct MixerSound;

struct Voice
{
  MixerSound* sound = nullptr;
  int loops = 0;
  int volume = MIX_MAX_VOLUME;
  bool started = false;  // handed to the mixer (a paused start waits)
  bool paused = false;
};

// A decoded chunk, or a stream and the file it reads.
struct MixerSound
{
  Mix_Chunk* chunk = nullptr;
  Mix_Music* music = nullptr;
  SDL_RWops* source = nullptr;
};

class MixerBackend : public AudioBackend
{
public:
  ~MixerBackend() override { Close(); }

  int DriverCount() override
  {
    if (!StartAudio())
      return 0;
    int devices = SDL_GetNumAudioDevices(0);
    return devices > 0 ? devices : 1;  // the default (or dummy) output
  }

  const char* DriverName(int id) override
  {
    const char* name = StartAudio() ? SDL_GetAudioDeviceName(id, 0) : nullptr;
    if (name)
      return name;
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
  }

  bool Open(int voices) override
  {
    if (mOpen)
      return true;
    if (!StartAudio())
      return false;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    AlsaErrorCapture alsa;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
    {
      // This line says what happened; ALSA's own lines on the failed open
      // (no card, no such device) would only come before it as noise.
      alsa.Discard();
      PlatformLog(2, std::string("Sound device could not be opened (") + Mix_GetError() + "), running silent");
      if (!SwitchToDummy() || Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
      {
        PlatformLog(3, std::string("No sound output available: ") + Mix_GetError());
        return false;
      }
    }
    mVoices.assign(static_cast<size_t>(voices), Voice());
    Mix_AllocateChannels(voices);
    mOpen = true;
    return true;
  }

  void Close() override
  {
    if (!mOpen)
      return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    mVoices.clear();
    mMusicVoice = -1;
    mOpen = false;
  }

  void* LoadSound(const void* data, std::size_t size, const char* name) override
  {
    if (!mOpen || !data || size == 0 || size > static_cast<std::size_t>(INT32_MAX))
      return nullptr;
    // The decoder reads the bytes it is given and nothing else: the chunk
    // holds its own samples, so the bytes may go once it returns.
    // Closed here: some of the mixer's failure paths do not close a stream
    // they were told to.
    SDL_RWops* bytes = SoundSource::FromMemory(data, size);
    if (const char* refusal = bytes ? Refusal(bytes, false) : nullptr)
    {
      SDL_RWclose(bytes);
      SDL_SetError("%s", refusal);
      return Failed(name);
    }
    Mix_Chunk* chunk = bytes ? Mix_LoadWAV_RW(bytes, 0) : nullptr;
    if (bytes)
      SDL_RWclose(bytes);
    if (!chunk)
      return Failed(name);
    return new MixerSound{chunk, nullptr, nullptr};
  }

  void* OpenStream(int fd, std::size_t size, const char* name) override
  {
    if (!mOpen || size == 0)
    {
      if (fd >= 0)
        ::close(fd);
      return nullptr;
    }
    // The music reads its file as it plays, so the source lives as long as
    // the sound; closed by us, never by the mixer.
    SDL_RWops* source = SoundSource::FromDescriptor(fd, size);
    if (const char* refusal = source ? Refusal(source, true) : nullptr)
    {
      SDL_RWclose(source);
      SDL_SetError("%s", refusal);
      return Failed(name);
    }
    Mix_Music* music = source ? Mix_LoadMUS_RW(source, 0) : nullptr;
    if (!music)
    {
      if (source)
        SDL_RWclose(source);
      return Failed(name);
    }
    return new MixerSound{nullptr, music, source};
  }

  void FreeSound(void* sound) override
  {
    auto* freed = static_cast<MixerSound*>(sound);
    if (!freed)
      return;
    // The mixer must not be reading a sound while it is freed.
    for (size_t i = 0; i < mVoices.size(); ++i)
    {
      if (mVoices[i].sound == freed)
        Halt(static_cast<int>(i));
    }
    if (freed->chunk)
      Mix_FreeChunk(freed->chunk);
    if (freed->music)
      Mix_FreeMusic(freed->music);
    if (freed->source)
      SDL_RWclose(freed->source);
    delete freed;
  }

  void Start(int voice, void* sound, int loops, bool paused) override
  {
    Voice* v = Find(voice);
    if (!v)
      return;
    Silence(voice);
    *v = Voice();
    v->sound = static_cast<MixerSound*>(sound);
    v->loops = loops;
    v->paused = paused;
    if (!paused)
      Begin(voice, *v);
  }

  void SetLoopCount(int voice, int loops) override
  {
    // The mixer fixes the count when playing starts; later changes are kept
    // for a play that has not begun.
    if (Voice* v = Find(voice))
      v->loops = loops;
  }

  void SetPaused(int voice, bool paused) override
  {
    Voice* v = Find(voice);
    if (!v || !v->sound)
      return;
    v->paused = paused;
    if (!v->started)
    {
      if (!paused)
        Begin(voice, *v);
    }
    else if (IsStream(*v))
    {
      paused ? Mix_PauseMusic() : Mix_ResumeMusic();
    }
    else
    {
      paused ? Mix_Pause(voice) : Mix_Resume(voice);
    }
  }

  void SetVolume(int voice, float volume) override
  {
    Voice* v = Find(voice);
    if (!v)
      return;
    v->volume = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    if (mMusicVoice == voice)
      Mix_VolumeMusic(v->volume);
    else
      Mix_Volume(voice, v->volume);
  }

  void Halt(int voice) override
  {
    Voice* v = Find(voice);
    if (!v)
      return;
    Silence(voice);
    *v = Voice();
  }

  bool IsPlaying(int voice) override
  {
    Voice* v = Find(voice);
    if (!v || !v->sound)
      return false;
    if (!v->started)
      return true;
    if (IsStream(*v))
      return mMusicVoice == voice && Mix_PlayingMusic() != 0;
    return Mix_Playing(voice) != 0;
  }

private:
  Voice* Find(int voice)
  {
    if (!mOpen || voice < 0 || voice >= static_cast<int>(mVoices.size()))
      return nullptr;
    return &mVoices[static_cast<size_t>(voice)];
  }

  static void* Failed(const char* name)
  {
    if (name)
      PlatformLog(3, std::string("Could not decode sound ") + name + ": " + Mix_GetError());
    return nullptr;
  }

  // The ID3v2 tags at the start go to the mixer only when its tag reader
  // reads them safely (Id3Tags) and they stand in front of an MP3; otherwise
  // the source starts at the audio after them. Likewise an APE tag at the end it would overrun its buffer
  // on, or the footer of a tag it would refuse the file for, is cut off with
  // what follows it (EndTags). False, with the reason set, when no audio
  // follows the tags at the start, or the file ends in a pile of broken tags.
  // Why the mixer is not given a source, null when it may be. The source
  // may be left served from after its tags, or up to where its end tags
  // start.
  static const char* Refusal(SDL_RWops* source, bool stream)
  {
    if (const char* tags = HandOverTags(source))
      return tags;
    if (!SoundSource::HasKnownFormat(source))
      return SoundSource::kUnknownFormat;
    // Only the stream reader hands a WAV's format on unchecked.
    if (stream && !SoundSource::WaveFormatFits(source))
      return "its format gives a channel count or sample rate no sound device plays";
    return SoundSource::FlacHeaderFault(source);
  }

  static const char* HandOverTags(SDL_RWops* source)
  {
    const Id3Tags tags = Id3Tags::Read(source);
    if (tags.pastTheEnd)
      return "its ID3 tag claims more bytes than the file holds, and no audio follows it";
    if (tags.end > 0 && static_cast<Sint64>(tags.end) >= SDL_RWsize(source))
      return "it holds only an ID3 tag, no audio";
    // The mixer takes any file that starts with a tag for an MP3, so it is
    // given the tags only when an MP3 follows them (or nothing it knows, as
    // an MP3 may have bytes to skip before its first frame).
    if (!tags.readable || SoundSource::FormatAt(source, tags.end) == SoundSource::Format::Other)
      SoundSource::StartAt(source, tags.end);
    else
      // Given the tags, it is not given their text: it decodes some texts
      // past their end, and loses what it kept of them when the audio after
      // them then fails. It finds padding where the frames were, and skips
      // the tags by their headers as before.
      SoundSource::BlankBetween(source, tags.firstFrames, tags.firstFramesEnd);
    const EndTags ends = EndTags::Read(source);
    if (ends.tooMany)
      return "it ends in more than 4096 broken tags";
    if (!ends.readable)
      SoundSource::EndAt(source, ends.end);
    return nullptr;
  }

  static bool IsStream(const Voice& v) { return v.sound && v.sound->music; }

  // Whatever the voice plays stops: its channel, and the music when the
  // music is the voice's.
  void Silence(int voice)
  {
    Mix_HaltChannel(voice);
    if (mMusicVoice == voice)
    {
      Mix_HaltMusic();
      mMusicVoice = -1;
    }
  }

  void Begin(int voice, Voice& v)
  {
    v.started = true;
    if (!IsStream(v))
    {
      Mix_Volume(voice, v.volume);
      Mix_PlayChannel(voice, v.sound->chunk, v.loops);
      return;
    }
    // One music at a time: the stream of another voice ends here.
    if (mMusicVoice >= 0 && mMusicVoice != voice)
      Halt(mMusicVoice);
    mMusicVoice = voice;
    Mix_VolumeMusic(v.volume);
    // The music's count is of plays, the channel's of repeats.
    Mix_PlayMusic(v.sound->music, v.loops < 0 ? -1 : v.loops + 1);
  }

  static bool StartAudio()
  {
    if (SDL_WasInit(SDL_INIT_AUDIO))
      return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
      return true;
    PlatformLog(2, std::string("Sound system could not start (") + SDL_GetError() + "), trying the silent driver");
    return SwitchToDummy();
  }

  static bool SwitchToDummy()
  {
    if (SDL_WasInit(SDL_INIT_AUDIO))
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Override: a driver named in the environment must not win over the fallback.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }

  std::vector<Voice> mVoices;
  int mMusicVoice = -1;  // the voice the music stream plays on
  bool mOpen = false;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeMixerBackend() { return std::make_unique<MixerBackend>(); }

}  // namespace brivel::fmod
