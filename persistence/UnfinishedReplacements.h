#pragma once
// The temporary files of file replacements (FileReplace.h) that are not yet
// in place, listed so that a signal handler can remove them before the
// process ends: a run stopped by Ctrl-C then leaves the old files and nothing
// beside them.
//
// FileSetReplacement lists a name just before it makes the file and strikes
// it off once the file is renamed or removed, with signals held each time, so
// a handler on the thread that writes finds every temporary file either
// listed or not there. RemoveAll may be called from a signal handler: it only
// reads names that were copied when they were listed and calls unlink(2). An
// entry is never freed, only used again for a later name, so the list stays
// readable at any moment.

#include <atomic>
#include <cstddef>
#include <string>

class UnfinishedReplacements
{
public:
  struct Entry;

  // Lists the name of a temporary file about to be made; the entry to strike
  // off.
  static Entry* List(const std::string& temporary);
  // The file was renamed into place or removed: nothing to remove any more.
  static void StrikeOff(Entry* entry);
  // Removes every listed file and strikes it off; how many were removed.
  // Async-signal-safe.
  static size_t RemoveAll() noexcept;
  // How many names are listed now.
  static size_t Count() noexcept;
};
