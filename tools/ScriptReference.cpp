#include "tools/ScriptReference.h"

#include <angelscript.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

#include "core/Config.h"
#include "editor/EditorHooks.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"
#include "platform/win32/Win32.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

namespace
{

void QuietlyOnStandardError(void (*step)())
{
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0)
    ::dup2(null, STDERR_FILENO);
  step();
  std::fflush(stderr);
  if (saved >= 0 && null >= 0)
    ::dup2(saved, STDERR_FILENO);
  if (null >= 0)
    ::close(null);
  if (saved >= 0)
    ::close(saved);
}

// One section of the generated part: a type or an enumeration.
struct TypeSection
{
  std::string name;                         // as scripts write it: "array<T>" for the template
  std::string kind;                         // a short phrase for the index
  std::string about;                        // one sentence under the heading
  std::vector<std::string> declared;        // the registry's entries, exactly as declared
  std::vector<std::string> constructors;    // constructors and factories, as the engine prints them
  std::vector<std::string> alsoRegistered;  // members the registry does not hold
  std::vector<std::string> enumValues;      // "Name = value"

  size_t MemberCount() const
  {
    return declared.size() + constructors.size() + alsoRegistered.size() + enumValues.size();
  }
};

std::string ScriptTypeName(asITypeInfo* type)
{
  std::string name = type->GetName();
  const asUINT subTypes = type->GetSubTypeCount();
  if ((type->GetFlags() & asOBJ_TEMPLATE) && subTypes > 0)
  {
    name += "<";
    for (asUINT i = 0; i < subTypes; ++i)
      name += std::string(i ? ", " : "") + type->GetSubType(i)->GetName();
    name += ">";
  }
  return name;
}

bool IsComponentType(asITypeInfo* type)
{
  for (asUINT i = 0; i < type->GetMethodCount(); ++i)
    if (std::string(type->GetMethodByIndex(i)->GetDeclaration(false, false, false)) == "Component@ opImplCast()")
      return true;
  return false;
}

void DescribeKind(asITypeInfo* type, TypeSection& section)
{
  const asDWORD flags = type->GetFlags();
  const std::string handle = "`" + section.name + "@`";
  if (flags & asOBJ_VALUE)
  {
    if (flags & asOBJ_POD)
    {
      section.kind = "value (plain data)";
      section.about = "Value type: declare variables of it and set its fields one by one.";
    }
    else
    {
      section.kind = "value";
      section.about = "Value type: declare variables of it.";
    }
  }
  else if (flags & asOBJ_TEMPLATE)
  {
    section.kind = "template";
    section.about = "Reference type template, made for each element type.";
  }
  else if (flags & asOBJ_NOCOUNT)
  {
    section.kind = "handle (uncounted)";
    section.about = "Reference type that scripts only pass on as a handle.";
  }
  else if (type->GetFactoryCount() > 0)
  {
    section.kind = "reference";
    section.about = "Reference type: scripts create it and hold it through handles (" + handle + ").";
  }
  else if (IsComponentType(type))
  {
    section.kind = "engine component";
    section.about = "Engine component: scripts hold handles (" + handle + ") that the engine gives out.";
  }
  else
  {
    section.kind = "engine type";
    section.about = "Engine type: scripts hold handles (" + handle + ") that the engine gives out.";
  }
}

// The name a property declaration declares: its last identifier.
std::string DeclaredName(const std::string& declaration)
{
  size_t end = declaration.size();
  while (end > 0 && !(std::isalnum(static_cast<unsigned char>(declaration[end - 1])) || declaration[end - 1] == '_'))
    --end;
  size_t begin = end;
  while (begin > 0 &&
         (std::isalnum(static_cast<unsigned char>(declaration[begin - 1])) || declaration[begin - 1] == '_'))
    --begin;
  return declaration.substr(begin, end - begin);
}

void CollectConstructors(asITypeInfo* type, TypeSection& section)
{
  for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
    section.constructors.push_back(type->GetFactoryByIndex(i)->GetDeclaration(false, false, true));
  for (asUINT i = 0; i < type->GetBehaviourCount(); ++i)
  {
    asEBehaviours behaviour;
    asIScriptFunction* function = type->GetBehaviourByIndex(i, &behaviour);
    if (function &&
        (behaviour == asBEHAVE_CONSTRUCT || behaviour == asBEHAVE_LIST_CONSTRUCT || behaviour == asBEHAVE_LIST_FACTORY))
      section.constructors.push_back(function->GetDeclaration(false, false, true));
  }
}

