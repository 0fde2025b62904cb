/*
 * Turns an effect text file into an EffectSource and builds the GLSL that GL compiles from it.
 * Lines that start with @ after trimming are directives. @shared, @vertex and @fragment open a
 * section, and later lines are appended to it. @technique, @pass and @sampler add settings, and
 * @perdraw and @specialize add uniform names. After the last line, Check tests that passes name
 * real stages of the right kind. The EffectSource methods then find uniforms by regex over the
 * shared and stage texts and check the per-draw and specialised lists. AssembleForm writes one
 * complete stage, optionally with constants, per-draw texel fetches and clip-space conversion.
 */
#include "platform/d3d11/EffectFile.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace fx
{

namespace
{
// Strips spaces, tabs and carriage returns from both ends; a line of only those gives "".
std::string Trim(const std::string& s)
{
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos)
    return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits on whitespace and stops at the first word that begins with "//", so "@pass p vertex=v //
// note" gives three words; a "//" inside a word does not stop it.
std::vector<std::string> Words(const std::string& s)
{
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w)
  {
    if (w.rfind("//", 0) == 0)
      break;
    words.push_back(w);
  }
  return words;
}

// C identifier test: "_a1" passes, "2x" and "" fail.
bool IsName(const std::string& s)
{
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
    return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

// Holds the EffectSource being filled; open points into fx.shared or fx.stages, which is only
// sound because ParseEffect reserves those vectors first.
struct Parser
{
  EffectSource& fx;
  SourceBlock* open = nullptr;  // the GLSL section lines go to

  void Error(int line, const std::string& text) { fx.messages.push_back({line, true, text}); }
  void Warning(int line, const std::string& text) { fx.messages.push_back({line, false, text}); }

  void Directive(int line, const std::vector<std::string>& w)
  {
    const std::string& d = w[0];
    // Every directive closes the open section, so text after @technique or @pass belongs to no
    // section and is an error unless blank or a comment.
    open = nullptr;
    if (d == "@shared")
    {
      if (w.size() != 1)
        Error(line, "@shared takes no name");
      // firstLine is the line after the directive, where the section's text begins; AssembleForm
      // turns it into a #line.
      fx.shared.push_back({"", line + 1});
      open = &fx.shared.back();
    }
    else if (d == "@vertex" || d == "@fragment")
    {
      if (w.size() != 2 || !IsName(w[1]))
      {
        Error(line, d + " needs one stage name");
        return;
      }
      // A duplicate is reported but still added; FindStage will keep returning the first one.
      if (fx.FindStage(w[1]))
        Error(line, "stage \"" + w[1] + "\" is defined twice");
      fx.stages.push_back({w[1], d == "@vertex", {"", line + 1}});
      open = &fx.stages.back().source;
    }
    else if (d == "@technique")
    {
      if (w.size() != 2 || !IsName(w[1]))
      {
        Error(line, "@technique needs one name");
        return;
      }
      fx.techniques.push_back({w[1], {}});
    }
    else if (d == "@pass")
      Pass(line, w);
    else if (d == "@sampler")
      Sampler(line, w);
    else if (d == "@perdraw" || d == "@specialize")
    {
      // Both directives may appear many times and their names accumulate; a bad word is an error
      // but the valid names beside it are still kept.
      for (size_t i = 1; i < w.size(); ++i)
      {
        if (IsName(w[i]))
          (d == "@perdraw" ? fx.perDraw : fx.specialize).push_back(w[i]);
        else
          Error(line, d + ": \"" + w[i] + "\" is not a uniform name");
      }
    }
    else
      Error(line, "unknown directive \"" + d + "\"");
  }

  void Pass(int line, const std::vector<std::string>& w)
  {
    // Passes attach to the most recent @technique.
    if (fx.techniques.empty())
    {
      Error(line, "@pass outside a technique");
      return;
    }
    if (w.size() < 2 || !IsName(w[1]))
    {
      Error(line, "@pass needs a name");
      return;
    }
    PassInfo pass;
    pass.name = w[1];
    pass.line = line;
    for (size_t i = 2; i < w.size(); ++i)
    {
      // A word without '=' has itself as key and "" as value, so it falls through to the
      // unknown-setting error; so does a known key with a bad value such as "cull=sideways".
      size_t eq = w[i].find('=');
      std::string key = w[i].substr(0, eq);
      std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      if (key == "vertex")
        pass.vertex = value;
      else if (key == "fragment")
        pass.fragment = value;
      else if (key == "cull" && (value == "none" || value == "back" || value == "front"))
        pass.cull = value == "none" ? PassInfo::CullNone : value == "back" ? PassInfo::CullBack : PassInfo::CullFront;
      else if (key == "fill" && (value == "solid" || value == "wireframe"))
        pass.wireframe = value == "wireframe";
      else if (key == "blend" && (value == "off" || value == "alpha" || value == "additive"))
        pass.blend = value == "off"     ? PassInfo::BlendOff
                     : value == "alpha" ? PassInfo::BlendAlpha
                                        : PassInfo::BlendAdditive;
      else if (key == "depth" && (value == "on" || value == "off" || value == "read"))
        pass.depth = value == "on" ? PassInfo::DepthOn : value == "off" ? PassInfo::DepthOff : PassInfo::DepthRead;
      else
        Error(line, "unknown pass setting \"" + w[i] + "\"");
    }
    if (pass.vertex.empty() || pass.fragment.empty())
      Error(line, "pass \"" + pass.name + "\" needs vertex= and fragment=");
    // The pass is added even after errors, so Check can report on it too.
    fx.techniques.back().passes.push_back(pass);
  }

  void Sampler(int line, const std::vector<std::string>& w)
  {
    if (w.size() < 2 || !IsName(w[1]))
    {
      Error(line, "@sampler needs the name of a sampler2D");
      return;
    }
    SamplerInfo s;
    s.name = w[1];
    for (size_t i = 2; i < w.size(); ++i)
    {
      // Settings are matched as whole words; when one repeats, the last one wins.
      if (w[i] == "filter=linear" || w[i] == "filter=point")
        s.pointFilter = w[i] == "filter=point";
      else if (w[i] == "address=wrap")
        s.address = SamplerInfo::Wrap;
      else if (w[i] == "address=clamp")
        s.address = SamplerInfo::Clamp;
      else if (w[i] == "address=mirror")
        s.address = SamplerInfo::Mirror;
      else
        Error(line, "unknown sampler setting \"" + w[i] + "\"");
    }
    fx.samplers.push_back(s);
  }

  void Check()
  {
    if (fx.techniques.empty())
      Error(0, "the effect has no technique");
    std::set<std::string> used;
    for (const TechniqueInfo& t : fx.techniques)
    {
      if (t.passes.empty())
        Error(0, "technique \"" + t.name + "\" has no pass");
      for (const PassInfo& p : t.passes)
      {
        const Stage* v = fx.FindStage(p.vertex);
        const Stage* f = fx.FindStage(p.fragment);
        // An empty stage name was already reported by Pass, so only named stages that are missing
        // or of the wrong kind are reported here.
        if (!p.vertex.empty() && (!v || !v->vertex))
          Error(p.line, "pass \"" + p.name + "\": no vertex stage \"" + p.vertex + "\"");
        if (!p.fragment.empty() && (!f || f->vertex))
          Error(p.line, "pass \"" + p.name + "\": no fragment stage \"" + p.fragment + "\"");
        used.insert(p.vertex);
        used.insert(p.fragment);
      }
    }
    // The warning points at firstLine - 1, the directive line of the unused stage.
    for (const Stage& s : fx.stages)
      if (!used.count(s.name))
        Warning(s.source.firstLine - 1, "stage \"" + s.name + "\" is used by no pass");
    // An @sampler for a name that is not a sampler2D uniform is only a warning.
    std::vector<std::string> slots = fx.TextureSlots();
    for (const SamplerInfo& s : fx.samplers)
      if (std::find(slots.begin(), slots.end(), s.name) == slots.end())
        Warning(0, "@sampler \"" + s.name + "\" names no sampler2D uniform");
  }
};
}  // namespace

bool EffectSource::HasErrors() const
{
  // Warnings never make this true.
  for (const Message& m : messages)
    if (m.error)
      return true;
  return false;
}

const Stage* EffectSource::FindStage(const std::string& name) const
{
  for (const Stage& s : stages)
    if (s.name == name)
      return &s;
  return nullptr;
}

const SamplerInfo* EffectSource::FindSampler(const std::string& name) const
{
  for (const SamplerInfo& s : samplers)
    if (s.name == name)
      return &s;
  return nullptr;
}

// The plain form: no per-draw values, stride 0 and no constants.
std::string EffectSource::AssembleStage(const Stage& stage) const { return AssembleForm(stage, {}, 0, {}); }

namespace
{
size_t CountWord(const std::string& text, const std::string& word)
{
  // The word goes into the pattern unescaped; names reaching here passed IsName, so they hold no
  // regex characters. Matches inside comments count too.
  const std::regex re("\\b" + word + "\\b");
  return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}
}  // namespace

std::vector<PerDrawValue> EffectSource::PerDrawValues(const Stage& fragment, std::vector<Message>& out) const
{
  std::vector<PerDrawValue> values;
  if (perDraw.empty())
    return values;
  const std::vector<DeclaredUniform> declared = DeclaredUniforms();
  std::string sharedText;
  for (const SourceBlock& b : shared)
    sharedText += b.text;
  unsigned texel = 0;
  for (const std::string& name : perDraw)
  {
    auto found =
        std::find_if(declared.begin(), declared.end(), [&](const DeclaredUniform& u) { return u.name == name; });
    const bool mergeable = found != declared.end() && found->arraySize == 0 &&
                           (found->type == "float" || found->type == "vec2" || found->type == "vec3" ||
                            found->type == "vec4" || found->type == "mat4");
    // A @shared function reading it would see the uniform, not the draw's value.
    if (!mergeable || CountWord(sharedText, name) != 1)
    {
      out.push_back({0, false,
                     "@perdraw \"" + name +
                         "\" must be a float, vec2-4 or mat4 uniform declared in @shared and used only in "
                         "stages; draws are not merged"});
      return {};
    }
    // usedByFragment decides whether the vertex stage passes the value on through a flat varying.
    PerDrawValue v{found->type, name, texel, found->type == "mat4" ? 4u : 1u,
                   CountWord(fragment.source.text, name) > 0};
    texel += v.texels;
    values.push_back(v);
  }
  return values;
}

// Same all-or-nothing check as PerDrawValues, for scalar and vector int uniforms; any failure
// leaves the effect unspecialised with a warning.
std::vector<DeclaredUniform> EffectSource::SpecializedUniforms(std::vector<Message>& out) const
{
  std::vector<DeclaredUniform> found;
  if (specialize.empty())
    return found;
  const std::vector<DeclaredUniform> declared = DeclaredUniforms();
  std::string sharedText;
  for (const SourceBlock& b : shared)
    sharedText += b.text;
  for (const std::string& name : specialize)
  {
    auto u = std::find_if(declared.begin(), declared.end(), [&](const DeclaredUniform& d) { return d.name == name; });
    const bool fits = u != declared.end() && u->arraySize == 0 &&
                      (u->type == "int" || u->type == "ivec2" || u->type == "ivec3" || u->type == "ivec4");
    if (!fits || CountWord(sharedText, name) != 1)
    {
      out.push_back({0, false,
                     "@specialize \"" + name +
                         "\" must be an int or ivec2-4 uniform declared in @shared and used only in "
                         "stages; the effect is not specialised"});
      return {};
    }
    found.push_back(*u);
  }
  return found;
}

std::string EffectSource::AssembleForm(const Stage& stage, const std::vector<PerDrawValue>& values, unsigned stride,
                                       const std::vector<Constant>& constants) const
{
  // Shared blocks come first, each behind a #line so GL's messages carry the effect file's line
  // numbers.
  std::string out = "#version 330 core\n";
  for (const SourceBlock& b : shared)
    out += "#line " + std::to_string(b.firstLine) + "\n" + b.text;
  // The uniforms stay declared (and unused); the stage reads the constant or
  // the draw's copy in their place.
  for (const Constant& c : constants)
    out += "const " + c.type + " brivel_c_" + c.name + " = " + c.value + ";\n#define " + c.name + " brivel_c_" +
           c.name + "\n";
  if (stage.vertex)
  {
    // A merged draw's record: its instance, or the copy of the mesh a vertex
    // belongs to when the batch is drawn as one plain draw (the attribute is
    // left unset, and so 0, otherwise).
    if (!values.empty())
      out += "uniform samplerBuffer brivel_perDraw;\nin float brivel_instance;\n";
    for (const PerDrawValue& v : values)
    {
      // A global that the wrapper main fills before the stage runs, and a macro so the stage's own
      // uses of the name read it.
      out += v.type + " brivel_d_" + v.name + ";\n#define " + v.name + " brivel_d_" + v.name + "\n";
      if (v.usedByFragment)
        out += "flat out " + v.type + " brivel_f_" + v.name + ";\n";
    }
    // Renames the stage's main so the wrapper written below can run first and then call it.
    out += "#define main brivel_stage_main\n";
  }
  else
  {
    for (const PerDrawValue& v : values)
      if (v.usedByFragment)
        out += "flat in " + v.type + " brivel_f_" + v.name + ";\n#define " + v.name + " brivel_f_" + v.name + "\n";
  }
  out += "#line " + std::to_string(stage.source.firstLine) + "\n" + stage.source.text;
  // Fragment stages need no wrapper and end with their own text.
  if (!stage.vertex)
    return out;
  // Direct3D clip space to GL's: depth 0..1 becomes -1..1, and rows are
  // stored top first, so y turns over.
  out += "\n#undef main\nvoid main()\n{\n";
  if (!values.empty())
    out += "  int brivel_record = gl_InstanceID * " + std::to_string(stride) + " + int(brivel_instance) * " +
           std::to_string(stride) + ";\n";
  static const std::pair<const char*, const char*> swizzles[] = {
      {"float", ".x"}, {"vec2", ".xy"}, {"vec3", ".xyz"}, {"vec4", ""}};
  for (const PerDrawValue& v : values)
  {
    auto fetch = [&](unsigned i) {
      return "texelFetch(brivel_perDraw, brivel_record + " + std::to_string(v.texel + i) + ")";
    };
    out += "  brivel_d_" + v.name + " = ";
    if (v.type == "mat4")
      // The texels are the rows, as the plain uniform is handed over.
      out += "transpose(mat4(" + fetch(0) + ", " + fetch(1) + ", " + fetch(2) + ", " + fetch(3) + "));\n";
    else
      for (const auto& [type, swizzle] : swizzles)
        if (v.type == type)
          out += fetch(0) + swizzle + ";\n";
    if (v.usedByFragment)
      out += "  brivel_f_" + v.name + " = brivel_d_" + v.name + ";\n";
  }
  // After the stage runs, y is negated and z maps as 2z - w, so z = 0 becomes -w and z = w stays
  // w.
  out +=
      "  brivel_stage_main();\n"
      "  gl_Position.y = -gl_Position.y;\n"
      "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
      "}\n";
  return out;
}

std::string EffectSource::MessagesText() const
{
  std::string out;
  for (const Message& m : messages)
    out += fileName + "(" + std::to_string(m.line) + "): " + (m.error ? "error: " : "warning: ") + m.text + "\n";
  return out;
}

namespace
{
// Every match of re in the shared blocks, then in the stages, each text in order.
template <typename Visit>
void ForEachMatch(const EffectSource& fx, const std::regex& re, Visit visit)
{
  // Shared blocks are scanned before the stages, each text in order, so callers see declarations
  // in file order.
  auto scan = [&](const std::string& text) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
      visit(*it);
  };
  for (const SourceBlock& b : fx.shared)
    scan(b.text);
  for (const Stage& s : fx.stages)
    scan(s.source.text);
}
}  // namespace

