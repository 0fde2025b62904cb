#pragma once
// Writing a file so that a failure never leaves it cut short: the text goes to
// a new temporary file beside the target, which replaces the target in one
// step only once all of it is written. The temporary file is always created
// anew, never opened through something already at its name (a planted link, a
// stale file), so a save cannot be turned to write anywhere else.

#include <filesystem>
#include <string>

// Throws std::runtime_error with the reason ("No space left on device", "File
// exists") when the text could not be written; the target is then unchanged
// and no temporary file is left.
void ReplaceFileContents(const std::filesystem::path& target, const std::string& text);
