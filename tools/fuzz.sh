#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build dir, each for a bounded time.
#   tools/fuzz.sh [-d build-dir] [-t seconds] [-j parallel] [target ...]
# Defaults: build-san, 25 s, one target at a time, every target of fuzz/.
# New inputs found are kept in build-dir/fuzz/found/<name>/ (the seed corpus
# in fuzz/corpus/<name>/ is only read); a crash leaves its input in
# build-dir/fuzz/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=build-san
seconds=25
parallel=1
while getopts "d:t:j:" opt; do
  case $opt in
    d) dir=$OPTARG ;;
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) echo "usage: $0 [-d build-dir] [-t seconds] [-j parallel] [target ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

dir=$(cd "$dir" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# intercept_tls_get_addr=0 for the reason tools/test.sh gives.
# fast_unwind_on_malloc=0: whole allocation stacks, which the leak
# suppressions of tools/lsan.supp match against.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_memcmp=0:intercept_tls_get_addr=0:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:use_unaligned=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target: its new inputs go to found/<name>/, its output to found/<name>.log.
# An input counts as hung after 120 s: far beyond what any input takes even
# under the sanitizers on a busy machine (the targets run side by side), so a
# report means an input that never finishes, not a slow machine.
run_one() {
  local name=$1
  local dirs=("found/$name")
  [ -d "$root/fuzz/corpus/$name" ] && dirs+=("$root/fuzz/corpus/$name")
  mkdir -p "$dir/fuzz/found/$name"
  (cd "$dir/fuzz" && "./${name}_fuzz" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2048 \
      -print_final_stats=1 "${dirs[@]}" > "found/$name.log" 2>&1)
}

status=0
names=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  if [ ! -x "$dir/fuzz/${name}_fuzz" ]; then
    echo "fuzz: $dir/fuzz/${name}_fuzz is not built" >&2
    status=1
    continue
  fi
  names+=("$name")
done

echo "fuzz: ${names[*]} for ${seconds} s each, $parallel at a time"
declare -A pids
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$name" &
  pids[$name]=$!
done
for name in "${names[@]}"; do
  log="$dir/fuzz/found/$name.log"
  if wait "${pids[$name]}"; then
    echo "fuzz: $name: $(grep -E '^stat::number_of_executed_units' "$log" | tr -s ' ' | cut -d' ' -f2) runs, no crash"
  else
    echo "fuzz: $name FAILED; the end of its log ($log):" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit $status
