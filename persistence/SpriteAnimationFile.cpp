#include "persistence/SpriteAnimationFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <boost/archive/xml_iarchive.hpp>

#include "core/Log.h"
#include "persistence/SpriteAnimationArchive.h"
#include "persistence/XmlOutline.h"

namespace
{
// The positions of a sprite animation's elements inside its "second".
enum AnimationElement
{
    ElementName = 0,
    ElementFrameCount = 1,
    ElementFrameWidth = 2,
    ElementLoopType = 3,
    ElementAnimationSpeed = 4,
    ElementNextAnimationIndex = 5,
};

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
    AnimFileCheck(const XmlOutline& outline, const std::string& fileName) : mOutline(outline), mFileName(fileName) {}

    // The counts of both collections against the items that follow them: the
    // archive library would size a collection by its count before reading it.
    bool CheckCounts()
    {
        const XmlOutline::Element& root = mOutline.elements[0];
        unsigned long long libraryVersion = 0;
        const std::string* version = mOutline.Attribute(0, "version");
        if (!version || !ParseUnsigned(*version, libraryVersion))
            return Problem(root.line, "the archive header has no library version");
        mItemsStart = libraryVersion > 3 ? 2 : 1;
        if (root.children.size() < 2)
            return Problem(root.line, "\"mAnimations\" and \"mAnimationsByIndex\" are both needed");
        bool ok = CheckCount(root.children[0], "mAnimations");
        ok = CheckCount(root.children[1], "mAnimationsByIndex") && ok;
        return ok;
    }

    // Everything the set says against a sheet of width x height texels.
    bool CheckSheet(const SpriteAnimationSet& set, unsigned width, unsigned height)
    {
        bool ok = true;
        const size_t rows = set.mAnimationsByIndex.size();
        if (rows > height)
            ok = Problem(Line(mOutline.elements[0].children[1]),
                         std::to_string(rows) + " rows do not fit a sheet " + std::to_string(height) +
                             " texels high");
        for (const auto& entry : set.mAnimations)
            ok = CheckAnimation(entry.second, rows, width) && ok;
        return ok;
    }

private:
    bool CheckCount(size_t container, const char* name)
    {
        const XmlOutline::Element& element = mOutline.elements[container];
        if (element.children.empty())
            return Problem(element.line, std::string("\"") + name + "\" has no count");
        const XmlOutline::Element& count = mOutline.elements[element.children[0]];
        unsigned long long value = 0;
        if (!ParseUnsigned(count.text, value))
            return Problem(count.line, "count \"" + count.text + "\" is not a number");
        const size_t items = element.children.size() > mItemsStart ? element.children.size() - mItemsStart : 0;
        if (value != items)
            return Problem(count.line, "count " + count.text + " does not match the " + std::to_string(items) +
                                           " items of \"" + name + "\"");
        return true;
    }

    bool CheckAnimation(const SpriteAnimation& a, size_t rows, unsigned width)
    {
        bool ok = true;
        if (a.frameCount == 0)
            ok = Problem(Line(a, ElementFrameCount), "\"" + a.name + "\" has no frames");
        if (!(a.frameWidth > 0.0f) || !std::isfinite(a.frameWidth))
            ok = Problem(Line(a, ElementFrameWidth), "\"" + a.name + "\" has no usable frame width");
        else if (static_cast<double>(a.frameCount) * a.frameWidth > static_cast<double>(width))
            ok = Problem(Line(a, ElementFrameCount), "\"" + a.name + "\": " + std::to_string(a.frameCount) +
                                                         " frames do not fit a sheet " + std::to_string(width) +
                                                         " texels wide");
        if (!std::isfinite(a.animationSpeed))
            ok = Problem(Line(a, ElementAnimationSpeed), "\"" + a.name + "\" has no usable speed");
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
        const size_t container = mOutline.elements[0].children[0];
        const std::vector<size_t>& children = mOutline.elements[container].children;
        for (size_t i = mItemsStart; i < children.size(); ++i)
        {
            const XmlOutline::Element& item = mOutline.elements[children[i]];
            if (item.children.size() < 2 || mOutline.elements[item.children[0]].text != a.name)
                continue;
            const XmlOutline::Element& second = mOutline.elements[item.children[1]];
            if (static_cast<size_t>(which) < second.children.size())
                return Line(second.children[which]);
            return second.line;
        }
        return Line(container);
    }

    bool Problem(int line, const std::string& message)
    {
        Log(3, mFileName + "(" + std::to_string(line) + "): " + message);
        return false;
    }

    const XmlOutline& mOutline;
    const std::string& mFileName;
    size_t mItemsStart = 2;
};

void LogNotBuilt(const std::string& fileName)
{
    Log(3, "Sprite animations of " + fileName + " not built");
}
} // namespace

AnimFileResult LoadSpriteAnimationText(const std::string& text, const std::string& fileName, unsigned sheetWidth,
                                       unsigned sheetHeight, SpriteAnimationSet& set)
{
    XmlOutline outline;
    if (!outline.Parse(text))
    {
        Log(3, fileName + "(" + std::to_string(outline.errorLine) + "): " + outline.error);
        LogNotBuilt(fileName);
        return AnimFileResult::Rejected;
    }
    AnimFileCheck check(outline, fileName);
    if (!check.CheckCounts())
    {
        LogNotBuilt(fileName);
        return AnimFileResult::Rejected;
    }

    SpriteAnimationSet loaded;
    try
    {
        std::istringstream in(text);
        boost::archive::xml_iarchive archive(in);
        archive >> boost::serialization::make_nvp("mAnimations", loaded.mAnimations);
        archive >> boost::serialization::make_nvp("mAnimationsByIndex", loaded.mAnimationsByIndex);
    }
    catch (const std::exception& e)
    {
        Log(3, std::string("ERROR occurred during loading: ") + e.what());
        return AnimFileResult::Broken;
    }

    if (!check.CheckSheet(loaded, sheetWidth, sheetHeight))
    {
        LogNotBuilt(fileName);
        return AnimFileResult::Rejected;
    }
    set.mAnimations.swap(loaded.mAnimations);
    set.mAnimationsByIndex.swap(loaded.mAnimationsByIndex);
    return AnimFileResult::Loaded;
}

AnimFileResult LoadSpriteAnimationFile(const std::string& path, unsigned sheetWidth, unsigned sheetHeight,
                                       SpriteAnimationSet& set)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return AnimFileResult::Missing;
    std::ifstream file(path, std::ios::binary);
    if (!file || !std::filesystem::is_regular_file(path, ec))
    {
        Log(3, "ERROR: Problem loading " + path + "\n");
        return AnimFileResult::Unreadable;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
    {
        Log(3, "ERROR: Problem loading " + path + "\n");
        return AnimFileResult::Unreadable;
    }
    return LoadSpriteAnimationText(text, path, sheetWidth, sheetHeight, set);
}
