#pragma once
// Map loading: reads a map file (an XML archive of one state) into a new
// BlankState on top of the state stack, connects its objects and starts their
// components. A broken map is logged and never leaves the stack empty.

#include <string>

class StateSerializer
{
public:
  virtual ~StateSerializer() = default;

  // True when the archive was read into a new state that is now on top of the
  // stack (also after an archive error at the top level: the state then holds
  // what was read). False when the file was missing, could not be opened, or
  // an error ended the load.
  bool LoadState(bool unloadCurrent, std::string fileName);

private:
  bool Load(bool unloadCurrent, const std::string& fileName);
};
