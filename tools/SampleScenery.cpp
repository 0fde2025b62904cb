#include "tools/SampleScenery.h"

#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CLight.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "tools/LevelBuilder.h"

namespace sample
{
namespace
{
// The camera sees x from -8 to 8 and y from -4.5 to 4.5; text keeps this far
// from the edges.
constexpr float kLeft = -kTextRight;
constexpr float kTitleSize = 0.9f;
constexpr float kFooterSize = 0.3f;
}  // namespace

void AddSkyAndCamera(LevelBuilder& level, Color sky)
{
  GameObject* camera = level.Object("Main Camera", 0, 0, -10);
  CCamera* lens = level.Add<CCamera>(camera);
  lens->mClearColor = sky;
  lens->UpdateProjection(16.0f / 9.0f);  // no window here; the engine sets it again on load
  level.AttachScript(camera, "QuitKey.as");

  GameObject* background = level.Object("Background", 0, 0, 40);
  level.Add<CBackground>(background);
  level.Sprite(background, "White.png", LevelBuilder::Paint(sky.r, sky.g, sky.b));

  GameObject* sun = level.Object("Sun", -6, 4, -3);
  CLight* light = level.Add<CLight>(sun);
  light->mAmbient = Color(0, 0, 0, 1);
  light->mDiffuse = Color(0.25f, 0.2f, 0.12f, 1);
  light->mRange = 14.0f;
}

void AddGround(LevelBuilder& level)
{
  const float height = 1.3f;
  GameObject* ground = level.Object("Ground", 0, kGroundTop - height / 2, kWorldZ, 17, height);
  level.Sprite(ground, "White.png", LevelBuilder::Paint(0.3f, 0.2f, 0.12f));
  level.Body(ground, 0.0f);
  GameObject* grass = level.Object("Grass", 0, kGroundTop - 0.08f, -1.0f, 17, 0.16f);
  level.Sprite(grass, "White.png", LevelBuilder::Paint(0.3f, 0.6f, 0.25f));
}

GameObject* AddPlayer(LevelBuilder& level, float x)
{
  GameObject* player = level.Object("Player", x, kGroundTop + 0.5f, kPlayerZ);
  level.AnimatedSprite(player, "Slime.png");
  level.Body(player, 1.0f);
  level.Sound(player, "Jump.ogg");
  level.AttachScript(player, "PlayerController.as");
  return player;
}

void AddCrates(LevelBuilder& level, float x, const int* heights, int columns)
{
  int made = 0;
  for (int column = 0; column < columns; ++column)
    for (int i = 0; i < heights[column]; ++i)
    {
      GameObject* crate =
          level.Object("Crate" + std::to_string(++made), x + 1.05f * column, kGroundTop + 0.5f + i, kWorldZ);
      level.Sprite(crate, "Crate.png");
      level.Body(crate, 1.0f);
    }
}

void AddBall(LevelBuilder& level, float x)
{
  GameObject* ball = level.Object("Ball", x, kGroundTop + 0.5f, kBallZ);
  level.Sprite(ball, "Ball.png");
  CPhysics* body = level.Body(ball, 1.0f);
  body->mCollisionShapeInt = 2;  // a circle of the object's width
  body->SetInertia(0.125f);      // a disc of mass 1 and radius 0.5
  body->SetFriction(0.6f);
}

void AddSparks(LevelBuilder& level, float x)
{
  GameObject* sparks = level.Object("Sparks", x, kGroundTop, kSparksZ);
  sparks->transform->rotation = {0, 0, 1.5707964f};  // the cone points up
  sparks->transform->Update();
  CParticleEmitter* emitter = level.Add<CParticleEmitter>(sparks);
  emitter->mParticlesPerSecond = 60.0f;
  emitter->mMaxParticles = 200;
  emitter->mEmissionAngle = 30.0f;
  emitter->mMinSpeed = 3.0f;
  emitter->mMaxSpeed = 5.0f;
  emitter->mMinLifetime = 0.4f;
  emitter->mMaxLifetime = 1.1f;
  emitter->mStartSize = 0.16f;
  emitter->mEndSize = 0.03f;
  // Added onto what is behind them: they fade as their colour goes dark.
  emitter->mStartColor = Color(1.0f, 0.9f, 0.5f, 1.0f);
  emitter->mEndColor = Color(0.5f, 0.08f, 0.0f, 0.0f);
  emitter->mAcceleration = {0, -6, 0};
  // The emitter brought its renderer: a soft dot, added onto what is behind
  // (additive blending adds the colour whatever the alpha: Spark.png is dark
  // where it is transparent).
  auto* renderer = static_cast<CParticleRenderer*>(sparks->FindComponent(CParticleRenderer::ClassName(), false));
  renderer->mMaterial.SetTexture("Spark.png");
  renderer->blendState = 1;
}

void AddTitle(LevelBuilder& level, const std::string& text)
{
  GameObject* title = level.Object("Title", kLeft, 4.3f - kTitleSize, kTextZ);
  level.Text(title, text, kTitleSize, Color(1.0f, 0.85f, 0.45f, 1.0f));
}

void AddFooter(LevelBuilder& level, const std::string& text)
{
  GameObject* footer = level.Object("Controls", kLeft, -4.3f, kTextZ);
  level.Text(footer, text, kFooterSize, Color(0.85f, 0.8f, 0.65f, 1.0f));
}
}  // namespace sample
