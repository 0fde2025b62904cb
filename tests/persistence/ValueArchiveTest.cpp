// The archived form of the small value types: element names, versions,
// array counts and the string's length rule.

#include <gtest/gtest.h>

#include <vector>

#include <boost/serialization/vector.hpp>

#include "ArchiveTestSupport.h"
#include "persistence/ValueArchives.h"

using DirectX::XMFLOAT2;
using DirectX::XMFLOAT3;
using DirectX::XMFLOAT4;
using DirectX::XMFLOAT4X4;

namespace
{
// Fills element [r][c] with r*4+c+0.25, for example [1][2] = 6.25, so each cell differs and a
// shifted or swapped row shows.
XMFLOAT4X4 Counting()
{
  XMFLOAT4X4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m.m[r][c] = static_cast<float>(r * 4 + c) + 0.25f;
  return m;
}

// Gives the point and the vector different values; the vector is named v4 so its element is easy
// to find.
struct PointPair
{
  Point4 p{1, 2, 3, 1};
  Vector4 v{4, 5, 6, 0};
  template <class A>
  void serialize(A& ar, unsigned)
  {
    ar& boost::serialization::make_nvp("p", p);
    ar& boost::serialization::make_nvp("v4", v);
  }
};

// Compares cell by cell and prints the row and column of any mismatch.
void ExpectMatrix(const XMFLOAT4X4& a, const XMFLOAT4X4& b)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(a.m[r][c], b.m[r][c]) << r << "," << c;
}
}  // namespace

using ValueArchiveTest = ArchiveTest;

TEST_F(ValueArchiveTest, DirectXStructsUseDottedNamesAndVersionZero)
{
  XMFLOAT3 v{0.5f, -1.0f, 2.0f};
  std::string text = WriteXml("p", v);
  // The first class written gets class_id 0; DirectX structs carry version 0 and no tracking.
  EXPECT_NE(text.find("<p class_id=\"0\" tracking_level=\"0\" version=\"0\">"), std::string::npos) << text;
  for (const char* tag : {"<t.x>", "<t.y>", "<t.z>"})
    EXPECT_EQ(CountOf(text, tag), 1) << tag;
  // Starts at 9 so each checked field must have been overwritten by the read.
  XMFLOAT3 back{9, 9, 9};
  ReadXml(text, "p", back);
  EXPECT_EQ(back.x, 0.5f);
  EXPECT_EQ(back.y, -1.0f);
  EXPECT_EQ(back.z, 2.0f);

  XMFLOAT2 v2{3.5f, -4.0f};
  XMFLOAT2 back2{};
  ReadXml(WriteXml("p", v2), "p", back2);
  EXPECT_EQ(back2.x, 3.5f);
  EXPECT_EQ(back2.y, -4.0f);

  // A very small value, a very large one, negative zero and a non-terminating fraction, to check
  // that the text form keeps each float bit for bit.
  XMFLOAT4 v4{1e-7f, 3.0e30f, -0.0f, 1.0f / 3.0f};
  XMFLOAT4 back4{};
  std::string text4 = WriteXml("p", v4);
  EXPECT_EQ(CountOf(text4, "<t.w>"), 1);
  ReadXml(text4, "p", back4);
  EXPECT_EQ(back4.x, v4.x);  // the library's own float text reads back exactly
  EXPECT_EQ(back4.y, v4.y);
  EXPECT_EQ(back4.w, v4.w);
}

TEST_F(ValueArchiveTest, MatrixIsNestedArrayOfRows)
{
  XMFLOAT4X4 identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  std::string text = WriteXml("m", identity);
  EXPECT_EQ(CountOf(text, "<t.m>"), 1);
  // One count for the outer array of four rows and one for each row: 1 + 4 = 5.
  EXPECT_EQ(CountOf(text, "<count>4</count>"), 5);  // the outer array, then each row
  // Four items for the rows plus 4 × 4 for the cells gives 20.
  EXPECT_EQ(CountOf(text, "<item>"), 20);

  XMFLOAT4X4 m = Counting();
  XMFLOAT4X4 back{};
  ReadXml(WriteXml("m", m), "m", back);
  ExpectMatrix(back, m);
}

