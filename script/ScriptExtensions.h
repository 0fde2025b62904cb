#pragma once
// Helper functions scripts call as globals: random numbers, interpolation,
// number-to-text, messages by name and leaving the game.

#include <string>

class GameObject;

class ScriptExtensions
{
public:
  // r / 32767 + 1: from 1.0 to 2.0.
  static float GetRandom();
  // min + r * (max - min) / 32767, in 64 bits so any span stays in range.
  static int GetRandomInt(int min, int max);
  static float GetRandomFloat(float min, float max);
  static float Lerp(float start, float end, float percent);
  // Cosine interpolation.
  static float Cerp(float start, float end, float percent);
  // min when min > num, else max when num > max, else num.
  static float Clamp(float num, float min, float max);
  // As a default-formatted output stream writes them.
  static std::string ConvertFloatToString(float num);
  static std::string ConvertIntToString(int num);
  // Queues a call of the named script method on the object's scripts.
  static void BroadcastMessage(GameObject* gameObj, std::string funcNameToCall);
  // Posts a call of the named function to every scripted object of the top state.
  static void BroadcastMessageToAll(std::string functionName);
  // Closes the game window: the frame ends, settings are saved, the process exits with 0.
  static void Exit(void);

  // The generator draw the random functions scale (0..32767).
  static int (*sDraw)();
};
