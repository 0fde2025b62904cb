#include "persistence/StateSerializer.h"

#include <exception>
#include <filesystem>

#include "core/EngineLock.h"
#include "core/Log.h"

bool StateSerializer::LoadState(bool, std::string fileName)
{
  ScopedEngineLock lock(2);
  Log(1, "Loading new state from " + fileName + " ...");
  try
  {
    if (!std::filesystem::exists(fileName))
    {
      Log(0, fileName + " not found, did not load");
      return false;
    }
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR occurred during loading: ") + e.what());
    return false;
  }
  // Reading the archive arrives with map loading; the current state stays.
  return false;
}
