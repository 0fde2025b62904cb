/*
 * Registers the library's string and array add-ons through a filter engine that swaps in checked
 * functions for a fixed table of declarations. The filter, CheckedRegistration, forwards every
 * engine call to the real engine. Only RegisterGlobalFunction and RegisterObjectMethod consult the
 * table: they match the type name and the whitespace-squeezed declaration, then register the
 * table's function and calling convention in place of the add-on's. Each swap the engine accepts
 * is recorded by table index in a set kept as engine user data, which the engine's cleanup
 * callback frees. UninstalledCheckedHelpers reads that set to list the entries that never took.
 * The checked functions report bad arguments by setting an exception on the active script context,
 * not by returning error codes.
 */
#include "script/ScriptCheckedHelpers.h"

#include <angelscript.h>
#include <scriptarray.h>
#include <scriptstdstring.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "core/Log.h"

using namespace AngelScript;

namespace
{
// Sets the exception on the context that is executing right now. With no active context, as in a
// call made from native code, nothing is raised. The caller still returns early with its empty or
// unchanged result.
void RaiseScriptException(const char* text)
{
  if (asIScriptContext* context = asGetActiveContext())
    context->SetException(text);
}

// ------------------------------------------------------------------ string
// resize, insert and erase are the standard string's own, as in the add-on:
// they check their arguments, and what they throw (a length past the string,
// no memory for a size) reaches the script as the add-on's exceptions do.
void StringResize(asUINT length, std::string& self) { self.resize(length); }

// A start at or past the end, or a count of zero, gives an empty string, so substr is never handed
// a start past the end, where it would throw. Example: "hello".substr(5) gives "", and
// "hello".substr(1) with the default count -1 gives "ello".
std::string StringSubstr(asUINT start, int count, const std::string& self)
{
  if (start >= self.size() || count == 0)
    return {};
  // A negative count means to the end. A count larger than what remains is clamped by substr
  // itself: "hello" with start 3 and count 10 gives "lo".
  return self.substr(start, count < 0 ? std::string::npos : static_cast<std::size_t>(count));
}

// Turns the standard library's npos (not found) into the script's -1 and any other position into
// an int, the script's return type for every search below.
int FoundAt(std::size_t pos) { return pos == std::string::npos ? -1 : static_cast<int>(pos); }
// A negative start of the searches from the end means the end.
std::size_t FromEnd(int start) { return start < 0 ? std::string::npos : static_cast<std::size_t>(start); }

// Forward search from `start`. A start past the end finds nothing and gives -1, because
// std::string::find returns npos there instead of throwing.
int StringFindFirst(const std::string& sub, asUINT start, const std::string& self)
{
  return FoundAt(self.find(sub, start));
}
// First position at or after `start` holding any character of `chars`, or -1 when there is none.
// An empty `chars` always gives -1.
int StringFindFirstOf(const std::string& chars, asUINT start, const std::string& self)
{
  return FoundAt(self.find_first_of(chars, start));
}
// First position at or after `start` holding none of `chars`. With an empty `chars` that is
// `start` itself when it lies inside the string, and -1 otherwise.
int StringFindFirstNotOf(const std::string& chars, asUINT start, const std::string& self)
{
  return FoundAt(self.find_first_not_of(chars, start));
}
// Backward search for a match that begins at or before `start`. For "abab", findLast("ab") gives 2
// (start -1 reads as npos, the whole string), while findLast("ab", 1) gives 0.
int StringFindLast(const std::string& sub, int start, const std::string& self)
{
  return FoundAt(self.rfind(sub, FromEnd(start)));
}
// Last position at or before `start` holding any of `chars`. For "a.b.c", findLastOf(".") gives 3
// and findLastOf(".", 2) gives 1.
int StringFindLastOf(const std::string& chars, int start, const std::string& self)
{
  return FoundAt(self.find_last_of(chars, FromEnd(start)));
}
// Last position at or before `start` holding none of `chars`, or -1 when every character up to
// `start` is in `chars`. For "ab  ", findLastNotOf(" ") gives 1.
int StringFindLastNotOf(const std::string& chars, int start, const std::string& self)
{
  return FoundAt(self.find_last_not_of(chars, FromEnd(start)));
}

// `pos` equal to the length appends. std::string::insert copies `other` before changing `self`, so
// s.insert(0, s) doubles the text.
void StringInsert(asUINT pos, const std::string& other, std::string& self) { self.insert(pos, other); }

// A negative count erases to the end. A positive count past the end is clamped by erase itself.
// Example: "hello" with erase(1, 2) leaves "hlo", and with erase(1) leaves "h".
void StringErase(asUINT pos, int count, std::string& self)
{
  self.erase(pos, count < 0 ? std::string::npos : static_cast<std::size_t>(count));
}

// ------------------------------------------------------------- formatting
// The options of the format functions: l left-justifies, 0 pads with zeros,
// + signs every number, a space signs positive ones with a space, h and H
// write hexadecimal, e and E write an exponent.
std::string FormatFlags(const std::string& options)
{
  // Builds the printf flag prefix in a fixed order (-, +, space, 0) whatever the order of the
  // option letters. For example, options "0+" give "%+0". Letters not listed here are ignored; h,
  // H, e and E are read by the callers.
  std::string flags = "%";
  if (options.find('l') != std::string::npos)
    flags += '-';
  if (options.find('+') != std::string::npos)
    flags += '+';
  if (options.find(' ') != std::string::npos)
    flags += ' ';
  if (options.find('0') != std::string::npos)
    flags += '0';
  return flags;
}

// Widths and precisions reach printf as ints, as the add-on passes them: from
// 2^31 on a width is negative (left-justified, as wide as its magnitude) and
// a precision is as if none were given. One wider than kMaxFormatWidth would
// have the add-on print, in one call no watchdog can stop, for minutes and
// into gigabytes: refused.
bool FormatSizesInRange(asUINT width, asUINT precision)
{
  // Reads a size as printf will, as an int. 4294967295 becomes -1, whose magnitude 1 passes.
  // 2147483648 becomes INT_MIN; its magnitude 2^31 is formed in 64 bits, so negating it cannot
  // overflow, and it is refused.
  const auto magnitude = [](asUINT size) {
    const int asInt = static_cast<int>(size);
    return asInt < 0 ? -static_cast<std::int64_t>(asInt) : asInt;
  };
  // Precisions that read as negative ints are let through, since printf treats them as absent.
  // Every width, and every other precision, must stay within kMaxFormatWidth. Width 70000 fails,
  // while width 4294967290 (int -6) passes as a left-justified width of 6.
  if (magnitude(width) <= kMaxFormatWidth && (static_cast<int>(precision) < 0 || precision <= kMaxFormatWidth))
    return true;
  // Each caller returns an empty string after this, so the script gets the exception with no
  // partial text.
  RaiseScriptException("Format width or precision out of range");
  return false;
}

// The text printf writes for `format`, measured first and written into a
// buffer of that size. The add-on prints into a buffer of a fixed size
// (width + 30, or width + precision + 50, wrapping at 2^32) and runs past it
// when the text is longer; otherwise the text is the same.
template <class... Args>
std::string Printed(const std::string& format, Args... args)
{
  // The first pass, with a null buffer and size 0, only measures. snprintf returns the length the
  // text would have, without its terminating null, or a negative value on an encoding error.
  const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
  // An error, or text of length zero, gives an empty string without a second pass.
  if (length <= 0)
    return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  // The string holds exactly the text, and snprintf gets one more byte for its terminating null.
  // That null lands on the one std::string keeps after its data, so nothing is written outside the
  // string.
  std::snprintf(text.data(), text.size() + 1, format.c_str(), args...);
  return text;
}

std::string IntegerFormat(const std::string& options, const char* decimal)
{
  // '*' takes the width from the argument list. h wins over H, and both win over the decimal
  // conversion. Options "0h" give "%0*llx", and empty options with "lld" give "%*lld".
  std::string format = FormatFlags(options) + "*";
  if (options.find('h') != std::string::npos)
    return format + "llx";
  if (options.find('H') != std::string::npos)
    return format + "llX";
  return format + decimal;
}

// Only the width is checked (precision 0 always passes). Example: formatInt(42, "0", 5) gives
// "00042", and formatInt(42, "l", 5) gives "42   ".
std::string FormatInt(std::int64_t value, const std::string& options, asUINT width)
{
  if (!FormatSizesInRange(width, 0))
    return {};
  // The width goes as int because '*' reads an int, and the value goes as long long to match the
  // ll length modifier.
  return Printed(IntegerFormat(options, "lld"), static_cast<int>(width), static_cast<long long>(value));
}

// Same path as formatInt with an unsigned conversion. Example: formatUInt(255, "H", 4) gives "
// FF".
std::string FormatUInt(std::uint64_t value, const std::string& options, asUINT width)
{
  if (!FormatSizesInRange(width, 0))
    return {};
  return Printed(IntegerFormat(options, "llu"), static_cast<int>(width), static_cast<unsigned long long>(value));
}

// Width and precision are both checked. The default precision 0 prints no decimals:
// formatFloat(3.14159) gives "3", while formatFloat(3.14159, "", 0, 2) gives "3.14".
std::string FormatFloat(double value, const std::string& options, asUINT width, asUINT precision)
{
  if (!FormatSizesInRange(width, precision))
    return {};
  std::string format = FormatFlags(options) + "*.*";
  if (options.find('e') != std::string::npos)
    format += 'e';
  else if (options.find('E') != std::string::npos)
    format += 'E';
  else
    format += 'f';
  // The argument order matches "*.*": the width first, then the precision, then the value.
  return Printed(format, static_cast<int>(width), static_cast<int>(precision), value);
}

// ------------------------------------------------------------------ array
constexpr const char* kIndexOutOfBounds = "Index out of bounds";

// Removes up to `count` elements from `start`; a range past the end stops
// at the end.
void ArrayRemoveRange(asUINT start, asUINT count, CScriptArray* self)
{
  // A zero count returns before the start is checked, so removeRange with count 0 never raises,
  // whatever the start.
  if (count == 0)
    return;
  // A start equal to the size passes this check and then removes nothing once the count is
  // clamped. Only a start beyond the end raises.
  if (start > self->GetSize())
  {
    RaiseScriptException(kIndexOutOfBounds);
    return;
  }
  // The count is clamped to what remains, so start + count is never formed and cannot wrap. With 5
  // elements, removeRange(3, 4294967295) removes indices 3 and 4.
  self->RemoveRange(start, std::min<asUINT>(count, self->GetSize() - start));
}

void ArrayInsertArray(asUINT index, const CScriptArray& other, CScriptArray* self)
{
  // An index equal to the size appends. Only an index beyond the end raises.
  if (index > self->GetSize())
  {
    RaiseScriptException(kIndexOutOfBounds);
    return;
  }
  if (&other == self)
  {
    // Inserting an array into itself: from a copy, so the source does not
    // move under the insert.
    CScriptArray* copy = CScriptArray::Create(self->GetArrayObjectType());
    *copy = other;
    // The insert now reads from the copy while `self` grows, so the source elements stay where
    // they are.
    self->InsertAt(index, *copy);
    copy->Release();
    return;
  }
  self->InsertAt(index, other);
}

// ------------------------------------------------------------ the filter
struct CheckedHelper
{
  const char* type;         // null for a global function
  const char* declaration;  // as the add-on declares it
  // The checked function registered in place of the add-on's own.
  asSFuncPtr function;
  // Object-last for methods (the object is the final parameter, as in every method helper above),
  // plain cdecl for globals.
  asDWORD callConv;
};

// Declarations are compared without their white space.
std::string Squeezed(std::string_view text)
{
  // Only spaces, tabs and newlines are removed, so "array<T>& arr" and "array<T> &arr" squeeze to
  // the same text. Any other white space still counts.
  std::string squeezed;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n')
      squeezed += c;
  return squeezed;
}

const std::vector<CheckedHelper>& CheckedHelpers()
{
  // Built once, on first use. An entry's position in this vector is the index recorded in
  // Installed and checked by UninstalledCheckedHelpers. Template methods are listed under the type
  // name "array<T>", the name the add-on uses to register them.
  static const std::vector<CheckedHelper> helpers = {
      {"string", "void resize(uint)", asFUNCTION(StringResize), asCALL_CDECL_OBJLAST},
      {"string", "string substr(uint start = 0, int count = -1) const", asFUNCTION(StringSubstr), asCALL_CDECL_OBJLAST},
      {"string", "int findFirst(const string &in, uint start = 0) const", asFUNCTION(StringFindFirst),
       asCALL_CDECL_OBJLAST},
      {"string", "int findFirstOf(const string &in, uint start = 0) const", asFUNCTION(StringFindFirstOf),
       asCALL_CDECL_OBJLAST},
      {"string", "int findFirstNotOf(const string &in, uint start = 0) const", asFUNCTION(StringFindFirstNotOf),
       asCALL_CDECL_OBJLAST},
      {"string", "int findLast(const string &in, int start = -1) const", asFUNCTION(StringFindLast),
       asCALL_CDECL_OBJLAST},
      {"string", "int findLastOf(const string &in, int start = -1) const", asFUNCTION(StringFindLastOf),
       asCALL_CDECL_OBJLAST},
      {"string", "int findLastNotOf(const string &in, int start = -1) const", asFUNCTION(StringFindLastNotOf),
       asCALL_CDECL_OBJLAST},
      {"string", "void insert(uint pos, const string &in other)", asFUNCTION(StringInsert), asCALL_CDECL_OBJLAST},
      {"string", "void erase(uint pos, int count = -1)", asFUNCTION(StringErase), asCALL_CDECL_OBJLAST},
      {nullptr, "string formatInt(int64 val, const string &in options = \"\", uint width = 0)", asFUNCTION(FormatInt),
       asCALL_CDECL},
      {nullptr, "string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
       asFUNCTION(FormatUInt), asCALL_CDECL},
      {nullptr, "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
       asFUNCTION(FormatFloat), asCALL_CDECL},
      {"array<T>", "void insertAt(uint index, const array<T>& arr)", asFUNCTION(ArrayInsertArray),
       asCALL_CDECL_OBJLAST},
      {"array<T>", "void removeRange(uint start, uint count)", asFUNCTION(ArrayRemoveRange), asCALL_CDECL_OBJLAST},
  };
  return helpers;
}

// The checked helpers an engine accepted, by index, kept with the engine
// (its user data of this type) and freed with it.
constexpr asPWORD kInstalledHelpers = 0xB41C4EC;

// Called by the engine for the user data of this key when the engine is destroyed. If no set was
// ever made, the pointer is null and the delete does nothing.
void FreeInstalled(asIScriptEngine* engine)
{
  delete static_cast<std::set<std::size_t>*>(engine->GetUserData(kInstalledHelpers));
}

std::set<std::size_t>& Installed(asIScriptEngine* engine)
{
  // The set is made on first use, and the cleanup is registered under the same key at that point,
  // so the set lasts exactly as long as the engine. If nothing was recorded yet, the new set is
  // empty.
  auto* installed = static_cast<std::set<std::size_t>*>(engine->GetUserData(kInstalledHelpers));
  if (!installed)
  {
    installed = new std::set<std::size_t>;
    engine->SetUserData(installed, kInstalledHelpers);
    engine->SetEngineUserDataCleanupCallback(FreeInstalled, kInstalledHelpers);
  }
  return *installed;
}

// The engine's answer to a checked helper's registration, recorded when it
// accepted it.
int Recorded(asIScriptEngine* engine, std::size_t index, int answer)
{
  // Only a non-negative answer counts as accepted. A refused registration leaves its index out, so
  // it shows up in UninstalledCheckedHelpers. Recording an index twice does nothing more.
  if (answer >= 0)
    Installed(engine).insert(index);
  return answer;
}

// A linear search. On a match, `index` holds that entry's position; otherwise it ends at the
// table's size. Type names must match exactly (they are not squeezed), and a null type matches
// only global entries. A null declaration reads as empty and matches no entry.
const CheckedHelper* FindChecked(const char* type, const char* declaration, std::size_t& index)
{
  const std::string wanted = Squeezed(declaration ? declaration : "");
  const auto& helpers = CheckedHelpers();
  for (index = 0; index < helpers.size(); ++index)
  {
    const CheckedHelper& helper = helpers[index];
    // Both null means a global function. Both set means the same type name. A mix of one null and
    // one set never matches.
    const bool sameType = (!helper.type && !type) || (helper.type && type && std::string_view(helper.type) == type);
    if (sameType && Squeezed(helper.declaration) == wanted)
      return &helper;
  }
  return nullptr;
}

// Hands every call to the engine, except that a global function or method
// with a checked counterpart is registered with that instead.
class CheckedRegistration final : public asIScriptEngine
{
public:
  // Holds the engine without adding a reference. Every filter here is a local object that lives
  // for one registration call.
  explicit CheckedRegistration(asIScriptEngine* engine) : mEngine(engine) {}

