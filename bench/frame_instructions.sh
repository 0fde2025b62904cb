#!/usr/bin/env bash
# Main-thread instructions per frame of the engine and its peers, counted by
# callgrind (valgrind), which noise on a shared machine does not move:
#   bench/frame_instructions.sh [path/to/brivel_bench] [N ...]
# Each benchmark runs alone under callgrind (one process per row). A frame is
# one call of the function named below: its instructions on the thread that
# called it, the main thread (Mesa's rasteriser threads are not counted), over
# the timed frames only (the first frame, which builds the driver's programs,
# and the check frame after the loop go through other functions). Only that
# function is measured (--toggle-collect): otherwise callgrind may add what
# other threads ran while the main thread was inside it. Frames are the calls
# into that function: callgrind counts the calls deeper down even while it
# does not collect, so they include the untimed frames. The last column is
# the cost of each extra sprite between the two largest N given,
# (I(N2) - I(N1)) / (N2 - N1), so a frame's fixed cost drops out.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build-bench/bench/brivel_bench}
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1 1000 10000)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# benchmark name : the function a timed frame is
rows=("BM_Frame:EngineFrame" "BM_PeerSdlRenderer:SdlRendererFrame" "BM_PeerGlCameraPath:GlPeerFrame"
  "BM_PeerGlCameraPathDepth:GlPeerFrame")

per_frame() {  # callgrind file, function: instructions per call
  python3 - "$1" "$2" <<'EOF'
import re, sys
path, fn = sys.argv[1], sys.argv[2]
named = re.compile(r"(^|::)" + re.escape(fn) + r"\(")
calls = cost = 0
want = pending = False
with open(path) as f:
    for line in f:
        if line.startswith("cfn="):
            want = named.search(line[4:].strip()) is not None
        elif line.startswith("calls="):
            pending = want
            if want:
                calls += int(line.split("=")[1].split()[0])
        elif pending:
            cost += int(line.split()[1])
            pending = False
print(f"{cost / calls:.0f}" if calls else "nan")
EOF
}

printf '%-22s' "benchmark"
for n in "${sizes[@]}"; do printf '%14s' "N=$n"; done
printf '%18s\n' "per extra sprite"
for row in "${rows[@]}"; do
  name=${row%%:*}
  fn=${row##*:}
  values=()
  for n in "${sizes[@]}"; do
    file="$out/$name.$n.out"
    valgrind --tool=callgrind --compress-strings=no --compress-pos=no --toggle-collect="*$fn(*" \
      --callgrind-out-file="$file" \
      "$bench" --benchmark_filter="^$name/$n\$" --benchmark_min_time=2 >"$out/$name.$n.log" 2>&1 ||
      { echo "$name/$n failed, see:"; tail -5 "$out/$name.$n.log"; exit 1; }
    values+=("$(per_frame "$file" "$fn")")
  done
  printf '%-22s' "$name"
  for v in "${values[@]}"; do printf '%14s' "$v"; done
  last=$((${#sizes[@]} - 1))
  prev=$((last > 0 ? last - 1 : 0))
  python3 -c "import sys; a,b,m,n=map(float,sys.argv[1:5]); print(f'{(b-a)/(n-m) if n>m else float(\"nan\"):18.0f}')" \
    "${values[$prev]}" "${values[$last]}" "${sizes[$prev]}" "${sizes[$last]}"
done
