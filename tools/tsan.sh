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
#   BRIVEL_JOBS  build and test jobs at a time (default: the core count)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=${BRIVEL_JOBS:-$(nproc)}

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DBRIVEL_TSAN=ON >/dev/null
# Only the test programs these tests are in, and the game: the other folders'
# tests are single-threaded and already run in build/ and build-san/.
cmake --build build-tsan --parallel "$jobs" --target test_core test_services test_editor test_script brivel
echo "tsan: built after $(($(date +%s) - start)) s"

# tools/tsan.supp holds only reports from inside libraries we do not build.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:history_size=4:suppressions=$(pwd)/tools/tsan.supp"

# The tests are picked by name: those of the code that hands work between
# threads. The pixel tests (the editor's snapshots here; the renderer's and the
# sample game's pictures live in programs not built here) are left out: they
# start no thread of the engine's own, only llvmpipe's, whose reports
# tools/tsan.supp drops, so here they would only add time.
tests='^(TaskManager|EngineLock|DeferredCallQueueTest|LogTest|LogFoldTest|AssetCatalogueTest|AssetTypeTest)\.'
tests+='|^EditorCommandsTest\.SelectionIsWithheldWhileAnotherThreadLoadsAMap$'
tests+='|^ReferenceThreadsTest\.'
tests+='|^(ScriptCloseTest|ScriptCloseTimeTest|UnwatchedCodeTest|WatchdogStopTest|WatchdogGameTest)\.|^ScriptSafetyTest\.AnEndlessLoop'
tests+='|^ReusedStorageTest\.(AlphasRowNodeAndEditorsLeaveBravoAlone|NoValueEditorOfAlphasSoundWritesIntoTheControllerInItsBlock)$'
tests+='|^HierarchyMenuTest\.(TheGameInputIsOffAndLockThreeHeldWhileTheMenuIsOpen|ClicksAreIgnoredWhileAnotherThreadLoadsAMap)$'
(cd build-tsan && ctest --output-on-failure --no-tests=error --parallel "$jobs" --timeout 600 -R "$tests")
echo "tsan: tests passed after $(($(date +%s) - start)) s"

# The sample game, as tools/test.sh runs it under the other sanitizers.
bash tools/run_headless.sh build-tsan 300
echo "tsan: sample game ran 300 frames; stage passed in $(($(date +%s) - start)) s"