  // For a table declaration, the add-on's function pointer, convention and auxiliary are dropped.
  // The checked function is registered under the add-on's own declaration text, so scripts see the
  // same signature.
  int RegisterGlobalFunction(const char* declaration, const asSFuncPtr& funcPointer, asDWORD callConv,
                             void* auxiliary) override
  {
    std::size_t index = 0;
    if (const CheckedHelper* checked = FindChecked(nullptr, declaration, index))
      return Recorded(mEngine, index,
                      mEngine->RegisterGlobalFunction(declaration, checked->function, checked->callConv, nullptr));
    return mEngine->RegisterGlobalFunction(declaration, funcPointer, callConv, auxiliary);
  }
  // Methods are matched by object type and declaration. The checked function is registered without
  // the add-on's composite offset and indirect flag.
  int RegisterObjectMethod(const char* obj, const char* declaration, const asSFuncPtr& funcPointer, asDWORD callConv,
                           void* auxiliary, int compositeOffset, bool isCompositeIndirect) override
  {
    std::size_t index = 0;
    if (const CheckedHelper* checked = FindChecked(obj, declaration, index))
      return Recorded(mEngine, index,
                      mEngine->RegisterObjectMethod(obj, declaration, checked->function, checked->callConv, nullptr));
    return mEngine->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary, compositeOffset,
                                         isCompositeIndirect);
  }

