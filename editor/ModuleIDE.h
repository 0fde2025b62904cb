#pragma once
// A script IDE waiting to be shown: its content (a QuarnIDEContentComponent
// for one file) and the tab's name, the file's name. Constructing one sends
// the game window back and posts "INTERNAL Open Module" with the module; the
// command hands the content to the tab host and deletes the module.

#include <string>

#include "editor/IModule.h"

class ModuleIDE : public IModule
{
public:
  // `path`: relative to the working directory, or absolute. Allocate with
  // new: the open command deletes the module.
  explicit ModuleIDE(const std::string& path);

  // Opens `path` in a script IDE tab (at the next pump).
  static void Open(const std::string& path);
  // What follows the last '/' or '\' of `path`.
  static std::string TabName(const std::string& path);
};
