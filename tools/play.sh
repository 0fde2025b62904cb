#!/usr/bin/env bash
# Set up, build and run the sample game (working directory: the repository root,
# which holds Config.ini, ConfigInput.ini and Assets/).
set -euo pipefail
cd "$(dirname "$0")/.."
# The game alone: the test programs are built by tools/test.sh.
bash tools/build.sh brivel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${BRIVEL_FRAMES:-}" ]; then
  export BRIVEL_FRAMES=600
  echo "play: no display found; running headless and closing the window after $BRIVEL_FRAMES frames"
fi
exec ./build/brivel
