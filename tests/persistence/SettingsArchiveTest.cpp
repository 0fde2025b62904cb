// The settings archives written when the window closes, checked against what
// the archive library itself writes for the same shapes (a polymorphic
// pointer under an export key, a vector of pointers with null slots, class
// versions), and read back through the reading bodies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bitset>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "TestScratch.h"
#include "core/Engine.h"
#include "core/ISerializeable.h"
#include "persistence/SettingsArchives.h"
#include "persistence/XmlArchive.h"
#include "persistence/XmlOutline.h"
#include "platform/win32/Win32.h"
#include "services/InputManager.h"
#include "services/Player.h"
#include "services/RawInput.h"

// ---------------------------------------------------------------------------
// The same shapes written with nothing but the library: a settings base, a
// manager derived from it under an export key, and player records whose class
// version decides whether their members are written.
namespace mirror
{
using boost::serialization::make_nvp;

struct Settings
{
  virtual ~Settings() = default;
  bool willBeAutoSerialized = true;
  std::string name = "InputManager";
  template <class A>
  void serialize(A& ar, const unsigned int v)
  {
    if (v >= 1)
      ar& make_nvp("willBeAutoSerialized", willBeAutoSerialized);
    if (v >= 1)
      ar& make_nvp("name", name);
  }
};

struct Code
{
  int kb_code = 0, gb_code = 0;
  bool operator<(const Code& o) const { return gb_code != o.gb_code ? gb_code < o.gb_code : kb_code < o.kb_code; }
  template <class A>
  void serialize(A& ar, const unsigned int)
  {
    ar& make_nvp("kb_code", kb_code);
    ar& make_nvp("gb_code", gb_code);
  }
};

struct Value
{
  float currentFrameValue = 0, lastFrameValue = 0;
  template <class A>
  void serialize(A& ar, const unsigned int)
  {
    ar& make_nvp("currentFrameValue", currentFrameValue);
    ar& make_nvp("lastFrameValue", lastFrameValue);
  }
};

struct NameValue
{
  Code kb_key, gp_button;
  template <class A>
  void serialize(A& ar, const unsigned int)
  {
    ar& make_nvp("kb_key", kb_key);
    ar& make_nvp("gp_button", gp_button);
  }
};

// A player of class version 0: nothing inside.
struct EmptyPlayer
{
  template <class A>
  void serialize(A&, const unsigned int)
  {}
};

struct FullPlayer;
struct Source
{
  virtual ~Source() = default;
  FullPlayer* myPlayer = nullptr;
  template <class A>
  void serialize(A& ar, const unsigned int)
  {
    ar& make_nvp("myPlayer", myPlayer);
  }
};

// A player of class version 1: every member written.
struct FullPlayer
{
  ~FullPlayer()
  {
    for (Source* s : input)
      delete s;
  }
  std::list<Source*> input;
  unsigned long currentInputSourceNum = 0;
  std::map<Code, Value> rawFrameInputMap;
  std::map<std::string, NameValue> nameMap;
  template <class A>
  void serialize(A& ar, const unsigned int)
  {
    ar& make_nvp("input", input);
    ar& make_nvp("currentInputSourceNum", currentInputSourceNum);
    ar& make_nvp("rawFrameInputMap", rawFrameInputMap);
    ar& make_nvp("nameMap", nameMap);
  }
};

template <class P>
struct Manager : Settings
{
  ~Manager() override
  {
    for (P* p : players)
      delete p;
  }
  std::vector<P*> players = std::vector<P*>(10, nullptr);
  template <class A>
  void serialize(A& ar, const unsigned int v)
  {
    ar& make_nvp("ISerializeable", boost::serialization::base_object<Settings>(*this));
    if (v >= 1)
      ar& make_nvp("players", players);
  }
};
using EmptyManager = Manager<EmptyPlayer>;
using FullManager = Manager<FullPlayer>;

// The library's text of a manager written through its settings base, with
// the mirror's export key replaced by the engine's.
template <class M>
std::string Write(M& manager, const std::string& key)
{
  std::ostringstream out;
  {
    boost::archive::xml_oarchive ar(out, 0);
    Settings* const base = &manager;
    ar << make_nvp("ser", base);
  }
  std::string text = out.str();
  const std::string from = "class_name=\"" + key + "\"";
  text.replace(text.find(from), from.size(), "class_name=\"InputManager\"");
  return text;
}
}  // namespace mirror

