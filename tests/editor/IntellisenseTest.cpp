// The declaration registry and the caret-word look-up (F1).
#include <gtest/gtest.h>

#include <angelscript.h>

#include <string>
#include <tuple>
#include <vector>

#include "LogCapture.h"
#include "editor/EditorHooks.h"
#include "editor/IntellisenseLookUp.h"
#include "editor/IntellisenseRegistry.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"
#include "script/ScriptDeclarationSink.h"
#include "script/ScriptManager.h"
#include "script/ScriptRegistration.h"

namespace
{
// Keeps the process-wide registry as the engine's registration left it.
class IntellisenseTest : public ::testing::Test
{
protected:
  // Component types are registered only when none exist yet; the saved copy lets tests clear or
  // add entries freely.
  void SetUp() override
  {
    if (ComponentRegistry::count == 0)
      RegisterEngineComponents();
    ScriptManager::GetInstance();  // the registration fills the registry once
    mSaved = IntellisenseRegistry;
  }
  // Copy-assigning the saved map back means each test starts from the registry as the registration
  // left it.
  void TearDown() override { IntellisenseRegistry = mSaved; }

  // at() throws for a missing type, so an unknown type fails the test rather than yielding an
  // empty list.
  static std::vector<std::string> Declarations(const std::string& type)
  {
    std::vector<std::string> out;
    for (const IntellisenseEntry& e : IntellisenseRegistry.at(type))
      out.push_back(e.mDeclaration);
    return out;
  }
  IntellisenseMap mSaved;
};

// Entries are appended in call order and duplicates are kept; registering a type that already
// exists leaves its entries alone, and keys are case-sensitive.
TEST_F(IntellisenseTest, EntriesKeepOrderAndDuplicatesAndMakeTheirKey)
{
  IntellisenseRegistry.clear();
  RegisterIntellisenseType("Empty");
  AddIntellisenseEntry("Thing", "void Go()", 1);
  AddIntellisenseEntry("Thing", "float speed", 0);
  AddIntellisenseEntry("Thing", "void Go()", 1);
  RegisterIntellisenseType("Thing");  // an existing key keeps its entries
  // Two keys: "Empty" from the explicit registration, and "Thing", which AddIntellisenseEntry
  // created.
  ASSERT_EQ(IntellisenseRegistry.size(), 2u);
  EXPECT_TRUE(IntellisenseRegistry.at("Empty").empty());
  const auto& list = IntellisenseRegistry.at("Thing");
  ASSERT_EQ(list.size(), 3u);
  // The argument order: type, declaration, kind (swapping the strings compiles).
  EXPECT_EQ(list.front().mDeclaration, "void Go()");
  EXPECT_EQ(list.front().mKind, 1);
  EXPECT_EQ(std::next(list.begin())->mKind, 0);
  EXPECT_EQ(list.back().mDeclaration, "void Go()");
  EXPECT_FALSE(IntellisenseRegistry.count("thing"));
}

// What the script engine itself holds for a type: its properties and methods
// as it lists them, compared with the registry by count and by name.
TEST_F(IntellisenseTest, RegistryAgreesWithTheScriptEngineOnEveryComponentType)
{
  // For each component type, the engine's type info must exist and the registry must hold a key;
  // entries of kind 0 count as properties and any other kind as methods.
  AngelScript::asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  for (const std::string& type : ComponentRegistry::GetNames())
  {
    SCOPED_TRACE(type);
    AngelScript::asITypeInfo* info = engine->GetTypeInfoByName(type.c_str());
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(IntellisenseRegistry.count(type)) << "every component type has a key";
    int properties = 0, methods = 0;
    for (const IntellisenseEntry& e : IntellisenseRegistry.at(type))
      (e.mKind == 0 ? properties : methods)++;
    EXPECT_EQ(properties, static_cast<int>(info->GetPropertyCount()));
    // The engine lists opImplCast methods that the registry does not hold, so they are taken away
    // from the engine's method count before the comparison.
    int castMethods = 0;
    for (AngelScript::asUINT i = 0; i < info->GetMethodCount(); ++i)
      castMethods += std::string(info->GetMethodByIndex(i)->GetName()) == "opImplCast";
    EXPECT_EQ(methods, static_cast<int>(info->GetMethodCount()) - castMethods);
  }
}

// RendererExt has a key with no entries, which is how it differs from a type that is missing
// altogether.
TEST_F(IntellisenseTest, ColorComponentAndCPhysicsListTheirDeclarationsInRegistrationOrder)
{
  EXPECT_EQ(Declarations("Color"), (std::vector<std::string>{"float r", "float g", "float b", "float a"}));
  EXPECT_EQ(Declarations("Component"),
            (std::vector<std::string>{"bool isEnabled()", "void setEnabled(bool v)", "GameObject@ gameObject"}));
  EXPECT_TRUE(Declarations("RendererExt").empty());
  EXPECT_EQ(Declarations("CPhysics").size(), 44u);
}

// What the registration hands the sink, in order, for a fresh script engine.
std::vector<std::tuple<std::string, std::string, int>> gHanded;
// A type registration is stored with an empty declaration and kind -1, so the kind >= 0 filter in
// HandedFor drops it.
void RecordType(std::string type) { gHanded.emplace_back(std::move(type), "", -1); }
void RecordMember(std::string type, std::string declaration, int kind)
{
  gHanded.emplace_back(std::move(type), std::move(declaration), kind);
}

// Runs the full script API registration against a throwaway engine while a recording sink is
// installed; it then restores the type-name list and the previous sink and returns the
// declarations for one type in the order they were handed over.
std::vector<std::string> HandedFor(const std::string& type)
{
  gHanded.clear();
  const ScriptDeclarationSink previous = SetScriptDeclarationSink({&RecordType, &RecordMember});
  AngelScript::asIScriptEngine* engine = AngelScript::asCreateScriptEngine();
  // A copy is taken before registering, and it is restored after shutdown so this extra
  // registration leaves the shared list as it was.
  const auto typeNames = ScriptTypeNameList;
  RegisterScriptAPI(engine);
  engine->ShutDownAndRelease();
  ScriptTypeNameList = typeNames;
  SetScriptDeclarationSink(previous);
  std::vector<std::string> out;
  for (const auto& [t, declaration, kind] : gHanded)
    if (t == type && kind >= 0)
      out.push_back(declaration);
  return out;
}

struct WordCase
{
  const char* line;
  int caret;  // a character index
  const char* word;
};

// The caret finds the word when it sits on any character of it, from the first to the last; a
// caret on the space after the word, at the end of the line or at -1 yields an empty string.
TEST_F(IntellisenseTest, TheWordIsTheRunOfWordCharactersAtTheCaret)
{
  const WordCase cases[] = {
      {"CPhysics p;", 0, "CPhysics"},
      {"CPhysics p;", 7, "CPhysics"},
      {"  CPhysics@ p;", 5, "CPhysics"},
      {"Get(CPhysics)", 4, "CPhysics"},
      {"Get(CPhysics)", 11, "CPhysics"},
      {"CPhysics p;", 8, ""},    // just after the name, before a space
      {"x = CPhysics", 12, ""},  // at the end of the line
      {"a_b9 + 1", 2, "a_b9"},   // digits and underscores are word characters
      {"(", 0, ""},
      {"", 0, ""},
      {"CPhysics", -1, ""},
      // Characters, not bytes: the caret index counts the two accented letters as two.
      {"\xc3\xa9\xc3\xa9 CPhysics", 4, "CPhysics"},
      {"caf\xc3\xa9X", 3, ""},  // a non-ASCII letter is not a word character
      {"caf\xc3\xa9X", 4, "X"},
  };
  // fromUTF8 makes each accented letter a single character, so in "éé CPhysics" caret 4 lands on P
  // (é 0, é 1, space 2, C 3).
  for (const WordCase& c : cases)
    EXPECT_EQ(FindWordAtCaret(juce::String::fromUTF8(c.line), c.caret), juce::String(c.word))
        << "\"" << c.line << "\" caret " << c.caret;
}

TEST_F(IntellisenseTest, CPhysicsLooksUpItsHeadingAndFortyFourLinesInRegistrationOrder)
{
  const std::vector<std::string> handed = HandedFor("CPhysics");
  ASSERT_EQ(handed.size(), 44u);
  for (const char* line : {"CPhysics", "  body = CPhysics@ p;", "Get(CPhysics)"})
  {
    const LogCapture log;
    ::testing::internal::CaptureStdout();
    // For "  body = CPhysics@ p;" this gives 10, the P inside the word.
    const int caret = juce::String(line).indexOf("Phys");
    const IntellisenseLookUpResult result = ShowIntellisense(line, caret);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Looking up: CPhysics\n"), std::string::npos) << line;
    ASSERT_TRUE(result.mFound);
    EXPECT_EQ(result.mDeclarations, handed);
    const std::vector<LogRecord> lines = GetLogHistory();
    // Expects 45 lines: a level-0 heading followed by one line for each of the 44 declarations.
    ASSERT_EQ(lines.size(), 45u) << log.All();
    EXPECT_EQ(lines[0].level, 0);
    EXPECT_NE(lines[0].line.find("] Intellisense for: CPhysics"), std::string::npos);
    for (size_t i = 0; i < handed.size(); ++i)
    {
      const std::string& text = lines[i + 1].line;
      // Each log line carries a prefix ending in "] ", followed by a tab and the declaration.
      EXPECT_EQ(text.substr(text.find("] ") + 2), "\t" + handed[i]);
    }
  }
}

// The word is always printed, but the log is written only for an existing key: the heading plus
// one line per entry, so Color's four fields give 5 lines, RendererExt gives 1 and an unknown word
// gives 0.
TEST_F(IntellisenseTest, TheWordIsPrintedAndOnlyAKeyIsLogged)
{
  struct
  {
    const char* line;
    int caret;
    const char* printed;
    int logged;
  } cases[] = {
      {"CPhysics p;", 8, "Looking up: \n", 0},                // caret before the space
      {"cphysics p;", 0, "Looking up: cphysics\n", 0},        // keys are case-sensitive
      {"RendererExt r;", 3, "Looking up: RendererExt\n", 1},  // a key without entries: the heading only
      {"Color c;", 0, "Looking up: Color\n", 5},
  };
  for (const auto& c : cases)
  {
    const LogCapture log;
    ::testing::internal::CaptureStdout();
    ShowIntellisense(c.line, c.caret);
    // rfind with position 0 returns 0 only when the captured output starts with the expected text.
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(c.printed, 0), 0u) << c.line;
    EXPECT_EQ(static_cast<int>(GetLogHistory().size()), c.logged) << log.All();
  }
}

TEST_F(IntellisenseTest, LookUpAtACodeEditorCaret)
{
  juce::CodeDocument document;
  document.replaceAllContent("void f()\n{\n  CPhysics@ body;\n}\n");
  juce::CodeEditorComponent editor(document, nullptr);
  editor.moveCaretTo(juce::CodeDocument::Position(document, 2, 4), false);
  ::testing::internal::CaptureStdout();
  const IntellisenseLookUpResult result = ShowIntellisenseAt(editor.getCaretPos());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result.mWord, "CPhysics");
  EXPECT_EQ(result.mDeclarations.size(), 44u);
}
}  // namespace
