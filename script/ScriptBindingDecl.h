#pragma once
// The native declaration behind each function, method and property the engine
// interface binds for scripts, kept in registration order.

#include <list>
#include <string>

namespace AngelScript
{
class asIScriptEngine;
}

class ScriptBindingDecl
{
public:
  explicit ScriptBindingDecl(std::string nativeDecl) : mNativeDecl(std::move(nativeDecl)) {}

  std::string mNativeDecl;  // as the engine's source declares the bound member
  std::string mScriptDecl;  // unused
};

// Every record, in creation order (not owned: each record is a static object
// of the registration it belongs to).
extern std::list<ScriptBindingDecl*> ScriptBindingDeclList;

// Appends the record once: the first time its registration is reached.
// Later registration runs find it already listed.
void ListBindingDecl(ScriptBindingDecl& record, bool& listed);

// A copy with every "*" replaced by "@".
std::string ReplacePointerMarks(const std::string& text);
// A copy with every occurrence of `from` replaced by `to`; the search goes on
// after each inserted text.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
// The script-style form of a native declaration: pointer marks become handles,
// "static " goes, char becomes uint8, std::string becomes string, trimmed.
std::string ScriptStyleDecl(const std::string& nativeDecl);

// Derives the script-style form of every record; the records stay as they are.
void ConvertBindingDecls(AngelScript::asIScriptEngine* engine);
