/*
 * Creates a script IDE module for one file and queues the command that opens it.
 */
#include "editor/ModuleIDE.h"

#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/QuarnIDEContentComponent.h"

ModuleIDE::ModuleIDE(const std::string& path)
{
  mContent = new QuarnIDEContentComponent(path);
  mName = TabName(path);
  SetGameWindowToBack();
  EditorCommandQueue::Post(&Command_OpenModule, this);
}

void ModuleIDE::Open(const std::string& path) { new ModuleIDE(path); }

std::string ModuleIDE::TabName(const std::string& path)
{
  const size_t slash = path.find_last_of("/\\");
  // A path without a separator is its own name; one that ends in a separator gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
