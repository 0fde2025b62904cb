#!/usr/bin/env bash
# Runs every test program of a build dir as one process, as a developer runs
# it (ctest gives each test a process of its own). Tests of one program share
# what the engine keeps for the whole process (the built script classes,
# each under its script's name), so a test that leans on another's leftovers,
# or reuses another's script name, fails here. Programs run side by side, each
# in the build dir with the headless drivers, as ctest runs them; a failing
# program's failed tests and the end of its log are shown.
#   tools/run_whole.sh build-dir [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
logs=$(mktemp -d)
programs=()
for program in "$build"/tests/test_*; do
  if [ -f "$program" ] && [ -x "$program" ]; then
    programs+=("$program")
  fi
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "run_whole: no test programs in $1"
  exit 1
fi

run_one() {
  local program=$1 log
  log="$logs/$(basename "$program").log"
  if (cd "$build" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    timeout 3600 "$program" >"$log" 2>&1); then
    echo "run_whole: $(basename "$program") passed as a whole"
  else
    grep -E '^\[  FAILED  \]' "$log" || true
    tail -n 60 "$log"
    echo "run_whole: $(basename "$program") failed as a whole (log above)"
    return 1
  fi
}
export -f run_one
export build logs

status=0
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || status=1
rm -rf "$logs"
exit $status
