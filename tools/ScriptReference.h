#pragma once
// The script reference (docs/scripting.md): a hand-written head followed by
// everything the script interface registers, read back from the registration
// itself. Properties and methods come from the editor's declaration registry,
// which holds them exactly as they were declared; what it does not hold
// (global functions, add-on types, constructors, implicit conversions, enums)
// comes from the script engine's own lists. Types follow the engine's
// registration order and nothing is read from a hash map's order, so the same
// registration always gives the same text.

#include <string>

#include "editor/IntellisenseRegistry.h"
#include "script/AngelScriptFwd.h"

// Registers the script interface as start-up does (component classes, the
// editor's hooks, then the script manager, whose creation runs the whole
// registration and fills IntellisenseRegistry) and returns the manager's
// engine. Null, with the reason in `error`, when the registration was refused
// in part: the engine then builds no script, and a reference made from it
// would list declarations that do not exist.
asIScriptEngine* RegisterScriptInterfaceAsAtStartUp(std::string& error);

// The whole reference: `head` unchanged, then the generated part.
std::string BuildScriptReference(asIScriptEngine* engine, const IntellisenseMap& registry, const std::string& head);

// The first line (from 1) where two texts differ, 0 when they are equal.
int FirstDifferingLine(const std::string& a, const std::string& b);
