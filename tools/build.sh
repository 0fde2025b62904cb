#!/usr/bin/env bash
# Set up the machine and build everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "${BRIVEL_JOBS:-$(nproc)}"
