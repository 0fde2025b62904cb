// The README and the pages of docs/ read as a newcomer follows them: every
// link between the pages leads to a page and a heading that exist, and every
// whole script the guide shows builds as the engine builds a script class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestScratch.h"
#include "WorkingFolder.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptObjectsPool.h"
#include "tools/ScriptReference.h"

namespace
{
namespace fs = std::filesystem;

const fs::path kSource = BRIVEL_SOURCE_DIR;

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> Pages()
{
  std::vector<fs::path> pages{kSource / "README.md"};
  for (const auto& entry : fs::directory_iterator(kSource / "docs"))
    // The head is read as the start of the generated reference, where its links lead.
    if (entry.path().extension() == ".md" && entry.path().filename() != "scripting-head.md")
      pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

// A page's lines outside fenced blocks, and its fenced blocks by language.
struct Page
{
  std::vector<std::string> prose;
  std::vector<std::pair<std::string, std::string>> blocks;
};

Page Split(const std::string& text)
{
  Page page;
  std::istringstream in(text);
  std::string line;
  bool open = false;
  size_t indent = 0;
  while (std::getline(in, line))
  {
    const size_t first = line.find_first_not_of(' ');
    const std::string trimmed = first == std::string::npos ? "" : line.substr(first);
    if (trimmed.rfind("```", 0) == 0)
    {
      if (!open)
      {
        page.blocks.push_back({trimmed.substr(3), ""});
        indent = first;
      }
      open = !open;
    }
    else if (open)
      page.blocks.back().second += (line.size() >= indent ? line.substr(indent) : trimmed) + "\n";
    else
      page.prose.push_back(line);
  }
  return page;
}

// The anchor a heading gets: lower case, spaces to hyphens, other
// punctuation dropped; a repeated heading gets -1, -2...
std::set<std::string> Anchors(const Page& page)
{
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  for (const std::string& line : page.prose)
  {
    if (line.empty() || line[0] != '#')
      continue;
    const size_t text = line.find_first_not_of('#');
    if (text == std::string::npos || line[text] != ' ')
      continue;
    std::string slug;
    for (char c : line.substr(text + 1))
    {
      const unsigned char u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '_' || c == '-' || u >= 0x80)
        slug += static_cast<char>(std::tolower(u));
      else if (c == ' ')
        slug += '-';
    }
    const int n = seen[slug]++;
    anchors.insert(n == 0 ? slug : slug + "-" + std::to_string(n));
  }
  return anchors;
}

// The targets of the page's [text](target) links, code spans left out.
std::vector<std::string> Links(const Page& page)
{
  std::vector<std::string> links;
  for (const std::string& line : page.prose)
  {
    bool code = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
      if (line[i] == '`')
        code = !code;
      if (code || line.compare(i, 2, "](") != 0)
        continue;
      const size_t end = line.find(')', i + 2);
      if (end != std::string::npos)
        links.push_back(line.substr(i + 2, end - i - 2));
    }
  }
  return links;
}

TEST(DocsTest, EveryLinkBetweenThePagesLeadsToAPageAndHeading)
{
  int checked = 0;
  for (const fs::path& page : Pages())
  {
    SCOPED_TRACE(page.string());
    for (const std::string& link : Links(Split(ReadText(page))))
    {
      if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0)
        continue;
      const size_t hash = link.find('#');
      const std::string file = link.substr(0, hash);
      const fs::path target = file.empty() ? page : page.parent_path() / file;
      ASSERT_TRUE(fs::is_regular_file(target)) << "link to a missing page: " << link;
      if (hash != std::string::npos)
        EXPECT_TRUE(Anchors(Split(ReadText(target))).count(link.substr(hash + 1)))
            << "link to a missing heading: " << link;
      ++checked;
    }
  }
  // The README's map of docs/ and the pages' links back to it.
  EXPECT_GT(checked, 40);
}

// The README's first commands are the two a new machine needs.
TEST(DocsTest, TheReadmeStartsWithTheTwoCommands)
{
  const Page readme = Split(ReadText(kSource / "README.md"));
  ASSERT_FALSE(readme.blocks.empty());
  const std::string first = readme.blocks.front().second;
  EXPECT_EQ(first.find("bash tools/play.sh"), 0u) << first;
  EXPECT_NE(first.find("\nbash tools/test.sh"), std::string::npos) << first;
}

// Every whole script of the guide (a block with its OnStart) builds as the
// engine builds a script class, without an error or a warning.
TEST(DocsTest, TheGuidesScriptsBuild)
{
  std::string error;
  ASSERT_NE(RegisterScriptInterfaceAsAtStartUp(error), nullptr) << error;
  std::vector<std::string> scripts;
  for (const auto& [language, text] : Split(ReadText(kSource / "docs/making-a-game.md")).blocks)
    if (language == "angelscript" && text.find("void OnStart()") != std::string::npos)
      scripts.push_back(text);
  ASSERT_GE(scripts.size(), 5u);

  const fs::path dir = fs::path(TestScratchDir()) / "guide_examples";
  fs::create_directories(dir / "Assets/Scripts");
  fs::copy_file(kSource / "Assets/Scripts/_ASRegistrations_.as", dir / "Assets/Scripts/_ASRegistrations_.as",
                fs::copy_options::overwrite_existing);
  const WorkingFolder in(dir);
  int n = 0;
  for (const std::string& script : scripts)
  {
    SCOPED_TRACE(script);
    LogCapture log;
    ScriptClassInfo* info =
        ScriptObjectsPool::GetInstance()->BuildScriptClassFromText("GuideExample" + std::to_string(n++), script);
    EXPECT_NE(info, nullptr) << log.All();
    EXPECT_EQ(log.Count("ERR0 "), 0) << log.All();
    EXPECT_EQ(log.Count("WARN "), 0) << log.All();
    delete info;
  }
}

}  // namespace