BOOST_CLASS_VERSION(mirror::Settings, 1)
BOOST_CLASS_VERSION(mirror::EmptyManager, 1)
BOOST_CLASS_VERSION(mirror::FullManager, 1)
BOOST_CLASS_VERSION(mirror::FullPlayer, 1)
BOOST_CLASS_VERSION(mirror::Source, 1)
BOOST_CLASS_VERSION(mirror::Code, 1)
BOOST_CLASS_VERSION(mirror::Value, 1)
BOOST_CLASS_VERSION(mirror::NameValue, 1)
BOOST_CLASS_EXPORT_GUID(mirror::EmptyManager, "MirrorEmptyManager")
BOOST_CLASS_EXPORT_GUID(mirror::FullManager, "MirrorFullManager")

namespace
{
namespace fs = std::filesystem;

const char* const kFile = "InputManager_ISerializable.xml";
const char* const kWrote = "Wrote ISerializeable to file";

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ConfigInput.ini text declaring the given players, each with two names.
std::string InputFileFor(const std::set<int>& players)
{
  std::string text = "# players for the settings archive tests\n";
  for (int p : players)
  {
    text += "Player: " + std::to_string(p) + "\n";
    text += "Fire Key: 88 Button: 4096\n";
    text += "MoveX Key: 0 Button: 32769\n";
  }
  return text;
}

// Reads a settings archive the way the engine opens its files. The object
// read is a new settings object (registered while it lives) of the caller's.
std::unique_ptr<ISerializeable> ReadSettings(const std::string& text)
{
  std::istringstream in(text);
  ISerializeable* read = nullptr;
  {
    XmlInput archive(in);
    archive.Archive() >> boost::serialization::make_nvp("ser", read);
  }
  return std::unique_ptr<ISerializeable>(read);
}

// Each test runs in a folder of its own (the archive goes to the working
// directory) with only its own settings objects registered.
class SettingsArchiveTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mOthers.swap(ISerializeable::GetList());
    mPrevious = fs::current_path();
    mDir = fs::path(TestScratchDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    fs::current_path(mDir);
    win32::ClearMessageQueue();
  }
  void TearDown() override
  {
    fs::current_path(mPrevious);
    fs::remove_all(mDir);
    win32::ClearMessageQueue();
    ISerializeable::GetList().swap(mOthers);
  }
  // Closes the window the way every close does, and expects the quit message.
  void Close()
  {
    win32::ClearMessageQueue();
    EXPECT_EQ(WndProc(nullptr, WM_CLOSE, 0, 0), 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
  }
  // Files in the folder other than the expected ones (temporary files left).
  std::vector<std::string> Leftovers(const std::set<std::string>& expected) const
  {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(mDir))
      if (!expected.count(entry.path().filename().string()))
        extra.push_back(entry.path().filename().string());
    return extra;
  }

  LogCapture mLog;
  fs::path mDir;

private:
  fs::path mPrevious;
  std::vector<ISerializeable*> mOthers;
};

// A settings object whose class has no export key: the archive cannot name it.
class UnkeyedSettings : public ISerializeable
{
public:
  UnkeyedSettings() : ISerializeable(this, "Unkeyed") {}
};

