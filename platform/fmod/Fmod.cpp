/*
 * Implements part of the FMOD C API on top of an AudioBackend, which does the actual mixing.
 * FMOD_System_Create registers each system under a serial number. FMOD_System_Init opens the
 * backend and sizes the system's table of channel slots. FMOD_System_CreateSound asks the backend
 * for opaque sound data, and FMOD_System_PlaySound puts that data on a slot whose index is also
 * the backend's voice number. Channel handles are packed integers rather than pointers: they carry
 * the system serial, the slot and the slot's generation, so a stopped or stolen play leaves the
 * handle resolving to nothing. FMOD_System_Update frees slots the backend has finished, and
 * FMOD_System_Release frees the sounds before closing the output.
 */
#include "platform/fmod/Fmod.h"

#include "platform/fmod/AudioBackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

using brivel::fmod::AudioBackend;

namespace
{

// State of one voice, kept alongside the backend voice of the same index; FreeSlot resets every
// field except generation, which goes up by one.
struct ChannelSlot
{
  // Only the low 16 bits go into a handle, and Resolve compares against those same bits.
  std::uint32_t generation = 1;
  bool inUse = false;
  bool paused = false;
  float volume = 1.0f;
  // -1 loops forever and 0 plays once; FMOD_System_PlaySound sets it from FMOD_LOOP_NORMAL, and it
  // is passed on to the backend.
  int loopCount = 0;
  FMOD_SOUND* sound = nullptr;
  // Taken from ++plays, so the first play gets 1 and a free slot keeps 0.
  std::uint64_t startOrder = 0;  // the oldest play is stolen when all are busy
};

}  // namespace

// channels stays empty until FMOD_System_Init. sounds holds every FMOD_SOUND this system created
// and has not released yet.
struct FMOD_SYSTEM
{
  // Shifted into the bits of a channel handle above the slot and generation fields, and used as
  // the key in Systems().
  std::uint32_t serial = 0;
  std::unique_ptr<AudioBackend> backend;
  bool initialized = false;
  FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
  std::vector<ChannelSlot> channels;
  std::vector<FMOD_SOUND*> sounds;
  std::uint64_t plays = 0;
};

// data is the backend's handle returned by OpenStream or LoadSound; it is given back to Start and
// to FreeSound.
struct FMOD_SOUND
{
  FMOD_SYSTEM* system = nullptr;
  void* data = nullptr;
  FMOD_MODE mode = FMOD_DEFAULT;
};

