// The whole-text check of class and object numbers, read from a string or in
// pieces from a stream.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "persistence/ArchiveIdCheck.h"

namespace
{
// The check's message, or "" when it passes.
template <class Input>
std::string Outcome(Input&& input)
{
  try
  {
    CheckArchiveIds(input);
    return "";
  }
  catch (const std::runtime_error& e)
  {
    return e.what();
  }
}

std::string FromStream(const std::string& text)
{
  std::istringstream in(text);
  return Outcome(static_cast<std::istream&>(in));
}
}  // namespace

// Every attribute is judged the same however the stream's pieces cut it: the
// text is shifted so that a good reference and then a bad number fall on each
// offset around the first piece boundary.
TEST(ArchiveIdCheckTest, StreamJudgesAsTheWholeTextAcrossPieceBoundaries)
{
  const std::string head = "<a class_id=\"0\" tracking_level=\"1\" object_id=\"_0\">";
  const std::string tail = "<r class_id_reference=\"0\" object_id_reference=\"_0\"></r><n class_id=\"-4\"></n></a>";
  const size_t piece = 1 << 16;
  for (size_t at = piece - 120; at < piece + 8; ++at)
  {
    SCOPED_TRACE(at);
    const std::string text = head + std::string(at - head.size(), ' ') + tail;
    const std::string expected =
        "malformed archive: class_id out of order at byte " + std::to_string(text.find("_id=\"-4\""));
    EXPECT_EQ(Outcome(text), expected);
    EXPECT_EQ(FromStream(text), expected);
  }
}

TEST(ArchiveIdCheckTest, RefusesWhatNoWriterProducesAndTakesSkips)
{
  const struct
  {
    const char* text;
    const char* refusal;  // "" when the text passes
  } cases[] = {
      {"<a class_id=\"0\" object_id=\"_0\"><b class_id=\"5\"></b><c class_id_reference=\"5\"></c></a>", ""},
      {"<a class_id=\"-1\"></a>", ""},
      {"<a class_id=\"-2\"></a>", "class_id out of order"},
      {"<a class_id=\"0\"></a><b class_id=\"0\"></b>", "class_id out of order"},
      {"<a class_id=\"3\"></a><b class_id_reference=\"2\"></b>", "class_id_reference to an unknown number"},
      {"<a class_id=\"0\" object_id=\"_1\"></a>", "object_id out of order"},
      {"<a class_id=\"0\" object_id=\"_0\"></a><b object_id_reference=\"_1\"></b>", "object_id_reference out of order"},
      {"<a class_id=\"40000\"></a>", "too many classes"},
      {"<a class_id=\"x\"></a>", "unreadable class_id"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    const std::string outcome = FromStream(c.text);
    EXPECT_EQ(outcome, Outcome(std::string(c.text)));
    if (*c.refusal)
      EXPECT_NE(outcome.find(c.refusal), std::string::npos) << outcome;
    else
      EXPECT_EQ(outcome, "");
  }
}
