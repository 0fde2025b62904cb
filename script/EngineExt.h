#pragma once
// Window and resolution functions scripts call as globals.

class EngineExt
{
public:
  static bool IsFullScreen();
  static void ToggleFullScreen();
  // New requested size and aspect ratio, applied at once. A width or height of
  // 0 is refused with a log line; the current resolution stays.
  static void ChangeResolution(unsigned width, unsigned height);
  // ChangeResolution with the size read from Config.ini.
  static void UseDefaultResolution();
  // A number scripts store and read back; the engine gives it no meaning.
  static void SetResolutionState(unsigned state);
  static unsigned GetResolutionState();
};