namespace brivel::fmod
{
namespace
{

// Allocated once and never destroyed, so it stays usable during static destruction; an empty
// factory means the mixer backend is used.
BackendFactory& Factory()
{
  static BackendFactory* factory = new BackendFactory();
  return *factory;
}

// Systems by serial, so a channel handle can name its system without a
// pointer that could dangle.
std::map<std::uint32_t, FMOD_SYSTEM*>& Systems()
{
  static auto* systems = new std::map<std::uint32_t, FMOD_SYSTEM*>();
  return *systems;
}

// Starts at 1, so serial 0 never names a system.
std::uint32_t gNextSerial = 1;

// A channel handle packs slot + 1 (12 bits), the slot's generation (16 bits)
// and the system serial (above), so null and stale handles resolve to nothing.
constexpr int kSlotBits = 12;
constexpr int kGenerationBits = 16;
// 4095: slot + 1 fills 1 to 4095, leaving 0 for the null handle, and FMOD_System_Init refuses any
// maxChannels above this.
constexpr std::uint32_t kMaxChannels = (1u << kSlotBits) - 1;
constexpr std::uint32_t kGenerationMask = (1u << kGenerationBits) - 1;

// Example: serial 2, generation 3, slot 0 gives (2 << 28) | (3 << 12) | 1 = 0x20003001.
FMOD_CHANNEL* MakeHandle(const FMOD_SYSTEM* system, std::size_t slot)
{
  std::uintptr_t generation = system->channels[slot].generation & kGenerationMask;
  std::uintptr_t bits = (static_cast<std::uintptr_t>(system->serial) << (kSlotBits + kGenerationBits)) |
                        (generation << kSlotBits) | (slot + 1);
  return reinterpret_cast<FMOD_CHANNEL*>(bits);
}

struct Resolved
{
  FMOD_SYSTEM* system = nullptr;
  int voice = -1;
  ChannelSlot* slot = nullptr;
};

// Undoes MakeHandle; 0x20003001 gives slot + 1 = 1, generation 3 and serial 2. It returns an empty
// Resolved for a null handle, an unknown serial, a slot outside the table, a free slot or a
// generation that no longer matches.
Resolved Resolve(FMOD_CHANNEL* channel)
{
  auto bits = reinterpret_cast<std::uintptr_t>(channel);
  std::uintptr_t slotPlusOne = bits & kMaxChannels;
  std::uintptr_t generation = (bits >> kSlotBits) & kGenerationMask;
  auto serial = static_cast<std::uint32_t>(bits >> (kSlotBits + kGenerationBits));
  if (slotPlusOne == 0)
    return {};
  auto it = Systems().find(serial);
  if (it == Systems().end())
    return {};
  FMOD_SYSTEM* system = it->second;
  std::size_t index = slotPlusOne - 1;
  // Needed because the table is empty before Init, while an unknown handle can still carry any
  // slot bits.
  if (index >= system->channels.size())
    return {};
  ChannelSlot& slot = system->channels[index];
  if (!slot.inUse || (slot.generation & kGenerationMask) != generation)
    return {};
  return {system, static_cast<int>(index), &slot};
}

// Ends a play: the slot is free and every handle to it goes stale.
void FreeSlot(FMOD_SYSTEM* system, std::size_t index, bool halt)
{
  ChannelSlot& slot = system->channels[index];
  // halt is false only when the backend has already finished the voice, as in FMOD_System_Update.
  if (halt)
    system->backend->Halt(static_cast<int>(index));
  slot = ChannelSlot{slot.generation + 1};
}

// Ends every play `which` picks out by slot index.
template <typename Which>
void FreeSlotsWhere(FMOD_SYSTEM* system, bool halt, Which which)
{
  for (std::size_t i = 0; i < system->channels.size(); ++i)
  {
    if (system->channels[i].inUse && which(i))
      FreeSlot(system, i, halt);
  }
}

// Returns the lowest-indexed free slot. If every slot is busy, it halts and returns the oldest
// play: startOrders 5, 2, 7 free slot 1. The table must not be empty; FMOD_System_PlaySound makes
// sure of that by requiring Init first.
std::size_t PickSlot(FMOD_SYSTEM* system)
{
  std::size_t oldest = 0;
  for (std::size_t i = 0; i < system->channels.size(); ++i)
  {
    if (!system->channels[i].inUse)
      return i;
    if (system->channels[i].startOrder < system->channels[oldest].startOrder)
      oldest = i;
  }
  FreeSlot(system, oldest, true);
  return oldest;
}

// A null system is rejected here, before the backend is touched.
bool KnownDriver(FMOD_SYSTEM* system, int id) { return system && id >= 0 && id < system->backend->DriverCount(); }

// Rejects sounds from another system and sounds already released, since both are missing from this
// list.
bool Owns(FMOD_SYSTEM* system, FMOD_SOUND* sound)
{
  return std::find(system->sounds.begin(), system->sounds.end(), sound) != system->sounds.end();
}

}  // namespace

void SetBackendFactory(BackendFactory factory) { Factory() = std::move(factory); }

}  // namespace brivel::fmod

using namespace brivel::fmod;

