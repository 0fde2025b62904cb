#include "script/ScriptDefaultVarValue.h"

#include <angelscript.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>

#include "core/Log.h"
#include "core/MathHelpers.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

namespace
{
std::string Trimmed(std::string text)
{
  TrimRight(text);
  TrimLeft(text);
  return text;
}

// The whole text, blanks around it aside, is one finite number that T holds.
template <class T>
bool WholeNumber(const std::string& text)
{
  const std::string t = Trimmed(text);
  if (t.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  if constexpr (std::is_floating_point_v<T>)
  {
    const long double v = std::strtold(t.c_str(), &end);
    return errno == 0 && end == t.c_str() + t.size() && std::isfinite(v) &&
           std::fabs(v) <= static_cast<long double>(std::numeric_limits<T>::max());
  }
  else if constexpr (std::is_signed_v<T>)
  {
    const long long v = std::strtoll(t.c_str(), &end, 10);
    return errno == 0 && end == t.c_str() + t.size() && v >= std::numeric_limits<T>::min() &&
           v <= std::numeric_limits<T>::max();
  }
  else
  {
    if (t[0] == '-')
      return false;
    const unsigned long long v = std::strtoull(t.c_str(), &end, 10);
    return errno == 0 && end == t.c_str() + t.size() && v <= std::numeric_limits<T>::max();
  }
}

// A list of n floats as the converters write it: "0" alone, or n parts.
bool WholeList(const std::string& text, size_t n)
{
  if (text == "0")
    return true;
  size_t parts = 0, start = 0;
  for (;;)
  {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos && part.empty() && parts > 0)
      break;  // the converters allow one trailing comma
    if (!WholeNumber<float>(part))
      return false;
    ++parts;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return parts == n;
}

// One rule for every stored text: it is used only when the whole of it is a
// value of the member's type, as the engine writes one. The converters read
// what they can (a leading number, any text for a bool, 0 for a part that is
// no number), which would turn a damaged text into a made-up value unseen.
// Types whose converter reads any text (strings, asset ids) take it as read.
bool IsStoredValueOf(const std::string& typeName, const std::string& text)
{
  static const std::map<std::string, size_t> lists = {{"XMFLOAT2", 2}, {"XMFLOAT3", 3}, {"XMFLOAT4", 4},
                                                      {"XMVECTOR", 4}, {"Color", 4},    {"Point3", 3}};
  if (typeName == "float")
    return WholeNumber<float>(text);
  if (typeName == "double")
    return WholeNumber<double>(text);
  if (typeName == "int")
    return WholeNumber<int32_t>(text);
  if (typeName == "unsigned")
    return WholeNumber<uint32_t>(text);
  if (typeName == "short")
    return WholeNumber<int16_t>(text);
  if (typeName == "char")
    return text.size() == 1;
  if (typeName == "bool")
    return text == "0" || text == "1";
  if (auto it = lists.find(typeName); it != lists.end())
    return WholeList(text, it->second);
  return true;
}

void LogUnreadable(const std::string& text, const std::string& member, const std::string& where,
                   const std::string& typeName, const char* why, const char* outcome)
{
  Log(3, "Saved value \"" + text + "\" of " + member + " in " + where + " is not a " + typeName + why + "; " + outcome);
}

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
    void* value = IsStoredValueOf(ASvar.typeName, savedDefault) ? model->FromString(savedDefault) : nullptr;
    if (value && LastConversionSucceeded)
    {
      mValue = value;
      mModel = model;
      return;
    }
    if (value)
      model->Delete(value);
    LogUnreadable(savedDefault, ASvar.name, where, ASvar.typeName, "", "the member keeps its own value");
    return;
  }
  // Handles and unassignable objects get no block: zero bytes read back as
  // such an object (a string, an asset handle) would not be one.
  if (kind == Kind::None)
    return;
  mValue = ZeroBlock(ASvar.dataSize);
  if (savedDefault.empty())
    return;
  if (!model)
  {
    // Nothing writes a value of such a type; a text here was not written by
    // the engine, and is not taken for zero without a word.
    LogUnreadable(savedDefault, ASvar.name, where, ASvar.typeName, " (values of that type are not stored)",
                  "zeros are used");
    return;
  }
  void* parsed = IsStoredValueOf(ASvar.typeName, savedDefault) ? model->FromString(savedDefault) : nullptr;
  if (parsed && LastConversionSucceeded)
    std::memcpy(mValue, parsed, std::min<unsigned>(ASvar.dataSize, model->elementSize));
  else
    LogUnreadable(savedDefault, ASvar.name, where, ASvar.typeName, "", "zeros are used");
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
