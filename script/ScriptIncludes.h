#pragma once
// The includes of one class build. Serves as the script builder's include
// callback: an #include names a file relative to the game folder (the working
// folder), and is read only when it is a regular file that stays inside that
// folder, links followed, in a chain at most kMaxIncludeDepth files deep. A
// file that cannot be included is reported at the line that includes it, by
// its path in the game folder. Every file an include named is remembered with
// what reading it gave, so that a failed build can be tried again once one of
// them has changed.

#include "script/AngelScriptFwd.h"
#include <map>
#include <string>

namespace AngelScript
{
class CScriptBuilder;
}

class ScriptIncludes
{
public:
  // Each include, as written, with what reading it gave (StateOf).
  using Files = std::map<std::string, std::string>;

  // Set as `builder`'s include callback for as long as this object lives.
  explicit ScriptIncludes(AngelScript::CScriptBuilder& builder);
  ScriptIncludes(const ScriptIncludes&) = delete;
  ScriptIncludes& operator=(const ScriptIncludes&) = delete;
  ~ScriptIncludes();

  // A section the caller adds itself (the class text), numbered from
  // `lineOffset` as added: an include it names is reported at its line.
  void AddSection(const std::string& name, const std::string& text, int lineOffset);
  // The includes read so far, by include.
  const Files& Read() const { return mRead; }

  // What reading the include `include` gives now: its text, or why it is not
  // read. Two builds that read the same for each include read the same files.
  static std::string StateOf(const std::string& include);

private:
  struct Section
  {
    std::string text;
    int lineOffset = 0;
  };
  static int OnInclude(const char* include, const char* from, AngelScript::CScriptBuilder* builder, void* self);
  int Include(const std::string& include, const std::string& from);
  // Reports `text` as an error of `from` at the directive that includes `include`.
  void Refuse(const std::string& from, const std::string& include, const std::string& text) const;

  AngelScript::CScriptBuilder& mBuilder;
  std::map<std::string, Section> mSections;  // by section name
  Files mRead;
  unsigned mDepth = 0;  // includes being read, one inside the other
};
