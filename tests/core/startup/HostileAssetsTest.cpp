// The sample game started headless with one of its assets replaced by a pipe
// or a link to /dev/zero, or with an engine file missing: each ends in one log
// line that names the file and the reason, and the game runs its frames and
// exits with 0 instead of hanging on the pipe or reading the device for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "HeadlessGame.h"

namespace
{
namespace fs = std::filesystem;

class HostileAssetsTest : public SampleMapGame
{
public:
  std::string RunChecked() { return SampleMapGame::RunChecked(10); }
  // Puts the sample's file back after a case replaced or removed it.
  void Restore(const std::string& file)
  {
    fs::remove(dir / file);
    fs::copy(fs::path(BRIVEL_SOURCE_DIR) / file, dir / file);
  }
};

TEST_F(HostileAssetsTest, APipeOrADeviceAsAnAssetIsRefusedWithItsReason)
{
  const std::string notRegular = "not a regular file";
  struct
  {
    const char* file;
    std::string told;
  } assets[] = {
      {"Assets/Sounds/Jump.ogg",
       "] Could not load sound \"Assets/Sounds/Jump.ogg\": " + notRegular + "; it stays silent\n"},
      {"Assets/Textures/Crate.png", "] Texture Assets/Textures/Crate.png could not be loaded (" + notRegular +
                                        "); showing Assets/Textures/Monster.png instead\n"},
      {"Assets/Shaders/debug.fx", "] Shader: the effect \"Assets/Shaders/debug.fx\" could not be made (" + notRegular +
                                      "); nothing is drawn with it\n"},
      {"Assets/Textures/Monster.png", "] The fallback image Assets/Textures/Monster.png cannot be read in " +
                                          fs::canonical(dir).string() + " (" + notRegular +
                                          "); the texture stays blank\n"},
  };
  for (const auto& asset : assets)
    for (bool pipe : {true, false})
    {
      SCOPED_TRACE(std::string(asset.file) + (pipe ? " as a pipe" : " as a link to /dev/zero"));
      if (pipe)
        MakeFifo(dir / asset.file);
      else
        LinkToZero(dir / asset.file);
      const std::string output = RunChecked();
      // The fallback image is asked for by every texture that falls back.
      if (std::string(asset.file) == "Assets/Textures/Monster.png")
        EXPECT_GE(CountOf(output, asset.told), 1) << output;
      else
        EXPECT_EQ(CountOf(output, asset.told), 1) << output;
      Restore(asset.file);
    }
}

TEST_F(HostileAssetsTest, AMissingEngineFileIsNamedWithTheFolderLookedIn)
{
  const std::string where = " not found in " + fs::canonical(dir).string() + " nor in its Assets/ folders";
  struct
  {
    const char* file;
    std::string told;
  } files[] = {
      {"Assets/Shaders/QuarnColor.fx", "] Shader: the effect \"QuarnColor.fx\" could not be made (" + where.substr(1) +
                                           "); nothing is drawn with it\n"},
      {"Assets/Shaders/PostProcessShader.fx", "] Shader: the effect \"PostProcessShader.fx\" could not be made (" +
                                                  where.substr(1) + "); nothing is drawn with it\n"},
      {"Assets/Shaders/debug.fx",
       "] Shader: the effect \"debug.fx\" could not be made (" + where.substr(1) + "); nothing is drawn with it\n"},
      {"Assets/EditorAssets/EditorFont.png",
       "] Texture Assets/EditorAssets/EditorFont.png" + where + "; showing Assets/Textures/Monster.png instead\n"},
      {"Assets/Textures/Monster.png", "] The fallback image Assets/Textures/Monster.png cannot be read in " +
                                          fs::canonical(dir).string() +
                                          " (No such file or directory); the texture stays blank\n"},
  };
  for (const auto& missing : files)
  {
    SCOPED_TRACE(missing.file);
    fs::remove(dir / missing.file);
    const std::string output = RunChecked();
    EXPECT_GE(CountOf(output, missing.told), 1) << output;
    EXPECT_EQ(CountOf(output, "\"(no file found)\""), 0) << output;
    EXPECT_EQ(CountOf(output, "] : error"), 0) << output;
    Restore(missing.file);
  }
}
}  // namespace

namespace
{
// A script asking for a window far larger than any screen gets the screen's
// size less a pixel, as Config.ini does, and the renderer's buffers are made.
TEST_F(HostileAssetsTest, AResolutionLargerThanTheScreenFallsBackToTheScreen)
{
  WriteScript("Huge.as",
              "void OnStart()\n{\n  ChangeResolution(100000, 100000);\n}\nvoid OnUpdate()\n{\n}\n"
              "void OnEnd()\n{\n}\n");
  WriteScriptedMap("Huge.xml", {"Huge.as"});
  const std::string output = RunChecked();
  EXPECT_EQ(CountOf(output, "ChangeResolution: 100000 x 100000 is larger than the screen, using "), 1) << output;
  EXPECT_EQ(CountOf(output, "failed"), 0) << output;
}
}  // namespace
