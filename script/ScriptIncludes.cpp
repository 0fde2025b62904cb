#include "script/ScriptIncludes.h"

#include <angelscript.h>
#include <scriptbuilder.h>

#include <algorithm>
#include <filesystem>

#include "core/GameFile.h"
#include "core/Log.h"
#include "script/ScriptObjectsPool.h"
#include "script/ScriptSectionCheck.h"

using namespace AngelScript;

namespace
{
namespace fs = std::filesystem;

// Where an include leads: the file to open and its path in the game folder,
// or, for a name that climbs out of the folder, is an absolute path outside
// it or passes a link that points outside it, nothing.
struct Resolved
{
  bool inside = false;
  std::string path;   // absolute, as named (links kept)
  std::string shown;  // relative to the game folder
};

bool StaysInside(const fs::path& path, const fs::path& folder)
{
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

Resolved Resolve(const std::string& include)
{
  std::error_code error;
  const fs::path folder = fs::current_path(error);
  if (error || include.empty())
    return {};
  const fs::path named = fs::path(include).is_absolute() ? fs::path(include) : folder / include;
  const fs::path normal = named.lexically_normal();
  const fs::path real = fs::weakly_canonical(normal, error);
  const fs::path realFolder = fs::weakly_canonical(folder, error);
  if (error || !StaysInside(normal, folder) || !StaysInside(real, realFolder))
    return {};
  return {true, normal.string(), normal.lexically_relative(folder).generic_string()};
}

// The include's text; false when it is outside the game folder or is no
// regular file (a reason for a file that is there but cannot be read, a pipe
// or a folder, is logged with its path).
bool ReadInclude(const Resolved& where, std::string& text, std::string& why)
{
  if (!where.inside)
  {
    why = "outside";
    return false;
  }
  if (GameFile::Read(where.path, text, why))
    return true;
  std::error_code error;
  if (fs::exists(where.path, error))
    Log(3, where.shown + ": " + why);
  return false;
}

// Line and column (from 1) at which the directive naming `include` starts in
// `text`, the way the builder finds it: "#", "include", an optional space and
// the quoted name, outside comments and strings. {0, 0} when there is none.
std::pair<int, int> DirectiveAt(asIScriptEngine* engine, const std::string& text, const std::string& include)
{
  auto next = [&](size_t at, asUINT& length) {
    return engine->ParseToken(text.data() + at, text.size() - at, &length);
  };
  for (size_t pos = 0; pos < text.size();)
  {
    asUINT length = 0;
    next(pos, length);
    if (length == 0)
      break;
    if (text[pos] == '#' && length == 1)
    {
      size_t at = pos + 1;
      asUINT part = 0;
      if (at < text.size() && next(at, part) == asTC_IDENTIFIER && text.compare(at, part, "include") == 0)
      {
        at += part;
        if (at < text.size() && next(at, part) == asTC_WHITESPACE)
          at += part;
        if (at < text.size() && next(at, part) == asTC_VALUE && part > 2 &&
            text.compare(at + 1, part - 2, include) == 0)
        {
          const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n') + 1;
          const size_t start = text.rfind('\n', pos);
          const size_t column = start == std::string::npos ? pos + 1 : pos - start;
          return {static_cast<int>(line), static_cast<int>(column)};
        }
      }
    }
    pos += length;
  }
  return {0, 0};
}
}  // namespace

ScriptIncludes::ScriptIncludes(CScriptBuilder& builder) : mBuilder(builder)
{
  mBuilder.SetIncludeCallback(&ScriptIncludes::OnInclude, this);
}

ScriptIncludes::~ScriptIncludes() { mBuilder.SetIncludeCallback(nullptr, nullptr); }

void ScriptIncludes::AddSection(const std::string& name, const std::string& text, int lineOffset)
{
  mSections[name] = {text, lineOffset};
}

std::string ScriptIncludes::StateOf(const std::string& include)
{
  std::string text, why;
  return ReadInclude(Resolve(include), text, why) ? "read:" + text : "not read:" + why;
}

int ScriptIncludes::OnInclude(const char* include, const char* from, CScriptBuilder*, void* self)
{
  return static_cast<ScriptIncludes*>(self)->Include(include ? include : "", from ? from : "");
}

int ScriptIncludes::Include(const std::string& include, const std::string& from)
{
  if (mDepth >= kMaxIncludeDepth)
  {
    Refuse(from, include,
           "Includes chained more than " + std::to_string(kMaxIncludeDepth) + " files deep: '" + include +
               "' is not read");
    return -1;
  }
  struct Depth
  {
    explicit Depth(unsigned& depth) : mDepth(depth) { ++mDepth; }
    ~Depth() { --mDepth; }
    unsigned& mDepth;
  } depth(mDepth);
  const Resolved where = Resolve(include);
  std::string content, why;
  const bool read = ReadInclude(where, content, why);
  mRead[include] = read ? "read:" + content : "not read:" + why;
  if (!where.inside)
  {
    Refuse(from, include, "Include '" + include + "' leads outside the game folder: not read");
    return -1;
  }
  if (!read)
  {
    Refuse(from, include, "Failed to open script file '" + where.shown + "'");
    return -1;
  }
  // Added under its absolute name, as the builder names a file (which also
  // keeps a file from being added twice); messages show it relative again.
  // A file already added is built once: the builder drops the repeat, so its
  // functions and types are not counted again.
  if (mSections.count(where.path) != 0)
    return 0;
  if (!PrepareScriptSection(mBuilder.GetEngine(), where.path, content))
    return -1;
  AddSection(where.path, content, 0);
  return mBuilder.AddSectionFromMemory(where.path.c_str(), content.c_str(), static_cast<unsigned>(content.size()), 0);
}

void ScriptIncludes::Refuse(const std::string& from, const std::string& include, const std::string& text) const
{
  int row = 0, column = 0;
  auto section = mSections.find(from);
  if (section != mSections.end())
  {
    std::tie(row, column) = DirectiveAt(mBuilder.GetEngine(), section->second.text, include);
    if (row > 0)
      row += section->second.lineOffset;
  }
  mBuilder.GetEngine()->WriteMessage(from.c_str(), row, column, asMSGTYPE_ERROR, text.c_str());
}
