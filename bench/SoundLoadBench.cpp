// What a large sound costs in memory while it loads, and what the checks of
// a FLAC's frames cost in time against the mixer's own load (the BM_Flac
// benchmarks, described where they stand).
//
// BM_SoundLoadWholeCopied/MiB reads a WAV file of that size through the
// game-file check, copies it whole to cut its chunk lengths to the file and
// has the mixer decode the copy: the way sounds were loaded before, kept here
// as the peer. BM_SoundLoadWhole/MiB reads and decodes the same file with the
// lengths mended as they are read, without a copy. BM_SoundLoadStream/MiB
// opens it as a stream from the checked descriptor, the way a sound past the
// whole-read limit loads. peak_MiB is the most memory the process held during
// the load above what it held before (the peak resident size, reset before
// each load), file_MiB the file's size; time is not the point.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "bench/BenchTemp.h"
#include "core/GameFile.h"
#include "platform/fmod/AudioBackend.h"
#include "platform/fmod/SoundSource.h"
#include "tests/FlacTestFiles.h"

namespace
{
constexpr double kMiB = 1 << 20;

// Resident and peak resident size of this process, in bytes.
double StatusBytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::atof(line.c_str() + std::strlen(field)) * 1024.0;
  return 0.0;
}

// The peak resident size starts again from the present one.
bool ResetPeak()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

std::string LE32(std::uint32_t v)
{
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// A CD-quality WAV of `mib` MiB of samples (a tone, so no page is left
// untouched), written once per size.
std::string WaveFile(int mib)
{
  const std::string path = (benchtemp::Folder() / ("tone_" + std::to_string(mib) + ".wav")).string();
  if (std::ifstream(path).good())
    return path;
  const std::uint32_t data = static_cast<std::uint32_t>(mib) << 20;
  const std::string format = std::string("fmt ") + LE32(16) + std::string("\x01\x00\x02\x00", 4) + LE32(44100) +
                             LE32(44100 * 4) + std::string("\x04\x00\x10\x00", 4);
  std::ofstream out(path, std::ios::binary);
  out << "RIFF" << LE32(36 + data) << "WAVE" << format << "data" << LE32(data);
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<char>((i * 37) & 0xFF);
  for (int i = 0; i < mib; ++i)
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return path;
}

brivel::fmod::AudioBackend& Mixer()
{
  static std::unique_ptr<brivel::fmod::AudioBackend> mixer = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto made = brivel::fmod::MakeMixerBackend();
    made->Open(8);
    return made;
  }();
  return *mixer;
}

// The cut to the file's size, on a whole copy: the loader before.
void FitCopy(std::vector<unsigned char>& wav)
{
  auto read32 = [&](size_t at) {
    return std::uint32_t(wav[at]) | std::uint32_t(wav[at + 1]) << 8 | std::uint32_t(wav[at + 2]) << 16 |
           std::uint32_t(wav[at + 3]) << 24;
  };
  auto write32 = [&](size_t at, std::uint32_t v) { std::memcpy(&wav[at], LE32(v).data(), 4); };
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0)
    return;
  if (read32(4) > wav.size() - 8)
    write32(4, static_cast<std::uint32_t>(wav.size() - 8));
  for (size_t at = 12; at + 8 <= wav.size();)
  {
    std::uint32_t length = read32(at + 4);
    if (length > wav.size() - at - 8)
      write32(at + 4, length = static_cast<std::uint32_t>(wav.size() - at - 8));
    at += 8 + static_cast<size_t>(length) + (length & 1);
  }
}

enum class Load
{
  WholeCopied,
  Whole,
  Stream
};

void LoadOnce(Load how, const std::string& path)
{
  std::string why;
  const int fd = GameFile::OpenRegular(path, why);
  std::uintmax_t size = 0;
  GameFile::SizeWithin(fd, GameFile::kSoundSizeLimit, size, why);
  void* sound = nullptr;
  if (how == Load::Stream)
  {
    sound = Mixer().OpenStream(fd, static_cast<size_t>(size), path.c_str());
  }
  else
  {
    std::string bytes;
    GameFile::ReadOpened(fd, bytes, why, GameFile::kSoundSizeLimit);
    ::close(fd);
    if (how == Load::WholeCopied)
    {
      std::vector<unsigned char> copy(bytes.begin(), bytes.end());
      FitCopy(copy);
      sound = Mixer().LoadSound(copy.data(), copy.size(), path.c_str());
    }
    else
    {
      sound = Mixer().LoadSound(bytes.data(), bytes.size(), path.c_str());
    }
  }
  if (!sound)
    std::abort();
  Mixer().FreeSound(sound);
}

void RunLoad(benchmark::State& state, Load how)
{
  const int mib = static_cast<int>(state.range(0));
  const std::string path = WaveFile(mib);
  double peak = 0.0;
  for (auto _ : state)
  {
    if (!ResetPeak())
    {
      state.SkipWithError("the peak resident size cannot be reset here");
      return;
    }
    const double before = StatusBytes("VmRSS:");
    LoadOnce(how, path);
    peak = std::max(peak, StatusBytes("VmHWM:") - before);
  }
  state.counters["peak_MiB"] = peak / kMiB;
  state.counters["file_MiB"] = static_cast<double>(mib);
}

void BM_SoundLoadWholeCopied(benchmark::State& state) { RunLoad(state, Load::WholeCopied); }
void BM_SoundLoadWhole(benchmark::State& state) { RunLoad(state, Load::Whole); }
void BM_SoundLoadStream(benchmark::State& state) { RunLoad(state, Load::Stream); }

BENCHMARK(BM_SoundLoadWholeCopied)->Arg(60)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundLoadWhole)->Arg(60)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundLoadStream)->Arg(60)->Arg(256)->Iterations(3)->Unit(benchmark::kMillisecond);

