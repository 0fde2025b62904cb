#include "script/ScriptRegistration.h"

#include <scriptany.h>
#include <scripthandle.h>
#include <scriptmath.h>

#include <cctype>
#include <string>

#include "core/Log.h"
#include "script/ScriptCheckedHelpers.h"
#include "script/ScriptDeclarationSink.h"
#include "script/ScriptEngineAPI.h"

using namespace AngelScript;

std::list<std::string> ScriptTypeNameList;

void AddScriptTypeName(std::string typeName) { ScriptTypeNameList.push_back(std::move(typeName)); }

namespace
{
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
}  // namespace

// A handle member ("T@ name") is the engine's own, uncounted pointer. A script
// that reassigned it would make the script engine release a count the engine
// never took (freeing storage other handles still use) and take one it never
// gives back, so scripts get it as a read-only handle ("T@ const name"); the
// object it names stays as writable as before.
std::string ScriptSideDeclaration(const char* declaration)
{
  std::string text = declaration;
  const std::size_t at = text.rfind('@');
  if (at == std::string::npos)
    return text;
  // Already read-only when the word after the @ is const itself, not a name
  // that begins with it ("constraint").
  const std::size_t word = text.find_first_not_of(" \t", at + 1);
  const bool readOnly = word != std::string::npos && text.compare(word, 5, "const") == 0 &&
                        (word + 5 == text.size() || !IsNameCharacter(text[word + 5]));
  if (!readOnly)
    text.insert(at + 1, " const");
  return text;
}

void RegisterScriptProperty(asIScriptEngine* engine, const char* typeName, const char* declaration, int offset)
{
  engine->RegisterObjectProperty(typeName, ScriptSideDeclaration(declaration).c_str(), offset);
  // The look-up lists the declaration as written.
  DeclareScriptMember(typeName, declaration, 0);
}

void RegisterScriptMethod(asIScriptEngine* engine, const char* typeName, const char* declaration,
                          const asSFuncPtr& function, asDWORD callConv)
{
  engine->RegisterObjectMethod(typeName, declaration, function, callConv);
  DeclareScriptMember(typeName, declaration, 1);
}

void RegisterScriptAPI(asIScriptEngine* engine)
{
  // Each add-on picks its generic form itself when the library was built
  // with AS_MAX_PORTABILITY, and its native form otherwise. String and array
  // come with their size and index arguments checked.
  RegisterCheckedStdString(engine);
  engine->RegisterGlobalFunction("void Log(string dataToLog)", asFUNCTION(ScriptLog), asCALL_CDECL);
  RegisterScriptMath(engine);
  RegisterScriptHandle(engine);
  RegisterScriptAny(engine);
  RegisterCheckedScriptArray(engine);
  engine->RegisterDefaultArrayType("array<T>");
  for (const std::string& helper : UninstalledCheckedHelpers(engine))
    Log(3, "ERROR - the script helper " + helper + " runs unchecked: it was not registered as expected");

  RegisterEngineRefType<IRegisterable>(engine, "IRegisterable");
  AddScriptTypeName("IRegisterable");
  DeclareScriptType("IRegisterable");

  RegisterScriptValueTypes(engine);
  RegisterScriptHandleTypes(engine);
  RegisterScriptComponentTypes(engine);
  ConvertBindingDecls(engine);
  RegisterBroadcastMessageAny(engine);
}
