#pragma once
// FLAC files written by FLAC's own encoder (the library the flac tool is
// built on), kept as their metadata and their frames apart, so that a test
// can splice the frames of genuine files into a file no encoder writes: each
// frame keeps its own header and check sums.
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace flactest
{

struct Shape
{
  unsigned channels = 2;
  unsigned bits = 16;
  unsigned rate = 44100;
  unsigned blockSize = 4096;
  std::uint64_t samples = 4096 * 4;  // a channel's
  unsigned seekPoints = 0;           // a seek table of that many points, when not 0
  unsigned padding = 0;              // a padding block of that many bytes, when not 0
  bool joinedStereo = true;          // two channels may be coded as their sum and difference
  // The samples, interleaved, in place of a tone when given.
  std::vector<FLAC__int32> given;
};

// A tone of `samples` samples a channel, in blocks of `blockSize`.
inline Shape Tone(unsigned channels, unsigned bits, unsigned rate, unsigned blockSize, std::uint64_t samples)
{
  Shape shape;
  shape.channels = channels;
  shape.bits = bits;
  shape.rate = rate;
  shape.blockSize = blockSize;
  shape.samples = samples;
  return shape;
}

// With a seek table of `points` points and `padding` bytes of padding.
inline Shape WithSeekTable(Shape shape, unsigned points, unsigned padding)
{
  shape.seekPoints = points;
  shape.padding = padding;
  return shape;
}

struct Encoded
{
  std::string metadata;             // "fLaC" and the metadata blocks
  std::vector<std::string> frames;  // as the encoder wrote them
  std::string Whole() const
  {
    std::string all = metadata;
    for (const std::string& frame : frames)
      all += frame;
    return all;
  }
};

namespace detail
{
struct Written
{
  std::string bytes;
  std::size_t at = 0;
  std::vector<std::size_t> frameStarts;
};

inline FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                            uint32_t samples, uint32_t, void* data)
{
  Written& w = *static_cast<Written*>(data);
  if (samples > 0)
    w.frameStarts.push_back(w.at);
  if (w.at + bytes > w.bytes.size())
    w.bytes.resize(w.at + bytes);
  std::memcpy(w.bytes.data() + w.at, buffer, bytes);
  w.at += bytes;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// The encoder goes back to fill in the stream description and the seek
// table once the frames are written, as it does in a file.
inline FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
  static_cast<Written*>(data)->at = static_cast<std::size_t>(offset);
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

inline FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
  *offset = static_cast<Written*>(data)->at;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}
}  // namespace detail

// A tone on each channel (its own pitch) over a little noise, as the encoder
// at its default level writes it.
inline Encoded Encode(const Shape& shape)
{
  detail::Written written;
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, shape.channels);
  FLAC__stream_encoder_set_bits_per_sample(encoder, shape.bits);
  FLAC__stream_encoder_set_sample_rate(encoder, shape.rate);
  FLAC__stream_encoder_set_blocksize(encoder, shape.blockSize);
  FLAC__stream_encoder_set_total_samples_estimate(encoder, shape.samples);
  if (!shape.joinedStereo)
  {
    FLAC__stream_encoder_set_do_mid_side_stereo(encoder, false);
    FLAC__stream_encoder_set_loose_mid_side_stereo(encoder, false);
  }
  std::vector<FLAC__StreamMetadata*> blocks;
  if (shape.seekPoints > 0)
  {
    FLAC__StreamMetadata* table = FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE);
    FLAC__metadata_object_seektable_template_append_spaced_points(table, shape.seekPoints, shape.samples);
    FLAC__metadata_object_seektable_template_sort(table, true);
    blocks.push_back(table);
  }
  if (shape.padding > 0)
  {
    FLAC__StreamMetadata* padding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
    padding->length = shape.padding;
    blocks.push_back(padding);
  }
  if (!blocks.empty())
    FLAC__stream_encoder_set_metadata(encoder, blocks.data(), static_cast<unsigned>(blocks.size()));
  FLAC__stream_encoder_init_stream(encoder, detail::Write, detail::Seek, detail::Tell, nullptr, &written);
  const double top = double((1u << (shape.bits - 1)) - 1);
  std::vector<FLAC__int32> samples(shape.samples * shape.channels);
  std::uint32_t noise = 1;
  for (std::uint64_t i = 0; i < shape.samples && shape.given.empty(); ++i)
    for (unsigned c = 0; c < shape.channels; ++c)
    {
      noise = noise * 1103515245u + 12345u;
      const double tone = 0.5 * std::sin(double(i) * 0.02 * (c + 1)) + 0.01 * (double(noise >> 16 & 0x7fff) / 32768.0);
      samples[i * shape.channels + c] = static_cast<FLAC__int32>(tone * top);
    }
  if (!shape.given.empty())
    samples = shape.given;
  FLAC__stream_encoder_process_interleaved(encoder, samples.data(), static_cast<unsigned>(shape.samples));
  FLAC__stream_encoder_finish(encoder);
  FLAC__stream_encoder_delete(encoder);
  for (FLAC__StreamMetadata* block : blocks)
    FLAC__metadata_object_delete(block);

  Encoded encoded;
  const std::size_t audio = written.frameStarts.empty() ? written.bytes.size() : written.frameStarts[0];
  encoded.metadata = written.bytes.substr(0, audio);
  for (std::size_t i = 0; i < written.frameStarts.size(); ++i)
  {
    const std::size_t end = i + 1 < written.frameStarts.size() ? written.frameStarts[i + 1] : written.bytes.size();
    encoded.frames.push_back(written.bytes.substr(written.frameStarts[i], end - written.frameStarts[i]));
  }
  return encoded;
}

