#pragma once
// WAV files as a recorder writes them (PCM, 16-bit stereo at 44.1 kHz), made
// by the tests. Large ones are sparse: the samples read as silence without
// being written, so a file of gigabytes costs nothing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string LE32(std::uint32_t v)
{
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// The 44 bytes in front of `dataBytes` bytes of samples; each length may be
// given as a lie.
inline std::string WaveHeader(std::uint64_t dataBytes, std::uint32_t riffLength = 0, std::uint32_t dataLength = 0)
{
  const auto data = static_cast<std::uint32_t>(dataBytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : dataBytes);
  const std::string format = std::string("fmt ") + LE32(16) + std::string("\x01\x00\x02\x00", 4) + LE32(44100) +
                             LE32(44100 * 4) + std::string("\x04\x00\x10\x00", 4);
  return "RIFF" + LE32(riffLength ? riffLength : 36 + data) + "WAVE" + format + "data" +
         LE32(dataLength ? dataLength : data);
}

// A WAV file of `fileBytes` bytes in all, its samples silent and unwritten.
inline void WriteSparseWave(const std::filesystem::path& path, std::uint64_t fileBytes)
{
  const std::string header = WaveHeader(fileBytes - 44);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << header;
  std::filesystem::resize_file(path, fileBytes);
}
