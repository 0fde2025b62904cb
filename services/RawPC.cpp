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
    value.currentFrameValue = (GetAsyncKeyState(code.kb_code) & 0x8000) ? 1.0f : 0.0f;
  }
}
