// The sample game's second level, Level2.xml, which the first one loads when
// its time is up: dusk, a pyramid of crates, the ball, the player and the
// sparks; no director, so it lasts until Escape.

#include "objects/GameObject.h"
#include "tools/LevelRegistry.h"
#include "tools/SampleScenery.h"

BRIVEL_LEVEL(level)
{
  sample::AddSkyAndCamera(level, Color(0.2f, 0.12f, 0.24f, 1.0f));
  sample::AddGround(level);
  sample::AddSparks(level, 6.3f);
  const int pyramid[] = {1, 2, 3, 2, 1};
  sample::AddCrates(level, -0.5f, pyramid, 5);
  sample::AddBall(level, -2.5f);
  sample::AddPlayer(level, -5.0f);
  sample::AddTitle(level, "Level 2");
  sample::AddFooter(level, "Well played!  Esc quits");
  level.Save();
}
