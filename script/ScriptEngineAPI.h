#pragma once
// The engine API for scripts: global functions, the engine reference types,
// game objects and the component members, the binding records and
// BroadcastMessage with an argument. Run by the registration frame
// (ScriptRegistration.h) in that order.

#include "script/AngelScriptFwd.h"

// The engine types, their members and the global functions for scripts.
void RegisterEngineAPI(asIScriptEngine* engine);
// The binding declaration records of the registered functions.
void ConvertBindingDecls(asIScriptEngine* engine);
// "void BroadcastMessage(GameObject @, string, any@)".
void RegisterBroadcastMessageAny(asIScriptEngine* engine);
