// Declarations and compile errors whose text runs past a thousand characters:
// the compiler formats a text for every function and global it builds and for
// every error, and a long one (many handle parameters, types many namespaces
// deep) once crashed the library while a map loaded. Valid scripts build and
// run; broken ones give their error line, whole, with file, row and column.
#include "HeadlessGame.h"
#include "ScriptTestSupport.h"

namespace
{
// Namespaces named as a game's folders might be: "EnemyControllersOfWorld0::...::".
std::string Scope(int depth)
{
  std::string scope;
  for (int i = 0; i < depth; ++i)
    scope += "EnemyControllersOfWorld" + std::to_string(i) + "::";
  return scope;
}

// `body` declared inside `depth` nested namespaces, one per line.
std::string InNamespaces(int depth, const std::string& body)
{
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "namespace EnemyControllersOfWorld" + std::to_string(i) + " {\n";
  return text + body + std::string(depth, '}') + "\n";
}

// `count` times `item`, separated by ", ".
std::string Repeated(int count, const std::string& item)
{
  std::string list;
  for (int i = 0; i < count; ++i)
    list += (i ? ", " : "") + item;
  return list;
}

// "type name0, type name1, ...": `count` parameters.
std::string Parameters(int count, const std::string& type)
{
  std::string list;
  for (int i = 0; i < count; ++i)
    list += (i ? ", " : "") + type + " p" + std::to_string(i);
  return list;
}

// A method with 30 handle parameters, as the game declares it ("{}") or as an
// interface does (";").
std::string BlendMethod(const char* end = " {}")
{
  return "void Blend(" + Parameters(30, "const CStateMachineController@ &in") + ")" + end + "\n";
}

struct LongText
{
  const char* name;      // the script's file, without ".as"
  std::string included;  // Assets/Scripts/<name>.inc, included first; empty: none
  std::string members;   // the script's text; a valid one has a method Ready
  // Valid: what Ready logs. Broken: the error's file and place (".as[row,
  // column] ", an included file is named by its absolute path) and text that
  // must stand whole in its line.
  std::string ran;
  std::string place;
  std::string error;
};

std::vector<LongText> Cases()
{
  const std::string carrier = Scope(6) + "Carrier@";
  const std::string carrierClass = InNamespaces(6, "class Carrier { int v = 1; }\n");
  const std::string blenderType = "const CStateMachineController@&in";
  return {
      {"ThirtyHandleParameters", "", BlendMethod() + "void Ready() { Log(\"blend ran\"); }\n", "blend ran", "", ""},
      {"DeepClassParameter", carrierClass,
       "int Take(" + Parameters(8, carrier) + ") { return p0.v + p7.v; }\n" + "void Ready() {\n  " + carrier +
           " c = " + Scope(6) + "Carrier();\n  Log(\"took \" + Take(" + Repeated(8, "c") + "));\n}\n",
       "took 2", "", ""},
      {"DeepGlobalHandle", InNamespaces(40, "class Far { }\n") + Scope(40) + "Far@ gFar;\n",
       "void Ready() { Log(\"far is \" + (gFar is null ? \"null\" : \"set\")); }\n", "far is null", "", ""},
      {"NoMatchingSignature", carrierClass,
       "void Take(int a) {}\nvoid Ready() {\n  " + carrier + " c;\n  Take(" + Repeated(8, "c") + ");\n}\n", "",
       ".as[5,3] ", "No matching signatures to 'NoMatchingSignature::Take(" + Repeated(8, carrier + "&") + ")'"},
      {"LongScopedNameNotFound", "", "void Ready() {\n  int x = " + Scope(40) + "missing;\n}\n", "", ".as[2,11] ",
       "No matching symbol '" + Scope(40) + "missing'"},
      {"UnimplementedInterfaceMethod",
       "interface IBlender {\n  " + BlendMethod(";") + "}\nclass Mixer : IBlender {\n}\n", "", "", ".inc[4,7] ",
       "Missing implementation of 'void IBlender::Blend(" + Repeated(30, blenderType) + ")'"},
  };
}

TEST_F(ScriptTest, LongDeclarationsAndErrorsBuildOrFailWithTheirWholeLine)
{
  for (const LongText& c : Cases())
  {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::string script = c.members;
    if (!c.included.empty())
    {
      WriteScript(std::string(c.name) + ".inc", c.included);
      script = "#include \"Assets/Scripts/" + std::string(c.name) + ".inc\"\n" + script;
    }
    WriteScript(std::string(c.name) + ".as", script + Callbacks(c.name));
    CScript* component = MakeScripted();
    component->AddScript(c.name);
    component->Update();
    if (!c.ran.empty())
    {
      component->SendScriptMessage("Ready", nullptr);
      EXPECT_TRUE(component->scripts[0]->IsActive());
      EXPECT_EQ(log.Count("ERR0"), 0) << log.All();
      EXPECT_EQ(log.Count(c.ran), 1) << log.All();
      continue;
    }
    EXPECT_FALSE(component->scripts[0]->IsActive());
    EXPECT_EQ(log.Count("ERR0 "), 1) << log.All();
    EXPECT_EQ(log.Count(c.name + c.place + c.error), 1) << log.All();
    EXPECT_EQ(log.Count("ERROR - Errors found in script " + std::string(c.name) + ".as while building"), 1);
  }
}

class LongDeclarationGame : public HeadlessGame
{};

// The sample game's way: a map whose object runs the script, headless.
TEST_F(LongDeclarationGame, ThirtyHandleParametersLoadAndTheGameEndsWithZero)
{
  WriteScript("Blender.as", BlendMethod() +
                                "void OnStart() { Log(\"blender started\"); }\n"
                                "void OnUpdate() { }\nvoid OnEnd() { }\n");
  WriteScriptedMap("Blending.xml", {"Blender"});
  const HeadlessRun run = Run(5);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "blender started"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERR0"), 0) << run.output;
}
}  // namespace
