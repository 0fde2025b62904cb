#pragma once
// A type id the engine passes to scripts, looked up by its declaration once
// for each script engine (the process has one) and kept: the calls that need
// it come every frame.

#include "script/AngelScriptFwd.h"

class ScriptTypeId
{
public:
  explicit constexpr ScriptTypeId(const char* declaration) : mDeclaration(declaration) {}

  // The id in `engine`: negative without an engine or when the engine
  // declares no such type.
  int In(asIScriptEngine* engine);

private:
  const char* mDeclaration;
  asIScriptEngine* mEngine = nullptr;
  int mTypeId = -1;
};
