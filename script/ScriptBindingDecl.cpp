/*
 * Collects the native declaration of each bound member in one global list, adding each record once
 * through a flag its caller keeps. It also rewrites a native declaration into script style by
 * plain text substitution, then trims it.
 */
#include "script/ScriptBindingDecl.h"

#include "core/MathHelpers.h"

std::list<ScriptBindingDecl*> ScriptBindingDeclList;

void ListBindingDecl(ScriptBindingDecl& record, bool& listed)
{
  if (listed)
    return;
  listed = true;
  ScriptBindingDeclList.push_back(&record);
}

std::string ReplacePointerMarks(const std::string& text)
{
  std::string out = text;
  for (char& c : out)
    if (c == '*')
      c = '@';
  return out;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
  std::string out = text;
  if (from.empty())
    return out;
  // Searching again from at + to.size() skips the text just inserted, so a `to` that contains
  // `from` cannot make the loop run forever.
  for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
    out.replace(at, from.size(), to);
  return out;
}

std::string ScriptStyleDecl(const std::string& nativeDecl)
{
  // The steps run in order, for example: "static std::string* F(char c) " becomes "static
  // std::string@ F(char c) ", then "string@ F(uint8 c)".
  std::string t = ReplacePointerMarks(nativeDecl);
  t = ReplaceAll(t, "static ", " ");
  t = ReplaceAll(t, "char", "uint8");
  t = ReplaceAll(t, "std::string", "string");
  TrimRight(t);
  TrimLeft(t);
  return t;
}

void ConvertBindingDecls(AngelScript::asIScriptEngine*)
{
  for (const ScriptBindingDecl* record : ScriptBindingDeclList)
  {
    const std::string derived = ScriptStyleDecl(record->mNativeDecl);
    (void)derived;  // documentation only: nothing keeps the derived text
  }
}
