#pragma once
// The map-load benchmark's map is written by a fresh process of this program
// ("brivel_bench --write-map=N"), so that it is the same map whatever ran
// before in the benchmarking process: the map writer lists objects in the
// order of their addresses, and the ids of asset handles follow what the
// asset manager has loaded.

namespace benchmap
{

constexpr const char kWriteMapFlag[] = "--write-map=";

// In the child: writes the map of `objects` (the text after the flag) into
// the benchmark's folder; the process's exit code.
int RunWriterChild(const char* objects);

}  // namespace benchmap
