// The script reference (docs/scripting.md) read back as a reader reads it and
// held against the script engine's own lists: every line it lists names
// something the engine has, and everything the engine has is listed.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestScratch.h"
#include "WorkingFolder.h"
#include "editor/IntellisenseRegistry.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptObjectsPool.h"
#include "tools/ScriptReference.h"

using namespace AngelScript;

namespace
{
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One fenced block: the paragraph just before it, and its lines with the
// fence's indent taken off.
struct Block
{
  std::string label;
  std::vector<std::string> lines;
};

// The blocks of a markdown text, by the "### " heading they stand under ("" before any).
std::map<std::string, std::vector<Block>> BlocksByHeading(const std::string& text)
{
  std::map<std::string, std::vector<Block>> out;
  std::istringstream in(text);
  std::string line, heading, label;
  Block* open = nullptr;
  size_t indent = 0;
  while (std::getline(in, line))
  {
    const size_t first = line.find_first_not_of(' ');
    const std::string trimmed = first == std::string::npos ? "" : line.substr(first);
    if (open)
    {
      if (trimmed == "```")
        open = nullptr;
      else
        open->lines.push_back(line.size() >= indent ? line.substr(indent) : trimmed);
      continue;
    }
    if (trimmed.rfind("```", 0) == 0)
    {
      out[heading].push_back(Block{label, {}});
      open = &out[heading].back();
      indent = first;
    }
    else if (line.rfind("### ", 0) == 0)
    {
      heading = line.substr(4);
      if (heading.size() > 2 && heading.front() == '`' && heading.back() == '`')
        heading = heading.substr(1, heading.size() - 2);
      label.clear();
    }
    else if (!trimmed.empty())
      label = trimmed;
  }
  return out;
}

std::vector<std::string> AllLines(const std::vector<Block>& blocks)
{
  std::vector<std::string> lines;
  for (const Block& b : blocks)
    lines.insert(lines.end(), b.lines.begin(), b.lines.end());
  return lines;
}

std::string TypeName(asITypeInfo* type)
{
  std::string name = type->GetName();
  if (type->GetFlags() & asOBJ_TEMPLATE)
  {
    name += "<";
    for (asUINT i = 0; i < type->GetSubTypeCount(); ++i)
      name += std::string(i ? ", " : "") + type->GetSubType(i)->GetName();
    name += ">";
  }
  return name;
}

// The identifier a property line declares (its last word).
std::string LastWord(const std::string& line)
{
  const size_t end = line.find_last_not_of(' ');
  const size_t begin = line.find_last_of(" @&", end);
  return line.substr(begin == std::string::npos ? 0 : begin + 1,
                     end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

class ScriptReferenceTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    std::string error;
    engine = RegisterScriptInterfaceAsAtStartUp(error);
    ASSERT_NE(engine, nullptr) << error;
    head = ReadText(fs::path(BRIVEL_SOURCE_DIR) / "docs/scripting-head.md");
    ASSERT_FALSE(head.empty());
    text = BuildScriptReference(engine, IntellisenseRegistry, head);
    blocks = BlocksByHeading(text);
  }

  static const std::vector<Block>& Section(const std::string& heading)
  {
    static const std::vector<Block> none;
    auto it = blocks.find(heading);
    return it == blocks.end() ? none : it->second;
  }

  static inline asIScriptEngine* engine = nullptr;
  static inline std::string head;
  static inline std::string text;
  static inline std::map<std::string, std::vector<Block>> blocks;
};

TEST_F(ScriptReferenceTest, TheHeadComesFirstUnchangedAfterOneGeneratedNote)
{
  const size_t note = text.find('\n');
  ASSERT_NE(note, std::string::npos);
  EXPECT_EQ(text.rfind("<!--", 0), 0u);
  EXPECT_EQ(text.compare(note + 1, head.size(), head), 0);
  EXPECT_NE(text.find("\n## Reference\n", note + 1 + head.size() - 1), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.substr(text.size() - 2), "\n\n");
}

// Each listed global function is found by its line, and together they are
// every function the engine has, each once.
TEST_F(ScriptReferenceTest, GlobalFunctionsAreTheEnginesOneForOne)
{
  const std::vector<std::string> lines = AllLines(Section("Global functions"));
  std::set<asIScriptFunction*> listed;
  for (const std::string& line : lines)
  {
    asIScriptFunction* f = engine->GetGlobalFunctionByDecl(line.c_str());
    EXPECT_NE(f, nullptr) << "listed but not a global function: " << line;
    listed.insert(f);
  }
  EXPECT_EQ(lines.size(), engine->GetGlobalFunctionCount());
  for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
  {
    asIScriptFunction* f = engine->GetGlobalFunctionByIndex(i);
    EXPECT_TRUE(listed.count(f)) << "not listed: " << f->GetDeclaration(false, true, true);
  }
  // The add-ons', the registration frame's and the engine API's functions.
  for (const char* decl :
       {"void Log(string dataToLog)", "float sqrt(float)", "float GetDeltaTime()",
        "GameObject@ GetGameObjectByName(string, bool)", "void BroadcastMessage(GameObject@, string, any@)"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), decl), lines.end()) << decl;
}

