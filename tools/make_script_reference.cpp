// Writes the script reference, docs/scripting.md: the hand-written head
// (docs/scripting-head.md) followed by every global function, type, method
// and property the engine registers for scripts, read from the registration
// start-up runs (see ScriptReference.h).
//   make_script_reference                  writes the source tree's docs/scripting.md
//   make_script_reference FILE             writes FILE instead
//   make_script_reference --check [FILE]   writes nothing; fails when FILE is not
//                                          what would be written
//   --head FILE                            reads the head from FILE
// The usual way: cmake --build build --target script_reference

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "persistence/FileReplace.h"
#include "tools/ScriptReference.h"

namespace
{
const std::string kSourceDir = BRIVEL_SOURCE_DIR;
const std::string kRegenerate = "cmake --build " + std::string(BRIVEL_BINARY_DIR) + " --target script_reference";

bool ReadFile(const std::string& path, std::string& text)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string LineOf(const std::string& text, int number)
{
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < number; ++i)
    if (!std::getline(in, line))
      return "(end of text)";
  return line;
}

int Check(const std::string& path, const std::string& expected)
{
  std::string committed;
  if (!ReadFile(path, committed))
  {
    std::fprintf(stderr, "%s is missing. Generate it with:\n  %s\n", path.c_str(), kRegenerate.c_str());
    return 1;
  }
  const int line = FirstDifferingLine(committed, expected);
  if (line == 0)
    return 0;
  std::fprintf(stderr,
               "%s is not what the script registration gives (first difference at line %d).\n"
               "  file:      %s\n  generated: %s\n"
               "Regenerate it with:\n  %s\n",
               path.c_str(), line, LineOf(committed, line).c_str(), LineOf(expected, line).c_str(),
               kRegenerate.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv)
{
  bool check = false;
  std::string headPath = kSourceDir + "/docs/scripting-head.md";
  std::string outPath = kSourceDir + "/docs/scripting.md";
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--check")
      check = true;
    else if (arg == "--head" && i + 1 < argc)
      headPath = argv[++i];
    else if (!arg.empty() && arg[0] != '-')
      outPath = arg;
    else
    {
      std::fprintf(stderr, "usage: %s [--check] [--head FILE] [OUTPUT]\n", argv[0]);
      return 2;
    }
  }

  std::string head;
  if (!ReadFile(headPath, head))
  {
    std::fprintf(stderr, "cannot read the head %s\n", headPath.c_str());
    return 1;
  }
  std::string error;
  asIScriptEngine* engine = RegisterScriptInterfaceAsAtStartUp(error);
  if (!engine)
  {
    std::fprintf(stderr, "no reference written: %s\n", error.c_str());
    return 1;
  }
  const std::string text = BuildScriptReference(engine, IntellisenseRegistry, head);
  if (check)
    return Check(outPath, text);

  // A failed write leaves the committed reference as it was, never cut short.
  std::string problem;
  if (!ReplaceFileContents(outPath, text, problem))
  {
    std::fprintf(stderr, "cannot write %s: %s\n", outPath.c_str(), problem.c_str());
    return 1;
  }
  std::printf("wrote %s\n", outPath.c_str());
  return 0;
}
