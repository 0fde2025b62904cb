// Games whose scripts keep handles past what they point to, run as the sample
// game runs (headless, closed after a number of frames): each ends with 0,
// the log names what was refused, and under the sanitizer build no freed
// memory is reached and nothing leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessGame.h"
#include "objects/BlankState.h"
#include "persistence/MapWriter.h"

namespace
{
// Adds the components a target needs and hands each particle it moves to the
// keeper. (A kept collision record is shown by the script tests.)
const char* const kTargetScript =
    "void OnStart()\n"
    "{\n"
    "  CParticleEmitter@ e = gameObject.AddComponentByName('CParticleEmitter');\n"
    "  e.mAreParticlesDynamic = true; e.mParticlesPerSecond = 1000; e.mMaxParticles = 8;\n"
    "  gameObject.AddComponentByName('CMeshRenderer');\n"
    "  CStateMachineController@ m = gameObject.AddComponentByName('CStateMachineController');\n"
    "  m.AddState('Idle', true);\n"
    "}\n"
    "void OnUpdate() { }\n"
    "void OnEnd() { }\n"
    "void OnParticleUpdate(Particle@ p)\n"
    "{\n"
    "  BroadcastMessage(GetGameObjectByName('Keeper', true), 'KeepParticle', any(@p));\n"
    "}\n";

// One kind of handle: its member, how the keeper takes it from `t` (the
// target), and a use that logs `<name> used` when it gets through.
struct Kind
{
  const char* name;
  const char* member;
  const char* take;
  const char* use;
};

const Kind kKinds[] = {
    {"GameObject", "GameObject@ keptGameObject;", "@keptGameObject = t;",
     "Log('GameObject used ' + keptGameObject.GetID());"},
    {"CTransform", "CTransform@ keptCTransform;", "@keptCTransform = t.transform;",
     "Log('CTransform used ' + keptCTransform.GetForwardVector().x);"},
    {"Component", "Component@ keptComponent;", "@keptComponent = t.GetComponentByName('CMeshRenderer');",
     "Log('Component used ' + keptComponent.isEnabled());"},
    {"CStateMachineController", "CStateMachineController@ keptCStateMachineController;",
     "@keptCStateMachineController = t.GetComponentByName('CStateMachineController');",
     "keptCStateMachineController.Pause(); Log('CStateMachineController used');"},
    {"QuarnState", "QuarnState@ keptQuarnState;",
     "CStateMachineController@ m = t.GetComponentByName('CStateMachineController'); "
     "@keptQuarnState = m.GetCurrentState();",
     "Log('QuarnState used ' + keptQuarnState.GetName());"},
    {"Material", "Material@ keptMaterial;",
     "CMeshRenderer@ r = t.GetComponentByName('CMeshRenderer'); @keptMaterial = r.GetMaterial();",
     "keptMaterial.SetColorAlpha(0.5f); Log('Material used ' + keptMaterial.GetColorAlpha());"},
};

// A keeper of every kind of handle (and of a particle the target hands it):
// it takes them from the target at frame 3, then `end` (statements) ends the
// target; from frame 5 on it uses each kind in a call of its own, so a
// refused call ends that call only.
std::string KeeperScript(const std::string& end, const std::string& onEnd = "")
{
  std::string script = "int frames;\nParticle@ keptParticle;\n";
  for (const Kind& kind : kKinds)
    script += std::string(kind.member) + "\n";
  script +=
      "void OnStart() { }\n"
      "void OnEnd() { " +
      onEnd +
      " }\n"
      "void KeepParticle(Particle@ p) { if (keptParticle is null) @keptParticle = p; }\n"
      "void UseParticle() { keptParticle.mPos.x += 1; keptParticle.mCustomData.x = frames;\n"
      "  Log('Particle alive ' + keptParticle.mIsAlive); }\n";
  for (const Kind& kind : kKinds)
    script += "void Use" + std::string(kind.name) + "() { " + kind.use + " }\n";
  script +=
      "void OnUpdate()\n"
      "{\n"
      "  frames++;\n"
      "  if (frames == 3)\n"
      "  {\n"
      "    GameObject@ t = GetGameObjectByName('Target', true);\n";
  for (const Kind& kind : kKinds)
    if (*kind.take)
      script += "    { " + std::string(kind.take) + " }\n";
  script += "    " + end +
            "\n"
            "  }\n"
            "  if (frames >= 5)\n"
            "  {\n"
            "    BroadcastMessage(gameObject, 'UseParticle');\n";
  for (const Kind& kind : kKinds)
    script += "    BroadcastMessage(gameObject, 'Use" + std::string(kind.name) + "');\n";
  script += "  }\n}\n";
  return script;
}

// The line of `script` that holds `text` (counted from 1), or 0.
int LineOf(const std::string& script, const std::string& text)
{
  const std::size_t at = script.find(text);
  if (at == std::string::npos)
    return 0;
  return 1 + static_cast<int>(std::count(script.begin(), script.begin() + static_cast<long>(at), '\n'));
}

class HostileHandlesTest : public HeadlessGame
{
protected:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }

