/*
 * Builds a script module directly through the add-on script builder on the engine's shared
 * instance, then discards it, timing the whole run in the calling thread's processor time.
 */
#include "ScriptBuildTime.h"

#include <angelscript.h>
#include <scriptbuilder.h>

#include <time.h>

#include "script/ScriptManager.h"

using namespace AngelScript;

namespace scriptbuildtime
{
namespace
{
double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // Seconds and nanoseconds combined into one double, e.g. 2 s and 500,000,000 ns give 2.5.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

bool BuildPastTheCheck(const std::string& name, const std::string& text, double& seconds)
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  const double start = ThreadSeconds();
  CScriptBuilder builder;
  const std::string section = name + ".as";
  // The && chain stops at the first failing step, so a failed start skips adding and building.
  const bool built =
      builder.StartNewModule(engine, name.c_str()) >= 0 &&
      builder.AddSectionFromMemory(section.c_str(), text.c_str(), static_cast<unsigned>(text.size())) >= 0 &&
      builder.BuildModule() >= 0;
  // Discarded whether or not it built; the discard falls inside the timed span.
  engine->DiscardModule(name.c_str());
  seconds = ThreadSeconds() - start;
  return built;
}

}  // namespace scriptbuildtime
