#!/usr/bin/env bash
# Set up the machine and build into build/: the targets named (tools/play.sh
# builds only the game, "brivel"), or with none everything, tests included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/compiler_cache.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${BRIVEL_COMPILER_CACHE[@]}" >/dev/null
targets=()
if [ $# -gt 0 ]; then
  targets=(--target "$@")
fi
cmake --build build --parallel "${BRIVEL_JOBS:-$(nproc)}" "${targets[@]}"
