// The engine's value types as script value types, XMVECTOR and the asset
// handles as uncounted reference types.
#include <cstddef>
#include <new>

#include "objects/QuarnString.h"
#include "script/ScriptLiveCall.h"
#include "objects/ValueTypes.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Shader.h"
#include "script/ScriptRegistration.h"
#include "services/AssetHandle.h"
#include "services/Sound.h"
#include "services/Texture2D.h"

using namespace AngelScript;

namespace
{
// Plain float structs: no behaviours, members set one by one. The flags
// follow the C++ type so values passed or returned by value arrive intact.
template <class T>
void RegisterFloatStruct(asIScriptEngine* engine, const char* name)
{
  // asOBJ_POD lets the engine copy these bitwise and skip construction. asGetTypeTraits<T>() adds
  // the C++ type's own constructor, destructor and assignment traits. asOBJ_APP_CLASS_ALLFLOATS
  // tells native calling conventions that every member is a float.
  engine->RegisterObjectType(name, sizeof(T),
                             asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<T>() | asOBJ_APP_CLASS_ALLFLOATS);
}

// A member bound to the C++ member of the same name.
#define REGISTER_MEMBER(Type, declaration, member) \
  RegisterScriptProperty(engine, #Type, declaration, static_cast<int>(offsetof(Type, member)))

// The engine hands over uninitialised memory at `self`. Placement new runs QuarnString's copy
// constructor there, so the copy gets its own buffer.
void QuarnStringCopyConstruct(const QuarnString& other, QuarnString* self) { new (self) QuarnString(other); }

void RegisterQuarnString(asIScriptEngine* engine)
{
  // Unlike the float structs there is no asOBJ_POD here, so the engine must call the construct,
  // destruct, copy and assignment behaviours registered below rather than copying or dropping the
  // bytes.
  engine->RegisterObjectType("QuarnString", sizeof(QuarnString), asOBJ_VALUE | asGetTypeTraits<QuarnString>());
  RegisterScriptMethod(engine, "QuarnString", "string Str(void)", SCRIPT_METHOD(QuarnString, Str));
  RegisterScriptMethod(engine, "QuarnString", "uint Length(void)", asMETHOD(QuarnString, Length), asCALL_THISCALL);
  RegisterScriptMethod(engine, "QuarnString", "void FromStr(string)", asMETHOD(QuarnString, FromStr), asCALL_THISCALL);
  // Default construction and destruction go through static functions that get the object as their
  // last argument, as asCALL_CDECL_OBJLAST requires.
  engine->RegisterObjectBehaviour("QuarnString", asBEHAVE_CONSTRUCT, "void f()",
                                  asFUNCTION(QuarnString::ScriptConstruct), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour("QuarnString", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(QuarnString::ScriptDestruct),
                                  asCALL_CDECL_OBJLAST);
  // Copies own their buffer: a bitwise copy would free one buffer twice.
  engine->RegisterObjectBehaviour("QuarnString", asBEHAVE_CONSTRUCT, "void f(const QuarnString &in)",
                                  asFUNCTION(QuarnStringCopyConstruct), asCALL_CDECL_OBJLAST);
  // asMETHODPR names the parameter list and return type, so the pointer picks the copy-assignment
  // overload of operator= among any others. Script assignment then copies the buffer like the copy
  // constructor does.
  engine->RegisterObjectMethod("QuarnString", "QuarnString &opAssign(const QuarnString &in)",
                               asMETHODPR(QuarnString, operator=, (const QuarnString&), QuarnString&), asCALL_THISCALL);
}

template <class T>
void RegisterUncountedType(asIScriptEngine* engine, const char* name)
{
  // asOBJ_NOCOUNT means the engine keeps no reference count and calls no AddRef or Release on
  // these objects. Their lifetime stays with the C++ code that hands them to scripts.
  engine->RegisterObjectType(name, sizeof(T), asOBJ_REF | asOBJ_NOCOUNT);
}
}  // namespace

void RegisterScriptValueTypes(asIScriptEngine* engine)
{
  // Each type is registered before its members. REGISTER_MEMBER passes offsetof of the C++ member,
  // so a script reads and writes the same bytes the C++ code uses.
  RegisterFloatStruct<Color>(engine, "Color");
  REGISTER_MEMBER(Color, "float r", r);
  REGISTER_MEMBER(Color, "float g", g);
  REGISTER_MEMBER(Color, "float b", b);
  REGISTER_MEMBER(Color, "float a", a);

  RegisterQuarnString(engine);

  RegisterFloatStruct<XMFLOAT2>(engine, "XMFLOAT2");
  REGISTER_MEMBER(XMFLOAT2, "float x", x);
  REGISTER_MEMBER(XMFLOAT2, "float y", y);

  RegisterFloatStruct<XMFLOAT3>(engine, "XMFLOAT3");
  REGISTER_MEMBER(XMFLOAT3, "float x", x);
  REGISTER_MEMBER(XMFLOAT3, "float y", y);
  REGISTER_MEMBER(XMFLOAT3, "float z", z);

  RegisterFloatStruct<Point3>(engine, "Point3");
  REGISTER_MEMBER(Point3, "float x", x);
  REGISTER_MEMBER(Point3, "float y", y);
  REGISTER_MEMBER(Point3, "float z", z);

  RegisterFloatStruct<Vector>(engine, "Vector");
  REGISTER_MEMBER(Vector, "float x", x);
  REGISTER_MEMBER(Vector, "float y", y);
  REGISTER_MEMBER(Vector, "float z", z);

  RegisterFloatStruct<XMFLOAT4>(engine, "XMFLOAT4");
  REGISTER_MEMBER(XMFLOAT4, "float x", x);
  REGISTER_MEMBER(XMFLOAT4, "float y", y);
  REGISTER_MEMBER(XMFLOAT4, "float z", z);
  REGISTER_MEMBER(XMFLOAT4, "float w", w);

  RegisterFloatStruct<Rect>(engine, "Rect");
  REGISTER_MEMBER(Rect, "float x", x);
  REGISTER_MEMBER(Rect, "float y", y);
  REGISTER_MEMBER(Rect, "float width", width);
  REGISTER_MEMBER(Rect, "float height", height);

  // No members are registered for Vector4 here, so scripts can hold and pass it but read no field
  // of it by name.
  RegisterFloatStruct<Vector4>(engine, "Vector4");
}

// These types can only reach scripts as references, never as values a script constructs itself.
void RegisterScriptHandleTypes(asIScriptEngine* engine)
{
  RegisterUncountedType<XMVECTOR>(engine, "XMVECTOR");
  RegisterUncountedType<AssetHandle<Mesh>>(engine, "AssetHandleMesh");
  RegisterUncountedType<AssetHandle<Texture2D>>(engine, "AssetHandleTexture2D");
  RegisterUncountedType<AssetHandle<Material>>(engine, "AssetHandleMaterial");
  RegisterUncountedType<AssetHandle<Sound>>(engine, "AssetHandleSound");
}
