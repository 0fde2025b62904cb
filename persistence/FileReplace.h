#pragma once
// Replacing a file in one step: the new text goes to a temporary file beside
// the target (same folder, so the same file system), which then takes the
// target's place by a rename. A failed or interrupted write leaves the old
// file as it was, and a reader never sees half a file. The new file keeps
// the permission bits of the one it replaces.

#include <filesystem>
#include <string>

// False, with the reason in `problem`, when the target is marked read-only,
// or the text could not be written in full, or not put in place; no
// temporary file is left behind either way.
bool ReplaceFileContents(const std::filesystem::path& target, const std::string& text, std::string& problem);
