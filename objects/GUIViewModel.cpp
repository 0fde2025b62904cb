/*
 * Text converters for editor property values, each registered by a type name such as "float" or
 * "XMFLOAT3". FromString returns a value allocated with new that Delete frees, and ToString writes
 * one back as text. Each conversion first sets LastConversionSucceeded and clears it on failure,
 * so callers read it after the call. ReadsWhole tells whether the whole text was exactly one
 * value. The registry is built once on first use, and AddViewModel can extend it.
 */
#include "objects/GUIViewModel.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "core/MathHelpers.h"
#include "objects/Color.h"
#include "objects/Point3.h"
#include "objects/QuarnString.h"
#include "platform/dxmath/DirectXMath.h"

bool LastConversionSucceeded = true;

namespace
{

template <class T>
std::string NumberText(T v)
{
  // Default stream precision gives six significant digits, so 1.2345678f is written as "1.23457".
  std::ostringstream out;
  out << v;
  return out.str();
}

// Stream extraction: leading blanks skipped, stops at the first character that
// cannot continue the number; false (and 0) when nothing could be read or the
// number is out of range. `whole` tells whether only blanks were left.
template <class T>
bool ExtractNumber(const std::string& text, T& v, bool& whole)
{
  std::istringstream in(text);
  v = T{};
  whole = false;
  if (!(in >> v))
  {
    // A failed read leaves 0 here, whatever the stream stored.
    v = T{};
    return false;
  }
  in >> std::ws;
  // Example: " 3 " reads 3 with whole true, and "12abc" reads 12 with whole false.
  whole = in.eof();
  return true;
}

// A number read as above; nothing read gives 0 and a failed conversion.
template <class T>
T ReadNumber(const std::string& text)
{
  T v{};
  bool whole = false;
  if (!ExtractNumber(text, v, whole))
    LastConversionSucceeded = false;
  return v;
}

template <class T>
bool ReadsWholeNumber(const std::string& text)
{
  T v{};
  bool whole = false;
  return ExtractNumber(text, v, whole) && whole;
}

std::string JoinList(const float* values, int n)
{
  std::string out;
  for (int i = 0; i < n; ++i)
  {
    if (i)
      out += ", ";
    out += NumberText(values[i]);
  }
  return out;
}

// Reads a list of n floats into `out`. "0" alone gives `zero`. A wrong number
// of parts fails; a part that does not begin with a number gives 0. `whole`
// tells whether every part was one number and nothing else.
bool ReadList(const std::string& text, int n, const float* zero, float* out, bool& whole)
{
  whole = true;
  // Only the exact text "0" is taken as the zero value; " 0" goes through the split and fails the
  // part count when n is above 1.
  if (text == "0")
  {
    std::memcpy(out, zero, sizeof(float) * n);
    return true;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (true)
  {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos)
    {
      // A trailing comma adds no empty part, so "1,2," has two parts and fails when n is 3.
      if (start < text.size())
        parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  if (static_cast<int>(parts.size()) != n)
  {
    LastConversionSucceeded = false;
    whole = false;
    return false;
  }
  for (int i = 0; i < n; ++i)
  {
    std::string part = parts[i];
    // A part that is empty after trimming, as in "1,,3", becomes 0 and makes `whole` false.
    TrimRight(part);
    TrimLeft(part);
    bool partWhole = false;
    ExtractNumber(part, out[i], partWhole);
    whole = whole && partWhole;
  }
  return true;
}

using TypeMVC::GUIView::GUIViewModel;

// A model whose values are T objects made with new by FromString.
template <class T>
class ValueModel : public GUIViewModel
{
public:
  // Delete below matches the `new T` made in FromString.
  ValueModel(const char* name) : GUIViewModel(name, sizeof(T)) {}
  void Delete(void* value) override { delete static_cast<T*>(value); }
};

template <class T>
class ScalarModel : public ValueModel<T>
{
public:
  ScalarModel(const char* name) : ValueModel<T>(name) {}
  std::string ToString(const void* value) override
  {
    LastConversionSucceeded = true;
    return NumberText(*static_cast<const T*>(value));
  }
  void* FromString(std::string text) override
  {
    LastConversionSucceeded = true;
    // ReadNumber clears the flag set just above when nothing could be read; the 0 is still
    // returned.
    return new T(ReadNumber<T>(text));
  }
  bool ReadsWhole(const std::string& text) override { return ReadsWholeNumber<T>(text); }
};

// A value of n floats written and read as a list.
template <class T, int N>
class ListModel : public ValueModel<T>
{
public:
  ListModel(const char* name, T zero) : ValueModel<T>(name), mZero(zero) {}
  std::string ToString(const void* value) override
  {
    LastConversionSucceeded = true;
    return JoinList(reinterpret_cast<const float*>(value), N);
  }
  void* FromString(std::string text) override
  {
    LastConversionSucceeded = true;
    T v = mZero;
    bool whole = false;
    // A wrong part count allocates nothing and returns null.
    if (!ReadList(text, N, reinterpret_cast<const float*>(&mZero), reinterpret_cast<float*>(&v), whole))
      return nullptr;
    return new T(v);
  }
  bool ReadsWhole(const std::string& text) override
  {
    // ReadList may clear the flag, and the saved value is put back so that this check leaves no
    // trace.
    const bool succeeded = LastConversionSucceeded;
    T v = mZero;
    bool whole = false;
    const bool read = ReadList(text, N, reinterpret_cast<const float*>(&mZero), reinterpret_cast<float*>(&v), whole);
    LastConversionSucceeded = succeeded;
    return read && whole;
  }

private:
  T mZero;
};

}  // namespace

namespace TypeMVC
{
namespace GUIView
{

class GVM_float : public ScalarModel<float>
{
public:
  GVM_float() : ScalarModel("float") {}
};
class GVM_int : public ScalarModel<int32_t>
{
public:
  GVM_int() : ScalarModel("int") {}
};
class GVM_unsigned : public ScalarModel<uint32_t>
{
public:
  GVM_unsigned() : ScalarModel("unsigned") {}
};
class GVM_double : public ScalarModel<double>
{
public:
  GVM_double() : ScalarModel("double") {}
};
class GVM_short : public ScalarModel<int16_t>
{
public:
  GVM_short() : ScalarModel("short") {}
};

class GVM_char : public ValueModel<char>
{
public:
  GVM_char() : ValueModel("char") {}
  std::string ToString(const void* value) override
  {
    LastConversionSucceeded = true;
    return std::string(1, *static_cast<const char*>(value));
  }
  void* FromString(std::string text) override
  {
    LastConversionSucceeded = true;
    std::istringstream in(text);
    char c = 0;
    // `>>` skips blanks, so " x" reads 'x'. Empty or blank text gives 0 and a failed conversion.
    if (!(in >> c))
    {
      LastConversionSucceeded = false;
      c = 0;
    }
    return new char(c);
  }
  bool ReadsWhole(const std::string& text) override
  {
    std::istringstream in(text);
    char c = 0;
    if (!(in >> c))
      return false;
    in >> std::ws;
    return in.eof();
  }
};

class GVM_bool : public ValueModel<bool>
{
public:
  GVM_bool() : ValueModel("bool") {}
  std::string ToString(const void* value) override
  {
    LastConversionSucceeded = true;
    return *static_cast<const bool*>(value) ? "1" : "0";
  }
  void* FromString(std::string text) override
  {
    LastConversionSucceeded = true;
    // Any text other than "0" reads as true; for example, "no" gives true.
    return new bool(text != "0");
  }
  // Every text reads as a bool, but only these two say which.
  bool ReadsWhole(const std::string& text) override { return text == "0" || text == "1"; }
};

class GVM_XMFLOAT2 : public ListModel<XMFLOAT2, 2>
{
public:
  GVM_XMFLOAT2() : ListModel("XMFLOAT2", XMFLOAT2(0, 0)) {}
};
class GVM_XMFLOAT3 : public ListModel<XMFLOAT3, 3>
{
public:
  GVM_XMFLOAT3() : ListModel("XMFLOAT3", XMFLOAT3(0, 0, 0)) {}
};
class GVM_XMFLOAT4 : public ListModel<XMFLOAT4, 4>
{
public:
  GVM_XMFLOAT4() : ListModel("XMFLOAT4", XMFLOAT4(0, 0, 0, 0)) {}
};
class GVM_XMVECTOR : public ListModel<XMVECTOR, 4>
{
public:
  GVM_XMVECTOR() : ListModel("XMVECTOR", XMVectorZero()) {}
};
class GVM_Color : public ListModel<Color, 4>
{
public:
  // "0" alone gives opaque black (alpha 1).
  GVM_Color() : ListModel("Color", Color(0, 0, 0, 1)) {}
};
// Three components are written and read; the fourth float becomes 1.
class GVM_Point3 : public ListModel<Point3, 3>
{
public:
  // mZero's fourth float of 1 is copied into each read value, and JoinList writes only the first
  // three.
  GVM_Point3() : ListModel("Point3", Point3(0, 0, 0, 1)) {}
};

class GVM_QuarnString : public ValueModel<QuarnString>
{
public:
  GVM_QuarnString() : ValueModel("QuarnString") {}
  std::string ToString(const void* value) override
  {
    LastConversionSucceeded = true;
    return static_cast<const QuarnString*>(value)->Str();
  }
  void* FromString(std::string text) override
  {
    LastConversionSucceeded = true;
    QuarnString* s = new QuarnString();
    // strlen stops at the first zero byte, so "ab\0c" is stored as "ab".
    s->Assign(text.c_str(), static_cast<uint32_t>(std::strlen(text.c_str())));
    return s;
  }
  // The string ends at the first zero byte.
  bool ReadsWhole(const std::string& text) override { return text.find('\0') == std::string::npos; }
  bool AssignTo(void* field, const void* value) override
  {
    *static_cast<QuarnString*>(field) = *static_cast<const QuarnString*>(value);
    return true;
  }
  bool OwnsMemory() const override { return true; }
};

}  // namespace GUIView
}  // namespace TypeMVC

namespace
{
ViewModelRegistry& Registry()
{
  static ViewModelRegistry registry = [] {
    using namespace TypeMVC::GUIView;
    std::unique_ptr<GUIViewModel> models[] = {
        std::make_unique<GVM_float>(),    std::make_unique<GVM_int>(),         std::make_unique<GVM_unsigned>(),
        std::make_unique<GVM_char>(),     std::make_unique<GVM_double>(),      std::make_unique<GVM_short>(),
        std::make_unique<GVM_XMFLOAT2>(), std::make_unique<GVM_XMFLOAT3>(),    std::make_unique<GVM_XMFLOAT4>(),
        std::make_unique<GVM_Point3>(),   std::make_unique<GVM_QuarnString>(), std::make_unique<GVM_bool>(),
        std::make_unique<GVM_XMVECTOR>(), std::make_unique<GVM_Color>()};
    ViewModelRegistry built;
    for (auto& m : models)
    {
      // The name is copied before `m` is moved, because the order in which emplace's arguments are
      // evaluated is unspecified.
      std::string name = m->typeName;
      built.emplace(std::move(name), std::move(m));
    }
    return built;
  }();
  return registry;
}
}  // namespace

const ViewModelRegistry& GetViewModelRegistry() { return Registry(); }

void AddViewModel(std::unique_ptr<GUIViewModel> model)
{
  std::string name = model->typeName;
  Registry().emplace(std::move(name), std::move(model));
}

GUIViewModel* FindViewModel(std::string typeName)
{
  auto& registry = GetViewModelRegistry();
  auto it = registry.find(typeName);
  // Null for an unknown name; the registry keeps ownership of the model.
  return it == registry.end() ? nullptr : it->second.get();
}

std::string ColorToText(float r, float g, float b, float a)
{
  const float v[4] = {r, g, b, a};
  // Example: (1, 0.5, 0, 1) gives "1, 0.5, 0, 1", the same list form that the Color model reads
  // back.
  return JoinList(v, 4);
}

std::string UnsignedToString(uint32_t value) { return NumberText(value); }
