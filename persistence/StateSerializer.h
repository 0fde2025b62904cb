#pragma once
// Map loading. This build reads no map archive yet: LoadState takes the load
// lock, reports the file and whether it exists, and leaves the state stack as
// it is.

#include <string>

class StateSerializer
{
public:
  virtual ~StateSerializer() = default;

  // True when a map was read into a new state on the stack.
  bool LoadState(bool unloadCurrent, std::string fileName);
};