  // Everything else as the engine does it.
  int AddRef() const override { return mEngine->AddRef(); }
  int Release() const override { return mEngine->Release(); }
  // These reach the real engine. The filter itself is neither counted nor released; it simply goes
  // out of scope.
  int ShutDownAndRelease() override { return mEngine->ShutDownAndRelease(); }
  int SetEngineProperty(asEEngineProp property, asPWORD value) override
  {
    return mEngine->SetEngineProperty(property, value);
  }
  asPWORD GetEngineProperty(asEEngineProp property) const override { return mEngine->GetEngineProperty(property); }
  int SetMessageCallback(const asSFuncPtr& callback, void* obj, asDWORD callConv) override
  {
    return mEngine->SetMessageCallback(callback, obj, callConv);
  }
  int ClearMessageCallback() override { return mEngine->ClearMessageCallback(); }
  int WriteMessage(const char* section, int row, int col, asEMsgType type, const char* message) override
  {
    return mEngine->WriteMessage(section, row, col, type, message);
  }
  int SetJITCompiler(asIJITCompiler* compiler) override { return mEngine->SetJITCompiler(compiler); }
  asIJITCompiler* GetJITCompiler() const override { return mEngine->GetJITCompiler(); }
  asUINT GetGlobalFunctionCount() const override { return mEngine->GetGlobalFunctionCount(); }
  asIScriptFunction* GetGlobalFunctionByIndex(asUINT index) const override
  {
    return mEngine->GetGlobalFunctionByIndex(index);
  }
  asIScriptFunction* GetGlobalFunctionByDecl(const char* declaration) const override
  {
    return mEngine->GetGlobalFunctionByDecl(declaration);
  }
  int RegisterGlobalProperty(const char* declaration, void* pointer) override
  {
    return mEngine->RegisterGlobalProperty(declaration, pointer);
  }
  asUINT GetGlobalPropertyCount() const override { return mEngine->GetGlobalPropertyCount(); }
  int GetGlobalPropertyByIndex(asUINT index, const char** name, const char** nameSpace, int* typeId, bool* isConst,
                               const char** configGroup, void** pointer, asDWORD* accessMask) const override
  {
    return mEngine->GetGlobalPropertyByIndex(index, name, nameSpace, typeId, isConst, configGroup, pointer, accessMask);
  }
  int GetGlobalPropertyIndexByName(const char* name) const override
  {
    return mEngine->GetGlobalPropertyIndexByName(name);
  }
  int GetGlobalPropertyIndexByDecl(const char* decl) const override
  {
    return mEngine->GetGlobalPropertyIndexByDecl(decl);
  }
  int RegisterObjectType(const char* obj, int byteSize, asDWORD flags) override
  {
    return mEngine->RegisterObjectType(obj, byteSize, flags);
  }
  int RegisterObjectProperty(const char* obj, const char* declaration, int byteOffset, int compositeOffset,
                             bool isCompositeIndirect) override
  {
    return mEngine->RegisterObjectProperty(obj, declaration, byteOffset, compositeOffset, isCompositeIndirect);
  }
  int RegisterObjectBehaviour(const char* obj, asEBehaviours behaviour, const char* declaration,
                              const asSFuncPtr& funcPointer, asDWORD callConv, void* auxiliary, int compositeOffset,
                              bool isCompositeIndirect) override
  {
    return mEngine->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary,
                                            compositeOffset, isCompositeIndirect);
  }
  int RegisterInterface(const char* name) override { return mEngine->RegisterInterface(name); }
  int RegisterInterfaceMethod(const char* intf, const char* declaration) override
  {
    return mEngine->RegisterInterfaceMethod(intf, declaration);
  }
  asUINT GetObjectTypeCount() const override { return mEngine->GetObjectTypeCount(); }
  asITypeInfo* GetObjectTypeByIndex(asUINT index) const override { return mEngine->GetObjectTypeByIndex(index); }
  int RegisterStringFactory(const char* datatype, asIStringFactory* factory) override
  {
    return mEngine->RegisterStringFactory(datatype, factory);
  }
  int GetStringFactoryReturnTypeId(asDWORD* flags) const override
  {
    return mEngine->GetStringFactoryReturnTypeId(flags);
  }
  int RegisterDefaultArrayType(const char* type) override { return mEngine->RegisterDefaultArrayType(type); }
  int GetDefaultArrayTypeId() const override { return mEngine->GetDefaultArrayTypeId(); }
  int RegisterEnum(const char* type) override { return mEngine->RegisterEnum(type); }
  int RegisterEnumValue(const char* type, const char* name, int value) override
  {
    return mEngine->RegisterEnumValue(type, name, value);
  }
  asUINT GetEnumCount() const override { return mEngine->GetEnumCount(); }
  asITypeInfo* GetEnumByIndex(asUINT index) const override { return mEngine->GetEnumByIndex(index); }
  int RegisterFuncdef(const char* decl) override { return mEngine->RegisterFuncdef(decl); }
  asUINT GetFuncdefCount() const override { return mEngine->GetFuncdefCount(); }
  asITypeInfo* GetFuncdefByIndex(asUINT index) const override { return mEngine->GetFuncdefByIndex(index); }
  int RegisterTypedef(const char* type, const char* decl) override { return mEngine->RegisterTypedef(type, decl); }
  asUINT GetTypedefCount() const override { return mEngine->GetTypedefCount(); }
  asITypeInfo* GetTypedefByIndex(asUINT index) const override { return mEngine->GetTypedefByIndex(index); }
  int BeginConfigGroup(const char* groupName) override { return mEngine->BeginConfigGroup(groupName); }
  int EndConfigGroup() override { return mEngine->EndConfigGroup(); }
  int RemoveConfigGroup(const char* groupName) override { return mEngine->RemoveConfigGroup(groupName); }
  asDWORD SetDefaultAccessMask(asDWORD defaultMask) override { return mEngine->SetDefaultAccessMask(defaultMask); }
  int SetDefaultNamespace(const char* nameSpace) override { return mEngine->SetDefaultNamespace(nameSpace); }
  const char* GetDefaultNamespace() const override { return mEngine->GetDefaultNamespace(); }
  asIScriptModule* GetModule(const char* module, asEGMFlags flag) override { return mEngine->GetModule(module, flag); }
  int DiscardModule(const char* module) override { return mEngine->DiscardModule(module); }
  asUINT GetModuleCount() const override { return mEngine->GetModuleCount(); }
  asIScriptModule* GetModuleByIndex(asUINT index) const override { return mEngine->GetModuleByIndex(index); }
  asIScriptFunction* GetFunctionById(int funcId) const override { return mEngine->GetFunctionById(funcId); }
  int GetTypeIdByDecl(const char* decl) const override { return mEngine->GetTypeIdByDecl(decl); }
  const char* GetTypeDeclaration(int typeId, bool includeNamespace) const override
  {
    return mEngine->GetTypeDeclaration(typeId, includeNamespace);
  }
  int GetSizeOfPrimitiveType(int typeId) const override { return mEngine->GetSizeOfPrimitiveType(typeId); }
  asITypeInfo* GetTypeInfoById(int typeId) const override { return mEngine->GetTypeInfoById(typeId); }
  asITypeInfo* GetTypeInfoByName(const char* name) const override { return mEngine->GetTypeInfoByName(name); }
  asITypeInfo* GetTypeInfoByDecl(const char* decl) const override { return mEngine->GetTypeInfoByDecl(decl); }
  asIScriptContext* CreateContext() override { return mEngine->CreateContext(); }
  void* CreateScriptObject(const asITypeInfo* type) override { return mEngine->CreateScriptObject(type); }
  void* CreateScriptObjectCopy(void* obj, const asITypeInfo* type) override
  {
    return mEngine->CreateScriptObjectCopy(obj, type);
  }
  void* CreateUninitializedScriptObject(const asITypeInfo* type) override
  {
    return mEngine->CreateUninitializedScriptObject(type);
  }
  asIScriptFunction* CreateDelegate(asIScriptFunction* func, void* obj) override
  {
    return mEngine->CreateDelegate(func, obj);
  }
  int AssignScriptObject(void* dstObj, void* srcObj, const asITypeInfo* type) override
  {
    return mEngine->AssignScriptObject(dstObj, srcObj, type);
  }
  void ReleaseScriptObject(void* obj, const asITypeInfo* type) override
  {
    return mEngine->ReleaseScriptObject(obj, type);
  }
  void AddRefScriptObject(void* obj, const asITypeInfo* type) override
  {
    return mEngine->AddRefScriptObject(obj, type);
  }
  int RefCastObject(void* obj, asITypeInfo* fromType, asITypeInfo* toType, void** newPtr,
                    bool useOnlyImplicitCast) override
  {
    return mEngine->RefCastObject(obj, fromType, toType, newPtr, useOnlyImplicitCast);
  }
  asILockableSharedBool* GetWeakRefFlagOfScriptObject(void* obj, const asITypeInfo* type) const override
  {
    return mEngine->GetWeakRefFlagOfScriptObject(obj, type);
  }
  asIScriptContext* RequestContext() override { return mEngine->RequestContext(); }
  void ReturnContext(asIScriptContext* ctx) override { return mEngine->ReturnContext(ctx); }
  int SetContextCallbacks(asREQUESTCONTEXTFUNC_t requestCtx, asRETURNCONTEXTFUNC_t returnCtx, void* param) override
  {
    return mEngine->SetContextCallbacks(requestCtx, returnCtx, param);
  }
  asETokenClass ParseToken(const char* string, size_t stringLength, asUINT* tokenLength) const override
  {
    return mEngine->ParseToken(string, stringLength, tokenLength);
  }
  int GarbageCollect(asDWORD flags, asUINT numIterations) override
  {
    return mEngine->GarbageCollect(flags, numIterations);
  }
  void GetGCStatistics(asUINT* currentSize, asUINT* totalDestroyed, asUINT* totalDetected, asUINT* newObjects,
                       asUINT* totalNewDestroyed) const override
  {
    return mEngine->GetGCStatistics(currentSize, totalDestroyed, totalDetected, newObjects, totalNewDestroyed);
  }
  int NotifyGarbageCollectorOfNewObject(void* obj, asITypeInfo* type) override
  {
    return mEngine->NotifyGarbageCollectorOfNewObject(obj, type);
  }
  int GetObjectInGC(asUINT idx, asUINT* seqNbr, void** obj, asITypeInfo** type) override
  {
    return mEngine->GetObjectInGC(idx, seqNbr, obj, type);
  }
  void GCEnumCallback(void* reference) override { return mEngine->GCEnumCallback(reference); }
  void ForwardGCEnumReferences(void* ref, asITypeInfo* type) override
  {
    return mEngine->ForwardGCEnumReferences(ref, type);
  }
  void ForwardGCReleaseReferences(void* ref, asITypeInfo* type) override
  {
    return mEngine->ForwardGCReleaseReferences(ref, type);
  }
  void SetCircularRefDetectedCallback(asCIRCULARREFFUNC_t callback, void* param) override
  {
    return mEngine->SetCircularRefDetectedCallback(callback, param);
  }
  // User data set through the filter is stored on the real engine, so it outlives the filter.
  void* SetUserData(void* data, asPWORD type) override { return mEngine->SetUserData(data, type); }
  void* GetUserData(asPWORD type) const override { return mEngine->GetUserData(type); }
  void SetEngineUserDataCleanupCallback(asCLEANENGINEFUNC_t callback, asPWORD type) override
  {
    return mEngine->SetEngineUserDataCleanupCallback(callback, type);
  }
  void SetModuleUserDataCleanupCallback(asCLEANMODULEFUNC_t callback, asPWORD type) override
  {
    return mEngine->SetModuleUserDataCleanupCallback(callback, type);
  }
  void SetContextUserDataCleanupCallback(asCLEANCONTEXTFUNC_t callback, asPWORD type) override
  {
    return mEngine->SetContextUserDataCleanupCallback(callback, type);
  }
  void SetFunctionUserDataCleanupCallback(asCLEANFUNCTIONFUNC_t callback, asPWORD type) override
  {
    return mEngine->SetFunctionUserDataCleanupCallback(callback, type);
  }
  void SetTypeInfoUserDataCleanupCallback(asCLEANTYPEINFOFUNC_t callback, asPWORD type) override
  {
    return mEngine->SetTypeInfoUserDataCleanupCallback(callback, type);
  }
  void SetScriptObjectUserDataCleanupCallback(asCLEANSCRIPTOBJECTFUNC_t callback, asPWORD type) override
  {
    return mEngine->SetScriptObjectUserDataCleanupCallback(callback, type);
  }
  int SetTranslateAppExceptionCallback(asSFuncPtr callback, void* param, int callConv) override
  {
    return mEngine->SetTranslateAppExceptionCallback(callback, param, callConv);
  }

