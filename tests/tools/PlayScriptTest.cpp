#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Stand-ins that write down how they were called, in the file $RECORD. The
// build step leaves a game behind that writes where it runs and how long.
const char* const kFakeSetup = "echo setup >> \"$RECORD\"\n";
const char* const kFakeCmake = R"(#!/bin/sh
echo "cmake $*" >> "$RECORD"
if [ "$1" = --build ]; then
  mkdir -p "$2"
  printf '#!/bin/sh\necho "game in $(pwd) frames=$BRIVEL_FRAMES" >> "$RECORD"\n' > "$2/brivel"
  printf '#!/bin/sh\necho "levels in $PWD" >> "$RECORD"\n' > "$2/make_start_map"
  chmod +x "$2/brivel" "$2/make_start_map"
fi
)";

void WriteScript(const fs::path& file, const char* text)
{
  std::ofstream(file) << text;
  fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

// tools/play.sh run from a copy of the tools folder with the stand-ins above.
class PlayScriptTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    root = fs::temp_directory_path() / ("brivel_play_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tools");
    fs::create_directories(root / "bin");
    const fs::path source = fs::path(BRIVEL_SOURCE_DIR) / "tools";
    for (const char* script : {"play.sh", "build.sh", "compiler_cache.sh", "levels.sh", "new-game.sh"})
      fs::copy_file(source / script, root / "tools" / script);
    fs::copy(source / "new-game", root / "tools" / "new-game", fs::copy_options::recursive);
    fs::copy(source / ".." / "Assets", root / "Assets", fs::copy_options::recursive);
    WriteScript(root / "tools" / "setup.sh", kFakeSetup);
    WriteScript(root / "bin" / "cmake", kFakeCmake);
    // Found whether or not the machine has the compiler cache: builds go
    // through it wherever it is installed.
    WriteScript(root / "bin" / "ccache", "#!/bin/sh\nexit 0\n");
    root = fs::canonical(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs a script of tools/ headless from `from`, its variables before it;
  // what was called, in order.
  std::string Run(const std::string& script = "play.sh", const std::string& from = "/",
                  const std::string& variables = "", const std::string& args = "")
  {
    const fs::path record = root / "calls.txt";
    const std::string command =
        "cd '" + from + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u BRIVEL_FRAMES -u CMAKE_CXX_COMPILER_LAUNCHER " +
        variables + " BRIVEL_JOBS=2 RECORD='" + record.string() + "' PATH='" + (root / "bin").string() +
        ":/usr/bin:/bin' bash '" + (root / "tools" / script).string() + "' " + args + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(record);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path root;
};

// The game needs neither the test programs nor the tools: only "brivel" is
// built before the first frame, through the compiler cache.
TEST_F(PlayScriptTest, SetsUpBuildsOnlyTheGameAndRunsItFromTheRoot)
{
  EXPECT_EQ(Run(),
            "setup\n"
            "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER_LAUNCHER=ccache "
            "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache\n"
            "cmake --build build --parallel 2 --target brivel\n"
            "game in " +
                root.string() + " frames=600\n");
}

// levels.sh builds the engine and then the game's own level tool, each with
// BRIVEL_JOBS jobs, and runs the tool in the game's folder.
TEST_F(PlayScriptTest, LevelsBuildsWithTheJobsAsked)
{
  const fs::path engineBuild = root / "build";
  const fs::path game = root / "game";
  fs::create_directories(engineBuild);
  fs::create_directories(game / "levels");
  std::ofstream(engineBuild / "CMakeCache.txt") << "";
  std::ofstream(engineBuild / "GameLevelTool.cmake") << "";
  std::ofstream(game / "levels" / "Start.cpp") << "";
  const std::string tool = (game / "build-levels").string();
  EXPECT_EQ(Run("levels.sh", game.string()),
            "cmake --build " + engineBuild.string() + " --parallel 2 --target brivel_level_tool brivel\n" +
                "cmake -C " + engineBuild.string() + "/GameLevelTool.cmake -S " + root.string() + " -B " + tool +
                " -G Ninja -DBRIVEL_GAME_DIR=" + game.string() + "\n" + "cmake --build " + tool +
                " --parallel 2 --target make_start_map\n" + "levels in " + game.string() + "\n");
}
// new-game.sh builds the engine (setup, configure, the game and its level
// library) with BRIVEL_JOBS jobs before it builds the new game's first level.
TEST_F(PlayScriptTest, NewGameBuildsTheEngineWithTheJobsAsked)
{
  const fs::path game = fs::temp_directory_path() / ("brivel_new_game_" + std::to_string(::getpid()));
  fs::remove_all(game);
  fs::create_directories(root / "build");
  std::ofstream(root / "build" / "CMakeCache.txt") << "";
  std::ofstream(root / "build" / "GameLevelTool.cmake") << "";
  const std::string calls = Run("new-game.sh", "/", "", "'" + game.string() + "'");
  const std::string build = (root / "build").string();
  EXPECT_EQ(calls,
            "setup\n"
            "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER_LAUNCHER=ccache "
            "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache\n"
            "cmake --build build --parallel 2 --target brivel brivel_level_tool\n"
            "cmake -C " +
                build + "/GameLevelTool.cmake -S " + root.string() + " -B " + game.string() +
                "/build-levels -G Ninja -DBRIVEL_GAME_DIR=" + game.string() + "\n" + "cmake --build " + game.string() +
                "/build-levels --parallel 2 --target make_start_map\n" + "levels in " + game.string() + "\n");
  fs::remove_all(game);
}
}  // namespace
