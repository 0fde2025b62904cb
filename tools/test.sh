#!/usr/bin/env bash
# Set up, build and run every test (by ctest, one process a test, then each
# test program whole, tools/run_whole.sh); then the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer (clang) in build-san/, the threaded code under
# ThreadSanitizer in build-tsan/ (tools/tsan.sh), and each fuzz target briefly
# in build-san/. Any failure, sanitizer report or fuzz crash fails the run.
#   BRIVEL_FUZZ_SECONDS  time per fuzz target (default 25)
#   BRIVEL_JOBS          build and test jobs at a time (default: the core count)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=${BRIVEL_JOBS:-$(nproc)}

bash tools/setup.sh
# Set-up and the script library's configure, in a scratch folder: foreign
# folders kept whole, damaged copies told, a build dir that outlives the cache.
bash tools/check_setup.sh
# One format for the whole tree (.clang-format at the root).
git ls-files '*.cpp' '*.h' '*.c' | grep -v '^fuzz/corpus/' | xargs clang-format --dry-run --Werror
echo "test: format check passed"
# Includes follow the folder order (platform -> core -> ... -> editor).
python3 tools/check_layers.py

bash tools/build.sh
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 300)
# Each test program again as one process, as a developer runs it.
bash tools/run_whole.sh build "$jobs"
echo "test: normal suite passed after $(($(date +%s) - start)) s"

# One sanitizer build serves the suite and the fuzz targets: every object
# carries libFuzzer's coverage hooks, only the fuzz targets link its main.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DBRIVEL_SANITIZE=ON -DBRIVEL_BUILD_FUZZ=ON >/dev/null
cmake --build build-san --parallel "$jobs"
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
bash tools/run_whole.sh build-san "$jobs"
echo "test: sanitizer suite passed after $(($(date +%s) - start)) s"

# The sample game itself under the sanitizers, headless, for a few hundred
# frames, then closed as a user would.
bash tools/run_headless.sh build-san 400
echo "test: sample game ran 400 frames under the sanitizers after $(($(date +%s) - start)) s"

bash tools/tsan.sh
echo "test: ThreadSanitizer stage passed after $(($(date +%s) - start)) s"

ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" bash tools/fuzz.sh -d build-san -t "${BRIVEL_FUZZ_SECONDS:-25}" -j "$jobs" anim config config_input effect map prefab script sound texture
echo "test: everything passed in $(($(date +%s) - start)) s"
