#include "core/Config.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/GameFile.h"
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
constexpr int kSettingCount = 7;
constexpr int kExtraSetting = kSettingCount - 1;

const char* const kSettingNames[kSettingCount] = {"start map", "console", "full screen", "load prefabs",
                                                  "width",     "height",  "extra word"};

const char* Expected(const std::string&) { return "a word"; }
const char* Expected(bool) { return "0 or 1"; }
const char* Expected(std::int32_t) { return "a whole number from -2147483648 to 2147483647"; }

// How the skip over a label ended.
struct LabelSkip
{
  enum End
  {
    Tab,
    TooLong,  // 256 characters without a TAB: the value is read from there
    EndOfFile
  } end = TooLong;
  bool sawText = false;  // something other than blanks was skipped
};

// A whole line the skip swallowed: a label that lost its TAB. Every value
// after it is read from a later line than its own.
struct MissingTab
{
  int line;
  std::string text;
};

// A value read after such a line, with the line it was really read from.
struct MisreadValue
{
  int index;
  std::string text;
  int line;
};

template <typename T>
std::string ValueText(const T& value)
{
  std::ostringstream text;
  text << value;
  return text.str();
}

// Reads the seven values in order. The reading stops at the first value that
// cannot be read, which keeps its default with every later one; that value
// is told on the problem stream, as is a label that runs past 256 characters
// and a line without a TAB (with the values read from the wrong line).
class SettingsReader
{
public:
  SettingsReader(std::istream& in, const std::string& file, std::ostream& problems)
      : mIn(in), mFile(file), mProblems(problems)
  {}

  void ReadAll()
  {
    const bool complete = Read(gStartMap) && Read(gConsoleEnabled) && Read(gFullscreen) && Read(gLoadPrefabsAtStart) &&
                          Read(gConfigWidth) && Read(gConfigHeight) && Read(gConfigExtra);
    // A line without a TAB in a file whose seven values all read is a label
    // spread over two lines, which the rule allows: nothing was misread.
    if (!complete)
      TellMisread();
  }

private:
  template <typename T>
  bool Read(T& target)
  {
    const int index = mNext++;
    const LabelSkip skip = SkipLabel();
    if (skip.end == LabelSkip::EndOfFile)
    {
      // A file without the unused last word is complete enough to say nothing.
      if (skip.sawText)
        Stop(index, "its label has no TAB after it (a label ends with a TAB, not with spaces)");
      else if (index != kExtraSetting)
        Stop(index, "the file ends before it");
      return false;
    }
    if (skip.end == LabelSkip::TooLong)
      Tell(index, "has no TAB within 256 characters before it; its value is read from the text there");
    SkipBlanks();
    const std::streampos start = mIn.tellg();
    T value{};
    mAtLineStart = false;
    if (mIn >> value)
    {
      target = value;
      if (!mMissingTabs.empty())
        mMisread.push_back({index, ValueText(value), mLine});
      return true;
    }
    const std::string found = TextAt(start);
    if (found.empty())
      Stop(index, "the file ends before it");
    else
      Stop(index, "it reads \"" + found + "\", which is not " + Expected(value));
    return false;
  }

  // Skips up to and including the next TAB, at most 256 characters, and
  // notes every whole line with text that it passes over.
  LabelSkip SkipLabel()
  {
    LabelSkip skip;
    std::string line;
    bool wholeLine = mAtLineStart;
    for (std::streamsize i = 0; i < kLabelSkip; ++i)
    {
      const int c = mIn.get();
      if (c == std::char_traits<char>::eof() || c == '\n')
      {
        if (wholeLine && HasText(line))
          mMissingTabs.push_back({mLine, Trimmed(line)});
        if (c != '\n')
        {
          skip.end = LabelSkip::EndOfFile;
          return skip;
        }
        ++mLine;
        wholeLine = true;
        line.clear();
        continue;
      }
      if (c == '\t')
      {
        skip.end = LabelSkip::Tab;
        return skip;
      }
      if (!std::isspace(c))
        skip.sawText = true;
      line += static_cast<char>(c);
    }
    return skip;
  }