// The system goes into Systems() before it is returned, so that its channel handles can resolve.
FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  auto* created = new FMOD_SYSTEM();
  created->serial = gNextSerial++;
  created->backend = Factory() ? Factory()() : MakeMixerBackend();
  Systems()[created->serial] = created;
  *system = created;
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* system)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  // Sounds first: their samples go back while the output is still open.
  while (!system->sounds.empty())
    FMOD_Sound_Release(system->sounds.back());
  // Runs after the sounds are gone; it halts any remaining slots and closes the backend.
  FMOD_System_Close(system);
  Systems().erase(system->serial);
  delete system;
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetVersion(FMOD_SYSTEM* system, unsigned int* version)
{
  if (!system || !version)
    return FMOD_ERR_INVALID_PARAM;
  *version = FMOD_VERSION;
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetNumDrivers(FMOD_SYSTEM* system, int* numDrivers)
{
  if (!system || !numDrivers)
    return FMOD_ERR_INVALID_PARAM;
  *numDrivers = system->backend->DriverCount();
  return FMOD_OK;
}

// Copies at most nameLen - 1 characters and always ends with a zero byte, so a nameLen of 1 yields
// an empty name.
FMOD_RESULT FMOD_System_GetDriverInfo(FMOD_SYSTEM* system, int id, char* name, int nameLen, FMOD_GUID* guid)
{
  if (!KnownDriver(system, id))
    return FMOD_ERR_INVALID_PARAM;
  if (name && nameLen > 0)
  {
    std::strncpy(name, system->backend->DriverName(id), static_cast<std::size_t>(nameLen) - 1);
    name[nameLen - 1] = '\0';
  }
  if (guid)
    *guid = FMOD_GUID{};
  return FMOD_OK;
}

// Gives fixed answers: no caps, 44100 Hz and stereo, for every known driver.
FMOD_RESULT FMOD_System_GetDriverCaps(FMOD_SYSTEM* system, int id, FMOD_CAPS* caps, int* controlPanelOutputRate,
                                      FMOD_SPEAKERMODE* controlPanelSpeakerMode)
{
  if (!KnownDriver(system, id))
    return FMOD_ERR_INVALID_PARAM;
  if (caps)
    *caps = FMOD_CAPS_NONE;
  if (controlPanelOutputRate)
    *controlPanelOutputRate = 44100;
  if (controlPanelSpeakerMode)
    *controlPanelSpeakerMode = FMOD_SPEAKERMODE_STEREO;
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetSpeakerMode(FMOD_SYSTEM* system, FMOD_SPEAKERMODE speakerMode)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  // Allowed only before Init, which is how FMOD orders its setup calls.
  if (system->initialized)
    return FMOD_ERR_INITIALIZED;
  system->speakerMode = speakerMode;
  return FMOD_OK;
}

// Takes no values; it only reports whether it was called before Init.
FMOD_RESULT FMOD_System_SetDSPBufferSize(FMOD_SYSTEM* system, unsigned int, int)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  return system->initialized ? FMOD_ERR_INITIALIZED : FMOD_OK;
}

FMOD_RESULT FMOD_System_SetSoftwareFormat(FMOD_SYSTEM* system, int, FMOD_SOUND_FORMAT, int, int, FMOD_DSP_RESAMPLER)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  return system->initialized ? FMOD_ERR_INITIALIZED : FMOD_OK;
}

FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS, void*)
{
  // The range 1 to kMaxChannels keeps slot + 1 inside the 12 bits of a handle.
  if (!system || maxChannels <= 0 || static_cast<std::uint32_t>(maxChannels) > kMaxChannels)
  {
    return FMOD_ERR_INVALID_PARAM;
  }
  if (system->initialized)
    return FMOD_ERR_INITIALIZED;
  // The backend is opened before any slots exist, so a failure leaves the system uninitialized
  // with no slots.
  if (!system->backend->Open(maxChannels))
    return FMOD_ERR_OUTPUT_INIT;
  system->channels.assign(static_cast<std::size_t>(maxChannels), ChannelSlot());
  system->initialized = true;
  return FMOD_OK;
}

// Halts every play and closes the backend. Sounds stay registered, and closing an uninitialized
// system succeeds.
FMOD_RESULT FMOD_System_Close(FMOD_SYSTEM* system)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  if (!system->initialized)
    return FMOD_OK;
  FreeSlotsWhere(system, true, [](std::size_t) { return true; });
  system->backend->Close();
  system->initialized = false;
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  if (!system->initialized)
    return FMOD_ERR_UNINITIALIZED;
  // Frees slots whose voice the backend no longer plays, without halting them, so their handles go
  // stale.
  FreeSlotsWhere(system, false, [&](std::size_t i) { return !system->backend->IsPlaying(static_cast<int>(i)); });
  return FMOD_OK;
}

namespace
{
// A stream's descriptor: the one given, or the named file opened; -1 when
// there is none.
int StreamDescriptor(const char* name, const FMOD_CREATESOUNDEXINFO* exInfo)
{
  // The cbsize check keeps fileDescriptor from being read out of a caller's shorter struct.
  if (exInfo && exInfo->cbsize >= static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)) && exInfo->fileDescriptor >= 0)
    return exInfo->fileDescriptor;
  if (!name || !*name)
    return -1;
  return ::open(name, O_RDONLY | O_CLOEXEC);
}

// The bytes of the stream's file to play: the length asked, or to the end.
std::uint64_t StreamLength(int fd, const FMOD_CREATESOUNDEXINFO* exInfo)
{
  struct stat st
  {};
  // A failed fstat counts as 0 bytes.
  const std::uint64_t whole = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  const std::uint64_t asked = exInfo ? exInfo->length : 0;
  // A length of 0, or one at or beyond the file size, means the whole file: asking 500 of a
  // 300-byte file gives 300.
  return asked != 0 && asked < whole ? asked : whole;
}

