#include "script/ScriptExtensions.h"

#include <cmath>
#include <cstdint>
#include <sstream>

#include "core/Engine.h"
#include "core/Random.h"
#include "script/ScriptMessages.h"

int (*ScriptExtensions::sDraw)() = &Random::Next;

float ScriptExtensions::GetRandom() { return static_cast<float>(static_cast<double>(sDraw()) / 32767.0 + 1.0); }

int ScriptExtensions::GetRandomInt(int min, int max)
{
  // r * span exceeds 32 bits for spans above 65538; the quotient always fits
  // between min and max again.
  const std::int64_t span = static_cast<std::int64_t>(max) - min;
  return static_cast<int>(min + (sDraw() * span) / 32767);
}

float ScriptExtensions::GetRandomFloat(float min, float max)
{
  float t = static_cast<float>(sDraw());
  t = t * (max - min);
  t = t / 32767.0f;
  return t + min;
}

float ScriptExtensions::Lerp(float start, float end, float percent) { return start + (end - start) * percent; }

float ScriptExtensions::Cerp(float start, float end, float percent)
{
  const double f = (1.0 - std::cos(percent * 3.141592653589793)) * 0.5;
  return static_cast<float>(start * (1.0 - f) + end * f);
}

float ScriptExtensions::Clamp(float num, float min, float max)
{
  if (min > num)
    return min;
  if (num > max)
    return max;
  return num;
}

std::string ScriptExtensions::ConvertFloatToString(float num)
{
  std::ostringstream out;
  out << num;
  return out.str();
}

std::string ScriptExtensions::ConvertIntToString(int num) { return std::to_string(num); }

void ScriptExtensions::BroadcastMessage(GameObject* gameObj, std::string funcNameToCall)
{
  BroadcastToObject(gameObj, nullptr, funcNameToCall);
}

void ScriptExtensions::BroadcastMessageToAll(std::string functionName) { BroadcastToAll(functionName); }

void ScriptExtensions::Exit(void)
{
  // Ending the process here would tear down static objects under the running
  // script and lose the settings; the window's close path does it properly.
  Engine* engine = Engine::GetInstance();
  PostMessageW(engine->mHwnd, WM_CLOSE, 0, 0);
}