private:
  asIScriptEngine* mEngine;
};
}  // namespace

// The add-on's string registration runs against the filter. Each string method and formatting
// global in the table is swapped as it is registered, and everything else goes through unchanged.
void RegisterCheckedStdString(asIScriptEngine* engine)
{
  CheckedRegistration filter(engine);
  RegisterStdString(&filter);
}

// The false tells the add-on not to make array<T> the default array type. The filter swaps only
// the table's insertAt and removeRange.
void RegisterCheckedScriptArray(asIScriptEngine* engine)
{
  CheckedRegistration filter(engine);
  RegisterScriptArray(&filter, false);
}

int RegisterCheckedHelper(asIScriptEngine* engine, const char* type, const char* declaration)
{
  CheckedRegistration filter(engine);
  const asSFuncPtr none(2);  // a function, never called: the filter puts the checked one in
  // A non-null `type` registers a method of that type, and a null one a global function. If the
  // declaration matches a table entry, the filter substitutes the checked function and records the
  // engine's answer on success.
  return type ? filter.RegisterObjectMethod(type, declaration, none, asCALL_CDECL_OBJLAST, nullptr, 0, false)
              : filter.RegisterGlobalFunction(declaration, none, asCALL_CDECL, nullptr);
}

// Lists each table entry whose index was never recorded, in table order, as the type followed by a
// space and the declaration; global entries start with a space. It also creates the record if none
// exists yet.
std::vector<std::string> UninstalledCheckedHelpers(asIScriptEngine* engine)
{
  std::vector<std::string> missing;
  const auto& helpers = CheckedHelpers();
  const std::set<std::size_t>& installed = Installed(engine);
  for (std::size_t i = 0; i < helpers.size(); ++i)
    if (!installed.count(i))
      missing.push_back(std::string(helpers[i].type ? helpers[i].type : "") + " " + helpers[i].declaration);
  return missing;
}
