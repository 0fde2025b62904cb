// Colouring a 20,000-line script: the engine's AngelScript tokeniser and, on
// the same document, JUCE's own C++ tokeniser as the peer. Both walk the
// text token by token through the same code-document iterator, as the code
// editor does; the counters show tokens per pass and heap allocations per
// pass (the keyword tests allocate nothing).
#include <benchmark/benchmark.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "bench/BenchAllocations.h"
#include "editor/AngelScriptCodeTokeniser.h"
#include "objects/ComponentRegistry.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"

namespace
{
constexpr int kLines = 20000;

// The sample game's scripts, repeated whole until the text has 20,000 lines.
const juce::CodeDocument& ScriptDocument()
{
  static const std::unique_ptr<juce::CodeDocument> document = [] {
    std::string samples;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts"))
    {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      samples += text.str();
      if (!samples.empty() && samples.back() != '\n')
        samples += '\n';
    }
    std::string all;
    int lines = 0;
    while (lines < kLines)
      for (char c : samples)
      {
        all += c;
        if (c == '\n' && ++lines == kLines)
          break;
      }
    auto doc = std::make_unique<juce::CodeDocument>();
    doc->replaceAllContent(juce::String::fromUTF8(all.c_str()));
    return doc;
  }();
  return *document;
}

std::unique_ptr<juce::CodeTokeniser> MakeTokeniser(bool engine)
{
  if (!engine)
    return std::make_unique<juce::CPlusPlusCodeTokeniser>();
  // The keyword groups take the registered component and type names.
  if (ComponentRegistry::count == 0)
    RegisterEngineComponents();
  return std::make_unique<AngelScriptCodeTokeniser>();
}

void BM_Tokenise(benchmark::State& state, bool engine)
{
  const juce::CodeDocument& document = ScriptDocument();
  const std::unique_ptr<juce::CodeTokeniser> tokeniser = MakeTokeniser(engine);
  long tokens = 0, keywords = 0, allocations = 0;
  for (auto _ : state)
  {
    const long allocationsBefore = benchalloc::Count();
    juce::CodeDocument::Iterator it(document);
    tokens = keywords = 0;
    for (;;)
    {
      const int start = it.getPosition();
      const int type = tokeniser->readNextToken(it);
      if (it.getPosition() == start)
        break;
      ++tokens;
      keywords += type == 2;  // the keyword type of both schemes
    }
    allocations += benchalloc::Count() - allocationsBefore;
    benchmark::DoNotOptimize(tokens);
  }
  state.counters["lines"] = document.getNumLines();
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["keywords"] = static_cast<double>(keywords);
  state.counters["allocs/pass"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * tokens);
}
BENCHMARK_CAPTURE(BM_Tokenise, angelscript, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenise, juce_cpp_peer, false)->Unit(benchmark::kMillisecond);
}  // namespace