// The registry's entries for the type, then whatever the engine holds beyond them.
void CollectMembers(asITypeInfo* type, const IntellisenseMap& registry, TypeSection& section)
{
  std::set<asIScriptFunction*> declaredMethods;
  std::set<std::string> declaredProperties;
  const auto found = registry.find(section.name);
  if (found != registry.end())
  {
    for (const IntellisenseEntry& entry : found->second)
    {
      section.declared.push_back(entry.mDeclaration);
      if (entry.mKind == 1)
        declaredMethods.insert(type->GetMethodByDecl(entry.mDeclaration.c_str()));
      else
        declaredProperties.insert(DeclaredName(entry.mDeclaration));
    }
  }
  for (asUINT i = 0; i < type->GetPropertyCount(); ++i)
  {
    const char* name = nullptr;
    type->GetProperty(i, &name);
    if (!name || !declaredProperties.count(name))
      section.alsoRegistered.push_back(type->GetPropertyDeclaration(i, false));
  }
  for (asUINT i = 0; i < type->GetMethodCount(); ++i)
  {
    asIScriptFunction* method = type->GetMethodByIndex(i);
    if (!declaredMethods.count(method))
      section.alsoRegistered.push_back(method->GetDeclaration(false, false, true));
  }
}

std::vector<TypeSection> CollectObjectTypes(asIScriptEngine* engine, const IntellisenseMap& registry)
{
  std::vector<TypeSection> sections;
  for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i)
  {
    asITypeInfo* type = engine->GetObjectTypeByIndex(i);
    TypeSection section;
    section.name = ScriptTypeName(type);
    DescribeKind(type, section);
    CollectConstructors(type, section);
    CollectMembers(type, registry, section);
    sections.push_back(std::move(section));
  }
  return sections;
}

std::vector<TypeSection> CollectEnums(asIScriptEngine* engine)
{
  std::vector<TypeSection> sections;
  for (asUINT i = 0; i < engine->GetEnumCount(); ++i)
  {
    asITypeInfo* type = engine->GetEnumByIndex(i);
    TypeSection section;
    section.name = type->GetName();
    section.kind = "enumeration";
    section.about = "Enumeration: its values are named constants of type `" + section.name + "`.";
    for (asUINT v = 0; v < type->GetEnumValueCount(); ++v)
    {
      int value = 0;
      const char* name = type->GetEnumValueByIndex(v, &value);
      section.enumValues.push_back(std::string(name ? name : "") + " = " + std::to_string(value));
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

std::vector<std::string> GlobalFunctions(asIScriptEngine* engine)
{
  std::vector<std::string> lines;
  for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
    lines.push_back(engine->GetGlobalFunctionByIndex(i)->GetDeclaration(false, true, true));
  return lines;
}

std::vector<std::string> GlobalProperties(asIScriptEngine* engine)
{
  std::vector<std::string> lines;
  for (asUINT i = 0; i < engine->GetGlobalPropertyCount(); ++i)
  {
    const char* name = nullptr;
    const char* space = nullptr;
    int typeId = 0;
    bool isConst = false;
    engine->GetGlobalPropertyByIndex(i, &name, &space, &typeId, &isConst);
    std::string line = isConst ? "const " : "";
    line += engine->GetTypeDeclaration(typeId, true);
    line += " ";
    if (space && *space)
      line += std::string(space) + "::";
    line += name ? name : "";
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FunctionTypes(asIScriptEngine* engine)
{
  std::vector<std::string> lines;
  for (asUINT i = 0; i < engine->GetFuncdefCount(); ++i)
  {
    asIScriptFunction* signature = engine->GetFuncdefByIndex(i)->GetFuncdefSignature();
    lines.push_back(std::string("funcdef ") + signature->GetDeclaration(true, true, true));
  }
  for (asUINT i = 0; i < engine->GetTypedefCount(); ++i)
  {
    asITypeInfo* type = engine->GetTypedefByIndex(i);
    lines.push_back(std::string("typedef ") + engine->GetTypeDeclaration(type->GetTypedefTypeId(), true) + " " +
                    type->GetName());
  }
  return lines;
}

// The heading's anchor as GitHub makes it: lower case, spaces to hyphens,
// everything but letters, digits, hyphens and underscores dropped.
std::string Anchor(const std::string& heading)
{
  std::string anchor;
  for (char c : heading)
  {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_')
      anchor += static_cast<char>(std::tolower(u));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

std::string Count(size_t n, const std::string& noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

void WriteBlock(std::ostream& out, const std::vector<std::string>& lines)
{
  out << "```angelscript\n";
  for (const std::string& line : lines)
    out << line << "\n";
  out << "```\n\n";
}

void WriteIndex(std::ostream& out, const std::vector<TypeSection>& sections)
{
  out << "| Type | Kind | Members |\n|---|---|---|\n";
  for (const TypeSection& s : sections)
  {
    if (s.MemberCount() > 0)
      out << "| [`" << s.name << "`](#" << Anchor(s.name) << ") | " << s.kind << " | " << s.MemberCount() << " |\n";
    else
      out << "| `" << s.name << "` | " << s.kind << " | none |\n";
  }
  out << "\n";
}

void WriteSection(std::ostream& out, const TypeSection& s)
{
  out << "### `" << s.name << "`\n\n" << s.about << "\n\n";
  if (!s.constructors.empty())
  {
    out << "Constructors and factories:\n\n";
    WriteBlock(out, s.constructors);
  }
  if (!s.declared.empty())
  {
    out << "Properties and methods, as declared:\n\n";
    WriteBlock(out, s.declared);
  }
  if (!s.alsoRegistered.empty())
  {
    out << (s.declared.empty() ? "Properties and methods:\n\n" : "Also registered:\n\n");
    WriteBlock(out, s.alsoRegistered);
  }
  if (!s.enumValues.empty())
    WriteBlock(out, s.enumValues);
}

// Types the registry names that the engine does not know (a refused
// registration); sorted by name, so the text does not follow the map's order.
std::vector<std::string> UnregisteredRegistryTypes(const IntellisenseMap& registry,
                                                   const std::vector<TypeSection>& sections)
{
  std::set<std::string> known;
  for (const TypeSection& s : sections)
    known.insert(s.name);
  std::vector<std::string> names;
  for (const auto& [name, entries] : registry)
    if (!known.count(name))
      names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

asIScriptEngine* RegisterScriptInterfaceAsAtStartUp(std::string& error)
{
  // No renderer here: a component's default material cannot make its effect
  // without a device, and says so once, on standard error, when the first
  // component is made. Expected in a tool, so that step runs quietly; a
  // message box would wait for a click.
  win32::SetMessageBoxesSuppressed(true);
  if (ComponentRegistry::count == 0)
    QuietlyOnStandardError(&RegisterEngineComponents);
  // Refused declarations reach the log through the engine's message
  // callback: with the console on they are printed, not kept silent.
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;
  InstallEditorHooks();
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  gConsoleEnabled = console;
  if (!engine)
  {
    error = "the script engine could not be created";
    return nullptr;
  }
  // After any refused registration the engine builds no module at all.
  asIScriptModule* probe = engine->GetModule("ScriptReferenceProbe", asGM_ALWAYS_CREATE);
  const int built = probe ? probe->Build() : asERROR;
  if (probe)
    probe->Discard();
  if (built < 0)
  {
    error = "the script interface registration was refused in part (its errors are logged above); build result " +
            std::to_string(built);
    return nullptr;
  }
  return engine;
}

std::string BuildScriptReference(asIScriptEngine* engine, const IntellisenseMap& registry, const std::string& head)
{
  const std::vector<std::string> globals = GlobalFunctions(engine);
  const std::vector<std::string> properties = GlobalProperties(engine);
  const std::vector<std::string> functionTypes = FunctionTypes(engine);
  std::vector<TypeSection> types = CollectObjectTypes(engine, registry);
  const std::vector<TypeSection> enums = CollectEnums(engine);
  const std::vector<std::string> unknown = UnregisteredRegistryTypes(registry, types);
  std::vector<TypeSection> all = types;
  all.insert(all.end(), enums.begin(), enums.end());

  std::ostringstream out;
  out << "<!-- Generated by tools/make_script_reference from docs/scripting-head.md and the engine's script "
         "registration; do not edit. Regenerate with: cmake --build build --target script_reference -->\n";
  out << head;
  if (!head.empty() && head.back() != '\n')
    out << "\n";
  out << "\n## Reference\n\n"
      << "Generated from the script interface the engine registers at start-up, in registration order: "
      << Count(globals.size(), "global function") << ", " << Count(types.size(), "type") << " and "
      << Count(enums.size(), "enumeration") << ".\n\n";

  out << "### Global functions\n\n";
  WriteBlock(out, globals);
  if (!properties.empty())
  {
    out << "### Global properties\n\n";
    WriteBlock(out, properties);
  }
  if (!functionTypes.empty())
  {
    out << "### Function types\n\n";
    WriteBlock(out, functionTypes);
  }

  out << "### Types\n\n";
  WriteIndex(out, all);
  for (const TypeSection& s : all)
    if (s.MemberCount() > 0)
      WriteSection(out, s);
  if (!unknown.empty())
  {
    out << "### Declared to the editor but not registered\n\n";
    WriteBlock(out, unknown);
  }
  std::string text = out.str();
  // One line break at the end, none more.
  while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
    text.pop_back();
  return text;
}

int FirstDifferingLine(const std::string& a, const std::string& b)
{
  std::istringstream left(a), right(b);
  std::string l, r;
  for (int line = 1;; ++line)
  {
    const bool hasLeft = static_cast<bool>(std::getline(left, l));
    const bool hasRight = static_cast<bool>(std::getline(right, r));
    if (!hasLeft && !hasRight)
      return a == b ? 0 : line;
    if (hasLeft != hasRight || l != r)
      return line;
  }
}
