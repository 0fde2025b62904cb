#include "core/Engine.h"

// Start-up, the frame loop and the window live in core/startup/, which wires
// every subsystem together; the engine object itself is reachable from every
// folder.
Engine* Engine::GetInstance()
{
  static Engine* instance = new Engine();  // zero-filled
  return instance;
}
