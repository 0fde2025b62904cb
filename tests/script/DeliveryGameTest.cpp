// Scripts whose methods cannot take what the engine passes, and messages
// that multiply, run as the sample game runs (headless, closed after a
// number of frames): the game ends with 0 and each cause has one line.
#include "HeadlessGame.h"

namespace
{

class DeliveryGameTest : public HeadlessGame
{};

TEST_F(DeliveryGameTest, UndeliverableCallsAndMultiplyingMessagesEndWithOneLineEach)
{
  WriteScript("Damage.as",
              "int frames; int hits;\nvoid OnStart() { }\nvoid OnEnd() { }\n"
              "void OnUpdate() { if (++frames == 3) BroadcastMessage(gameObject, 'OnDamage'); }\n"
              "void OnDamage(int &in amount) { hits += amount; Log('hit ' + hits); }\n");
  WriteScript("ObjRef.as",
              "void OnStart() { BroadcastMessage(gameObject, 'TakeObjRef', any(@gameObject)); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n"
              "void TakeObjRef(GameObject@ &in g) { Log('took ' + g.GetName()); }\n");
  WriteScript("SparkOut.as",
              "void OnStart() { CParticleEmitter@ e = gameObject.AddComponentByName('CParticleEmitter');\n"
              "  e.mAreParticlesDynamic = true; e.mParticlesPerSecond = 1000; }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n"
              "void OnParticleUpdate(Particle@ &out p) { @p = null; }\n");
  WriteScript("Echoer.as",
              "void OnStart() { BroadcastMessage(gameObject, 'Echo'); }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n"
              "void Echo() { BroadcastMessage(gameObject, 'Echo'); BroadcastMessage(gameObject, 'Echo'); }\n");
  WriteScriptedMap("Deliveries.xml", {"Damage", "ObjRef", "SparkOut", "Echoer"});
  // Past the frames the echoes need to fill the queue (one doubling a frame).
  const HeadlessRun run = Run(24);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output,
                    "OnDamage (void OnDamage(int&in) in Damage.as needs an argument the call "
                    "did not carry)"),
            1)
      << run.output;
  EXPECT_EQ(CountOf(run.output, "hit "), 0);
  EXPECT_EQ(CountOf(run.output, "took Scripted"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "in SparkOut.as declares its parameter &out"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Message Echo to Scripted (Damage.as, ObjRef.as, SparkOut.as, Echoer.as) refused"), 1)
      << run.output;
}

}  // namespace
