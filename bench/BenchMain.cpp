// The benchmark program's entry: Google Benchmark, or one start-up path or
// the map-load benchmark's map writer when started as a child.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/BenchTemp.h"
#include "bench/DrawCheck.h"
#include "bench/MapWriterChild.h"
#include "bench/StartupChild.h"
#include "core/startup/EngineHooks.h"

int main(int argc, char** argv)
{
  InstallEngineHooks();
  constexpr const char kChildFlag[] = "--startup-child=";
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, sizeof(kChildFlag) - 1) == 0)
    return startup::RunChild(argv[1] + sizeof(kChildFlag) - 1);
  constexpr size_t kMapFlagLength = sizeof(benchmap::kWriteMapFlag) - 1;
  if (argc == 2 && std::strncmp(argv[1], benchmap::kWriteMapFlag, kMapFlagLength) == 0)
    return benchmap::RunWriterChild(argv[1] + kMapFlagLength);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The maps and scripts the benchmarks wrote go with the run.
  benchtemp::RemoveFolder();
  // A rendering benchmark that drew nothing fails the whole run.
  return benchcheck::gFailed ? 1 : 0;
}
