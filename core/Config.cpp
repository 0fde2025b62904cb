#include "core/Config.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/Log.h"

std::string gStartMap;
bool gConsoleEnabled = false;
bool gFullscreen = false;
bool gLoadPrefabsAtStart = false;
std::int32_t gConfigWidth = 0;
std::int32_t gConfigHeight = 0;
std::string gConfigExtra;

namespace
{
// Each value follows a label ending in a TAB; the skip swallows the rest of
// the previous line and the label, at most 256 characters.
constexpr std::streamsize kLabelSkip = 256;

// Reads the next value into target only when it parses; a failed stream
// leaves this and every later value at its default.
template <typename T>
void ReadValue(std::istream& in, T& target)
{
  in.ignore(kLabelSkip, '\t');
  T value{};
  if (in >> value)
    target = value;
}

void ReadSettings(std::istream& in)
{
  ReadValue(in, gStartMap);
  ReadValue(in, gConsoleEnabled);
  ReadValue(in, gFullscreen);
  ReadValue(in, gLoadPrefabsAtStart);
  ReadValue(in, gConfigWidth);
  ReadValue(in, gConfigHeight);
  ReadValue(in, gConfigExtra);
}
}  // namespace

void ResetConfigToDefaults()
{
  gStartMap.clear();
  gConsoleEnabled = false;
  gFullscreen = false;
  gLoadPrefabsAtStart = false;
  gConfigWidth = 0;
  gConfigHeight = 0;
  gConfigExtra.clear();
}

void ReadConfigFrom(const std::string& fileName)
{
  try
  {
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
    {
      Log(0, "Config not found, did not load");
      return;
    }
    std::ifstream in;
    // A directory opens as a stream on this platform but cannot be read.
    if (!std::filesystem::is_directory(fileName, error))
      in.open(fileName);
    if (!in.is_open())
    {
      Log(3, "ERROR: Problem loading Config");
      return;
    }
    ReadSettings(in);
    in.close();
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR occurred during loading config: ") + e.what());
  }
}

void ReadConfig() { ReadConfigFrom("Config.ini"); }
