#!/usr/bin/env bash
# The code that runs on more than one thread, under ThreadSanitizer (clang) in
# build-tsan/: the tests of the worker pool, the engine locks (the editor's
# among them, with a map load on another thread), the deferred-call queue, the
# asset scan and the log, the script watchdog (its thread stops the scripts
# the main thread runs: loops in calls, in code the library runs, after the
# close), then the sample game headless for a few hundred frames (its start-up
# scans the assets on a worker while the main thread loads; scripts run under
# the watchdog's thread). Any report, data race or lock-order inversion, fails
# the run. Called by tools/test.sh.
#   tools/tsan.sh [--build-only | --run-only]
#   BRIVEL_JOBS  build and test jobs at a time (default: the core count)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=${BRIVEL_JOBS:-$(nproc)}
build=1
run=1
case ${1:-} in
--build-only) run=0 ;;
--run-only) build=0 ;;
"") ;;
*)
  echo "usage: $0 [--build-only | --run-only]" >&2
  exit 2
  ;;
esac

# The tests this stage runs, as Suite.Test with * for any rest of the name:
# those of the code that hands work between threads. The pixel tests (the
# editor's snapshots here; the renderer's and the sample game's pictures live
# in programs not built here) are left out: they start no thread of the
# engine's own, only llvmpipe's, whose reports tools/tsan.supp drops, so here
# they would only add time.
selected=(
  'TaskManager.*' 'EngineLock.*' 'DeferredCallQueueTest.*' 'LogTest.*' 'LogFoldTest.*'
  'AssetCatalogueTest.*' 'AssetTypeTest.*'
  'EditorCommandsTest.SelectionIsWithheldWhileAnotherThreadLoadsAMap'
  'ReferenceThreadsTest.*'
  'ScriptCloseTest.*' 'ScriptCloseTimeTest.*' 'UnwatchedCodeTest.*' 'WatchdogStopTest.*' 'WatchdogGameTest.*'
  'ScriptSafetyTest.AnEndlessLoop*'
  'ReusedStorageTest.AlphasRowNodeAndEditorsLeaveBravoAlone'
  'ReusedStorageTest.NoValueEditorOfAlphasSoundWritesIntoTheControllerInItsBlock'
  'HierarchyMenuTest.TheGameInputIsOffAndLockThreeHeldWhileTheMenuIsOpen'
  'HierarchyMenuTest.ClicksAreIgnoredWhileAnotherThreadLoadsAMap'
)
# Only the files that hold them are built into the test programs (with their
# support files): the other folders' tests are single-threaded and already
# run in build/ and build-san/.
tests=""
files=()
programs=()
for item in "${selected[@]}"; do
  suite=${item%%.*}
  name=${item#*.}
  tests+="${tests:+|}^$suite\\.${name//\*/.*}\$"
  found=$(cd tests && grep -rlE --include='*Test.cpp' "^TEST(_F|_P)?\\($suite," . | sed 's|^\./||') || true
  if [ -z "$found" ]; then
    echo "tsan: no test file holds the suite $suite" >&2
    exit 1
  fi
  for file in $found; do
    [[ " ${files[*]} " == *" $file "* ]] && continue
    files+=("$file")
    case $file in
    core/startup/*) program=test_startup ;;
    *) program=test_${file%%/*} ;;
    esac
    [[ " ${programs[*]} " == *" $program "* ]] || programs+=("$program")
  done
done

if [ $build = 1 ]; then
  source tools/compiler_cache.sh
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DBRIVEL_TSAN=ON "${BRIVEL_COMPILER_CACHE[@]}" \
    "-DBRIVEL_TEST_FILES=$(IFS=';' && echo "${files[*]}")" >/dev/null
  cmake --build build-tsan --parallel "$jobs" --target "${programs[@]}" brivel
  echo "tsan: built ${#files[@]} test files of ${programs[*]} and the game after $(($(date +%s) - start)) s"
fi
[ $run = 1 ] || exit 0

# tools/tsan.supp holds only reports from inside libraries we do not build.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:history_size=4:suppressions=$(pwd)/tools/tsan.supp"

# A name that no longer matches (a test renamed) would drop out unseen.
# The list is read whole before it is searched: grep -q would stop reading at
# the first match and ctest, still writing, would end on a broken pipe.
for item in "${selected[@]}"; do
  pattern="^${item%%.*}\\.${item#*.}"
  listed=$(cd build-tsan && ctest -N -R "${pattern//\*/.*}\$")
  if ! grep -q '^ *Test *#' <<<"$listed"; then
    echo "tsan: no test of build-tsan is named $item" >&2
    exit 1
  fi
done
(cd build-tsan && ctest --output-on-failure --no-tests=error --parallel "$jobs" --timeout 600 -R "$tests")
echo "tsan: tests passed after $(($(date +%s) - start)) s"

# The sample game, as tools/test.sh runs it under the other sanitizers.
bash tools/run_headless.sh build-tsan 300
echo "tsan: sample game ran 300 frames; stage passed in $(($(date +%s) - start)) s"
