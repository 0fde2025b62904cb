#pragma once
// The string and array helpers scripts use, registered with every argument
// that sizes, counts or indexes memory checked first.
//
// The library's add-ons trust some of these arguments: a formatted number
// wider than the add-on's buffer, or a range whose end wraps past 2^32,
// writes outside the memory it owns. The add-ons are registered through a
// filter that hands the engine the same declarations, with the functions
// below in place of the add-on's own for every helper that takes a size,
// count, index, width or precision it does not check itself. An argument out
// of range raises a script exception (or gives the result the reference
// documents, such as -1 from a search past the end).

#include <string>
#include <vector>

#include "script/AngelScriptFwd.h"

// The add-on's string type and its helpers (formatInt ... parseFloat).
void RegisterCheckedStdString(asIScriptEngine* engine);
// The add-on's array template.
void RegisterCheckedScriptArray(asIScriptEngine* engine);

// Checked helpers the registrations above did not install (the add-on
// declared them differently); logged as errors. Empty when all are in place.
std::vector<std::string> UninstalledCheckedHelpers();

// The widest formatted number (width and precision each) formatInt,
// formatUInt and formatFloat make; larger raises a script exception.
inline constexpr unsigned kMaxFormatWidth = 65536;
