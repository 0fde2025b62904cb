#pragma once
// The editor's view of the folder the game's scripts live in, Assets/Scripts/
// under the working directory: which files can be attached, how a new script
// is made, and where "Open" finds an attached script. A script's name comes
// from map data or from what a person typed, so every path built from one is
// checked to stay a plain script file of that folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "Assets/Scripts/", relative to the working directory.
std::filesystem::path ScriptFolder();

// The file names (extension included) the script inspector offers, in the
// order the folder listing yields them: entries that are not folders, whose
// extension is exactly ".as" and whose stem is not exactly
// "_ASREGISTRATIONS_". Sub-folders are not searched. A listing error (a
// missing folder) is logged at level 0 and ends the list where it stands.
std::vector<std::string> ListAttachableScripts();

// True for a name the class builder can name a class after:
// [A-Za-z_][A-Za-z0-9_]*.
bool IsScriptClassName(std::string_view name);
// The longest class name the script engine takes.
constexpr size_t kLongestScriptName = 99;
// A typed name for a new script: a plain file stem (CheckFileStem) that is
// also a class name of at most 99 characters. A refused name is logged at
// level 3.
bool CheckNewScriptName(std::string_view name);

// Makes Assets/Scripts/<fileName>: a byte copy of TemplateScript.as, or, when
// there is no template, an empty file (after "No TemplateScript.as found,
// making empty script..."). An existing file is never replaced. False, with
// the reason logged, when nothing was made.
bool CreateScriptFile(const std::string& fileName);

// The file an attached script named `scriptName` is opened from:
// Assets/Scripts/<scriptName>, accepted only when it is a regular ".as" file
// that lies inside Assets/Scripts/ once links and ".." are resolved. Else
// nothing, with the reason logged at level 3.
std::optional<std::filesystem::path> ResolveScriptToOpen(const std::string& scriptName);
