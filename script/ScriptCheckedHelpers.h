#pragma once
// The string and array helpers scripts use, registered with every argument
// that sizes, counts or indexes memory checked first.
//
// The library's add-ons trust some of these arguments: a formatted number
// wider than the add-on's buffer, or a range whose end wraps past 2^32,
// writes outside the memory it owns. The add-ons are registered through a
// filter that hands the engine the same declarations, with the functions
// below in place of the add-on's own for every helper that takes a size,
// count, index, width or precision. Each does what the add-on does, except
// where the add-on would touch memory it does not own: there it raises a
// script exception (or gives a sound result, such as the whole text of a
// number wider than the add-on's buffer).

#include <string>
#include <vector>

#include "script/AngelScriptFwd.h"

// The add-on's string type and its helpers (formatInt ... parseFloat).
void RegisterCheckedStdString(asIScriptEngine* engine);
// The add-on's array template.
void RegisterCheckedScriptArray(asIScriptEngine* engine);

// Checked helpers the registrations above did not install in `engine` (the
// add-on declared them differently, or the engine refused them); logged as
// errors. Empty when all are in place.
std::vector<std::string> UninstalledCheckedHelpers(asIScriptEngine* engine);

// One declaration as an add-on registers it, through the same filter: a
// checked helper's declaration registers the checked function. The engine's
// answer (negative when refused).
int RegisterCheckedHelper(asIScriptEngine* engine, const char* type, const char* declaration);

// The widest formatted number (width and precision each, as the int printf
// takes) formatInt, formatUInt and formatFloat make; larger raises a script
// exception.
inline constexpr unsigned kMaxFormatWidth = 65536;