// Returns the backend's data, or null with failure set. When the backend itself returns null,
// failure keeps the FMOD_ERR_FORMAT that the caller set.
void* LoadData(FMOD_SYSTEM* system, const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exInfo,
               FMOD_RESULT& failure)
{
  if (mode & FMOD_CREATESTREAM)
  {
    // With FMOD_OPENMEMORY set, a stream comes only from a given descriptor and nameOrData is
    // never opened as a path.
    const int fd = StreamDescriptor(mode & FMOD_OPENMEMORY ? nullptr : nameOrData, exInfo);
    if (fd < 0)
    {
      failure = FMOD_ERR_FILE_NOTFOUND;
      return nullptr;
    }
    const char* name = exInfo && exInfo->name ? exInfo->name : nameOrData;
    return system->backend->OpenStream(fd, static_cast<std::size_t>(StreamLength(fd, exInfo)), name);
  }
  if (mode & FMOD_OPENMEMORY)
  {
    if (!nameOrData || !exInfo || exInfo->cbsize < static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
    {
      failure = FMOD_ERR_INVALID_PARAM;
      return nullptr;
    }
    return system->backend->LoadSound(nameOrData, exInfo->length, exInfo->name);
  }
  // A missing file and one that will not decode are told apart, as FMOD does.
  std::ifstream in(nameOrData ? nameOrData : "", std::ios::binary);
  if (!nameOrData || !*nameOrData || !in)
  {
    failure = FMOD_ERR_FILE_NOTFOUND;
    return nullptr;
  }
  // Reads the whole file into memory and hands the copy to the backend.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return system->backend->LoadSound(bytes.data(), bytes.size(), nameOrData);
}

// A descriptor handed over with a call that makes no sound is closed all the same.
void CloseGiven(FMOD_CREATESOUNDEXINFO* exInfo)
{
  if (exInfo && exInfo->cbsize >= static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)) && exInfo->fileDescriptor >= 0)
    ::close(exInfo->fileDescriptor);
}
}  // namespace

FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* nameOrData, FMOD_MODE mode,
                                    FMOD_CREATESOUNDEXINFO* exInfo, FMOD_SOUND** sound)
{
  // Every early failure writes a null sound where the caller asked for one; a missing system or
  // out-pointer is reported before the uninitialized case.
  if (!system || !sound || !system->initialized)
  {
    if (mode & FMOD_CREATESTREAM)
      CloseGiven(exInfo);
    if (sound)
      *sound = nullptr;
    return !system || !sound ? FMOD_ERR_INVALID_PARAM : FMOD_ERR_UNINITIALIZED;
  }
  *sound = nullptr;
  FMOD_RESULT failure = FMOD_ERR_FORMAT;
  void* data = LoadData(system, nameOrData, mode, exInfo, failure);
  if (!data)
    return failure;
  // The new sound is owned by the system's list until FMOD_Sound_Release or FMOD_System_Release.
  auto* created = new FMOD_SOUND{system, data, mode};
  system->sounds.push_back(created);
  *sound = created;
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, FMOD_CHANNELINDEX channelId, FMOD_SOUND* sound, FMOD_BOOL paused,
                                  FMOD_CHANNEL** channel)
{
  // Cleared first, so every failure leaves the caller a null handle.
  if (channel)
    *channel = nullptr;
  if (!system || !sound || !Owns(system, sound))
    return FMOD_ERR_INVALID_PARAM;
  if (!system->initialized)
    return FMOD_ERR_UNINITIALIZED;
  std::size_t index = 0;
  // FREE and REUSE both pick a slot the same way, which may steal the oldest play.
  if (channelId == FMOD_CHANNEL_FREE || channelId == FMOD_CHANNEL_REUSE)
  {
    index = PickSlot(system);
  }
  else if (channelId >= 0 && static_cast<std::size_t>(channelId) < system->channels.size())
  {
    index = static_cast<std::size_t>(channelId);
    // An explicit channel id halts whatever plays there, so earlier handles to it go stale.
    if (system->channels[index].inUse)
      FreeSlot(system, index, true);
  }
  else
  {
    return FMOD_ERR_INVALID_PARAM;
  }
  ChannelSlot& slot = system->channels[index];
  slot.inUse = true;
  slot.paused = paused != 0;
  slot.volume = 1.0f;
  slot.loopCount = (sound->mode & FMOD_LOOP_NORMAL) ? -1 : 0;
  slot.sound = sound;
  // Records the play's age, which PickSlot uses to find the oldest play to steal.
  slot.startOrder = ++system->plays;
  // Slot state is set first so it matches what is sent to the backend; the handle carries the
  // generation the slot has now.
  system->backend->Start(static_cast<int>(index), sound->data, slot.loopCount, slot.paused);
  if (channel)
    *channel = MakeHandle(system, index);
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetChannelsPlaying(FMOD_SYSTEM* system, int* channels)
{
  if (!system || !channels)
    return FMOD_ERR_INVALID_PARAM;
  *channels = static_cast<int>(
      std::count_if(system->channels.begin(), system->channels.end(), [](const ChannelSlot& s) { return s.inUse; }));
  return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound)
{
  if (!sound)
    return FMOD_ERR_INVALID_PARAM;
  // The sound's own system is searched, so a released or foreign pointer returns
  // FMOD_ERR_INVALID_HANDLE before anything is freed.
  FMOD_SYSTEM* system = sound->system;
  if (!Owns(system, sound))
    return FMOD_ERR_INVALID_HANDLE;
  // Channels playing the sound stop with it.
  FreeSlotsWhere(system, true, [&](std::size_t i) { return system->channels[i].sound == sound; });
  // Only after every slot using the sound has been halted is the backend data freed.
  system->backend->FreeSound(sound->data);
  system->sounds.erase(std::find(system->sounds.begin(), system->sounds.end(), sound));
  delete sound;
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused)
{
  Resolved r = Resolve(channel);
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  // Slot state and backend are updated together, so FMOD_Channel_GetPaused reads back what was
  // set.
  r.slot->paused = paused != 0;
  r.system->backend->SetPaused(r.voice, r.slot->paused);
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, FMOD_BOOL* paused)
{
  Resolved r = Resolve(channel);
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  if (paused)
    *paused = r.slot->paused ? 1 : 0;
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume)
{
  Resolved r = Resolve(channel);
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  // Out-of-range volumes are clamped, never amplified; NaN counts as silence.
  r.slot->volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
  r.system->backend->SetVolume(r.voice, r.slot->volume);
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* channel, float* volume)
{
  Resolved r = Resolve(channel);
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  if (volume)
    *volume = r.slot->volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetLoopCount(FMOD_CHANNEL* channel, int loopCount)
{
  Resolved r = Resolve(channel);
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  // -1 means loop forever; any lower value is refused, and nothing changes.
  if (loopCount < -1)
    return FMOD_ERR_INVALID_PARAM;
  r.slot->loopCount = loopCount;
  r.system->backend->SetLoopCount(r.voice, loopCount);
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetLoopCount(FMOD_CHANNEL* channel, int* loopCount)
{
  Resolved r = Resolve(channel);
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  if (loopCount)
    *loopCount = r.slot->loopCount;
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel)
{
  Resolved r = Resolve(channel);
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  // The voice is halted and its handle goes stale, so a second stop on the same handle returns
  // FMOD_ERR_INVALID_HANDLE.
  FreeSlot(r.system, static_cast<std::size_t>(r.voice), true);
  return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* isPlaying)
{
  Resolved r = Resolve(channel);
  // Set before the handle is checked, so a stale handle reads as not playing.
  if (isPlaying)
    *isPlaying = 0;
  if (!r.slot)
    return FMOD_ERR_INVALID_HANDLE;
  if (isPlaying)
    *isPlaying = r.system->backend->IsPlaying(r.voice) ? 1 : 0;
  return FMOD_OK;
}

const char* FMOD_ErrorString(FMOD_RESULT result)
{
  switch (result)
  {
    case FMOD_OK:
      return "No errors.";
    case FMOD_ERR_CHANNEL_STOLEN:
      return "The specified channel has been reused to play another sound.";
    case FMOD_ERR_FILE_NOTFOUND:
      return "File not found.";
    case FMOD_ERR_FORMAT:
      return "Unsupported file or audio format.";
    case FMOD_ERR_INITIALIZED:
      return "Cannot call this command after System::init.";
    case FMOD_ERR_INVALID_HANDLE:
      return "An invalid object handle was used.";
    case FMOD_ERR_INVALID_PARAM:
      return "An invalid parameter was passed to this function.";
    case FMOD_ERR_OUTPUT_CREATEBUFFER:
      return "Error creating hardware sound buffer. ";
    case FMOD_ERR_OUTPUT_INIT:
      return "Error initializing output device.";
    case FMOD_ERR_UNINITIALIZED:
      return "Cannot call this command before System::init.";
  }
  // Any result the switch does not list ends up here.
  return "Unknown error.";
}