TEST_F(SettingsArchiveTest, CloseWritesWhatTheLibraryWritesForTheSameShape)
{
  const std::set<int> cases[] = {{0, 1}, {}, {0, 3, 9}};
  for (const std::set<int>& players : cases)
  {
    SCOPED_TRACE(::testing::Message() << players.size() << " players");
    ResetLogForTests();
    fs::remove(kFile);
    InputManager input;
    std::istringstream config(InputFileFor(players));
    input.LoadFrom(config);
    Close();
    const std::string text = ReadText(kFile);

    mirror::EmptyManager expected;
    for (int p : players)
      expected.players[p] = new mirror::EmptyPlayer;
    EXPECT_EQ(text, mirror::Write(expected, "MirrorEmptyManager"));
    EXPECT_EQ(mLog.Count(kWrote), 1) << mLog.All();
    EXPECT_TRUE(ISerializeable::GetList().empty());
    EXPECT_TRUE(Leftovers({kFile}).empty());
    // Named inputs, codes and values never reach the file.
    for (const char* absent : {"Fire", "MoveX", "88", "4096", "nameMap", "kb_code", "currentFrameValue", "input"})
      EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

// The same file, element by element, as a reader of the file sees it.
TEST_F(SettingsArchiveTest, PlayersZeroAndOneAreTwoChildlessItemsAndEightNulls)
{
  InputManager input;
  std::istringstream config(InputFileFor({0, 1}));
  input.LoadFrom(config);
  Close();

  XmlOutline xml;
  ASSERT_TRUE(xml.Parse(ReadText(kFile))) << xml.error;
  const auto attribute = [&](size_t e, const char* name) {
    const std::string* value = xml.Attribute(e, name);
    return value ? *value : std::string("(none)");
  };
  const auto& root = xml.elements[0];
  ASSERT_EQ(root.children.size(), 1u);
  const size_t ser = root.children[0];
  EXPECT_EQ(xml.elements[ser].name, "ser");
  EXPECT_EQ(attribute(ser, "class_name"), "InputManager");
  EXPECT_EQ(attribute(ser, "version"), "1");
  const auto& serKids = xml.elements[ser].children;
  ASSERT_EQ(serKids.size(), 2u);
  const auto& base = xml.elements[serKids[0]];
  EXPECT_EQ(base.name, "ISerializeable");
  ASSERT_EQ(base.children.size(), 2u);
  EXPECT_EQ(xml.elements[base.children[0]].name, "willBeAutoSerialized");
  EXPECT_EQ(xml.elements[base.children[0]].text, "1");
  EXPECT_EQ(xml.elements[base.children[1]].name, "name");
  EXPECT_EQ(xml.elements[base.children[1]].text, "InputManager");

  const auto& players = xml.elements[serKids[1]];
  EXPECT_EQ(players.name, "players");
  ASSERT_EQ(players.children.size(), 12u);
  EXPECT_EQ(xml.elements[players.children[0]].text, "10");
  EXPECT_EQ(xml.elements[players.children[1]].text, "0");
  std::set<std::string> objectIds;
  for (size_t slot = 0; slot < 10; ++slot)
  {
    SCOPED_TRACE(slot);
    const size_t item = players.children[2 + slot];
    EXPECT_EQ(xml.elements[item].name, "item");
    EXPECT_TRUE(xml.elements[item].children.empty());
    if (slot >= 2)
    {
      EXPECT_EQ(attribute(item, "class_id"), "-1");
      continue;
    }
    objectIds.insert(attribute(item, "object_id"));
    if (slot == 0)
    {
      EXPECT_EQ(attribute(item, "version"), "0");
    }
  }
  // Each player has an id of its own, apart from the manager's and its base's.
  EXPECT_EQ(objectIds, (std::set<std::string>{"_2", "_3"}));
}

TEST_F(SettingsArchiveTest, SecondCloseWritesNothing)
{
  InputManager input;
  Close();
  ASSERT_TRUE(fs::exists(kFile));
  fs::remove(kFile);
  Close();
  EXPECT_FALSE(fs::exists(kFile));
  EXPECT_EQ(mLog.Count(kWrote), 1);
}

TEST_F(SettingsArchiveTest, FileFromAnEarlierRunIsNeverReadAndIsReplacedAtClose)
{
  const std::string old = "<not an archive, and players 0 to 9 would be here>";
  std::ofstream(kFile) << old;
  InputManager input;
  for (InputManager::Player* p : input.players)
    EXPECT_EQ(p, nullptr);
  EXPECT_EQ(ReadText(kFile), old);
  EXPECT_EQ(mLog.All(), "");
  Close();
  mirror::EmptyManager expected;
  EXPECT_EQ(ReadText(kFile), mirror::Write(expected, "MirrorEmptyManager"));
}

// The old file stays whole when the new one cannot take its place.
TEST_F(SettingsArchiveTest, UnwritableTargetLogsErrorKeepsOldFileAndStillQuits)
{
  struct
  {
    const char* name;
    void (*prepare)();
    const char* why;
  } cases[] = {
      {"read-only file",
       [] {
         std::ofstream(kFile) << "old";
         fs::permissions(kFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "the file is read-only"},
      {"folder in the way", [] { fs::create_directory(kFile); }, "Is a directory"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    c.prepare();
    {
      InputManager input;
      Close();
    }
    EXPECT_EQ(mLog.Count("Error saving InputManager"), 1) << mLog.All();
    EXPECT_EQ(mLog.Count(std::string("Error saving InputManager: ") + c.why), 1) << mLog.All();
    EXPECT_EQ(mLog.Count(kWrote), 0);
    EXPECT_TRUE(ISerializeable::GetList().empty());
    EXPECT_TRUE(Leftovers({kFile}).empty());
    if (fs::is_regular_file(kFile))
    {
      EXPECT_EQ(ReadText(kFile), "old");
    }
    fs::permissions(kFile, fs::perms::owner_all);
    fs::remove_all(kFile);
  }
}

// A file-size limit (a quota, `ulimit -f 0`) fails the write: the close logs
// why, keeps the old file and leaves no temporary file beside it.
TEST_F(SettingsArchiveTest, FileSizeLimitLogsWhyAndLeavesNoTemporaryFile)
{
  std::ofstream(kFile) << "old";
  {
    InputManager input;
    const FileSizeLimit limit(0);
    Close();
  }
  EXPECT_EQ(mLog.Count("Error saving InputManager: File too large"), 1) << mLog.All();
  EXPECT_EQ(mLog.Count(kWrote), 0);
  EXPECT_EQ(ReadText(kFile), "old");
  EXPECT_TRUE(Leftovers({kFile}).empty());
}

// The new file takes the permission bits of the one it replaces.
TEST_F(SettingsArchiveTest, ReplacedFileKeepsItsPermissionBits)
{
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read | fs::perms::others_write})
  {
    fs::remove(kFile);
    std::ofstream(kFile) << "old";
    fs::permissions(kFile, mode);
    {
      InputManager input;
      Close();
    }
    EXPECT_EQ(mLog.Count(kWrote), 1) << mLog.All();
    EXPECT_NE(ReadText(kFile), "old");
    EXPECT_EQ(fs::status(kFile).permissions(), mode);
    ResetLogForTests();
  }
}

TEST_F(SettingsArchiveTest, ObjectWithoutExportKeyIsLoggedAndTheOthersAreStillWritten)
{
  UnkeyedSettings unkeyed;  // registered first
  InputManager input;
  Close();
  EXPECT_EQ(mLog.Count("Error saving Unkeyed: unregistered class"), 1) << mLog.All();
  EXPECT_TRUE(fs::exists(kFile));
  EXPECT_EQ(mLog.Count(kWrote), 1);
  EXPECT_TRUE(ISerializeable::GetList().empty());
  EXPECT_TRUE(Leftovers({kFile}).empty()) << "nothing of the unkeyed object reaches the disk";
}

TEST_F(SettingsArchiveTest, DestroyingOneSettingsObjectLeavesTheOthersInOrder)
{
  auto a = std::make_unique<ISerializeable>(nullptr, "A");
  auto b = std::make_unique<ISerializeable>(nullptr, "B");
  auto c = std::make_unique<ISerializeable>(nullptr, "C");
  b.reset();
  EXPECT_EQ(ISerializeable::GetList(), (std::vector<ISerializeable*>{a.get(), c.get()}));
  ISerializeable::SaveAll();
  EXPECT_TRUE(fs::exists("A_ISerializable.xml"));
  EXPECT_FALSE(fs::exists("B_ISerializable.xml"));
  EXPECT_TRUE(fs::exists("C_ISerializable.xml"));
  a.reset();  // after the list was emptied: nothing to remove
  EXPECT_TRUE(ISerializeable::GetList().empty());
}

// What the engine wrote reads back into a new manager, and writes again
// into the same text.
TEST_F(SettingsArchiveTest, EngineFileReadsBackThroughTheReadingBodies)
{
  {
    InputManager input;
    std::istringstream config(InputFileFor({0, 1}));
    input.LoadFrom(config);
    Close();
  }
  const std::string text = ReadText(kFile);
  const std::unique_ptr<ISerializeable> read = ReadSettings(text);
  auto* input = dynamic_cast<InputManager*>(read.get());
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->name, "InputManager");
  EXPECT_TRUE(input->willBeAutoSerialized);
  ASSERT_EQ(input->players.size(), 10u);
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(input->players[slot] != nullptr, slot < 2) << slot;
  // A version 0 player holds nothing of the file: no sources, no names.
  EXPECT_TRUE(input->players[0]->input.empty());
  EXPECT_TRUE(input->players[0]->nameMap.empty());
  EXPECT_EQ(mLog.Count("error"), 0) << mLog.All();

  std::ostringstream again;
  {
    boost::archive::xml_oarchive ar(again, 0);
    ISerializeable* const base = input;
    ar << boost::serialization::make_nvp("ser", base);
  }
  EXPECT_EQ(again.str(), text);
}

// Player records of class version 1, as the library writes them, read
// through the engine's reading bodies member by member.
TEST_F(SettingsArchiveTest, ReadingBodiesTakeEveryMemberOfLaterRecordVersions)
{
  mirror::FullManager written;
  auto* player = new mirror::FullPlayer;
  written.players[2] = player;
  for (int i = 0; i < 2; ++i)
  {
    player->input.push_back(new mirror::Source);
    player->input.back()->myPlayer = player;
  }
  player->currentInputSourceNum = 0x13;  // only the four low bits count
  player->rawFrameInputMap[{88, 0}] = {1.0f, 0.5f};
  player->rawFrameInputMap[{0, 4096}] = {0.25f, 0.0f};
  player->nameMap["Fire"] = {{88, 0}, {0, 4096}};
  written.name = "InputManager";
  const std::string text = mirror::Write(written, "MirrorFullManager");

  const std::unique_ptr<ISerializeable> read = ReadSettings(text);
  auto* input = dynamic_cast<InputManager*>(read.get());
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(mLog.All(), "");
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(input->players[slot] != nullptr, slot == 2) << slot;
  InputManager::Player* p = input->players[2];
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->input.size(), 2u);
  for (InputManager::RawInput* source : p->input)
    EXPECT_EQ(source->myPlayer, p);
  EXPECT_EQ(p->currentInputSourceNum, std::bitset<4>(0x3));
  ASSERT_EQ(p->rawFrameInputMap.size(), 2u);
  const InputManager::INPUT_CODE key{88, 0}, pad{0, 4096};
  EXPECT_EQ(p->rawFrameInputMap.at(key).currentFrameValue, 1.0f);
  EXPECT_EQ(p->rawFrameInputMap.at(key).lastFrameValue, 0.5f);
  EXPECT_EQ(p->rawFrameInputMap.at(pad).currentFrameValue, 0.25f);
  ASSERT_EQ(p->nameMap.count("Fire"), 1u);
  EXPECT_EQ(p->nameMap.at("Fire").kb_key.kb_code, 88);
  EXPECT_EQ(p->nameMap.at("Fire").gp_button.gb_code, 4096);
}

// A member that fails inside a player's body is logged and the next member
// is read; as for every member, a value stored before a wrong end tag stays.
TEST_F(SettingsArchiveTest, ReadingBodiesLogAMemberErrorAndGoOn)
{
  mirror::FullManager written;
  auto* player = new mirror::FullPlayer;
  written.players[0] = player;
  player->currentInputSourceNum = 2;
  player->nameMap["Jump"] = {{32, 0}, {0, 4096}};
  std::string text = mirror::Write(written, "MirrorFullManager");
  const std::string from = "<currentInputSourceNum>2</currentInputSourceNum>";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "<currentInputSourceNumber>2</currentInputSourceNumber>");

  const std::unique_ptr<ISerializeable> read = ReadSettings(text);
  auto* input = dynamic_cast<InputManager*>(read.get());
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->players[0], nullptr);
  EXPECT_EQ(mLog.Count("XML start/end tag mismatch - currentInputSourceNum"), 1) << mLog.All();
  EXPECT_EQ(input->players[0]->currentInputSourceNum, std::bitset<4>(2));  // the value stored before the end tag
  EXPECT_EQ(input->players[0]->nameMap.count("Jump"), 1u);
}
}  // namespace