// Every object type has its row in the index, and every method, property,
// constructor and factory it has is on a line of its section; every line of
// the section is one of them.
TEST_F(ScriptReferenceTest, EveryTypeAndMemberOfTheEngineIsListed)
{
  ASSERT_GT(engine->GetObjectTypeCount(), 40u);
  for (asUINT t = 0; t < engine->GetObjectTypeCount(); ++t)
  {
    asITypeInfo* type = engine->GetObjectTypeByIndex(t);
    const std::string name = TypeName(type);
    SCOPED_TRACE(name);
    EXPECT_NE(text.find("`" + name + "`"), std::string::npos) << "no row in the index";

    std::vector<std::string> lines = AllLines(Section(name));
    std::set<std::string> lineSet(lines.begin(), lines.end());
    std::set<asIScriptFunction*> methods;
    std::set<std::string> words;
    for (const std::string& line : lines)
    {
      if (asIScriptFunction* m = type->GetMethodByDecl(line.c_str()))
        methods.insert(m);
      words.insert(LastWord(line));
    }

    size_t accounted = 0;
    for (asUINT i = 0; i < type->GetMethodCount(); ++i)
    {
      asIScriptFunction* m = type->GetMethodByIndex(i);
      const std::string decl = m->GetDeclaration(false, false, true);
      EXPECT_TRUE(methods.count(m) || lineSet.count(decl)) << "method not listed: " << decl;
      ++accounted;
    }
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i)
    {
      const char* property = nullptr;
      type->GetProperty(i, &property);
      EXPECT_TRUE(words.count(property)) << "property not listed: " << property;
      ++accounted;
    }
    for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
    {
      const std::string decl = type->GetFactoryByIndex(i)->GetDeclaration(false, false, true);
      EXPECT_TRUE(lineSet.count(decl)) << "factory not listed: " << decl;
      ++accounted;
    }
    for (asUINT i = 0; i < type->GetBehaviourCount(); ++i)
    {
      asEBehaviours behaviour;
      asIScriptFunction* f = type->GetBehaviourByIndex(i, &behaviour);
      if (behaviour != asBEHAVE_CONSTRUCT && behaviour != asBEHAVE_LIST_CONSTRUCT && behaviour != asBEHAVE_LIST_FACTORY)
        continue;
      const std::string decl = f->GetDeclaration(false, false, true);
      EXPECT_TRUE(lineSet.count(decl)) << "constructor not listed: " << decl;
      ++accounted;
    }
    // Nothing listed beyond what the engine has (a duplicate or an invented line).
    EXPECT_EQ(lines.size(), accounted);
  }
}

TEST_F(ScriptReferenceTest, EnumerationsFunctionTypesAndGlobalPropertiesAreListed)
{
  ASSERT_GT(engine->GetEnumCount(), 0u);
  for (asUINT e = 0; e < engine->GetEnumCount(); ++e)
  {
    asITypeInfo* type = engine->GetEnumByIndex(e);
    const std::vector<std::string> lines = AllLines(Section(type->GetName()));
    ASSERT_EQ(lines.size(), type->GetEnumValueCount()) << type->GetName();
    for (asUINT v = 0; v < type->GetEnumValueCount(); ++v)
    {
      int value = 0;
      const char* name = type->GetEnumValueByIndex(v, &value);
      EXPECT_EQ(lines[v], std::string(name) + " = " + std::to_string(value));
    }
  }
  const std::vector<Block>& shapes = Section("ShapeType");
  ASSERT_FALSE(shapes.empty());
  EXPECT_EQ(shapes[0].lines.back(), "NumberOfShpaes = 5");

  const std::vector<std::string> functionTypes = AllLines(Section("Function types"));
  EXPECT_EQ(functionTypes.size(), engine->GetFuncdefCount() + engine->GetTypedefCount());
  EXPECT_EQ(AllLines(Section("Global properties")).size(), engine->GetGlobalPropertyCount());
}

