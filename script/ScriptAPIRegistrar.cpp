#include "script/ScriptAPIRegistrar.h"

#include <map>
#include <memory>

#include "script/ScriptBindingDecl.h"
#include "script/ScriptDeclarationSink.h"
#include "script/ScriptRegistration.h"

using namespace AngelScript;

namespace
{

// The record of one registration row, created and listed the first time the
// row is registered; later registration runs find it.
void RecordBinding(const void* row, const char* nativeDecl)
{
  static std::map<const void*, std::unique_ptr<ScriptBindingDecl>> records;
  auto& record = records[row];
  if (record)
    return;
  record = std::make_unique<ScriptBindingDecl>(nativeDecl);
  ScriptBindingDeclList.push_back(record.get());
}

}  // namespace

void ScriptAPIRegistrar::ListType(const char* name)
{
  AddScriptTypeName(name);
  DeclareScriptType(name);
}

void ScriptAPIRegistrar::Global(const ScriptAPIRow& row, void* object)
{
  RecordBinding(&row, row.nativeDecl);
  // Only a method bound as a global takes the object; a row of a plain
  // function in the same group does not.
  mEngine->RegisterGlobalFunction(row.scriptDecl, row.function, row.callConv,
                                  row.callConv == asCALL_THISCALL_ASGLOBAL ? object : nullptr);
}

void ScriptAPIRegistrar::Method(const char* type, const ScriptAPIRow& row)
{
  RecordBinding(&row, row.nativeDecl);
  RegisterScriptMethod(mEngine, type, row.scriptDecl, row.function, row.callConv);
}

void ScriptAPIRegistrar::Property(const char* type, const ScriptAPIProperty& row)
{
  RecordBinding(&row, row.nativeDecl);
  RegisterScriptProperty(mEngine, type, row.scriptDecl, row.offset);
}

void ScriptAPIRegistrar::Enum(const char* name, const std::pair<const char*, int>* values, std::size_t count)
{
  mEngine->RegisterEnum(name);
  for (std::size_t i = 0; i < count; ++i)
    mEngine->RegisterEnumValue(name, values[i].first, values[i].second);
}

void ScriptAPIRegistrar::Cast(const char* from, const char* to, const asSFuncPtr& function)
{
  const std::string decl = std::string(to) + "@ opImplCast()";
  mEngine->RegisterObjectMethod(from, decl.c_str(), function, asCALL_CDECL_OBJLAST);
}
