// The sample game's first level, StartMap.xml: a slime to walk and jump, a
// monster falling in, one spinning, a stack of crates and a ball at rest, a
// spark fountain, the title, and a director that counts the level's time and
// the jumps down in the top right corner, then loads Level2.xml.
//
// A level file is a function that makes objects and saves them. A game of its
// own keeps its level files in its levels/ folder and builds them with
// tools/levels.sh from its folder (see docs/making-a-game.md, "Making a level"); the
// sample's are built with the engine into build/make_start_map.

#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "script/CStateMachineController.h"
#include "tools/LevelRegistry.h"
#include "tools/SampleScenery.h"

BRIVEL_LEVEL(level)
{
  sample::AddSkyAndCamera(level, Color(0.1f, 0.14f, 0.26f, 1.0f));
  sample::AddGround(level);
  sample::AddSparks(level, -6.3f);
  const int stack[] = {3};
  sample::AddCrates(level, 3.0f, stack, 1);
  sample::AddBall(level, 5.5f);

  // Greeter.as logs its frames; the monster drops from the sky onto the ground.
  GameObject* monster = level.Object("Monster", -1.0f, 2.8f, sample::kMonsterZ, 1.2f, 1.2f);
  level.Sprite(monster, "Monster.png");
  level.Body(monster, 1.0f);
  level.AttachScript(monster, "Greeter.as");

  // Spinner.as turns it; it has no body, so it floats, behind the world.
  GameObject* spinner = level.Object("Spinner", 0.8f, 1.0f, sample::kFloatingZ, 0.9f, 0.9f);
  level.Sprite(spinner, "Monster.png", Color(0.65f, 0.4f, 0.45f, 1.0f));
  level.AttachScript(spinner, "Spinner.as");

  sample::AddPlayer(level, -4.0f);
  sample::AddTitle(level, "Brivel");
  sample::AddFooter(level, "Arrows walk  Space jumps  Esc quits");

  // LevelDirector.as shows "Time 5  Jumps 0" on a state machine, right-aligned
  // to end here, plays its sound when the time is up and loads the next level.
  GameObject* director = level.Object("Director", sample::kTextRight, 3.7f, sample::kTextZ);
  level.Text(director, "", 0.5f, Color(0.75f, 0.85f, 1.0f, 1.0f));
  level.Add<CStateMachineController>(director);
  level.Sound(director, "Coin.ogg");
  level.AttachScript(director, "LevelDirector.as");

  level.Save();
}
