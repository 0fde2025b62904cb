#include "script/ScriptDefaultVarValue.h"

#include <angelscript.h>

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

namespace
{
unsigned char* ZeroBlock(unsigned size)
{
  auto* block = new unsigned char[size ? size : 1];
  std::memset(block, 0, size ? size : 1);
  return block;
}
}  // namespace

ScriptDefaultVarValue::ScriptDefaultVarValue(const ScriptDefaultVarValue& other)
    : ASvar(other.ASvar), savedDefault(other.savedDefault)
{
  if (!other.mValue)
    return;
  if (other.mModel)
  {
    // Through the type's own assignment, so the copy owns its memory.
    mValue = other.mModel->FromString("");
    if (mValue && other.mModel->AssignTo(mValue, other.mValue))
      mModel = other.mModel;
    else if (mValue)
    {
      other.mModel->Delete(mValue);
      mValue = nullptr;
    }
    return;
  }
  mValue = ZeroBlock(ASvar.dataSize);
  std::memcpy(mValue, other.mValue, ASvar.dataSize);
}

ScriptDefaultVarValue& ScriptDefaultVarValue::operator=(const ScriptDefaultVarValue& other)
{
  if (this != &other)
  {
    ScriptDefaultVarValue copy(other);
    FreeValue();
    ASvar = copy.ASvar;
    savedDefault = copy.savedDefault;
    std::swap(mValue, copy.mValue);
    std::swap(mModel, copy.mModel);
  }
  return *this;
}

ScriptDefaultVarValue::~ScriptDefaultVarValue() { FreeValue(); }

void ScriptDefaultVarValue::FreeValue()
{
  if (mModel)
    mModel->Delete(mValue);
  else
    delete[] static_cast<unsigned char*>(mValue);
  mValue = nullptr;
  mModel = nullptr;
}

ScriptDefaultVarValue::Kind ScriptDefaultVarValue::ValueKind() const
{
  if (ASvar.isPrimitive)
    return Kind::Bytes;
  if (ASvar.IsHandle())
    return Kind::None;
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  asITypeInfo* type = engine ? engine->GetTypeInfoById(ASvar.typeID) : nullptr;
  if (!type)
    return Kind::None;
  if ((type->GetFlags() & asOBJ_VALUE) && (type->GetFlags() & asOBJ_POD))
    return Kind::Bytes;
  return FindViewModel(ASvar.typeName) ? Kind::Object : Kind::None;
}

void ScriptDefaultVarValue::CreateValue(const std::string& where)
{
  FreeValue();
  GUIViewModel* model = FindViewModel(ASvar.typeName);
  const Kind kind = ValueKind();
  if (kind == Kind::Object)
  {
    void* value = model->FromString(savedDefault);
    if (value && LastConversionSucceeded)
    {
      mValue = value;
      mModel = model;
      return;
    }
    if (value)
      model->Delete(value);
    Log(3, "Saved value \"" + savedDefault + "\" of " + ASvar.name + " in " + where + " is not a " + ASvar.typeName +
               "; the member keeps its own value");
    return;
  }
  // Handles and unassignable objects get no block: zero bytes read back as
  // such an object (a string, an asset handle) would not be one.
  if (kind == Kind::None)
    return;
  mValue = ZeroBlock(ASvar.dataSize);
  if (savedDefault.empty() || !model)
    return;
  void* parsed = model->FromString(savedDefault);
  if (parsed && LastConversionSucceeded)
    std::memcpy(mValue, parsed, std::min<unsigned>(ASvar.dataSize, model->elementSize));
  else
    Log(3, "Saved value \"" + savedDefault + "\" of " + ASvar.name + " in " + where + " is not a " + ASvar.typeName +
               "; zeros are used");
  if (parsed)
    model->Delete(parsed);
}

void ScriptDefaultVarValue::CaptureValue(const void* field)
{
  FreeValue();
  if (!field)
    return;
  const Kind kind = ValueKind();
  if (kind == Kind::None)
    return;
  if (kind == Kind::Object)
  {
    GUIViewModel* model = FindViewModel(ASvar.typeName);
    void* value = model->FromString("");
    if (value && model->AssignTo(value, field))
    {
      mValue = value;
      mModel = model;
    }
    else if (value)
      model->Delete(value);
    return;
  }
  mValue = ZeroBlock(ASvar.dataSize);
  std::memcpy(mValue, field, ASvar.dataSize);
}

bool ScriptDefaultVarValue::ApplyTo(void* field) const
{
  if (!field || !mValue)
    return false;
  if (mModel)
    return mModel->AssignTo(field, mValue);
  if (ValueKind() != Kind::Bytes)
    return false;
  std::memcpy(field, mValue, ASvar.dataSize);
  return true;
}
