/*
 * Builds the single argument of a queued script call and sets it on a prepared call. FromAny
 * copies what a script any holds by its kind: a handle keeps the reference Retrieve gives, an
 * object gets its own engine-made copy, and a primitive stays as raw bytes in number. At delivery,
 * SetBroadcastArgument passes objects and handles through the receiver's call plan. It converts
 * numbers with ReadNumber, then ToInteger or ToReal, then Write into converted. The destructor
 * releases only what owner marks.
 */
#include "script/BroadcastArgPack.h"

#include <scriptany.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "script/ScriptValueSize.h"

using namespace AngelScript;

namespace
{

// A number of any primitive type, widened without loss where possible.
struct Number
{
  // Marks which field is live: real when isReal, uinteger when isUnsigned, otherwise integer.
  bool isReal = false;
  bool isUnsigned = false;
  double real = 0.0;
  std::int64_t integer = 0;
  std::uint64_t uinteger = 0;
};

template <class T>
T Read(const std::uint64_t& raw)
{
  T value;
  // The value is the first sizeof(T) bytes of raw, copied rather than cast, so no type is read
  // through a pointer of another type.
  std::memcpy(&value, &raw, sizeof(T));
  return value;
}

Number ReadNumber(const std::uint64_t& raw, int typeId)
{
  Number n;
  switch (typeId)
  {
    case asTYPEID_BOOL:
      n.integer = Read<bool>(raw) ? 1 : 0;
      break;
    case asTYPEID_INT8:
      n.integer = Read<std::int8_t>(raw);
      break;
    case asTYPEID_INT16:
      n.integer = Read<std::int16_t>(raw);
      break;
    case asTYPEID_INT64:
      n.integer = Read<std::int64_t>(raw);
      break;
    case asTYPEID_UINT8:
      n.integer = Read<std::uint8_t>(raw);
      break;
    case asTYPEID_UINT16:
      n.integer = Read<std::uint16_t>(raw);
      break;
    // A uint32 fits in int64 without loss, so only uint64 needs the unsigned field.
    case asTYPEID_UINT32:
      n.integer = Read<std::uint32_t>(raw);
      break;
    case asTYPEID_UINT64:
      n.isUnsigned = true;
      n.uinteger = Read<std::uint64_t>(raw);
      break;
    case asTYPEID_FLOAT:
      n.isReal = true;
      n.real = Read<float>(raw);
      break;
    case asTYPEID_DOUBLE:
      n.isReal = true;
      n.real = Read<double>(raw);
      break;
    default:
      n.integer = Read<std::int32_t>(raw);
      break;  // int32 and enums
  }
  return n;
}

// The number as an integer type T: reals are truncated toward zero and held
// to T's range (NaN gives 0), integers wrap as C++ conversions do.
template <class T>
T ToInteger(const Number& n)
{
  if (n.isReal)
  {
    if (std::isnan(n.real))
      return 0;
    const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    // Out-of-range reals clamp: 300.7 to int8 gives 127 and -1e30 gives -128. In range, -3.9
    // truncates to -3.
    if (n.real <= lo)
      return std::numeric_limits<T>::lowest();
    if (n.real >= hi)
      return std::numeric_limits<T>::max();
    return static_cast<T>(n.real);
  }
  // Integers wrap instead: 300 to uint8 gives 44.
  return n.isUnsigned ? static_cast<T>(n.uinteger) : static_cast<T>(n.integer);
}

double ToReal(const Number& n)
{
  if (n.isReal)
    return n.real;
  return n.isUnsigned ? static_cast<double>(n.uinteger) : static_cast<double>(n.integer);
}

template <class T>
void Write(std::uint64_t& raw, T value)
{
  // Zeroed first, so the bytes past sizeof(T) hold nothing from an earlier value.
  raw = 0;
  std::memcpy(&raw, &value, sizeof(T));
}

void Convert(const std::uint64_t& from, int fromType, std::uint64_t& to, int toType)
{
  const Number n = ReadNumber(from, fromType);
  switch (toType)
  {
    case asTYPEID_BOOL:
      // Any nonzero value, real or integer, is true. NaN compares unequal to 0.0, so it is true as
      // well.
      Write<bool>(to, n.isReal ? n.real != 0.0 : (n.integer != 0 || n.uinteger != 0));
      break;
    case asTYPEID_INT8:
      Write(to, ToInteger<std::int8_t>(n));
      break;
    case asTYPEID_INT16:
      Write(to, ToInteger<std::int16_t>(n));
      break;
    case asTYPEID_INT64:
      Write(to, ToInteger<std::int64_t>(n));
      break;
    case asTYPEID_UINT8:
      Write(to, ToInteger<std::uint8_t>(n));
      break;
    case asTYPEID_UINT16:
      Write(to, ToInteger<std::uint16_t>(n));
      break;
    case asTYPEID_UINT32:
      Write(to, ToInteger<std::uint32_t>(n));
      break;
    case asTYPEID_UINT64:
      Write(to, ToInteger<std::uint64_t>(n));
      break;
    case asTYPEID_FLOAT:
      Write(to, static_cast<float>(ToReal(n)));
      break;
    case asTYPEID_DOUBLE:
      Write(to, ToReal(n));
      break;
    default:
      Write(to, ToInteger<std::int32_t>(n));
      break;
  }
}

}  // namespace

