#!/usr/bin/env bash
# Makes a new game folder, outside the engine, that runs at once:
#   ~/brivel/tools/new-game.sh ~/MyGame
# It holds the engine's files every game needs (the effects, the font atlas,
# the fallback image, the script prologue and the editor's new-script
# template), Config.ini and ConfigInput.ini, a first level levels/Start.cpp
# with its scripts, and Start.xml, built from that level with the game's own
# level tool (tools/levels.sh). An existing folder that is not empty is
# refused: nothing of the user's is ever overwritten.
# The engine is built first (build/ beside tools/, or BRIVEL_BUILD), with
# BRIVEL_JOBS compile jobs at a time (default: the core count), unless
# BRIVEL_ENGINE_BUILT=1 says it is built.
set -euo pipefail
engine=$(cd "$(dirname "$0")/.." && pwd -P)
template=$engine/tools/new-game
engine_build=${BRIVEL_BUILD:-$engine/build}

fail() {
  echo "new-game.sh: $*" >&2
  exit 1
}

[ $# -eq 1 ] && [ -n "$1" ] || fail "usage: $0 <folder> (the folder of the new game; made when it does not exist)"
target=$1
if [ -e "$target" ] || [ -L "$target" ]; then
  [ -d "$target" ] || fail "$target is there and is not a folder"
  [ -z "$(ls -A "$target")" ] || fail "$target is not empty: give a new folder (nothing in an existing one is overwritten)"
fi
game=$(realpath -m "$target")
case "$game/" in
  "$engine"/*) fail "$game lies inside the engine ($engine): a game folder lies outside it" ;;
esac
mkdir -p "$game"

if [ "${BRIVEL_ENGINE_BUILT:-0}" != 1 ]; then
  if [ -n "${BRIVEL_BUILD:-}" ]; then
    cmake --build "$engine_build" --parallel "${BRIVEL_JOBS:-$(nproc)}" --target brivel brivel_level_tool
  else
    echo "new-game: building the engine in $engine_build (the first build takes a while)"
    bash "$engine/tools/build.sh" brivel brivel_level_tool
  fi
fi
[ -x "$engine_build/brivel" ] || fail "no engine in $engine_build: build it first (bash $engine/tools/build.sh brivel)"

# The engine's own files, as the game reads them from its Assets/.
mkdir -p "$game"/Assets/{Shaders,EditorAssets,Textures,Scripts,Sounds,Prefabs}
cp "$engine"/Assets/Shaders/*.fx "$game/Assets/Shaders/"
cp "$engine"/Assets/EditorAssets/* "$game/Assets/EditorAssets/"
cp "$engine/Assets/Textures/Monster.png" "$engine/Assets/Textures/White.png" "$game/Assets/Textures/"
cp "$engine/Assets/Scripts/_ASRegistrations_.as" "$engine/Assets/Scripts/TemplateScript.as" "$game/Assets/Scripts/"
# The game's own start: settings, a level and its scripts.
cp -R "$template"/. "$game/"

(cd "$game" && BRIVEL_ENGINE_BUILT=1 BRIVEL_BUILD="$engine_build" bash "$engine/tools/levels.sh") ||
  fail "the first level of $game did not build (the lines above say why)"

cat <<EOF
new-game: made the game in $game
  Run it:           cd '$game' && '$engine_build/brivel'
  Headless:         cd '$game' && BRIVEL_FRAMES=600 '$engine_build/brivel'
  Change a level:   edit levels/Start.cpp, then run '$engine/tools/levels.sh' in '$game'
  Scripts:          Assets/Scripts/ (Game.as on the camera, Player.as on the player)
EOF