// A FLAC of `seconds` of music-like sound (two voices over noise, which
// FLAC's encoder packs to about three quarters of its PCM size, as it does
// recorded music), 16-bit stereo at `rate`, written once.
const std::string& FlacBytes(int seconds, unsigned rate)
{
  static std::string bytes[2][61];
  std::string& made = bytes[rate == 44100 ? 0 : 1][seconds];
  if (!made.empty())
    return made;
  flactest::Shape shape = flactest::Tone(2, 16, rate, 4096, std::uint64_t(seconds) * rate);
  shape.given.resize(shape.samples * 2);
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < shape.samples; ++i)
    for (int c = 0; c < 2; ++c)
    {
      noise = noise * 1103515245u + 12345u;
      const double t = double(i) / rate;
      const double v = 0.3 * std::sin(6.2832 * (220.0 + 57.0 * c) * t) +
                       0.2 * std::sin(6.2832 * 330.5 * t + std::sin(t)) +
                       0.1 * (double(noise >> 16 & 0x7fff) / 32768.0 - 0.5);
      shape.given[2 * i + c] = static_cast<FLAC__int32>(v * 32767);
    }
  made = flactest::Encode(shape).Whole();
  return made;
}

// BM_FlacLoadWhole/seconds/rate: the engine's load of a FLAC sound from its
// bytes (the header and frame checks, then the mixer's decode);
// BM_FlacMixerLoad, the peer, the mixer's decode of the same bytes alone;
// BM_FlacCheck the engine's checks alone. BM_FlacOpenStream and
// BM_FlacMixerOpenStream the same for a stream, which the mixer decodes as it
// plays: opening reads the metadata, the checks the whole file.
void BM_FlacLoadWhole(benchmark::State& state)
{
  const std::string& flac = FlacBytes(static_cast<int>(state.range(0)), static_cast<unsigned>(state.range(1)));
  for (auto _ : state)
  {
    void* sound = Mixer().LoadSound(flac.data(), flac.size(), "bench.flac");
    if (!sound)
      std::abort();
    Mixer().FreeSound(sound);
  }
  state.counters["file_MiB"] = static_cast<double>(flac.size()) / kMiB;
}

void BM_FlacMixerLoad(benchmark::State& state)
{
  const std::string& flac = FlacBytes(static_cast<int>(state.range(0)), static_cast<unsigned>(state.range(1)));
  Mixer();
  for (auto _ : state)
  {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(flac.data(), static_cast<int>(flac.size())), 1);
    if (!chunk)
      std::abort();
    Mix_FreeChunk(chunk);
  }
  state.counters["file_MiB"] = static_cast<double>(flac.size()) / kMiB;
}

void BM_FlacCheck(benchmark::State& state)
{
  const std::string& flac = FlacBytes(static_cast<int>(state.range(0)), static_cast<unsigned>(state.range(1)));
  for (auto _ : state)
  {
    SDL_RWops* source = brivel::fmod::SoundSource::FromMemory(flac.data(), flac.size());
    if (brivel::fmod::SoundSource::FlacHeaderFault(source))
      std::abort();
    SDL_RWclose(source);
  }
  state.counters["file_MiB"] = static_cast<double>(flac.size()) / kMiB;
}

// The file of a stream, written once.
std::string FlacFile(int seconds)
{
  const std::string path = (benchtemp::Folder() / ("music_" + std::to_string(seconds) + ".flac")).string();
  if (!std::ifstream(path).good())
    std::ofstream(path, std::ios::binary) << FlacBytes(seconds, 44100);
  return path;
}

void BM_FlacOpenStream(benchmark::State& state)
{
  const std::string path = FlacFile(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    std::string why;
    const int fd = GameFile::OpenRegular(path, why);
    std::uintmax_t size = 0;
    GameFile::SizeWithin(fd, GameFile::kSoundSizeLimit, size, why);
    void* sound = Mixer().OpenStream(fd, static_cast<size_t>(size), path.c_str());
    if (!sound)
      std::abort();
    Mixer().FreeSound(sound);
  }
}

void BM_FlacMixerOpenStream(benchmark::State& state)
{
  const std::string path = FlacFile(static_cast<int>(state.range(0)));
  Mixer();
  for (auto _ : state)
  {
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music)
      std::abort();
    Mix_FreeMusic(music);
  }
}

// The checks of a file whose audio is nothing but mono frame headers behind
// a stereo description: every one is read as a frame until the reads have
// taken twice the audio and 1 MiB more. The most a file makes the checks do.
void BM_FlacCheckPackedHeaders(benchmark::State& state)
{
  const auto mono = flactest::Encode(flactest::Tone(1, 16, 44100, 4096, 4096 * 2));
  std::string file = flactest::Encode(flactest::Tone(2, 16, 44100, 4096, 4096)).metadata;
  while (file.size() < static_cast<std::size_t>(state.range(0)) << 20)
    file += mono.frames[1].substr(0, 6);
  for (auto _ : state)
  {
    SDL_RWops* source = brivel::fmod::SoundSource::FromMemory(file.data(), file.size());
    if (!brivel::fmod::SoundSource::FlacHeaderFault(source))
      std::abort();
    SDL_RWclose(source);
  }
  state.counters["file_MiB"] = static_cast<double>(file.size()) / kMiB;
}

BENCHMARK(BM_FlacLoadWhole)->Args({60, 44100})->Args({60, 48000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlacMixerLoad)->Args({60, 44100})->Args({60, 48000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlacCheck)->Args({60, 44100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlacOpenStream)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlacMixerOpenStream)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlacCheckPackedHeaders)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
}  // namespace
