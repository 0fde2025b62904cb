#!/usr/bin/env bash
# Runs the sample game of a build dir headless for a number of frames (start
# map, scripts, the level change), then closes it as a user would. It runs in
# a scratch copy so the settings it saves stay out of the tree. On a failure
# (a sanitizer report ends the game with an error) it shows the log's end.
#   tools/run_headless.sh build-dir frames
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(cd "$1" && pwd)/brivel
frames=$2
game=$(mktemp -d)
cp -r Config.ini ConfigInput.ini StartMap.xml Level2.xml Assets "$game/"
if ! (cd "$game" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  BRIVEL_FRAMES="$frames" "$exe" >"$game/run.log" 2>&1); then
  tail -n 120 "$game/run.log"
  rm -rf "$game"
  echo "run_headless: the sample game of $1 failed (log above)"
  exit 1
fi
rm -rf "$game"