  HeadlessRun Play(int frames)
  {
    HeadlessRun run = Run(frames);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    return run;
  }
  static std::string Tail(const std::string& output)
  {
    return output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
  }
};

TEST_F(HostileHandlesTest, AMaterialKeptPastItsDestroyedObjectIsRefused)
{
  // The common way to fade an enemy out, with the enemy destroyed first.
  const std::string keeper =
      "int frames; Material@ mat;\n"
      "void OnStart() { }\nvoid OnEnd() { }\n"
      "void OnUpdate() { frames++;\n"
      "  if (frames == 3) { GameObject@ c = GetGameObjectByName('Crate1', true); CMeshRenderer@ m = "
      "c.GetComponentByName('CMeshRenderer'); @mat = m.GetMaterial(); Destroy(c); }\n"
      "  if (frames == 6) { mat.SetColorAlpha(0.5f); Log('alpha ' + mat.GetColorAlpha()); } }\n";
  WriteScript("Keeper.as", keeper);
  WriteScript("Crate.as",
              "void OnStart() { gameObject.AddComponentByName('CMeshRenderer'); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n");
  WriteObjectsMap("Handles.xml", {{"Keeper", {"Keeper.as"}}, {"Crate1", {"Crate.as"}}});
  const HeadlessRun run = Play(10);
  EXPECT_EQ(CountOf(run.output, "] ERROR - exception Object no longer exists in Keeper.as at 6\n"), 1)
      << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "alpha "), 0);
}

TEST_F(HostileHandlesTest, AParticleKeptPastItsEmitterStaysWritableAndReadsDead)
{
  // A particle handed to another object's script, kept there and written
  // every frame, and its emitter's object destroyed.
  WriteScript("Keeper.as",
              "int frames; Particle@ p;\n"
              "void OnStart() { }\nvoid OnEnd() { }\n"
              "void Keep(Particle@ q) { if (p is null) @p = q; }\n"
              "void OnUpdate() { frames++;\n"
              "  if (p !is null) { p.mPos.x += 1; p.mCustomData.x = frames; }\n"
              "  if (frames == 6) Destroy(GetGameObjectByName('Sparks', true));\n"
              "  if (frames == 12) Log('kept particle alive ' + p.mIsAlive); }\n");
  WriteScript("Sparks.as",
              "void OnStart() { CParticleEmitter@ e = gameObject.AddComponentByName('CParticleEmitter');\n"
              "  e.mAreParticlesDynamic = true; e.mParticlesPerSecond = 1000; }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n"
              "void OnParticleUpdate(Particle@ p) { "
              "BroadcastMessage(GetGameObjectByName('Keeper', true), 'Keep', any(@p)); }\n");
  WriteObjectsMap("Handles.xml", {{"Keeper", {"Keeper.as"}}, {"Sparks", {"Sparks.as"}}});
  const HeadlessRun run = Play(16);
  EXPECT_EQ(CountOf(run.output, "] kept particle alive false\n"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "exception"), 0) << Tail(run.output);
}

TEST_F(HostileHandlesTest, EveryKindOfHandleKeptPastItsDestroyedObject)
{
  const std::string keeper = KeeperScript("Destroy(t);");
  WriteScript("Keeper.as", keeper);
  WriteScript("Target.as", kTargetScript);
  WriteObjectsMap("Handles.xml", {{"Keeper", {"Keeper.as"}}, {"Target", {"Target.as"}}});
  const int frames = 8;  // uses in frames 5 to 8 (and the two after the close)
  const HeadlessRun run = Play(frames);
  for (const Kind& kind : kKinds)
  {
    SCOPED_TRACE(kind.name);
    const int line = LineOf(keeper, std::string("void Use") + kind.name + "()");
    EXPECT_GE(CountOf(run.output,
                      "] ERROR - exception Object no longer exists in Keeper.as at " + std::to_string(line) + "\n"),
              1)
        << Tail(run.output);
    EXPECT_EQ(CountOf(run.output, std::string("] ") + kind.name + " used"), 0);
  }
  EXPECT_GE(CountOf(run.output, "] Particle alive false\n"), 1) << Tail(run.output);
}
TEST_F(HostileHandlesTest, EveryKindOfHandleKeptAsItsMapIsUnloaded)
{
  // The keeper takes its handles, then loads the map again: target, emitter
  // and keeper end with their level while the handles are held (a level's
  // scripts all get OnEnd before its objects end, so the material still
  // answers there). A call refused after an unload is shown by the script
  // tests, whose keeper lives in a level that stays.
  const std::string keeper = KeeperScript("LoadMap('Handles.xml');", "if (keptMaterial !is null) UseMaterial();");
  WriteScript("Keeper.as", keeper);
  WriteScript("Target.as", kTargetScript);
  WriteObjectsMap("Handles.xml", {{"Target", {"Target.as"}}, {"Keeper", {"Keeper.as"}}});
  const HeadlessRun run = Play(12);
  EXPECT_GE(CountOf(run.output, "Loading new state from Handles.xml"), 3) << Tail(run.output);
  EXPECT_GE(CountOf(run.output, "] Material used 0.5\n"), 2) << Tail(run.output);
}
}  // namespace
