// Script arrays sorted by the script library against std::sort of the same
// numbers in the same run: sortAsc() of ints (reversed and shuffled), and a
// sort whose comparison is script code (sort(less) of ints, sortAsc() of
// objects with opCmp). The "ratio" counter is the script sort's time over
// std::sort's; "peer_ms" is std::sort's time per sort.
#include <benchmark/benchmark.h>

#include <angelscript.h>
#include <scriptarray.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "script/ScriptManager.h"

using namespace AngelScript;

namespace
{
enum Order
{
  kReversed = 0,
  kShuffled = 1
};

// What each benchmark sorts: "ints" by sortAsc() or sort(Less), "nums"
// (objects holding the same ints) by their opCmp.
const char* const kSortScript =
    "array<int> ints;\n"
    "class Num { int v; int opCmp(const Num &in o) const { return v < o.v ? -1 : (v > o.v ? 1 : 0); } }\n"
    "array<Num> nums;\n"
    "bool Less(const int &in a, const int &in b) { return a < b; }\n"
    "void SortAsc() { ints.sortAsc(); }\n"
    "void SortLess() { ints.sort(Less); }\n"
    "void SortNums() { nums.sortAsc(); }\n"
    "void Fill() { nums.resize(ints.length()); for (uint i = 0; i < ints.length(); i++) nums[i].v = ints[i]; }\n";

asIScriptModule* SortModule()
{
  static asIScriptModule* module = [] {
    asIScriptModule* built = ScriptManager::GetInstance()->mEngine->GetModule("BenchSort", asGM_ALWAYS_CREATE);
    built->AddScriptSection("BenchSort", kSortScript);
    built->Build();
    return built;
  }();
  return module;
}

std::vector<int> Numbers(std::size_t count, Order order)
{
  std::vector<int> numbers(count);
  for (std::size_t i = 0; i < count; ++i)
    numbers[i] = static_cast<int>(count - i);
  if (order == kShuffled)
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(12345));
  return numbers;
}

double Seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double Run(asIScriptContext* context, const char* function)
{
  const auto start = std::chrono::steady_clock::now();
  context->Prepare(SortModule()->GetFunctionByDecl(function));
  context->Execute();
  return Seconds(std::chrono::steady_clock::now() - start);
}

// Args: element count, Order. The script's sort is the measured time; the
// std::sort of a copy of the same numbers runs after it, timed apart.
void SortBench(benchmark::State& state, const char* function)
{
  asIScriptModule* module = SortModule();
  auto* ints = static_cast<CScriptArray*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("ints")));
  const std::vector<int> numbers = Numbers(static_cast<std::size_t>(state.range(0)), Order(state.range(1)));
  asIScriptContext* context = ScriptManager::GetInstance()->mEngine->CreateContext();
  double scriptTotal = 0;
  double peerTotal = 0;
  bool sorted = true;
  for (auto _ : state)
  {
    ints->Resize(static_cast<asUINT>(numbers.size()));
    std::copy(numbers.begin(), numbers.end(), static_cast<int*>(ints->GetBuffer()));
    Run(context, "void Fill()");
    const double script = Run(context, function);
    state.SetIterationTime(script);
    scriptTotal += script;

    std::vector<int> peer = numbers;
    const auto start = std::chrono::steady_clock::now();
    std::sort(peer.begin(), peer.end());
    peerTotal += Seconds(std::chrono::steady_clock::now() - start);
    benchmark::DoNotOptimize(peer.data());
    sorted = sorted && std::is_sorted(static_cast<int*>(ints->GetBuffer()),
                                      static_cast<int*>(ints->GetBuffer()) + numbers.size());
  }
  context->Release();
  if (std::string(function) != "void SortNums()" && !sorted)
    state.SkipWithError("the script's sort left the numbers unsorted");
  state.counters["peer_ms"] = peerTotal * 1000.0 / static_cast<double>(state.iterations());
  state.counters["ratio"] = peerTotal > 0 ? scriptTotal / peerTotal : 0.0;
}

void BM_ScriptSortAsc(benchmark::State& state) { SortBench(state, "void SortAsc()"); }
BENCHMARK(BM_ScriptSortAsc)
    ->Args({200000, kReversed})
    ->Args({200000, kShuffled})
    ->Args({20000, kReversed})
    ->Args({20000, kShuffled})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScriptSortLess(benchmark::State& state) { SortBench(state, "void SortLess()"); }
BENCHMARK(BM_ScriptSortLess)
    ->Args({30000, kShuffled})
    ->Args({3000, kShuffled})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScriptSortOpCmp(benchmark::State& state) { SortBench(state, "void SortNums()"); }
BENCHMARK(BM_ScriptSortOpCmp)
    ->Args({30000, kShuffled})
    ->Args({3000, kShuffled})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace
