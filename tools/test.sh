#!/usr/bin/env bash
# Set up, build and run every test: the normal build's test programs, each
# run whole (tools/run_whole.sh), and the tests that run a tool; the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang) in
# build-san/, by ctest, one process a test; the sample game there; the
# threaded code under ThreadSanitizer in build-tsan/ (tools/tsan.sh); and
# each fuzz target briefly in build-san/. Any failure, sanitizer report or
# fuzz crash fails the run. Each stage says how long it took.
#
# The builds run beside the stages before them: the sanitizer build from the
# start, beside the normal build and suite; the thread-sanitizer build from the
# end of the normal build, beside the normal and sanitizer suites. The run then
# keeps the cores busy while a stage waits on its longest program or file, and
# on a machine shared with other work it holds its share of it.
#   BRIVEL_FUZZ_SECONDS  time per fuzz target (default 25)
#   BRIVEL_JOBS          build and test jobs at a time, per stage (default:
#                        the core count)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=${BRIVEL_JOBS:-$(nproc)}
logs=$(mktemp -d)
# A stage left running beside a failed one is stopped with the run.
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$logs"' EXIT

mark=$start
# Says that the stage just ended passed, how long it took and the run's time.
passed() {
  local now
  now=$(date +%s)
  echo "test: $1 passed in $((now - mark)) s ($((now - start)) s into the run)"
  mark=$now
}
# Runs a stage beside the next ones, its output kept in $logs/<name>.log.
beside() {
  local name=$1
  shift
  (
    began=$(date +%s)
    "$@" >"$logs/$name.log" 2>&1
    echo $(($(date +%s) - began)) >"$logs/$name.time"
  ) &
  echo $! >"$logs/$name.pid"
}
# Waits for a stage started by `beside`; a failed one shows its log's end.
finish() {
  local name=$1
  if ! wait "$(cat "$logs/$name.pid")"; then
    tail -n 150 "$logs/$name.log"
    echo "test: $name failed (log above)"
    exit 1
  fi
  echo "test: $name passed in $(cat "$logs/$name.time") s, beside the stages before ($(($(date +%s) - start)) s into the run)"
  mark=$(date +%s)
}

bash tools/setup.sh
passed "set-up"
# Set-up and the script library's configure, in a scratch folder: foreign
# folders kept whole, damaged copies told, a build dir that outlives the cache.
bash tools/check_setup.sh
# One format for the whole tree (.clang-format at the root).
git ls-files '*.cpp' '*.h' '*.c' | grep -v '^fuzz/corpus/' | xargs clang-format --dry-run --Werror
echo "test: format check passed"
# Includes follow the folder order (platform -> core -> ... -> editor).
python3 tools/check_layers.py
passed "set-up check, format and layering"

# Every build dir compiles through the compiler cache set-up installs
# (~/.cache/ccache): a later run compiles only what changed.
source tools/compiler_cache.sh

# One sanitizer build serves the suite and the fuzz targets: every object
# carries libFuzzer's coverage hooks, only the fuzz targets link its main.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${BRIVEL_COMPILER_CACHE[@]}" \
  -DBRIVEL_SANITIZE=ON -DBRIVEL_BUILD_FUZZ=ON >/dev/null
beside "sanitizer build" cmake --build build-san --parallel "$jobs"

bash tools/build.sh
passed "normal build"

# The thread-sanitizer stage's build; its tests run once the sanitizer suite
# is done.
beside "thread-sanitizer build" bash tools/tsan.sh --build-only

# Each test program as one process, as a developer runs it: the tests of a
# program share what the engine keeps for the whole process, so a test that
# leans on what another left behind fails here (the sanitizer suite below
# gives each test a process of its own). Then what is no test program's
# (ctest's tests that run a tool).
bash tools/run_whole.sh build "$jobs"
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 300 -LE program)
passed "normal suite"
finish "sanitizer build"

# strict_memcmp=0: memcmp is checked over the bytes it actually compares. The
# archive library's end-tag check compares our element name over the length of
# the name in the file, and stops at the first byte that differs (the name's
# terminator); a longer name in a broken file is not a read past our string.
# intercept_tls_get_addr=0: this runtime's hook on __tls_get_addr takes a
# dynamic TLS block that happens to start 16 bytes past a page boundary for one
# with the header old C libraries put before it, and reads the two words in
# front of it as the block's place and size. The leak check then scans that
# made-up range and its thread-suspending helper dies ("Tracer caught signal
# 11") after the test has passed. Where a block lands depends on the heap's
# layout, so the crash came and went with unrelated changes. Without the hook
# the leak check treats those blocks as the ordinary heap memory they are.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_init_order=1:check_initialization_order=1:strict_memcmp=0:intercept_tls_get_addr=0
# use_unaligned=1: AngelScript lays out its stack and script objects in 32-bit
# words, so a pointer it holds (a script member's array, a handle on the script
# stack) may sit at an address that is a multiple of 4 but not of 8. The leak
# check by default looks for pointers at multiples of 8 only, and reported
# memory such pointers still reach as leaked; it now looks at every 4 bytes.
export LSAN_OPTIONS=suppressions=$(pwd)/tools/lsan.supp:use_unaligned=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

(cd build-san && ctest --output-on-failure --parallel "$jobs" --timeout 600)
passed "sanitizer suite"

# The sample game itself under the sanitizers, headless, for a few hundred
# frames, then closed as a user would.
bash tools/run_headless.sh build-san 400
passed "sample game, 400 frames under the sanitizers,"

finish "thread-sanitizer build"
bash tools/tsan.sh --run-only
passed "thread-sanitizer tests and sample game"

ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" bash tools/fuzz.sh -d build-san -t "${BRIVEL_FUZZ_SECONDS:-25}" -j "$jobs" anim config config_input effect map prefab script sound texture
passed "fuzzing"
echo "test: everything passed in $(($(date +%s) - start)) s"
