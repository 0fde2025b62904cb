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
// Text over the world stands at this z, well in front of it (z 0).
constexpr float kTextZ = -2.0f;
// Right-aligned text ends here; the title starts as far from the left edge.
constexpr float kTextRight = 7.5f;

// The layers of the world's sprites. A sprite writes depth where it is
// see-through too, so of two overlapping sprites at one z the one drawn first
// hides the other behind its transparent corners (the player pushing the ball
// into a crate, the ball rolling against one). Each see-through kind stands on
// a z of its own: the nearer one is drawn later and its corners blend over the
// farther. The layers stay within a few hundredths of each other because the
// ball's contact test measures in three dimensions: a body that far apart in z
// still meets the ball (its radius shrinks by less than 0.001).
constexpr float kWorldZ = 0.0f;      // the ground and the crates, opaque
constexpr float kBallZ = -0.01f;     // in front of the crates
constexpr float kMonsterZ = -0.02f;  // in front of the ball
constexpr float kPlayerZ = -0.03f;   // in front of all of them
constexpr float kFloatingZ = 1.0f;   // sprites without a body, behind the world
// Particles are drawn after every sprite, so behind a see-through corner they
// would be cut as a sprite is: the sparks stand in front of all the layers.
constexpr float kSparksZ = -0.5f;

// The camera (16 x 9 units of the world around the origin), the background in
// the sky's colour and a faint warm light in the top left corner. The camera
// also carries QuitKey.as: Escape closes the game.
void AddSkyAndCamera(LevelBuilder& level, Color sky);
// A static ground across the whole view with a strip of grass on top.
void AddGround(LevelBuilder& level);
// The player: an animated slime standing on the ground at x, with a body, a
// jump sound and PlayerController.as. Its body has no friction: the script
// walks it, and a friction of its own would let any body beside it (a crate it
// pushes) brake its jump.
GameObject* AddPlayer(LevelBuilder& level, float x);
// Crates at rest on the ground: columns of the heights given, left to right
// from x, a little apart.
// They do not turn (inertia 0), so stacks stand, and they have no friction, so
// the player jumping or landing beside or on one does not drag it along.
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