std::vector<std::string> EffectSource::TextureSlots() const
{
  // Allows a precision qualifier; names are kept in order of first appearance, without duplicates.
  static const std::regex sampler(R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?sampler2D\s+([A-Za-z_][A-Za-z0-9_]*))");
  std::vector<std::string> names;
  ForEachMatch(*this, sampler, [&](const std::smatch& m) {
    std::string name = m[1];
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  });
  return names;
}

std::vector<DeclaredUniform> EffectSource::DeclaredUniforms() const
{
  // "uniform highp vec3 lights[4];" gives {vec3, lights, 4}; arraySize is 0 for non-arrays. Struct
  // or sampler types do not match, and a repeated name keeps its first declaration.
  static const std::regex plain(
      R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?(float|vec[234]|int|ivec[234]|uint|uvec[234]|bool|bvec[234]|mat[234])\s+)"
      R"(([A-Za-z_][A-Za-z0-9_]*)\s*(?:\[\s*([0-9]+)\s*\])?\s*;)");
  std::vector<DeclaredUniform> found;
  ForEachMatch(*this, plain, [&](const std::smatch& m) {
    DeclaredUniform u{m[1], m[2], m[3].matched ? std::stoi(m[3]) : 0};
    bool known = false;
    for (const DeclaredUniform& other : found)
      known = known || other.name == u.name;
    if (!known)
      found.push_back(u);
  });
  return found;
}

EffectSource ParseEffect(const std::string& text, const std::string& fileName)
{
  EffectSource fx;
  fx.fileName = fileName;
  // Sections are kept in vectors: reserve so open pointers stay valid.
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  fx.shared.reserve(lines);
  fx.stages.reserve(lines);
  Parser parser{fx};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line))
  {
    // Lines are numbered from 1, matching the numbers given to #line and to messages.
    ++number;
    std::string trimmed = Trim(line);
    if (!trimmed.empty() && trimmed[0] == '@')
    {
      parser.Directive(number, Words(trimmed));
      continue;
    }
    // Section text keeps the untrimmed line, so GLSL indentation survives.
    if (parser.open)
    {
      parser.open->text += line;
      parser.open->text += '\n';
      continue;
    }
    // Outside any section only blank lines and "//" comments are allowed.
    if (!trimmed.empty() && trimmed.rfind("//", 0) != 0)
      parser.Error(number, "text outside a GLSL section");
  }
  // Check runs once, after every technique, pass and stage is known.
  parser.Check();
  return fx;
}

}  // namespace fx
