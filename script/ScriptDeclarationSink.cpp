/*
 * Forwards declarations to one replaceable global sink; a callback that is not set drops them.
 */
#include "script/ScriptDeclarationSink.h"

namespace
{
// Starts with both callbacks null, so nothing is forwarded until a sink is set.
ScriptDeclarationSink gSink;
}  // namespace

ScriptDeclarationSink SetScriptDeclarationSink(ScriptDeclarationSink sink)
{
  const ScriptDeclarationSink previous = gSink;
  gSink = sink;
  return previous;
}

void DeclareScriptType(const char* typeName)
{
  if (gSink.declareType)
    gSink.declareType(typeName);
}

void DeclareScriptMember(const char* typeName, const char* declaration, int kind)
{
  if (gSink.declareMember)
    gSink.declareMember(typeName, declaration, kind);
}
