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
  chmod +x "$2/brivel"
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
    for (const char* script : {"play.sh", "build.sh"})
      fs::copy_file(source / script, root / "tools" / script);
    WriteScript(root / "tools" / "setup.sh", kFakeSetup);
    WriteScript(root / "bin" / "cmake", kFakeCmake);
    root = fs::canonical(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs play.sh headless from another directory; what was called, in order.
  std::string Run()
  {
    const fs::path record = root / "calls.txt";
    const std::string command = "cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u BRIVEL_FRAMES BRIVEL_JOBS=2 RECORD='" +
                                record.string() + "' PATH='" + (root / "bin").string() + ":/usr/bin:/bin' bash '" +
                                (root / "tools" / "play.sh").string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(record);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path root;
};

// The game needs neither the test programs nor the tools: only "brivel" is
// built before the first frame.
TEST_F(PlayScriptTest, SetsUpBuildsOnlyTheGameAndRunsItFromTheRoot)
{
  EXPECT_EQ(Run(),
            "setup\n"
            "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo\n"
            "cmake --build build --parallel 2 --target brivel\n"
            "game in " +
                root.string() + " frames=600\n");
}
}  // namespace
