#pragma once
// A small FMOD Ex-shaped C interface over SDL2_mixer. Engine code calls it the
// way it would call FMOD Ex; the sound work itself is done by an AudioBackend
// (SDL2_mixer by default, a recording backend in tests).
#include <cstdint>

struct FMOD_SYSTEM;
struct FMOD_SOUND;
struct FMOD_CHANNEL;  // an encoded (slot, generation) pair, never dereferenced

typedef int FMOD_BOOL;
typedef unsigned int FMOD_MODE;
typedef unsigned int FMOD_CAPS;
typedef unsigned int FMOD_INITFLAGS;
typedef int FMOD_CHANNELINDEX;

enum FMOD_RESULT
{
  FMOD_OK = 0,
  FMOD_ERR_CHANNEL_STOLEN = 3,
  FMOD_ERR_FILE_NOTFOUND = 23,
  FMOD_ERR_FORMAT = 25,
  FMOD_ERR_INITIALIZED = 32,
  FMOD_ERR_INVALID_HANDLE = 36,
  FMOD_ERR_INVALID_PARAM = 37,
  FMOD_ERR_OUTPUT_CREATEBUFFER = 56,
  FMOD_ERR_OUTPUT_INIT = 60,
  FMOD_ERR_UNINITIALIZED = 79,
};

enum FMOD_SPEAKERMODE
{
  FMOD_SPEAKERMODE_RAW = 0,
  FMOD_SPEAKERMODE_MONO = 1,
  FMOD_SPEAKERMODE_STEREO = 2,
};

enum FMOD_SOUND_FORMAT
{
  FMOD_SOUND_FORMAT_PCM16 = 2,
  FMOD_SOUND_FORMAT_PCMFLOAT = 5
};
enum FMOD_DSP_RESAMPLER
{
  FMOD_DSP_RESAMPLER_NOINTERP = 0,
  FMOD_DSP_RESAMPLER_LINEAR = 1
};

constexpr FMOD_MODE FMOD_DEFAULT = 0x00;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x01;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x02;
constexpr FMOD_MODE FMOD_2D = 0x08;
constexpr FMOD_MODE FMOD_HARDWARE = 0x20;
// Read from the file while it plays instead of decoded whole; from
// exInfo->fileDescriptor when one is given, else from the file named.
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
// nameOrData points at the file's bytes, exInfo->length of them; the sound
// keeps its own copy of what it decodes.
constexpr FMOD_MODE FMOD_OPENMEMORY = 0x800;
constexpr FMOD_CAPS FMOD_CAPS_NONE = 0x0;
constexpr FMOD_CAPS FMOD_CAPS_HARDWARE_EMULATED = 0x4;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0;
constexpr FMOD_CHANNELINDEX FMOD_CHANNEL_FREE = -1;
constexpr FMOD_CHANNELINDEX FMOD_CHANNEL_REUSE = -2;
constexpr unsigned int FMOD_VERSION = 0x00044440;

struct FMOD_GUID
{
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
// The length of FMOD_OPENMEMORY data; for a stream the bytes of its file to
// play, 0 for the whole file. Other uses pass null.
struct FMOD_CREATESOUNDEXINFO
{
  int cbsize = sizeof(FMOD_CREATESOUNDEXINFO);
  unsigned int length = 0;
  unsigned int fileoffset = 0;
  const char* name = nullptr;  // ours: the file the bytes came from, for messages
  // Ours: a stream's file, already opened (and checked) by the caller. The
  // call takes it: it is closed with the sound, or at once when no sound is
  // made.
  int fileDescriptor = -1;
};

FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system);
FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_GetVersion(FMOD_SYSTEM* system, unsigned int* version);
FMOD_RESULT FMOD_System_GetNumDrivers(FMOD_SYSTEM* system, int* numDrivers);
FMOD_RESULT FMOD_System_GetDriverInfo(FMOD_SYSTEM* system, int id, char* name, int nameLen, FMOD_GUID* guid);
FMOD_RESULT FMOD_System_GetDriverCaps(FMOD_SYSTEM* system, int id, FMOD_CAPS* caps, int* controlPanelOutputRate,
                                      FMOD_SPEAKERMODE* controlPanelSpeakerMode);
FMOD_RESULT FMOD_System_SetSpeakerMode(FMOD_SYSTEM* system, FMOD_SPEAKERMODE speakerMode);
FMOD_RESULT FMOD_System_SetDSPBufferSize(FMOD_SYSTEM* system, unsigned int bufferLength, int numBuffers);
FMOD_RESULT FMOD_System_SetSoftwareFormat(FMOD_SYSTEM* system, int sampleRate, FMOD_SOUND_FORMAT format,
                                          int numOutputChannels, int maxInputChannels, FMOD_DSP_RESAMPLER resampler);
FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData);
FMOD_RESULT FMOD_System_Close(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system);
// By name the file is opened as it stands (tools and tests); the engine reads
// its sound files through its checked reader and passes FMOD_OPENMEMORY, or
// FMOD_CREATESTREAM with the checked descriptor.
FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* nameOrData, FMOD_MODE mode,
                                    FMOD_CREATESOUNDEXINFO* exInfo, FMOD_SOUND** sound);
FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, FMOD_CHANNELINDEX channelId, FMOD_SOUND* sound, FMOD_BOOL paused,
                                  FMOD_CHANNEL** channel);
FMOD_RESULT FMOD_System_GetChannelsPlaying(FMOD_SYSTEM* system, int* channels);

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound);

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused);
FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, FMOD_BOOL* paused);
FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume);  // clamped to 0..1
FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* channel, float* volume);
FMOD_RESULT FMOD_Channel_SetLoopCount(FMOD_CHANNEL* channel, int loopCount);
FMOD_RESULT FMOD_Channel_GetLoopCount(FMOD_CHANNEL* channel, int* loopCount);
FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel);
FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* isPlaying);

const char* FMOD_ErrorString(FMOD_RESULT result);
