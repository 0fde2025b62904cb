// ConfigInput.ini through the input manager's parser.
#include <exception>
#include <sstream>

#include "FuzzSupport.h"
#include "services/InputManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  {
    InputManager manager;
    try
    {
      manager.LoadFrom(in);  // a missing or duplicate player throws, as start-up expects
    }
    catch (const std::exception&)
    {}
    manager.LogPlayers();
  }
  fuzz::QuietLog();
  return 0;
}
