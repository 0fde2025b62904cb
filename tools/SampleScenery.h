#pragma once
// The pieces the sample game's levels share: the sky and the camera, the
// ground, the player, the crates and the ball, a spark fountain, the title and
// the line of controls. Each makes its objects on the level it is given.

#include <string>

#include "objects/Color.h"

class GameObject;
class LevelBuilder;

namespace sample
{
// Where the ground's top lies; things standing on it rest at this height.
constexpr float kGroundTop = -3.2f;
// Text over the world stands at this z, well in front of it (z 0): the depth
// test here tells apart only depths about half a unit or more apart, and a
// transparent corner drawn first hides what is drawn behind it later.
constexpr float kTextZ = -2.0f;

// The camera (16 x 9 units of the world around the origin), the background in
// the sky's colour and a faint warm light in the top left corner. The camera
// also carries QuitKey.as: Escape closes the game.
void AddSkyAndCamera(LevelBuilder& level, Color sky);
// A static ground across the whole view with a strip of grass on top.
void AddGround(LevelBuilder& level);
// The player: an animated slime standing on the ground at x, with a body, a
// jump sound and PlayerController.as.
GameObject* AddPlayer(LevelBuilder& level, float x);
// Crates at rest on the ground: columns of the heights given, left to right
// from x, a little apart.
// They do not turn (inertia 0), so stacks stand.
void AddCrates(LevelBuilder& level, float x, const int* heights, int columns);
// A ball at rest on the ground at x; it rolls.
void AddBall(LevelBuilder& level, float x);
// A spark fountain standing on the ground at x.
void AddSparks(LevelBuilder& level, float x);
// The level's title in the top left corner.
void AddTitle(LevelBuilder& level, const std::string& text);
// A line of text along the bottom of the view, on the ground.
void AddFooter(LevelBuilder& level, const std::string& text);
}  // namespace sample
