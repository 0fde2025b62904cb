#pragma once
// Shared set-up for the input tests: keys and pads injected through the
// platform layers, the log captured, a manager owned by the test.
#include "TestInput.h"
#include "core/Config.h"
#include "core/Log.h"
#include "platform/input/KeyState.h"
#include "platform/xinput/XInput.h"
#include "services/InputManager.h"
#include "services/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include "LogCapture.h"

// A name line as ConfigInput.ini lays it out: the name, 6 label characters,
// the key code, 9 label characters, the pad code.
inline std::string NameLine(const std::string& name, long kb, long pad)
{
  return name + "  Key: " + std::to_string(kb) + " Gamepad: " + std::to_string(pad) + "\n";
}

// Level of the first log line holding text; -1 when there is none.
inline int LogLevelOf(const std::string& text)
{
  for (const LogRecord& r : GetLogHistory())
  {
    if (r.line.find(text) != std::string::npos)
      return r.level;
  }
  return -1;
}

class InputFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gConsoleEnabled = true;
    ResetLogForTests();
    input = std::make_unique<InputManager>();
    input->mIsActive = true;
  }
  void TearDown() override
  {
    input.reset();
    ResetLogForTests();
  }
  void Load(const std::string& text)
  {
    std::istringstream in(text);
    input->LoadFrom(in);
  }

  InjectedInput injected;
  brivel::input::InjectedKeys& keys = injected.keys;
  brivel::xinput::InjectedPads& pads = injected.pads;
  std::unique_ptr<InputManager> input;
};
