#include "services/RawPC.h"

#include "platform/input/KeyState.h"
#include "services/Player.h"

void InputManager::RawPC::Update()
{
  for (auto& [code, value] : myPlayer->rawFrameInputMap)
  {
    if (code.gb_code != 0)
      continue;  // pad codes belong to the pad source
    value.lastFrameValue = value.currentFrameValue;
    // Down now, or pressed and released since the last frame: a tap shorter
    // than a frame still counts for one frame.
    value.currentFrameValue = (GetAsyncKeyState(code.kb_code) & 0x8001) ? 1.0f : 0.0f;
  }
}
