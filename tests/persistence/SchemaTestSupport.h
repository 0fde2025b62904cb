#pragma once
// Writing values into an XML archive held in memory and reading them back,
// the log lines of one test, and the source tree as working directory (so the
// sample's asset folders resolve).

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include "core/Log.h"
#include "persistence/ArchiveExports.h"

template <class T>
std::string WriteArchive(const char* name, T& value)
{
    RegisterArchiveExports();
    std::ostringstream out;
    {
        boost::archive::xml_oarchive ar(out);
        ar << boost::serialization::make_nvp(name, value);
    }
    return out.str();
}

template <class T>
void ReadArchive(const std::string& text, const char* name, T& value)
{
    RegisterArchiveExports();
    std::istringstream in(text);
    boost::archive::xml_iarchive ar(in);
    ar >> boost::serialization::make_nvp(name, value);
}

// Replaces the first occurrence of `from` (which must be there).
inline std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

inline size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The element names of an archive text in order (start tags only).
inline std::vector<std::string> ElementNames(const std::string& text)
{
    std::vector<std::string> names;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
    {
        if (text[at + 1] == '/' || text[at + 1] == '?' || text[at + 1] == '!')
            continue;
        const size_t end = text.find_first_of(" />", at + 1);
        names.push_back(text.substr(at + 1, end - at - 1));
    }
    return names;
}

inline void StartLogCapture()
{
    LogMuted = false;
    ResetLogForTests();
}

inline std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    for (const LogRecord& record : GetLogHistory())
        lines.push_back(record.line);
    return lines;
}

inline size_t LogCount(const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : LogLines())
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

// The source tree as working directory for one scope.
class InSourceTree
{
public:
    InSourceTree() : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(BRIVEL_SOURCE_DIR);
    }
    ~InSourceTree() { std::filesystem::current_path(mPrevious); }
    InSourceTree(const InSourceTree&) = delete;
    InSourceTree& operator=(const InSourceTree&) = delete;

private:
    std::filesystem::path mPrevious;
};
