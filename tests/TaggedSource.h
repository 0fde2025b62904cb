#pragma once
// Reads the tags of a sound file's bytes with `Tags::Read` (Id3Tags, EndTags)
// through a source made as the mixer's is: from memory, or from the file
// written to the test's scratch folder and opened. Checks that the source is
// put back at its start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestScratch.h"
#include "platform/fmod/SoundSource.h"

template <class Tags>
Tags ReadTagsOf(const std::string& bytes, bool fromFile)
{
  using brivel::fmod::SoundSource;
  SDL_RWops* source = nullptr;
  const std::string path = TestScratchDir() + "/tagged.mp3";
  if (fromFile)
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    source = SoundSource::FromDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC), bytes.size());
  }
  else
  {
    source = SoundSource::FromMemory(bytes.data(), bytes.size());
  }
  const Tags tags = Tags::Read(source);
  EXPECT_EQ(SDL_RWtell(source), 0) << "put back at its start";
  SDL_RWclose(source);
  if (fromFile)
    std::filesystem::remove(path);
  return tags;
}
