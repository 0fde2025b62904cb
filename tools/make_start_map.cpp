// A level tool: the level tool's runner (tools/LevelTool.h) with the level
// files of one game compiled in. The build says whose: BRIVEL_GAME_FOLDER is
// the game's folder, BRIVEL_LEVELS_FOLDER the folder of its level files.
//
//   ./build/make_start_map                   the sample game, from the repository root
//   cd ~/MyGame && ~/brivel/tools/levels.sh  a game of its own, from its folder

#include "tools/LevelTool.h"

int main(int argc, char** argv)
{
  return RunLevelTool(argc, argv, LevelToolGame{BRIVEL_GAME_FOLDER, BRIVEL_LEVELS_FOLDER, BRIVEL_LEVELS_SCRIPT});
}
