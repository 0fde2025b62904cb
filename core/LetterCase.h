#pragma once
// Names typed by hand (a script in a map, a texture in a level) often differ
// from the file on disk only in letter case: Windows does not mind, this
// engine's file system does. These find the file that was meant.

#include <string>

// True when the two names are equal but for the letter case of ASCII letters.
bool EqualButForCase(const std::string& a, const std::string& b);
// The path of an entry beside `path` (in the same folder) whose name equals
// the name of `path` but for letter case, or an empty text when there is none
// or when `path` itself exists.
std::string SameNameOtherCase(const std::string& path);
// " (<found> differs only in letter case)" for such an entry, or empty.
std::string LetterCaseHint(const std::string& path);
