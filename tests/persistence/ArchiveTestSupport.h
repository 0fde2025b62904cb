#pragma once
// Writing a value into archive text and reading it back, the way the engine
// opens its files, plus the log checks the archive tests share.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <boost/archive/xml_oarchive.hpp>

#include "TextCount.h"
#include "core/Config.h"
#include "core/Log.h"
#include "persistence/XmlArchive.h"
#include "LogCapture.h"

template <class T>
std::string WriteXml(const char* name, const T& value)
{
  std::ostringstream out;
  {
    boost::archive::xml_oarchive ar(out, 0);
    ar << boost::serialization::make_nvp(name, value);
  }
  return out.str();
}

template <class T>
void ReadXml(const std::string& text, const char* name, T& value)
{
  std::istringstream in(text);
  XmlInput input(in);
  input.Archive() >> boost::serialization::make_nvp(name, value);
}

// Replaces the first occurrence of `from` (which must be there).
inline std::string Edit(std::string text, const std::string& from, const std::string& to)
{
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "fixture text lacks: " << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

class ArchiveTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gConsoleEnabled = true;
    ResetLogForTests();
  }
};
