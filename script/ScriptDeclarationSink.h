#pragma once
// Where the script interface registration hands every declaration it makes
// visible to scripts. The registration does not know who listens: start-up
// points the sink at the editor's declaration registry, a test at whatever it
// checks, and with no sink set the declarations simply go nowhere.

#include <string>

struct ScriptDeclarationSink
{
  // A type scripts can name, announced even when it has no members.
  void (*declareType)(std::string typeName) = nullptr;
  // One member of a type: kind 0 a property, 1 a method; the declaration is
  // the very text handed to the script engine.
  void (*declareMember)(std::string typeName, std::string declaration, int kind) = nullptr;
};

// Replaces the sink (an empty one disconnects it); returns the previous one.
ScriptDeclarationSink SetScriptDeclarationSink(ScriptDeclarationSink sink);

// What the registration calls; each forwards to the sink when one is set.
void DeclareScriptType(const char* typeName);
void DeclareScriptMember(const char* typeName, const char* declaration, int kind);
