// Every kind of handle the engine gives scripts, kept past what owns it, by
// every way that owner goes: the object destroyed, the owning component
// removed, the owner's level unloaded, and for a particle its death and reuse.
// A call through the handle is refused with "Object no longer exists"; a
// member read or written reaches storage kept for the handle, never freed
// memory (the sanitizer build checks that); letting go frees what was kept.
#include <string>

#include "ScriptTestSupport.h"
#include "core/FrameController.h"
#include "objects/CollisionData.h"
#include "objects/ScriptHandles.h"
#include "physics/CPhysics.h"
#include "render/CParticleEmitter.h"
#include "script/BroadcastArgPack.h"

namespace
{
enum class Path
{
  Destroy,
  RemoveOwner,
  Unload
};

struct HandleKind
{
  const char* name;   // the script type, and the script's file name
  const char* take;   // statements setting `kept` from `t`, the target object
  const char* use;    // statements using `kept`, logging when they get through
  const char* owner;  // the component that owns what is held (null: the object)
  const char* after;  // logged by `use` once the owner has gone
};

// How the handle is taken: by the script (from the target), or handed to it.
constexpr const char* kHanded = "";

const HandleKind kKinds[] = {
    {"GameObject", "@kept = t;", "Log('used ' + kept.GetID());", nullptr, "Object no longer exists"},
    {"CTransform", "@kept = t.transform;", "Log('used ' + kept.GetForwardVector().z);", nullptr,
     "Object no longer exists"},
    {"Component", "@kept = t.GetComponentByName('CMeshRenderer');", "Log('used ' + kept.isEnabled());", "CMeshRenderer",
     "Object no longer exists"},
    {"CStateMachineController", "@kept = t.GetComponentByName('CStateMachineController');",
     "kept.Pause(); Log('used');", "CStateMachineController", "Object no longer exists"},
    {"QuarnState",
     "CStateMachineController@ m = t.GetComponentByName('CStateMachineController');\n"
     "  @kept = m.AddState('Idle', true);",
     "Log('used ' + kept.GetName());", "CStateMachineController", "Object no longer exists"},
    {"Material",
     "CMeshRenderer@ m = t.GetComponentByName('CMeshRenderer');\n"
     "  @kept = m.GetMaterial();",
     "kept.SetColorAlpha(0.5f); Log('used ' + kept.GetColorAlpha());", "CMeshRenderer", "Object no longer exists"},
    // Members only: they stay readable and writable; the particle reads dead.
    {"Particle", kHanded, "kept.mPos.x += 1; kept.mCustomData.y = 2; Log('used alive ' + kept.mIsAlive);",
     "CParticleEmitter", "used alive false"},
    // A particle cast up still holds its pool.
    {"IRegisterable", kHanded, "Particle@ p = kept; p.mPos.y += 1; Log('used alive ' + p.mIsAlive);",
     "CParticleEmitter", "used alive false"},
    // The record stays the script's own; the body it names is gone.
    {"CollisionData", kHanded, "Log('index ' + kept.indexA); kept.collidedObjCPhy.SetMass(2); Log('used');", "CPhysics",
     "Object no longer exists"},
};

class KeptHandlesTest : public ScriptLevelTest
{
protected:
  // The keeper's script for `kind`, named after the kind and the path.
  std::string WriteKeeper(const HandleKind& kind, const std::string& file)
  {
    const bool particle = kind.take == kHanded && std::string(kind.owner) == "CParticleEmitter";
    const bool record = kind.take == kHanded && !particle;
    WriteScript(file + ".as", std::string(kind.name) + "@ kept;\n" +
                                  "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
                                  "void Take() { GameObject@ t = GetGameObjectByName('Target', true);\n  " +
                                  kind.take + " }\n" +
                                  (particle ? "void KeepParticle(Particle@ p) { @kept = p; }\n" : "") +
                                  (record ? "void OnCollisionEnter(CollisionData@+ d) { @kept = d; }\n" : "") +
                                  "void Use() { " + kind.use + " }\n" + "void Drop() { @kept = null; }\n");
    return file;
  }

