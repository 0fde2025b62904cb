/*
 * Builds a temporary folder that is the working directory for one test, writes plain files and
 * real images into it, and reads the engine's log history back so tests can search it. The folder
 * is entered on construction and left and removed on destruction.
 */
#include "AssetTestFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fs = std::filesystem;

AssetTestFolder::AssetTestFolder()
{
  // mkdtemp replaces the trailing six X's in place, so the pattern must be a writable buffer; it
  // returns null when no folder can be made, and the constructor then throws.
  std::string pattern = (fs::temp_directory_path() / "brivel-assets-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary folder");
  mRoot = pattern;
  // The previous directory is saved before switching, so the destructor can return to it.
  mPrevious = fs::current_path();
  fs::current_path(mRoot);
}

AssetTestFolder::~AssetTestFolder()
{
  // The error_code overloads keep the destructor from throwing if the old directory is gone or
  // removal fails.
  std::error_code error;
  fs::current_path(mPrevious, error);
  fs::remove_all(mRoot, error);
}

void AssetTestFolder::MakeFolder(const std::string& path) const { fs::create_directories(mRoot / path); }

void AssetTestFolder::Write(const std::string& path, const std::string& bytes) const
{
  const fs::path full = mRoot / path;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string AssetTestFolder::Read(const std::string& path) const
{
  std::ifstream in(mRoot / path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AssetTestFolder::WriteImage(const std::string& path, int width, int height) const
{
  const fs::path full = mRoot / path;
  fs::create_directories(full.parent_path());
  // Four bytes per pixel, RGBA: a 2x2 image needs 16 bytes.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<unsigned char>(i * 37);
  const std::string file = full.string();
  const std::string extension = full.extension().string();
  int written = 0;
  if (extension == ".png")
    written = stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4);
  else if (extension == ".bmp")
    written = stbi_write_bmp(file.c_str(), width, height, 4, pixels.data());
  else if (extension == ".tga")
    written = stbi_write_tga(file.c_str(), width, height, 4, pixels.data());
  else if (extension == ".jpg")
    written = stbi_write_jpg(file.c_str(), width, height, 4, pixels.data(), 90);
  // An extension outside the four listed leaves written at 0, so it throws just as a failed write
  // does.
  if (!written)
    throw std::runtime_error("cannot write image " + file);
}

void ResetLogCapture()
{
  // Both switches are set before the history is cleared, so every test starts with the console on
  // and the log unmuted.
  gConsoleEnabled = true;
  LogMuted = false;
  ResetLogForTests();
}

std::vector<std::string> CapturedLogLines()
{
  std::vector<std::string> lines;
  for (const LogRecord& record : GetLogHistory())
    lines.push_back(record.line);
  return lines;
}

bool LogContains(const std::string& text)
{
  // A substring match over every captured line; an empty history gives false.
  for (const std::string& line : CapturedLogLines())
    if (line.find(text) != std::string::npos)
      return true;
  return false;
}
