#!/usr/bin/env bash
# Builds the level tool of the game in the current folder and runs it there:
# the game's level files, levels/<Name>.cpp, compiled with the engine's
# libraries into build-levels/make_start_map, which writes <Name>.xml (and the
# prefabs the levels make) into the game's folder, every file or, when a level
# fails or the tool is stopped (Ctrl-C), none. The tool runs under this
# script's name, which its lines start with, as this script's own do.
# Arguments go to the tool:
#   cd ~/MyGame && ~/brivel/tools/levels.sh            every level of the game
#   cd ~/MyGame && ~/brivel/tools/levels.sh Cave       only Cave.xml
# The engine's libraries come from its build folder (build/ beside tools/, or
# BRIVEL_BUILD), which is brought up to date first unless
# BRIVEL_ENGINE_BUILT=1 says it is. Both builds run BRIVEL_JOBS compile jobs
# at a time (default: the core count), as tools/build.sh does.
set -euo pipefail
engine=$(cd "$(dirname "$0")/.." && pwd)
game=$(pwd -P)
engine_build=${BRIVEL_BUILD:-$engine/build}
tool_build=$game/build-levels
jobs=${BRIVEL_JOBS:-$(nproc)}

fail() {
  echo "levels.sh: $*" >&2
  exit 1
}

shopt -s nullglob
sources=("$game"/levels/*.cpp)
[ ${#sources[@]} -gt 0 ] || fail "no level files in $game/levels/ (a game's levels are levels/<Name>.cpp in its folder; run this from the game's folder)"
[ "$game" != "$(cd "$engine" && pwd -P)" ] || fail "the sample game's levels are built with the engine: cmake --build build --target make_start_map && ./build/make_start_map"
[ -f "$engine_build/CMakeCache.txt" ] || fail "no engine build in $engine_build: build the engine first (bash $engine/tools/build.sh brivel)"

if [ "${BRIVEL_ENGINE_BUILT:-0}" != 1 ]; then
  cmake --build "$engine_build" --parallel "$jobs" --target brivel_level_tool brivel >/dev/null || fail "the engine in $engine_build does not build (run cmake --build $engine_build to see why)"
fi
settings=$engine_build/GameLevelTool.cmake
[ -f "$settings" ] || fail "$engine_build has no GameLevelTool.cmake: configure it again (cmake -S $engine -B $engine_build)"

# Configured once for an engine build's settings; again when they change
# (another engine build, a sanitizer build) or the folders moved.
log=$tool_build/build.log
if [ ! -f "$tool_build/CMakeCache.txt" ] || ! cmp -s "$settings" "$tool_build/GameLevelTool.cmake" ||
  ! grep -qxF "BRIVEL_GAME_DIR:PATH=$game" "$tool_build/CMakeCache.txt"; then
  rm -rf "$tool_build"
  mkdir -p "$tool_build"
  cmake -C "$settings" -S "$engine" -B "$tool_build" -G Ninja -DBRIVEL_GAME_DIR="$game" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "could not configure $tool_build (the lines above say why)"; }
  cp "$settings" "$tool_build/GameLevelTool.cmake"
fi
# The build looks for new level files each time it runs.
cmake --build "$tool_build" --parallel "$jobs" --target make_start_map >"$log" 2>&1 ||
  { cat "$log" >&2; fail "the levels do not build (the lines above say why)"; }
# What the compiler warned of in the game's level files.
grep -A2 "warning:" "$log" >&2 || true
exec -a "$(basename "$0")" "$tool_build/make_start_map" "$@"