namespace detail
{
inline unsigned char Crc8(const std::string& bytes)
{
  unsigned crc = 0;
  for (unsigned char b : bytes)
  {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80) != 0 ? ((crc << 1) ^ 0x07) & 0xff : (crc << 1) & 0xff;
  }
  return static_cast<unsigned char>(crc);
}

inline std::uint16_t Crc16(const std::string& bytes)
{
  std::uint16_t crc = 0;
  for (unsigned char b : bytes)
  {
    crc = static_cast<std::uint16_t>(crc ^ (b << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
  }
  return crc;
}

// A number as a frame header codes it, the way UTF-8 codes a character.
inline std::string Utf8(std::uint64_t n)
{
  if (n < 0x80)
    return std::string(1, static_cast<char>(n));
  int more = 1;
  while (more < 6 && n >= (std::uint64_t(1) << (6 * more + 6 - more)))
    ++more;
  std::string coded(1, static_cast<char>((0xff00 >> (more + 1)) | (n >> (6 * more))));
  for (int i = more - 1; i >= 0; --i)
    coded += static_cast<char>(0x80 | ((n >> (6 * i)) & 0x3f));
  return coded;
}
}  // namespace detail

// The frames of `parts` (files of one number of channels, sample size and
// rate, each with blocks of its own size) in turn, as a stream of variable
// block sizes numbers its frames: by their first sample, each header's
// blocking bit set and both check sums made again. The description is the
// first part's, with the least and most block sizes of all.
inline std::string VariableBlocks(const std::vector<Encoded>& parts)
{
  std::string frames;
  std::uint64_t sample = 0;
  unsigned least = 65535, most = 0;
  for (std::size_t i = 0; i < parts.front().frames.size(); ++i)
    for (const Encoded& part : parts)
    {
      if (i >= part.frames.size())
        continue;
      const std::string& frame = part.frames[i];
      const auto at = [&](std::size_t k) { return static_cast<unsigned char>(frame[k]); };
      const int sizeCode = at(2) >> 4, rateCode = at(2) & 0x0f;
      std::size_t leading = 0;
      while (leading < 8 && (at(4) & (0x80 >> leading)) != 0)
        ++leading;
      const std::size_t numberBytes = leading == 0 ? 1 : leading;
      const std::size_t extra = (sizeCode == 6   ? 1
                                 : sizeCode == 7 ? 2
                                                 : 0) +
                                (rateCode == 12                     ? 1
                                 : rateCode == 13 || rateCode == 14 ? 2
                                                                    : 0);
      const std::size_t headerEnd = 4 + numberBytes + extra;  // the check byte's place
      const unsigned blockSize = sizeCode == 6   ? at(4 + numberBytes) + 1u
                                 : sizeCode == 7 ? (at(4 + numberBytes) << 8 | at(5 + numberBytes)) + 1u
                                 : sizeCode == 1 ? 192u
                                 : sizeCode <= 5 ? 576u << (sizeCode - 2)
                                                 : 256u << (sizeCode - 8);
      std::string header = frame.substr(0, 4);
      header[1] = static_cast<char>(header[1] | 1);
      header += detail::Utf8(sample) + frame.substr(4 + numberBytes, extra);
      header += static_cast<char>(detail::Crc8(header));
      std::string rewritten = header + frame.substr(headerEnd + 1, frame.size() - headerEnd - 3);
      const std::uint16_t crc = detail::Crc16(rewritten);
      rewritten += static_cast<char>(crc >> 8);
      rewritten += static_cast<char>(crc & 0xff);
      frames += rewritten;
      sample += blockSize;
      least = std::min(least, blockSize);
      most = std::max(most, blockSize);
    }
  std::string metadata = parts.front().metadata;
  // The block sizes lead the description, after "fLaC" and its block header.
  const char sizes[] = {char(least >> 8), char(least & 0xff), char(most >> 8), char(most & 0xff)};
  metadata.replace(8, 4, sizes, 4);
  return metadata + frames;
}

}  // namespace flactest