bool IsPrimitiveTypeId(asIScriptEngine* engine, int typeId)
{
  // Ids up to void are not values, and those after it up to double are the built-in primitives.
  if (typeId <= asTYPEID_VOID)
    return false;
  if (typeId <= asTYPEID_DOUBLE)
    return true;
  if (typeId & (asTYPEID_MASK_OBJECT | asTYPEID_OBJHANDLE))
    return false;
  // Whatever is left may be an enum, known only from its type info. Without an engine the answer
  // is false.
  asITypeInfo* info = engine ? engine->GetTypeInfoById(typeId) : nullptr;
  return info && (info->GetFlags() & asOBJ_ENUM);
}

BroadcastArgPack* BroadcastArgPack::BorrowedHandle(void* object, int typeId)
{
  auto* pack = new BroadcastArgPack();
  pack->value = object;
  pack->isHandle = true;
  pack->typeId = typeId;
  return pack;
}

BroadcastArgPack* BroadcastArgPack::FromAny(asIScriptEngine* engine, const CScriptAny* any)
{
  if (!engine || !any)
    return nullptr;
  const int typeId = any->GetTypeId();
  if (typeId == asTYPEID_VOID)
    return nullptr;
  auto* pack = new BroadcastArgPack();
  pack->typeId = typeId;
  if (typeId & asTYPEID_OBJHANDLE)
  {
    // The retrieved handle holds a reference of its own, given back with the pack.
    void* object = nullptr;
    any->Retrieve(&object, typeId);
    pack->value = object;
    pack->isHandle = true;
  }
  else if (typeId & asTYPEID_MASK_OBJECT)
  {
    // A value: a new object of the type, assigned from the stored one.
    asITypeInfo* type = engine->GetTypeInfoById(typeId);
    // The object is created first and then filled by Retrieve. A failed retrieve releases it, and
    // the pack is dropped below.
    void* copy = type ? engine->CreateScriptObject(type) : nullptr;
    if (copy && !any->Retrieve(copy, typeId))
    {
      engine->ReleaseScriptObject(copy, type);
      copy = nullptr;
    }
    pack->value = copy;
  }
  else
  {
    // Retrieve writes the primitive's bytes into number, and value then points at number.
    any->Retrieve(&pack->number, typeId);
    pack->value = &pack->number;
  }
  if (!pack->value)
  {
    delete pack;
    return nullptr;
  }
  // A number lives in the pack, so owner stays null and the destructor releases nothing.
  if (pack->value != &pack->number)
    pack->owner = engine;
  return pack;
}

BroadcastArgPack::~BroadcastArgPack()
{
  if (owner && value)
    owner->ReleaseScriptObject(value, owner->GetTypeInfoById(typeId));
}

std::size_t BroadcastArgPack::HeldBytes(std::size_t limit) const
{
  // A borrowed handle (a particle) is its sender's; a number lies in the pack.
  if (!owner || !value)
    return sizeof(*this);
  // A handle is measured from the handle variable's address, an object from the object itself.
  const void* address = isHandle ? static_cast<const void*>(&value) : value;
  return sizeof(*this) + ScriptValueSize::Of(owner, address, typeId, limit);
}

ScriptCallPlan::Passed BroadcastArgPack::Passed() const
{
  using Kind = ScriptCallPlan::Kind;
  return {isHandle ? Kind::Handle : (value == &number ? Kind::Number : Kind::Object), typeId};
}

int SetBroadcastArgument(asIScriptContext* context, const ScriptCallPlan& plan, BroadcastArgPack& pack,
                         ScriptCallPlan::Held& held)
{
  // Only a plan for exactly one parameter that was not refused can take the pack.
  if (plan.Count() != 1 || plan.Refused())
    return asINVALID_ARG;
  if (plan.DeliveryOf(0) != ScriptCallPlan::Delivery::Number)
    return plan.SetObject(context, 0, pack.value, held);
  // The sent bytes in number stay untouched. The converted value goes to converted, and its
  // address is set as argument 0.
  Convert(pack.number, pack.typeId, pack.converted, plan.ParamTypeId(0));
  return context->SetArgAddress(0, &pack.converted);
}
