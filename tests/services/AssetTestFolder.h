#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh temporary folder made the working directory for one test, so the
// asset folders ("Assets/Textures/" ...) resolve inside it. Restored and
// removed on destruction.
class AssetTestFolder
{
public:
  AssetTestFolder();
  ~AssetTestFolder();
  AssetTestFolder(const AssetTestFolder&) = delete;
  AssetTestFolder& operator=(const AssetTestFolder&) = delete;

  // Paths are relative to the folder; parent folders are made as needed.
  void Write(const std::string& path, const std::string& bytes) const;
  void MakeFolder(const std::string& path) const;
  // Writes a width x height image; the format follows the extension
  // (.png, .bmp, .tga, .jpg).
  void WriteImage(const std::string& path, int width, int height) const;
  std::string Read(const std::string& path) const;

  const std::filesystem::path& Root() const { return mRoot; }

private:
  std::filesystem::path mRoot;
  std::filesystem::path mPrevious;
};

// Log lines (without time stamps) logged since the last ResetLogCapture.
void ResetLogCapture();
std::vector<std::string> CapturedLogLines();
bool LogContains(const std::string& text);
