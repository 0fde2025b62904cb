#pragma once
// The one check for a name that becomes a file inside a folder the engine
// picks: a prefab named after its object, a renamed prefab, a new script. The
// name must stay one plain file name in that folder, so a typed or stored
// name can never reach another folder, an absolute path or a hidden file.

#include <string_view>

// Why `stem` cannot name a file, or null when it can. Refused: the empty
// name, '/', '\\' or NUL anywhere, "..", and a leading '.'.
const char* FileStemProblem(std::string_view stem);
inline bool IsSafeFileStem(std::string_view stem) { return FileStemProblem(stem) == nullptr; }
// IsSafeFileStem; a refused name is logged at level 3 as
// "Refused <what> name \"<stem>\": <problem>".
bool CheckFileStem(std::string_view stem, std::string_view what);
