// The benchmark program's entry: Google Benchmark, or one start-up path when
// started as a child by a start-up benchmark.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/DrawCheck.h"
#include "bench/StartupChild.h"
#include "core/startup/EngineHooks.h"

int main(int argc, char** argv)
{
  InstallEngineHooks();
  constexpr const char kChildFlag[] = "--startup-child=";
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, sizeof(kChildFlag) - 1) == 0)
    return startup::RunChild(argv[1] + sizeof(kChildFlag) - 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A rendering benchmark that drew nothing fails the whole run.
  return benchcheck::gFailed ? 1 : 0;
}