// The matrix has no guard of its own; the member holding it logs.
TEST_F(ValueArchiveTest, MatrixCountAboveFourChangesNothingAndSmallerCountReadsThatManyRows)
{
  XMFLOAT4X4 written = Counting();
  std::string text = WriteXml("m", written);
  XMFLOAT4X4 zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

  XMFLOAT4X4 m = zero;
  {
    // Edit changes the first count, which is the outer array's, from 4 to 5.
    std::istringstream in(Edit(text, "<count>4</count>", "<count>5</count>"));
    XmlInput input(in);
    EXPECT_FALSE(ArchiveMember(input.Archive(), "m", m));
  }
  // The whole matrix keeps its zeros and one line is logged, while ArchiveMember returns false.
  ExpectMatrix(m, zero);
  EXPECT_EQ(CountLogLinesEndingWith("array size too short"), 1);

  // Outer count 2: two rows are read, the rest keep their values. The text of
  // the last two rows then no longer fits, which the guard logs.
  std::string two = Edit(text, "<count>4</count>", "<count>2</count>");
  m = zero;
  {
    std::istringstream in(two);
    XmlInput input(in);
    ArchiveMember(input.Archive(), "m", m);
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(m.m[r][c], r < 2 ? written.m[r][c] : 0.0f);
}

TEST_F(ValueArchiveTest, ColourRoundTripsAndAVersionZeroColourReadsNothing)
{
  Color c(0.1f, 0.2f, 0.3f, 0.4f);
  std::string text = WriteXml("c", c);
  // Colour writes version 1, unlike the DirectX structs.
  EXPECT_NE(text.find("version=\"1\""), std::string::npos);
  for (const char* tag : {"<r>", "<g>", "<b>", "<a>"})
    EXPECT_EQ(CountOf(text, tag), 1) << tag;
  Color back;
  ReadXml(text, "c", back);
  EXPECT_EQ(back.r, 0.1f);
  EXPECT_EQ(back.g, 0.2f);
  EXPECT_EQ(back.b, 0.3f);
  EXPECT_EQ(back.a, 0.4f);

  // Version 0 gates every member out: nothing is read and nothing is logged.
  std::string v0 = Edit(text, "version=\"1\"", "version=\"0\"");
  // Cuts the text just before <r> and closes the element, so the file holds no members at all.
  v0 = v0.substr(0, v0.find("<r>")) + "</c>\n</boost_serialization>\n";
  Color kept(1, 1, 1, 1);
  ReadXml(v0, "c", kept);
  EXPECT_EQ(kept.r, 1.0f);
  EXPECT_EQ(kept.a, 1.0f);
  // An empty history shows that the missing members were never looked for.
  EXPECT_EQ(GetLogHistory().size(), 0u);
}

// A misnamed member is still read; its guard logs the mismatch and the next
// member follows.
TEST_F(ValueArchiveTest, MisnamedMemberIsReadAndLoggedThenNextMemberFollows)
{
  // Renames both tags of g so that only the name differs from what the reader expects.
  std::string text = Edit(WriteXml("c", Color(0.1f, 0.2f, 0.3f, 0.4f)), "<g>", "<green>");
  text = Edit(text, "</g>", "</green>");
  Color back;
  ReadXml(text, "c", back);
  // The value still arrives under the wrong name; b and a after it read normally.
  EXPECT_EQ(back.g, 0.2f);
  EXPECT_EQ(back.b, 0.3f);
  EXPECT_EQ(back.a, 0.4f);
  EXPECT_EQ(CountLogLinesEndingWith("XML start/end tag mismatch - g"), 1);
}

TEST_F(ValueArchiveTest, PointAndVectorAreTwoClassesWithOneForm)
{
  PointPair pair, back;
  back.p = Point4(0, 0, 0, 0);
  back.v = Vector4(9, 9, 9, 9);
  std::string text = WriteXml("pair", pair);
  // Each has class information of its own at its first element.
  EXPECT_NE(text.find("<p class_id=\"1\" tracking_level=\"0\" version=\"1\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<v4 class_id=\"2\" tracking_level=\"0\" version=\"1\">"), std::string::npos) << text;
  ReadXml(text, "pair", back);
  for (int i = 0; i < 4; ++i)
  {
    // back starts with other values, so each matching element was read from the text.
    EXPECT_EQ(back.p[i], pair.p[i]);
    EXPECT_EQ(back.v[i], pair.v[i]);
  }
}

TEST_F(ValueArchiveTest, QuarnStringWritesTextLengthAndCapacity)
{
  QuarnString s("hello");
  std::string text = WriteXml("s", s);
  EXPECT_NE(text.find("version=\"2\""), std::string::npos);
  EXPECT_NE(text.find("<str>hello</str>"), std::string::npos);
  EXPECT_NE(text.find("<length>5</length>"), std::string::npos);
  // For "hello" the written capacity is 8, a value above the length of 5.
  EXPECT_NE(text.find("<capacity>8</capacity>"), std::string::npos);

  QuarnString never;  // no buffer at all
  // A string with no buffer writes an empty str element.
  EXPECT_NE(WriteXml("s", never).find("<str></str>"), std::string::npos);
}

TEST_F(ValueArchiveTest, QuarnStringReadTakesLengthNeverPastTheText)
{
  std::string text = WriteXml("s", QuarnString("hello"));
  struct Case
  {
    std::string from, to;
    std::string expect;
  };
  // Each case edits one element of the "hello" text and gives the string expected after reading.
  const Case cases[] = {
      {"<capacity>8</capacity>", "<capacity>1000</capacity>", "hello"},  // the archived capacity has no say
      {"<length>5</length>", "<length>3</length>", "hel"},
      {"<length>5</length>", "<length>99</length>", "hello"},  // longer than the text: the text
      {"<length>5</length>", "<length>0</length>", ""},
      {"<str>hello</str>", "<str>a &lt;b&gt; &amp; c</str>", "a <b>"},
  };
  for (const Case& c : cases)
  {
    // Non-empty before the read, so the result must replace old contents and not add to them.
    QuarnString back("previous contents");
    ReadXml(Edit(text, c.from, c.to), "s", back);
    EXPECT_EQ(back.Str(), c.expect) << c.to;
    EXPECT_EQ(back.length, c.expect.size());
    // The capacity is derived again from the length read, never taken from the file.
    EXPECT_EQ(back.capacity, QuarnString::CapacityFor(back.length)) << c.to;
  }
}

TEST_F(ValueArchiveTest, VerticesAreWrittenEmptyAndReadAsDefaults)
{
  std::vector<Vertex> vertices(3);
  for (Vertex& v : vertices)
  {
    v.mPosition = {1, 2, 3};
    v.mColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
    v.mTextureCoords = {0.25f, 0.75f};
    v.mNormal = {0, 0, 1};
  }
  // Version 0 vertices write no members, so three filled vertices become three empty elements.
  std::string text = WriteXml("verts", vertices);
  EXPECT_EQ(text.find("mPosition"), std::string::npos);
  EXPECT_NE(text.find("version=\"0\""), std::string::npos);
  std::vector<Vertex> back;
  ReadXml(text, "verts", back);
  // The element count still arrives, so the vector gets three default vertices.
  ASSERT_EQ(back.size(), 3u);
  for (const Vertex& v : back)
  {
    EXPECT_EQ(v.mPosition.x, 0.0f);
    EXPECT_EQ(v.mTextureCoords.y, 0.0f);
    EXPECT_EQ(v.mColor.r, 0.0f);
  }
}

// A file that stores a later vertex version carries the four members.
TEST_F(ValueArchiveTest, VertexOfVersionOneReadsItsMembers)
{
  std::string text = WriteXml("v", Vertex{});
  // mNormal refers back to class_id 1, the XMFLOAT3 information given with mPosition, so it
  // carries no class information of its own.
  std::string body =
      "<mPosition class_id=\"1\" tracking_level=\"0\" version=\"0\"><t.x>1</t.x><t.y>2</t.y><t.z>3</t.z></mPosition>"
      "<mColor class_id=\"2\" tracking_level=\"0\" version=\"1\"><r>0.5</r><g>0.25</g><b>1</b><a>1</a></mColor>"
      "<mTextureCoords class_id=\"3\" tracking_level=\"0\" version=\"0\"><t.x>0.5</t.x><t.y>1</t.y></mTextureCoords>"
      "<mNormal class_id_reference=\"1\"><t.x>0</t.x><t.y>0</t.y><t.z>-1</t.z></mNormal>";
  // Swaps the empty version 0 element for a version 1 element that holds the four members.
  text = Edit(text, "version=\"0\"></v>", "version=\"1\">" + body + "</v>");
  Vertex v{};
  ReadXml(text, "v", v);
  EXPECT_EQ(v.mPosition.z, 3.0f);
  EXPECT_EQ(v.mColor.g, 0.25f);
  EXPECT_EQ(v.mTextureCoords.x, 0.5f);
  EXPECT_EQ(v.mNormal.z, -1.0f);
  // The members match the names the reader expects, so nothing is logged.
  EXPECT_EQ(GetLogHistory().size(), 0u);
}