  // A target object with one component of each owning class.
  static GameObject* MakeTarget(BaseState* in)
  {
    GameObject* target = in->mManagedObjects.Create(in, true, "Target");
    for (const char* name : {"CMeshRenderer", "CStateMachineController", "CParticleEmitter", "CPhysics"})
      target->AddComponentByName(name);
    auto* emitter = static_cast<CParticleEmitter*>(target->GetComponentByName("CParticleEmitter"));
    emitter->ResizePool(4);
    return target;
  }

  // Hands the keeper what it cannot take itself: a particle of the target's
  // pool, or a collision record naming the target's body.
  static void Hand(const HandleKind& kind, GameObject* keeper, GameObject* target)
  {
    if (kind.take == kHanded && std::string(kind.owner) == "CParticleEmitter")
    {
      auto* emitter = static_cast<CParticleEmitter*>(target->GetComponentByName("CParticleEmitter"));
      asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
      auto* pack =
          BroadcastArgPack::BorrowedHandle(&emitter->mParticlePool.front(), engine->GetTypeIdByDecl("Particle@"));
      static_cast<CScript*>(keeper->GetComponentByName("CScript"))->SendScriptMessage("KeepParticle", pack);
      delete pack;
    }
    else if (kind.take == kHanded)
    {
      CollisionData data;
      data.collidedObj = target;
      data.collidedObjCPhy = static_cast<CPhysics*>(target->GetComponentByName("CPhysics"));
      data.indexA = 7;
      keeper->BroadcastCollision(data);
    }
  }
};

TEST_F(KeptHandlesTest, EveryHandleKindKeptPastItsOwnerByEveryPath)
{
  const struct
  {
    Path path;
    const char* name;
  } paths[] = {{Path::Destroy, "Destroyed"}, {Path::RemoveOwner, "Removed"}, {Path::Unload, "Unloaded"}};
  for (const HandleKind& kind : kKinds)
    for (const auto& path : paths)
    {
      if (path.path == Path::RemoveOwner && !kind.owner)
        continue;  // an object and its transform go only with the object
      SCOPED_TRACE(std::string(kind.name) + " " + path.name);
      ResetLogForTests();
      const std::string file = WriteKeeper(kind, std::string("Keep") + kind.name + path.name);
      GameObject* keeper = MakeWithScript(state, "Keeper", file);
      // Unloading takes a level of its own above the keeper's.
      BaseState* level = path.path == Path::Unload ? PushState() : state;
      GameObject* target = MakeTarget(level);
      state->Update();
      Send(keeper, "Take");
      Hand(kind, keeper, target);
      Send(keeper, "Use");
      ASSERT_EQ(CountLogLines("used"), 1) << ::testing::PrintToString(Messages());
      const std::size_t keptBefore = ScriptHandles::KeptCount();

      switch (path.path)
      {
        case Path::Destroy:
          Destroy(target);
          state->Update();
          break;
        case Path::RemoveOwner:
        {
          Component* owner = target->GetComponentByName(kind.owner);
          target->RemoveComponent(owner);
          state->QueueComponentRemoval(owner);
          state->Update();
          break;
        }
        case Path::Unload:
          GSM::GetInstance()->RemoveState(level);
          break;
      }

      // An object that ended keeps storage for the handle while the script
      // holds it (a particle's pool is held otherwise): without this, the
      // count back where it was after the drop would hold had none been kept.
      const bool ended = std::string(kind.after) == "Object no longer exists";
      if (ended)
      {
        EXPECT_GT(ScriptHandles::KeptCount(), keptBefore);
      }

      ResetLogForTests();
      ::testing::internal::CaptureStdout();
      for (int i = 0; i < 3; ++i)  // as a script does frame after frame
        Send(keeper, "Use");
      ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(CountLogLines(kind.after), 3) << ::testing::PrintToString(Messages());
      if (ended)
      {
        EXPECT_EQ(CountLogLines("used"), 0);
      }

      Send(keeper, "Drop");
      EXPECT_EQ(ScriptHandles::KeptCount(), keptBefore);
      Destroy(keeper);
      if (path.path == Path::RemoveOwner)
        Destroy(target);  // the next case looks up a target of its own
      state->Update();
    }
}

TEST_F(KeptHandlesTest, AKeptParticleDiesAndComesBackAsTheSlotIsReused)
{
  WriteScript("KeptParticleWatcher.as",
              "Particle@ kept;\n"
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void KeepParticle(Particle@ p) { @kept = p; }\n"
              "void Use() { kept.mCustomData.x += 1; Log('alive ' + kept.mIsAlive); }\n");
  GameObject* keeper = MakeWithScript(state, "Watcher", "KeptParticleWatcher");
  GameObject* target = state->mManagedObjects.Create(state, true, "Target");
  auto* emitter = static_cast<CParticleEmitter*>(target->AddComponentByName("CParticleEmitter"));
  emitter->mMaxParticles = 1;
  emitter->mParticlesPerSecond = 1000.0f;
  emitter->mMinLifetime = emitter->mMaxLifetime = 0.05f;
  FrameController* clock = FrameController::GetInstance();
  const float savedDelta = clock->mDeltaTime;
  clock->mDeltaTime = 0.02f;
  emitter->Update();  // the one particle is born
  ASSERT_EQ(emitter->mLiveParticles.size(), 1u);
  state->Update();
  Hand(HandleKind{"Particle", kHanded, "", "CParticleEmitter", ""}, keeper, target);

  // Each step: updates of the emitter, emitting or not, then what the kept
  // handle reads. The pool holds one particle: a new one takes its slot.
  const struct
  {
    bool emitting;
    int updates;
    const char* reads;
  } steps[] = {{false, 0, "alive true"}, {false, 3, "alive false"}, {true, 1, "alive true"}};
  for (const auto& step : steps)
  {
    emitter->mIsEmitting = step.emitting;
    for (int i = 0; i < step.updates; ++i)
      emitter->Update();
    ResetLogForTests();
    Send(keeper, "Use");
    EXPECT_EQ(CountLogLines(step.reads), 1) << step.updates << ::testing::PrintToString(Messages());
  }
  clock->mDeltaTime = savedDelta;
}
}  // namespace