  // The blanks the value's extraction would skip, counted by line.
  void SkipBlanks()
  {
    for (int c = mIn.peek(); c != std::char_traits<char>::eof() && std::isspace(c); c = mIn.peek())
    {
      mIn.get();
      if (c == '\n')
        ++mLine;
    }
  }

  static bool HasText(const std::string& line)
  {
    return std::any_of(line.begin(), line.end(), [](unsigned char c) { return !std::isspace(c); });
  }

  static std::string Trimmed(std::string line)
  {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
      line.pop_back();
    return line;
  }

  // The word a failed value was read from, for the message only.
  std::string TextAt(std::streampos start)
  {
    std::string word;
    mIn.clear();
    if (start != std::streampos(-1) && mIn.seekg(start))
      mIn >> word;
    mIn.setstate(std::ios::failbit);
    return word;
  }

  // The first line that lost its TAB, with a count of any later ones.
  std::string MissingTabLines() const
  {
    const MissingTab& first = mMissingTabs.front();
    std::string lines = "line " + std::to_string(first.line) + " \"" + first.text + "\"";
    if (mMissingTabs.size() > 1)
      lines += " (and " + std::to_string(mMissingTabs.size() - 1) + " later lines)";
    return lines + " has no TAB after its label (a label ends with a TAB, not with spaces)";
  }

  // Names the lines without a TAB and the values read from the wrong line
  // because of them, once, before any later message.
  void TellMisread()
  {
    if (mMisread.empty() || mToldMisread)
      return;
    mToldMisread = true;
    mProblems << mFile << ": " << MissingTabLines() << ", so these settings were read from the wrong line:";
    for (std::size_t i = 0; i < mMisread.size(); ++i)
      mProblems << (i == 0 ? " " : ", ") << kSettingNames[mMisread[i].index] << " \"" << mMisread[i].text << "\" (line "
                << mMisread[i].line << ")";
    mProblems << std::endl;
  }

  void Tell(int index, const std::string& what)
  {
    mProblems << mFile << ": the " << kSettingNames[index] << " setting (value " << index + 1 << " of " << kSettingCount
              << ") " << what << std::endl;
  }

  void Stop(int index, const std::string& why)
  {
    TellMisread();
    mProblems << mFile << ": cannot read the " << kSettingNames[index] << " setting (value " << index + 1 << " of "
              << kSettingCount << "): " << why << "; "
              << (index == kExtraSetting ? "it keeps its default" : "it and every later setting keep their defaults");
    // No value was read after the line that lost its TAB: name it here.
    if (!mMissingTabs.empty() && mMisread.empty())
      mProblems << " (" << MissingTabLines() << ")";
    mProblems << std::endl;
  }

  std::istream& mIn;
  const std::string& mFile;
  std::ostream& mProblems;
  int mNext = 0;
  int mLine = 1;             // the line the stream stands on
  bool mAtLineStart = true;  // nothing of the current line read yet
  bool mToldMisread = false;
  std::vector<MissingTab> mMissingTabs;
  std::vector<MisreadValue> mMisread;
};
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

void ReadConfigFrom(const std::string& fileName, std::ostream& problems)
{
  // The log writes only once the console setting is read from this very file,
  // so whatever goes wrong is also told on the problem stream.
  const char* const defaults = "every setting keeps its default (no start map, console off, windowed)";
  try
  {
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
    {
      Log(0, "Config not found, did not load");
      problems << fileName << ": not found in " << std::filesystem::absolute(fileName, error).parent_path().string()
               << "; " << defaults << std::endl;
      return;
    }
    // Only a regular file is read (a pipe would hang start-up, a device
    // would never end), and it is read whole.
    std::string text, why;
    if (!GameFile::Read(fileName, text, why))
    {
      Log(3, "ERROR: Problem loading Config");
      problems << fileName << ": cannot be opened; " << defaults << " (" << why << ")" << std::endl;
      return;
    }
    std::istringstream in(std::move(text));
    SettingsReader(in, fileName, problems).ReadAll();
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR occurred during loading config: ") + e.what());
    problems << fileName << ": reading stopped (" << e.what() << ")" << std::endl;
  }
}

void ReadConfigFrom(const std::string& fileName) { ReadConfigFrom(fileName, std::cerr); }

void ReadConfig() { ReadConfigFrom("Config.ini"); }
