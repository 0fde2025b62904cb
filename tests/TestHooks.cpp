// Compiled into every test program: before any test runs, the hooks of the
// folders the program links are installed, as engine start-up installs them.
// BRIVEL_TEST_LAYER is the program's top folder in the order platform (0),
// core, objects, services, render, physics, script, persistence, editor (8);
// 9 is the start-up root, which installs everything. The clocks that would
// make a verdict hang on the machine's speed stand still: the log's fold
// (StandingLogClock.h) and, in a program that runs scripts, the watchdog's
// (StandingClock.h), whose real limit would stop a heavy call on a busy
// machine; a test of either drives the clock itself.
#include <gtest/gtest.h>

#if BRIVEL_TEST_LAYER >= 1
#include "StandingLogClock.h"
#endif
#if BRIVEL_TEST_LAYER >= 6
#include "StandingClock.h"
#endif

#if BRIVEL_TEST_LAYER >= 9
#include "core/startup/EngineHooks.h"
#else
#if BRIVEL_TEST_LAYER >= 1
#include "core/CoreHooks.h"
#endif
#if BRIVEL_TEST_LAYER >= 3
#include "services/ServicesHooks.h"
#endif
#if BRIVEL_TEST_LAYER >= 4
#include "render/RenderHooks.h"
#endif
#if BRIVEL_TEST_LAYER >= 5
#include "physics/PhysicsHooks.h"
#endif
#if BRIVEL_TEST_LAYER >= 6
#include "script/ScriptHooks.h"
#endif
#if BRIVEL_TEST_LAYER >= 7
#include "persistence/PersistenceHooks.h"
#endif
#endif

namespace
{
class LayerHooks : public ::testing::Environment
{
public:
  void SetUp() override
  {
#if BRIVEL_TEST_LAYER >= 9
    InstallEngineHooks();
#else
#if BRIVEL_TEST_LAYER >= 1
    InstallCoreHooks();
#endif
#if BRIVEL_TEST_LAYER >= 3
    InstallServicesHooks();
#endif
#if BRIVEL_TEST_LAYER >= 4
    InstallRenderHooks();
#endif
#if BRIVEL_TEST_LAYER >= 5
    InstallPhysicsHooks();
#endif
#if BRIVEL_TEST_LAYER >= 6
    InstallScriptHooks();
#endif
#if BRIVEL_TEST_LAYER >= 7
    InstallPersistenceHooks();
#endif
#endif
#if BRIVEL_TEST_LAYER >= 1
    InstallStandingLogClock();
#endif
#if BRIVEL_TEST_LAYER >= 6
    StandingClock::Install();
#endif
  }
};

::testing::Environment* const gLayerHooks = ::testing::AddGlobalTestEnvironment(new LayerHooks);
}  // namespace
