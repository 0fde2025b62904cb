// The game's first level, Start.xml: a camera, the ground and a player that
// walks and jumps. Build the levels with tools/levels.sh from the game's
// folder; each file levels/<Name>.cpp writes <Name>.xml.

#include "physics/CPhysics.h"
#include "render/CCamera.h"
#include "tools/LevelRegistry.h"

BRIVEL_LEVEL(level)
{
  // The camera sees x from -8 to 8 and y from -4.5 to 4.5.
  GameObject* camera = level.Object("Main Camera", 0, 0, -10);
  CCamera* lens = level.Add<CCamera>(camera);
  lens->mClearColor = Color(0.1f, 0.14f, 0.26f, 1.0f);
  level.AttachScript(camera, "Game.as");

  GameObject* ground = level.Object("Ground", 0, -3.5f, 0, 16, 1);
  level.Sprite(ground, "White.png", LevelBuilder::Paint(0.3f, 0.6f, 0.25f));
  level.Body(ground, 0.0f);  // mass 0: it stays where it is

  GameObject* player = level.Object("Player", 0, 0, 0);
  level.Sprite(player, "White.png", LevelBuilder::Paint(1.0f, 0.8f, 0.3f));
  level.Body(player, 1.0f);
  Script* controls = level.AttachScript(player, "Player.as");
  level.StoreValue(controls, "speed", "4");

  GameObject* title = level.Object("Title", -7.5f, 3.4f, -1);
  level.Text(title, "Arrows walk  Space jumps  Esc quits", 0.4f, Color(1.0f, 0.85f, 0.45f, 1.0f));

  level.Save();
}
