/*
 * Loads a sprite animation set from XML text in three stages: the text is parsed into an outline,
 * the outline's shape is checked before the archive library reads anything, and the deserialized
 * result is checked against the sheet's size. AnimFileCheck keeps the outline and file name by
 * reference. CheckShape must run first: it sets mItemsStart and mAnimationVersion, and it proves
 * the root has the two children that CheckSheet and Line index. Each problem is logged with the
 * file name and line. The caller's set receives the loaded map and list only after every check
 * passes.
 */
#include "persistence/SpriteAnimationFile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "core/GameFile.h"
#include "core/Log.h"
#include "persistence/CheckedXmlIArchive.h"
#include "persistence/SpriteAnimationArchive.h"
#include "persistence/XmlOutline.h"

namespace
{
// The positions of a sprite animation's elements inside its "second".
enum AnimationElement
{
  // These values index the children of an item's "second". The order must match kNames in
  // CheckMapItem, since Line(a, which) uses them as child positions.
  ElementName = 0,
  ElementFrameCount = 1,
  ElementFrameWidth = 2,
  ElementLoopType = 3,
  ElementAnimationSpeed = 4,
  ElementNextAnimationIndex = 5,
};

// A leading digit is required, so "-1", "+1" and " 1" are refused even though strtoull would take
// them. The whole text must be consumed without ERANGE, so "12a" fails because end stops at 'a'.
bool ParseUnsigned(const std::string& text, unsigned long long& value)
{
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
    return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

// Checks the file against itself and the sheet, logging each problem as
// "<file>(<line>): <problem>"; false when anything was found.
class AnimFileCheck
{
public:
  // Only references are stored, so the outline and the name must outlive the check.
  AnimFileCheck(const XmlOutline& outline, const std::string& fileName) : mOutline(outline), mFileName(fileName) {}

  // The shape the archive library will read, element by element: names,
  // nesting, counts against the items that follow them, and every value's
  // text. The library sizes a collection by its count before reading it,
  // and reads past its own buffers on some malformed end tags, so nothing
  // it reads is left unchecked.
  bool CheckShape()
  {
    const XmlOutline::Element& root = mOutline.elements[0];
    unsigned long long libraryVersion = 0;
    const std::string* version = mOutline.Attribute(0, "version");
    if (!version || !ParseUnsigned(*version, libraryVersion))
      return Problem(root.line, "the archive header has no library version");
    // Library versions above 3 write "item_version" after "count", so items start at child 2. For
    // example, version="4" gives 2 and version="3" gives 1.
    mItemsStart = libraryVersion > 3 ? 2 : 1;
    // Text belongs in values only: the library does not skip it between elements.
    for (const XmlOutline::Element& e : mOutline.elements)
      if (!e.children.empty() && !e.text.empty())
        return Problem(e.line, "text \"" + e.text.substr(0, 20) + "\" between the elements of <" + e.name + ">");
    // The collection checks below, and later CheckSheet and Line, index children[0] and
    // children[1] of the root without checking again.
    if (root.children.size() != 2)
      return Problem(root.line, "\"mAnimations\" and \"mAnimationsByIndex\" are needed, and nothing else");

    const size_t map = root.children[0];
    if (!CheckCollection(map, "mAnimations"))
      return false;
    bool ok = true;
    for (size_t i = mItemsStart; i < mOutline.elements[map].children.size(); ++i)
      ok = CheckMapItem(mOutline.elements[map].children[i], i == mItemsStart) && ok;

    const size_t list = root.children[1];
    if (!CheckCollection(list, "mAnimationsByIndex"))
      return false;
    for (size_t i = mItemsStart; i < mOutline.elements[list].children.size(); ++i)
      ok = CheckLeaf(mOutline.elements[list].children[i], "item", Text) && ok;
    return ok;
  }

  // Everything the set says against a sheet of width x height texels.
  bool CheckSheet(const SpriteAnimationSet& set, unsigned width, unsigned height)
  {
    bool ok = true;
    const size_t rows = set.mAnimationsByIndex.size();
    if (rows > height)
      ok = Problem(Line(mOutline.elements[0].children[1]),
                   std::to_string(rows) + " rows do not fit a sheet " + std::to_string(height) + " texels high");
    for (const auto& entry : set.mAnimations)
      ok = CheckAnimation(entry.second, rows, width) && ok;
    return ok;
  }

private:
  enum ValueKind
  {
    Text,
    Unsigned,
    Signed,
    Real
  };

  // "count", "item_version" when the library writes it, then the items.
  bool CheckCollection(size_t container, const char* name)
  {
    const XmlOutline::Element& element = mOutline.elements[container];
    // Fewer children than mItemsStart means the count, or the item_version that follows it, is
    // absent.
    if (element.children.size() < mItemsStart)
      return Problem(element.line, std::string("\"") + name + "\" has no count");
    if (!CheckLeaf(element.children[0], "count", Unsigned) ||
        (mItemsStart == 2 && !CheckLeaf(element.children[1], "item_version", Unsigned)))
      return false;
    const XmlOutline::Element& count = mOutline.elements[element.children[0]];
    const size_t items = element.children.size() - mItemsStart;
    // The count is compared as text, so "03" fails against 3 items even though it parses as 3.
    if (count.text != std::to_string(items))
      return Problem(count.line, "count " + count.text + " does not match the " + std::to_string(items) +
                                     " items of \"" + name + "\"");
    return true;
  }

  // One entry of the map: "first" (the name) and "second" (the animation).
  // The first "second" carries the animation's class version for all.
  bool CheckMapItem(size_t item, bool first)
  {
    const XmlOutline::Element& element = mOutline.elements[item];
    if (!CheckName(item, "item"))
      return false;
    if (element.children.size() != 2)
      return Problem(element.line, "an item of \"mAnimations\" holds \"first\" and \"second\"");
    bool ok = CheckLeaf(element.children[0], "first", Text);
    const size_t second = element.children[1];
    if (!CheckName(second, "second"))
      return false;
    if (first)
    {
      unsigned long long version = 0;
      const std::string* text = mOutline.Attribute(second, "version");
      // Only the first item reads the version. A missing or unparsable attribute gives 0, and
      // later items reuse whatever was found.
      mAnimationVersion = text && ParseUnsigned(*text, version) ? version : 0;
    }
    static const char* const kNames[] = {"name",     "frameCount",     "frameWidth",
                                         "loopType", "animationSpeed", "nextAnimationIndex"};
    static const ValueKind kKinds[] = {Text, Unsigned, Real, Signed, Real, Unsigned};
    const std::vector<size_t>& members = mOutline.elements[second].children;
    // Version 0 expects an empty "second". Version 1 and above expects the six members in kNames
    // order.
    const size_t expected = mAnimationVersion >= 1 ? 6 : 0;
    if (members.size() != expected)
      return Problem(mOutline.elements[second].line, "an animation holds " + std::to_string(expected) +
                                                         " elements here, not " + std::to_string(members.size()));
    for (size_t i = 0; i < members.size(); ++i)
      ok = CheckLeaf(members[i], kNames[i], kKinds[i]) && ok;
    return ok;
  }

  bool CheckName(size_t element, const char* name)
  {
    const XmlOutline::Element& e = mOutline.elements[element];
    if (e.name != name)
      return Problem(e.line, "<" + e.name + "> where <" + name + "> belongs");
    return true;
  }

  // An element without children whose text is a value of the given kind.
  bool CheckLeaf(size_t element, const char* name, ValueKind kind)
  {
    if (!CheckName(element, name))
      return false;
    const XmlOutline::Element& e = mOutline.elements[element];
    if (!e.children.empty())
      return Problem(e.line, std::string("<") + name + "> holds a value, not elements");
    if (!IsValue(e.text, kind))
      return Problem(e.line, "\"" + e.text + "\" is not a value for <" + name + ">");
    return true;
  }

  static bool IsValue(const std::string& text, ValueKind kind)
  {
    if (kind == Text)
      return true;
    unsigned long long whole = 0;
    if (kind == Unsigned)
      return ParseUnsigned(text, whole) && whole <= 0xFFFFFFFFull;
    if (kind == Signed)
    {
      // One leading '-' is stripped. "-2147483648" gives whole 0x80000000 and is accepted, while
      // "--1" fails because ParseUnsigned needs a digit first.
      const bool negative = !text.empty() && text[0] == '-';
      // An int: -2147483648 to 2147483647.
      return ParseUnsigned(negative ? text.substr(1) : text, whole) &&
             whole <= (negative ? 0x80000000ull : 0x7FFFFFFFull);
    }
    // Decimal notation only, as the library writes it.
    size_t i = 0;
    // The lambda advances i past a run of digits and is true when it consumed at least one.
    auto digits = [&] {
      const size_t start = i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
      return i > start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
      ++i;
    bool any = digits();
    if (i < text.size() && text[i] == '.')
    {
      ++i;
      any = digits() || any;
    }
    // A digit is needed on at least one side of the point: ".5" and "5." pass, "." and "-" fail.
    // Words such as "inf" or "nan" never pass.
    if (!any)
      return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
      ++i;
      if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
      // An exponent needs digits, so "1e" and "1e+" fail.
      if (!digits())
        return false;
    }
    return i == text.size();
  }

  bool CheckAnimation(const SpriteAnimation& a, size_t rows, unsigned width)
  {
    bool ok = true;
    if (a.frameCount == 0)
      ok = Problem(Line(a, ElementFrameCount), "\"" + a.name + "\" has no frames");
    // NaN fails the "> 0" test, so it lands here along with zero, negatives and infinity.
    if (!(a.frameWidth > 0.0f) || !std::isfinite(a.frameWidth))
      ok = Problem(Line(a, ElementFrameWidth), "\"" + a.name + "\" has no usable frame width");
    // A frame is drawn at the sheet's scale: one narrower than a texel would
    // stretch the sprite's height beyond any size (to infinity), and lets any
    // number of frames pass the fit below.
    else if (a.frameWidth < 1.0f)
      ok = Problem(Line(a, ElementFrameWidth), "\"" + a.name + "\" has frames narrower than a texel");
    else if (static_cast<double>(a.frameCount) * a.frameWidth > static_cast<double>(width))
      ok = Problem(Line(a, ElementFrameCount), "\"" + a.name + "\": " + std::to_string(a.frameCount) +
                                                   " frames do not fit a sheet " + std::to_string(width) +
                                                   " texels wide");
    if (!std::isfinite(a.animationSpeed))
      ok = Problem(Line(a, ElementAnimationSpeed), "\"" + a.name + "\" has no usable speed");
    // Only chained loops use nextAnimationIndex. An index equal to the row count is already past
    // the last row.
    if (a.loopType == LoopChain && a.nextAnimationIndex >= rows)
      ok = Problem(Line(a, ElementNextAnimationIndex), "\"" + a.name + "\" goes on to row " +
                                                           std::to_string(a.nextAnimationIndex) +
                                                           ", which the sheet does not have");
    return ok;
  }

  int Line(size_t element) const { return mOutline.elements[element].line; }

  // The line of one element of the named animation, as near as the file allows.
  int Line(const SpriteAnimation& a, AnimationElement which) const
  {
    // This relies on CheckShape having passed, so the root's first child is the "mAnimations"
    // container.
    const size_t container = mOutline.elements[0].children[0];
    const std::vector<size_t>& children = mOutline.elements[container].children;
    for (size_t i = mItemsStart; i < children.size(); ++i)
    {
      const XmlOutline::Element& item = mOutline.elements[children[i]];
      // The first item whose "first" text equals the name is taken, and malformed items are
      // skipped. With no match, the container's own line is used.
      if (item.children.size() < 2 || mOutline.elements[item.children[0]].text != a.name)
        continue;
      const XmlOutline::Element& second = mOutline.elements[item.children[1]];
      // A "second" with fewer children than the requested position falls back to its own line.
      if (static_cast<size_t>(which) < second.children.size())
        return Line(second.children[which]);
      return second.line;
    }
    return Line(container);
  }

  bool Problem(int line, const std::string& message)
  {
    // Each problem is logged at level 3 and returns false, so callers can write "ok =
    // Problem(...)".
    Log(3, mFileName + "(" + std::to_string(line) + "): " + message);
    return false;
  }

  const XmlOutline& mOutline;
  const std::string& mFileName;
  // These defaults are overwritten by CheckShape before they are used.
  size_t mItemsStart = 2;
  unsigned long long mAnimationVersion = 1;
};

void LogNotBuilt(const std::string& fileName) { Log(3, "Sprite animations of " + fileName + " not built"); }
}  // namespace

AnimFileResult LoadSpriteAnimationText(const std::string& text, const std::string& fileName, unsigned sheetWidth,
                                       unsigned sheetHeight, SpriteAnimationSet& set)
{
  XmlOutline outline;
  if (!outline.Parse(text))
  {
    // On a parse failure the outline provides its own error line and message.
    Log(3, fileName + "(" + std::to_string(outline.errorLine) + "): " + outline.error);
    LogNotBuilt(fileName);
    return AnimFileResult::Rejected;
  }
  AnimFileCheck check(outline, fileName);
  if (!check.CheckShape())
  {
    LogNotBuilt(fileName);
    return AnimFileResult::Rejected;
  }

  // The data is read into a scratch set so that a throw or a rejected sheet check leaves the
  // caller's set untouched.
  SpriteAnimationSet loaded;
  try
  {
    std::istringstream in(text);
    CheckedXmlIArchive archive(in);
    archive >> boost::serialization::make_nvp("mAnimations", loaded.mAnimations);
    archive >> boost::serialization::make_nvp("mAnimationsByIndex", loaded.mAnimationsByIndex);
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR occurred during loading: ") + e.what());
    // A library exception yields Broken without the "not built" line that the other rejections
    // log.
    return AnimFileResult::Broken;
  }

  if (!check.CheckSheet(loaded, sheetWidth, sheetHeight))
  {
    LogNotBuilt(fileName);
    return AnimFileResult::Rejected;
  }
  // After the swap, the caller's former content sits in the scratch set and is destroyed with it.
  set.mAnimations.swap(loaded.mAnimations);
  set.mAnimationsByIndex.swap(loaded.mAnimationsByIndex);
  return AnimFileResult::Loaded;
}

AnimFileResult LoadSpriteAnimationFile(const std::string& path, unsigned sheetWidth, unsigned sheetHeight,
                                       SpriteAnimationSet& set)
{
  std::error_code ec;
  // The error_code overload does not throw; when exists fails with an error it returns false, so
  // the result is Missing.
  if (!std::filesystem::exists(path, ec))
    return AnimFileResult::Missing;
  std::string text, why;
  if (!GameFile::Read(path, text, why))
  {
    Log(3, "ERROR: Problem loading " + path + " (" + why + ")\n");
    return AnimFileResult::Unreadable;
  }
  // The path doubles as the name used in every log line.
  return LoadSpriteAnimationText(text, path, sheetWidth, sheetHeight, set);
}
