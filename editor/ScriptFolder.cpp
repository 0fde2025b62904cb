/*
 * Backs the editor's Assets/Scripts/ helpers: listing attachable scripts, checking and making new
 * script files, and turning an attached script's name into a file to open. New files are made only
 * where nothing stands yet, through an exclusive create or a copy that fails on an existing
 * target. Opening canonicalises both the folder and the candidate, requires the candidate to lie
 * inside the folder and to be a regular ".as" file, then hands back the normalised path rather
 * than the canonical one. Every refusal to open goes through RefuseOpen at log level 3.
 */
#include "editor/ScriptFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/FileStem.h"
#include "core/Log.h"

namespace fs = std::filesystem;

namespace
{
constexpr const char* kRegistrationsStem = "_ASREGISTRATIONS_";
constexpr const char* kTemplateFile = "TemplateScript.as";
constexpr const char* kScriptExtension = ".as";

bool IsLetterOrUnderscore(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Both arguments are canonical here. With folder "/w/Assets/Scripts", "/w/Assets/Scripts/a.as"
// gives "a.as" and is accepted, "/w/Assets/x.as" gives "../x.as" and the folder itself gives ".",
// both refused, and a path with another root name gives an empty result, also refused.
bool IsInside(const fs::path& path, const fs::path& folder)
{
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

void RefuseOpen(std::string scriptName, const std::string& reason)
{
  // A NUL from a broken map would cut the log line short.
  for (size_t at = scriptName.find('\0'); at != std::string::npos; at = scriptName.find('\0', at))
    scriptName.replace(at, 1, "\\0");
  Log(3, "Refused to open script \"" + scriptName + "\": " + reason);
}

// A new empty script, created only where nothing stands yet.
bool CreateEmptyScript(const fs::path& target)
{
  // O_EXCL with O_CREAT fails when anything already stands at the target, a dangling link
  // included, so an existing script is never truncated; the 0666 mode is still reduced by the
  // umask.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
  {
    Log(3, "Error: Could not create new script file!");
    return false;
  }
  ::close(fd);
  return true;
}
}  // namespace

fs::path ScriptFolder() { return fs::path("Assets/Scripts/"); }

std::vector<std::string> ListAttachableScripts()
{
  std::vector<std::string> names;
  try
  {
    // A missing folder makes the iterator throw; the catch below keeps whatever names were
    // collected before the throw.
    for (const fs::directory_entry& entry : fs::directory_iterator(ScriptFolder()))
    {
      const fs::path& path = entry.path();
      std::error_code error;
      // An entry whose status cannot be read counts as not a folder. The extension is compared
      // byte for byte, so "Enemy.AS" is left out.
      if (entry.is_directory(error) || path.extension() != kScriptExtension || path.stem() == kRegistrationsStem)
        continue;
      names.push_back(path.filename().string());
    }
  }
  catch (const std::exception& e)
  {
    Log(0, e.what());
  }
  return names;
}

bool IsScriptClassName(std::string_view name)
{
  // The first character decides alone whether a digit start is refused: "2D" fails here, while
  // "_x9" passes both checks.
  if (name.empty() || !IsLetterOrUnderscore(name.front()))
    return false;
  for (char c : name)
    if (!IsLetterOrUnderscore(c) && !(c >= '0' && c <= '9'))
      return false;
  return true;
}

bool CheckNewScriptName(std::string_view name)
{
  // Each check logs its own refusal and the first failing one ends the test; for length, 99
  // characters pass and 100 are refused.
  if (!CheckFileStem(name, "script"))
    return false;
  // The class builder names the class after the file.
  if (!IsScriptClassName(name))
  {
    Log(3, "Refused script name \"" + std::string(name) +
               "\": a script's class is named after its file, so the name takes letters, digits and _ only and "
               "does not start with a digit");
    return false;
  }
  if (name.size() > kLongestScriptName)
  {
    Log(3, "Refused script name \"" + std::string(name) + "\": longer than " + std::to_string(kLongestScriptName) +
               " characters, the longest class name the script engine takes");
    return false;
  }
  return true;
}

bool CreateScriptFile(const std::string& fileName)
{
  const fs::path target = ScriptFolder() / fileName;
  const fs::path templatePath = ScriptFolder() / kTemplateFile;
  std::error_code error;
  // An error while checking for the template counts as no template, so an empty script is made
  // instead.
  if (!fs::exists(templatePath, error))
  {
    Log(0, "No TemplateScript.as found, making empty script...");
    return CreateEmptyScript(target);
  }
  try
  {
    // copy_options::none fails when the target exists.
    fs::copy_file(templatePath, target, fs::copy_options::none);
    return true;
  }
  catch (const fs::filesystem_error& e)
  {
    Log(0, e.what());
    return false;
  }
}

std::optional<fs::path> ResolveScriptToOpen(const std::string& scriptName)
{
  // A NUL would cut the path short at the system call, so such a name is refused before any path
  // is built from it.
  if (scriptName.empty() || scriptName.find('\0') != std::string::npos)
  {
    RefuseOpen(scriptName, "not a file name");
    return std::nullopt;
  }
  const fs::path relative(scriptName);
  // An absolute name such as "/etc/x.as" would replace the folder when appended, so it is refused
  // outright.
  if (relative.has_root_path())
  {
    RefuseOpen(scriptName, "scripts are opened from Assets/Scripts/ only");
    return std::nullopt;
  }
  std::error_code error;
  // The folder must exist for canonical to succeed; its canonical form is what containment is
  // measured against.
  const fs::path folder = fs::canonical(ScriptFolder(), error);
  if (error)
  {
    RefuseOpen(scriptName, "no Assets/Scripts/ folder (" + error.message() + ")");
    return std::nullopt;
  }
  const fs::path path = (ScriptFolder() / relative).lexically_normal();
  // Canonical follows links and fails for a missing file, whose system message becomes the logged
  // reason.
  const fs::path real = fs::canonical(path, error);
  if (error)
  {
    RefuseOpen(scriptName, error.message());
    return std::nullopt;
  }
  if (!IsInside(real, folder))
  {
    RefuseOpen(scriptName, "the file lies outside Assets/Scripts/");
    return std::nullopt;
  }
  // Both tests run on the resolved target, so a link named "a.as" that points at "b.txt" inside
  // the folder is refused.
  if (!fs::is_regular_file(real, error) || real.extension() != kScriptExtension)
  {
    RefuseOpen(scriptName, "not a regular .as file");
    return std::nullopt;
  }
  // The returned path is relative to the working directory: "sub/../Enemy.as" comes back as
  // "Assets/Scripts/Enemy.as".
  return path;
}