// What the editor's look-up holds for a type is its section's first member
// block, word for word and in order; a type it names without entries has a
// row and no block.
TEST_F(ScriptReferenceTest, TheRegistrysDeclarationsAppearExactlyAsDeclared)
{
  ASSERT_GE(IntellisenseRegistry.size(), 28u);
  for (const auto& [type, entries] : IntellisenseRegistry)
  {
    SCOPED_TRACE(type);
    std::vector<std::string> expected;
    for (const IntellisenseEntry& e : entries)
      expected.push_back(e.mDeclaration);
    const Block* declared = nullptr;
    for (const Block& b : Section(type))
      if (b.label == "Properties and methods, as declared:")
        declared = &b;
    if (expected.empty())
    {
      EXPECT_EQ(declared, nullptr);
      EXPECT_NE(text.find("`" + type + "`"), std::string::npos) << "no row in the index";
      continue;
    }
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(declared->lines, expected);
  }
  // Spacing and spelling as registered, not as the engine prints them.
  const std::vector<std::string> sound = AllLines(Section("CSound"));
  EXPECT_NE(std::find(sound.begin(), sound.end(), "void SetSound( string &in  soundFile)"), sound.end());
  const std::vector<std::string> camera = AllLines(Section("CCamera"));
  EXPECT_NE(std::find(camera.begin(), camera.end(), "bool mClearrFrameBuffer"), camera.end());
}

// The registry is a hash map: the text must not follow its order.
TEST_F(ScriptReferenceTest, TheTextDoesNotDependOnTheRegistrysOrder)
{
  IntellisenseMap reordered;
  reordered.rehash(IntellisenseRegistry.bucket_count() * 7 + 3);
  std::vector<std::pair<std::string, std::list<IntellisenseEntry>>> entries(IntellisenseRegistry.begin(),
                                                                            IntellisenseRegistry.end());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    reordered.insert(*it);
  EXPECT_EQ(BuildScriptReference(engine, reordered, head), text);
}

// Every example of the head is a whole script file: it builds as the engine
// builds a script class (wrapper and prologue), without an error or warning.
TEST_F(ScriptReferenceTest, TheHeadsExamplesBuildAsScripts)
{
  const std::vector<Block> examples = [] {
    std::vector<Block> all;
    for (const auto& [heading, list] : BlocksByHeading(head))
      all.insert(all.end(), list.begin(), list.end());
    return all;
  }();
  ASSERT_GE(examples.size(), 5u);

  const fs::path dir = fs::path(TestScratchDir()) / "reference_examples";
  fs::create_directories(dir / "Assets/Scripts");
  fs::copy_file(fs::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts/_ASRegistrations_.as",
                dir / "Assets/Scripts/_ASRegistrations_.as", fs::copy_options::overwrite_existing);
  const WorkingFolder in(dir);
  int n = 0;
  for (const Block& example : examples)
  {
    std::string script;
    for (const std::string& line : example.lines)
      script += line + "\n";
    SCOPED_TRACE(script);
    LogCapture log;
    ScriptClassInfo* info =
        ScriptObjectsPool::GetInstance()->BuildScriptClassFromText("ReferenceExample" + std::to_string(n++), script);
    EXPECT_NE(info, nullptr) << log.All();
    EXPECT_EQ(log.Count("ERR0 "), 0) << log.All();
    EXPECT_EQ(log.Count("WARN "), 0) << log.All();
    delete info;
  }
}

// The head's list of global functions by topic names only functions (or
// types) that exist.
TEST_F(ScriptReferenceTest, TheHeadsTopicListNamesRegisteredFunctions)
{
  const size_t begin = head.find("## Global functions by topic");
  ASSERT_NE(begin, std::string::npos);
  const std::string topics = head.substr(begin, head.find("\n## ", begin + 1) - begin);
  std::set<std::string> functions;
  for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
    functions.insert(engine->GetGlobalFunctionByIndex(i)->GetName());
  int named = 0;
  for (size_t open = topics.find('`'); open != std::string::npos; open = topics.find('`', open + 1))
  {
    const size_t close = topics.find('`', open + 1);
    ASSERT_NE(close, std::string::npos);
    const std::string name = topics.substr(open + 1, close - open - 1);
    open = close;
    if (name.find('.') != std::string::npos)
      continue;  // a file name
    EXPECT_TRUE(functions.count(name) || engine->GetTypeInfoByName(name.c_str())) << name;
    ++named;
  }
  EXPECT_GT(named, 50);
}

TEST(ScriptReferenceCheck, FirstDifferingLine)
{
  const struct
  {
    const char* a;
    const char* b;
    int line;
  } cases[] = {
      {"a\nb\n", "a\nb\n", 0}, {"a\nb\n", "a\nc\n", 2}, {"a\nb\n", "a\nb\nc\n", 3},
      {"a\nb\n", "a\nb", 3},   {"", "x\n", 1},          {"x\r\ny\n", "x\ny\n", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstDifferingLine(c.a, c.b), c.line) << c.a << "|" << c.b;
}

}  // namespace
