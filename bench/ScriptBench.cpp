// Script updates through the engine (objects in a level, each with a script
// component whose OnUpdate counts) against the same class called directly
// through AngelScript: prepare, set object, execute. And a long loop in one
// call, to show what line cues and the watchdog cost a script that loops.
// And the build of flat code at each length limit of the section check.
#include <benchmark/benchmark.h>

#include <angelscript.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAllocations.h"
#include "bench/BenchTemp.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/PhysicEngine.h"
#include "script/CScript.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjectsPool.h"
#include "script/ScriptSectionCheck.h"
#include "script/ScriptWatchdog.h"

using namespace AngelScript;

namespace
{
const char* const kCounterClass = "BenchCounter";

// Runs the benchmarks from a folder holding the prologue and the counter class
// (in the program's temporary folder, removed when the runs end).
void EnterScriptFolder()
{
  static const bool entered = [] {
    const std::filesystem::path& dir = benchtemp::Folder();
    std::filesystem::create_directories(dir / "Assets/Scripts");
    std::filesystem::copy_file(std::filesystem::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts/_ASRegistrations_.as",
                               dir / "Assets/Scripts/_ASRegistrations_.as",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "Assets/Scripts" / (std::string(kCounterClass) + ".as"))
        << "int count;\nvoid OnStart() { }\nvoid OnUpdate() { count++; }\nvoid OnEnd() { }\n";
    std::filesystem::current_path(dir);
    return true;
  }();
  (void)entered;
}

// With repetitions, the fastest run is the one least disturbed by other work
// on the machine.
double Fastest(const std::vector<double>& values)
{
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void PerCall(benchmark::State& state, int64_t callsPerIteration)
{
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * callsPerIteration),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One frame of each side in a function of its own, so that a profiler or an
// instruction counter (callgrind --toggle-collect=*Frame*) can take it alone.
__attribute__((noinline)) void EngineFrame(const std::vector<Component*>& scripted)
{
  for (Component* component : scripted)
    component->Update();
}

__attribute__((noinline)) void BareFrame(asIScriptContext* context, asIScriptFunction* function,
                                         const std::vector<asIScriptObject*>& objects)
{
  for (asIScriptObject* object : objects)
  {
    context->Prepare(function);
    context->SetObject(object);
    context->Execute();
  }
}

void BM_ScriptUpdate(benchmark::State& state)
{
  EnterScriptFolder();
  const int64_t count = state.range(0);
  auto* level = new BlankState;
  level->active = true;
  for (int64_t i = 0; i < count; ++i)
  {
    GameObject* object = level->mManagedObjects.Create(level, true, "Counter");
    level->AddObject(object, true);
    auto* component = new CScript;
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    component->AddScript(kCounterClass);
  }
  level->Update();  // the start sequence runs once, outside the timing
  // One frame's script updates: every script component of the level, as the
  // objects' update reaches them.
  std::vector<Component*> scripted;
  level->GetComponentsOfType("CScript", scripted);
  for (auto _ : state)
    EngineFrame(scripted);
  PerCall(state, count);
  level->Shutdown();
}
BENCHMARK(BM_ScriptUpdate)->Arg(1000)->Arg(10000)->ComputeStatistics("min", Fastest);

void BM_BareScriptCall(benchmark::State& state)
{
  EnterScriptFolder();
  const int64_t count = state.range(0);
  ScriptClassInfo* info = ScriptObjectsPool::GetInstance()->GetScriptClass(kCounterClass);
  asIScriptContext* context = ScriptManager::GetInstance()->mEngine->CreateContext();
  std::vector<asIScriptObject*> objects;
  for (int64_t i = 0; i < count; ++i)
  {
    context->Prepare(info->mFactory);
    context->Execute();
    auto* object = static_cast<asIScriptObject*>(context->GetReturnObject());
    object->AddRef();
    objects.push_back(object);
  }
  for (auto _ : state)
    BareFrame(context, info->mOnUpdate, objects);
  PerCall(state, count);
  context->Unprepare();
  for (asIScriptObject* object : objects)
    object->Release();
  context->Release();
}
BENCHMARK(BM_BareScriptCall)->Arg(1000)->Arg(10000)->ComputeStatistics("min", Fastest);

// How a message finds the method it calls on a class of 16 methods, for the
// names of all of them in turn. Arg 0: the library's look-up by name (how
// every message found its method before); 1: the class's call plans (how it
// does now: the method and the verdict on its declaration, made once).
void BM_MessageMethodLookup(benchmark::State& state)
{
  EnterScriptFolder();
  constexpr int kMethods = 16;
  static const bool written = [] {
    std::ofstream out(benchtemp::Folder() / "Assets/Scripts/BenchReceiver.as");
    out << "int count;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n";
    for (int i = 0; i < kMethods; ++i)
      out << "void Message" << i << "() { count++; }\n";
    return true;
  }();
  (void)written;
  ScriptClassInfo* info = ScriptObjectsPool::GetInstance()->GetScriptClass("BenchReceiver");
  if (!info || !info->mType)
  {
    state.SkipWithError("the receiver does not build");
    return;
  }
  std::vector<std::string> names;
  for (int i = 0; i < kMethods; ++i)
    names.push_back("Message" + std::to_string(i));
  const ScriptCallPlan::Passed passed;
  const bool plans = state.range(0) == 1;
  int64_t found = 0;
  for (auto _ : state)
    for (const std::string& name : names)
      found += plans ? info->mCallPlans.Find(info->mType, name, &passed, 0, "BenchReceiver.as") != nullptr
                     : info->mType->GetMethodByName(name.c_str(), true) != nullptr;
  benchmark::DoNotOptimize(found);
  PerCall(state, kMethods);
}
BENCHMARK(BM_MessageMethodLookup)->Arg(0)->Arg(1)->ComputeStatistics("min", Fastest);

// A script method summing 1,000,000 integers in one call. Arg 0: built
// without a cue on every line (loops keep one a turn), executed directly;
// 1: built with line cues, executed directly; 2: the same through the
// watchdog's Run, on a context without its line callback (how the engine ran
// every call while the watchdog's thread wrote to the context); 3: without
// line cues, through Run on a context as the engine makes them, whose line
// callback the watchdog's stop comes through (how the engine runs every call
// now); 4: the same with line cues.
void BM_ScriptLoop(benchmark::State& state)
{
  constexpr int64_t kTerms = 1000000;
  const int64_t variant = state.range(0);
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  const std::string name = "BenchLoop" + std::to_string(variant);
  asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
  const std::string text = "class Summer\n{\n  int Sum()\n  {\n    int total = 0;\n    for (int i = 0; i < " +
                           std::to_string(kTerms) + "; i++)\n      total += i;\n    return total;\n  }\n}\n";
  module->AddScriptSection(name.c_str(), text.c_str(), text.size());
  const asPWORD engineCues = engine->GetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES);
  engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, variant == 0 || variant == 3 ? 1 : 0);
  const int built = module->Build();
  engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, engineCues);
  asITypeInfo* type = built < 0 ? nullptr : module->GetTypeInfoByName("Summer");
  if (!type)
  {
    state.SkipWithError("the loop does not build");
    return;
  }
  auto* summer = static_cast<asIScriptObject*>(engine->CreateScriptObject(type));
  asIScriptFunction* sum = type->GetMethodByName("Sum");
  const bool watched = variant >= 3;
  asIScriptContext* context = watched ? ScriptObjectsPool::GetInstance()->TakeContext() : engine->CreateContext();
  int64_t checksum = 0;
  for (auto _ : state)
  {
    context->Prepare(sum);
    context->SetObject(summer);
    const int result = variant >= 2 ? ScriptWatchdog::Run(context) : context->Execute();
    if (result != asEXECUTION_FINISHED)
    {
      state.SkipWithError("the loop did not finish");
      break;
    }
    checksum += static_cast<int>(context->GetReturnDWord());
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["per_term"] = benchmark::Counter(static_cast<double>(state.iterations() * kTerms),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  context->Unprepare();
  if (watched)
    ScriptObjectsPool::GetInstance()->ReturnContext(context);
  else
    context->Release();
  summer->Release();
  module->Discard();
}
BENCHMARK(BM_ScriptLoop)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
// Physics steps of a contact-heavy scene: 1,000 boxes resting side by side on
// a static ground, each contact raising an event on both objects every step.
// Arg 0: no box has a script component; 1: every box runs a script without a
// collision method; 2: every box runs one whose OnCollisionEnter counts.
// Counters: time per contact, and heap allocations per step (each contact
// with a script method needs the record the scripts own, one allocation).
void BM_ScriptedContacts(benchmark::State& state)
{
  EnterScriptFolder();
  static const bool written = [] {
    std::ofstream(benchtemp::Folder() / "Assets/Scripts/BenchBumper.as")
        << "int bumps;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
           "void OnCollisionEnter(CollisionData@+ data) { bumps++; }\n";
    return true;
  }();
  (void)written;
  constexpr int kBoxes = 1000;
  const int64_t variant = state.range(0);
  auto* level = new BlankState;
  std::memset(level->collisionTable, 1, sizeof(level->collisionTable));
  level->active = true;
  GSM::GetInstance()->PushState(level);
  auto add = [&](float x, float y, float width, float mass) {
    GameObject* object = level->mManagedObjects.Create(level, true, "Box");
    level->AddObject(object, true);
    object->transform->position = XMFLOAT3(x, y, 0.0f);
    object->transform->scale = XMFLOAT3(width, 1.0f, 1.0f);
    CPhysics* body = object->AddComponent<CPhysics>();
    body->SetMass(mass);
    body->mIsSleep = false;
    return object;
  };
  add(0.0f, -0.5f, 4000.0f, 0.0f);  // top face at y = 0
  for (int i = 0; i < kBoxes; ++i)
  {
    GameObject* box = add((static_cast<float>(i) - kBoxes / 2) * 1.5f, 0.5f, 1.0f, 1.0f);
    if (variant == 0)
      continue;
    auto* component = new CScript;
    component->SetDefaults();
    box->AddComponent(component, false, "CScript");
    component->AddScript(variant == 1 ? kCounterClass : "BenchBumper");
    component->Update();  // started: the timed contacts are delivered at once, not kept for the start
  }
  PhysicEngine physics;
  physics.Update(PhysicEngine::kStep);  // settles the first contacts outside the timing
  double contacts = 0;
  const long allocationsBefore = benchalloc::Count();
  for (auto _ : state)
  {
    physics.Update(PhysicEngine::kStep);
    contacts += physics.mLastStepContacts;
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(benchalloc::Count() - allocationsBefore) / steps;
  state.counters["contacts"] = contacts / steps;
  state.counters["per_contact"] =
      benchmark::Counter(contacts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GSM::GetInstance()->RemoveState(level);  // ends and frees the level
}
BENCHMARK(BM_ScriptedContacts)->Arg(0)->Arg(1)->Arg(2)->Iterations(300)->ComputeStatistics("min", Fastest);
}  // namespace

namespace
{
// ------------------------------------------------------------- flat code
// Flat code at each length limit of the section check, built through the
// engine's own path (the check, the builder, the compiler), against the
// hostile forms that once got past the check, at the sizes that took the
// old tree seconds to minutes: those are now refused before the compiler.
// The jump forms build in well under a second up to the limits on jumps,
// cases and variables since the library finds its labels in one step: their
// hostile sizes are one past those limits.
std::string Joined(int count, const std::string& separator, std::string (*item)(int))
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += (i ? separator : "") + item(i);
  return out;
}

std::string Index(int i) { return std::to_string(i); }

struct FlatForm
{
  const char* name;
  std::string (*text)(int);  // the script's members with `count` of its kind
  int atLimit;               // 0: the largest size the section check lets through
  int hostile;               // the size that got past the old check (or is one past a limit), or 0
};

// The largest size of `form` up to `most` that the section check lets
// through: the code jumps pass is weighed, not counted.
int LargestPassing(const FlatForm& form, int most)
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  int passes = 0;
  int fails = most + 1;
  while (fails - passes > 1)
  {
    const int middle = passes + (fails - passes) / 2;
    std::string text = form.text(middle);
    (PrepareScriptSection(engine, "Flat.as", text) ? passes : fails) = middle;
  }
  return passes;
}

// The members of the wrapper class, after its callbacks; "}\n" first leaves
// it, for forms outside any class, and "class Rest {\n" last opens a class
// for the wrapper's closing brace.
const FlatForm kFlatForms[] = {
    {"CallsInASum",
     [](int n) {
       return "float Sum(float x) { return x" +
              Joined(n, "", [](int) -> std::string { return " + Clamp(x + 1.0f, 0.0f, 2.0f)"; }) + "; }\n";
     },
     static_cast<int>(kMaxExpressionOperators) / 4, 32000},
    {"DeclaredInOneList",
     [](int n) {
       return "void Locals() { int " +
              Joined(n, ", ", [](int i) -> std::string { return "a" + Index(i) + " = " + Index(i); }) + "; }\n";
     },
     static_cast<int>(kMaxFunctionVariables), 20000},
    {"LambdaSegments",
     [](int n) {
       return "funcdef int F(); int Id(F@ f) { return f(); }\nint Sum(int x) { return " +
              Joined(
                  n, " + Id(function() { return 1; }) + ",
                  [](int) -> std::string { return Joined(900, "", [](int) -> std::string { return "x + "; }) + "x"; }) +
              "; }\n";
     },
     1, 32},
    {"Methods",
     [](int n) {
       return Joined(n, "\n", [](int i) -> std::string { return "int m" + Index(i) + "(int x) { return x; }"; });
     },
     static_cast<int>(kMaxClassMembers) - 8, 20000},
    {"Members", [](int n) { return Joined(n, "\n", [](int i) -> std::string { return "int v" + Index(i) + ";"; }); },
     static_cast<int>(kMaxClassMembers) - 8, 20000},
    {"Properties",
     [](int n) {
       return Joined(n, "\n", [](int i) -> std::string { return "int p" + Index(i) + " { get { return 1; } }"; });
     },
     static_cast<int>(kMaxClassMembers) / 2 - 8, 8000},  // each property and its accessor
    {"Classes",
     [](int n) {
       return "}\n" + Joined(n, "\n", [](int i) -> std::string { return "class C" + Index(i) + " { int v; }"; }) +
              "\nclass Rest {\n";
     },
     static_cast<int>(kMaxScriptTypes) - 2, 16000},
    {"Lambdas",
     [](int n) {
       return "funcdef int F(); int Id(F@ f) { return f(); }\nint Sum(int x) { return 0" +
              Joined(n, "", [](int) -> std::string { return " + Id(function() { return 1; })"; }) + "; }\n";
     },
     static_cast<int>(kMaxExpressionLambdas), 8000},
    {"Loops",
     [](int n) {
       return "int Loops(int x) { " + Joined(n, " ", [](int) -> std::string { return "for (; x < 2; x++) { }"; }) +
              " return x; }\n";
     },
     // Past 8,000 the compiler itself refuses: "too many jump labels".
     8000, static_cast<int>(kMaxFunctionJumps) + 1},
    {"Breaks",
     [](int n) {
       return "int Breaks(int x) { while (true) { " +
              Joined(n, " ", [](int i) -> std::string { return "if (x == " + Index(i) + ") break;"; }) +
              " } return 0; }\n";
     },
     0, static_cast<int>(kMaxFunctionJumps) + 1},
    // 20 object variables cleaned up at each of `n` returns: at the limit on
    // returns.
    {"CleanUps",
     [](int n) {
       return "int Leave(int x) { " +
              Joined(20, " ", [](int i) -> std::string { return "string s" + Index(i) + ";"; }) +
              Joined(n, "", [](int i) -> std::string { return " if (x == " + Index(i) + ") return 1;"; }) +
              " return 0; }\n";
     },
     0, 3000},
    // A price table: an assignment and a break in each case.
    {"BreaksInASwitch",
     [](int n) {
       return "int price; void Price(int item) { switch (item) {" +
              Joined(n, "", [](int i) -> std::string { return " case " + Index(i) + ": price = 12; break;"; }) +
              " } }\n";
     },
     0, static_cast<int>(kMaxSwitchCases) + 1},
    // A dialogue table: a return in each case.
    {"ReturnsInASwitch",
     [](int n) {
       return "string Line(int id) { switch (id) {" +
              Joined(n, "", [](int i) -> std::string { return " case " + Index(i) + ": return 'a line';"; }) +
              " } return ''; }\n";
     },
     0, static_cast<int>(kMaxSwitchCases) + 1},
    // A state machine: a block with a local string and a break in each case.
    {"StateMachine",
     [](int n) {
       return "int state; string said; void Step(int x) { switch (state) {" +
              Joined(n, "",
                     [](int i) -> std::string {
                       return " case " + Index(i) + ": { string s = 'state'; said = s; state = x; break; }";
                     }) +
              " } }\n";
     },
     0, static_cast<int>(kMaxFunctionVariables) + 1},
    // 1,000 strings to clean up at each of `n` returns: minutes to build.
    {"StringsAtReturns",
     [](int n) {
       return "int Leave(int x) { " +
              Joined(1000, " ", [](int i) -> std::string { return "string s" + Index(i) + ";"; }) +
              Joined(n, "", [](int i) -> std::string { return " if (x == " + Index(i) + ") return 1;"; }) +
              " return 0; }\n";
     },
     0, 1000},
    {"Cases",
     [](int n) {
       return "int Pick(int x) { switch (x) {" +
              Joined(n, "", [](int i) -> std::string { return " case " + Index(i) + ": x++;"; }) + " } return 0; }\n";
     },
     static_cast<int>(kMaxSwitchCases) - 1, 0},
};

// The build of one form with `count` of its kind, from reading the text to
// the built class (or the refusal).
void BuildFlat(benchmark::State& state, const FlatForm& form, int count, bool builds)
{
  EnterScriptFolder();
  const std::string text = "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n" + form.text(count);
  for (auto _ : state)
  {
    std::unique_ptr<ScriptClassInfo> info(ScriptObjectsPool::GetInstance()->BuildScriptClassFromText("Flat", text));
    if ((info != nullptr) != builds)
    {
      state.SkipWithError(builds ? "the form at its limit did not build" : "the hostile form built");
      break;
    }
  }
  state.counters["count"] = count;
}

void BM_FlatCodeAtLimit(benchmark::State& state)
{
  const FlatForm& form = kFlatForms[state.range(0)];
  state.SetLabel(form.name);
  BuildFlat(state, form, form.atLimit ? form.atLimit : LargestPassing(form, form.hostile), true);
}
BENCHMARK(BM_FlatCodeAtLimit)
    ->DenseRange(0, static_cast<int>(std::size(kFlatForms)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

// The hostile forms at the sizes the old check let through: refused now.
void BM_FlatCodeHostile(benchmark::State& state)
{
  const FlatForm& form = kFlatForms[state.range(0)];
  state.SetLabel(form.name);
  if (form.hostile == 0)
  {
    state.SkipWithError("no hostile size");
    return;
  }
  BuildFlat(state, form, form.hostile, false);
}
BENCHMARK(BM_FlatCodeHostile)
    ->DenseRange(0, static_cast<int>(std::size(kFlatForms)) - 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
}  // namespace
