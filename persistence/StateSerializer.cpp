#include "persistence/StateSerializer.h"

#include <filesystem>
#include <system_error>

#include "core/EngineLock.h"
#include "core/Log.h"

bool StateSerializer::LoadState(bool, std::string fileName)
{
  ScopedEngineLock lock(2);
  Log(1, "Loading new state from " + fileName + " ...");
  // A name the file system cannot look up (empty, too long) counts as absent.
  std::error_code error;
  if (!std::filesystem::exists(fileName, error))
  {
    Log(0, fileName + " not found, did not load");
    return false;
  }
  // Reading the archive arrives with map loading; the current state stays.
  return false;
}