namespace
{
TEST_F(KeptHandlesTest, ParticlesQueuedForAScriptOutliveTheirRemovedEmitter)
{
  WriteScript("QueuedParticleReader.as",
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void OnParticleUpdate(Particle@ p) { p.mCustomData.x = 5; "
              "Log('queued particle alive ' + p.mIsAlive); }\n");
  GameObject* object = MakeWithScript(state, "Fountain", "QueuedParticleReader");
  auto* emitter = static_cast<CParticleEmitter*>(object->AddComponentByName("CParticleEmitter"));
  emitter->mAreParticlesDynamic = true;
  emitter->mParticlesPerSecond = 1000;
  emitter->mMinLifetime = emitter->mMaxLifetime = 100;
  emitter->mMaxParticles = 1;
  FrameController* clock = FrameController::GetInstance();
  const float savedDelta = clock->mDeltaTime;
  clock->mDeltaTime = 0.1f;
  object->Update();   // arms the queue
  emitter->Update();  // posts its particle to the object's script
  object->RemoveComponent(emitter);
  delete emitter;    // ends before the script's queue, which still names its particle, is read
  object->Update();  // delivered
  clock->mDeltaTime = savedDelta;
  EXPECT_GE(CountLogLines("queued particle alive false"), 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("exception"), 0);
}
}  // namespace
