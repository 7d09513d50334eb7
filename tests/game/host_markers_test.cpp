// Level markers: the marker file's name from the level's source name, records round-tripping through the file,
// damaged files (a partial record, a length byte past the text), and the natives' index rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/xmem.h"
#include "data/xbit.h"
#include "game/natives/sl_marker.h"
#include "platform/settings_root.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"

namespace {

// Fills the global marker table, sends it through the save, load, write and read calls, and
// compares what comes back with records built here. marker() starts from a zero-filled record, so
// the unused bytes past the text compare equal as well. The table is shared by the whole process,
// so the Markers fixture empties it before and after each test and makes a temporary folder the
// working directory for the files. MarkerNatives adds a container on top, through which the
// natives turn a level id into a file name.
r_marker marker(float x, const char* text) {
  r_marker m{};
  m.position = {x, -2.5f, 3};
  m.angles = {10, 20 + x, -30};
  m.capacity = kMarkerTextCapacity;
  m.length = uint8_t(std::strlen(text));
  std::memcpy(m.text, text, m.length);
  return m;
}

// Compares raw memory, so the unused text bytes count too and both records must have them filled
// alike. The message passes the length along with the text, because the text carries no terminator
// of its own when it is full.
void expectSame(const r_marker& a, const r_marker& b) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
      << "record " << std::string(a.text, a.length) << " vs " << std::string(b.text, b.length);
}

class Markers : public ::testing::Test {
 protected:
  void SetUp() override { GLmarkerTable().clear(); }
  void TearDown() override { GLmarkerTable().clear(); }
  testsupport::TempDir dir;
  // Stands after dir because members are built in order and this one needs the folder's path; they
  // are destroyed in reverse, so it goes before the folder does.
  testsupport::ScopedWorkingDir cwd{dir.path()};
  testsupport::LogCapture log;
};

// A backslash and a slash both end a folder part, and the rest is cut at its first dot:
// "a\\b/c.d\\e.lev" leaves "e.lev" and gives "e.mark". When no name is left, as with "levels\\" or
// ".lev", the result is empty and not a bare ".mark".
TEST(MarkerFileName, LastPathPartWithEverythingFromTheFirstDotReplaced) {
  const struct {
    const char* source;
    const char* file;
  } cases[] = {
      {"levels\\ep1.lev", "ep1.mark"}, {"ep1", "ep1.mark"}, {"a.b.c", "a.mark"}, {"data/levels/x.lev", "x.mark"},
      {"a\\b/c.d\\e.lev", "e.mark"},   {"levels\\", ""},    {".lev", ""},        {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GLmarkerFileName(c.source), c.file) << c.source;
}

TEST_F(Markers, ThreeRecordsRoundTripThroughTheFile) {
  // The empty text and the umlaut make sure that a length of 0 and bytes above 0x7F survive the
  // trip.
  const r_marker written[] = {marker(1, "start"), marker(2, ""), marker(3, "Tür zum Lager")};
  GLmarkerTable().assign(std::begin(written), std::end(written));
  ASSERT_TRUE(GLmarkerSaveFile("ep1.mark"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "ep1.mark").size(), 3 * kMarkerBytes) << "no header, 280 per record";
  // Emptied so that the records checked below can only come from the file.
  GLmarkerTable().clear();
  GLmarkerLoadFile("ep1.mark");
  ASSERT_EQ(fA_getnrmarker(), 3);
  for (int i = 0; i < 3; ++i) {
    r_marker got{};
    fC_getmarker(i, got);
    expectSame(got, written[i]);
  }
}

TEST_F(Markers, FileIsLittleEndianPositionAnglesThenTheString) {
  const r_marker m = marker(1, "ab");
  const std::vector<uint8_t> bytes = GLmarkerWrite(std::span(&m, 1));
  ASSERT_EQ(bytes.size(), kMarkerBytes);
  // 1.0f is 0x3F800000, here with its lowest byte first.
  const uint8_t onePointZero[] = {0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(std::memcmp(bytes.data(), onePointZero, 4), 0) << "position x = 1.0f";
  // Two vectors of three 4-byte floats fill bytes 0 to 23, so the capacity is at 24, the length at
  // 25 and the text from 26 on.
  EXPECT_EQ(bytes[24], kMarkerTextCapacity);
  EXPECT_EQ(bytes[25], 2);
  EXPECT_EQ(bytes[26], 'a');
  EXPECT_EQ(bytes[27], 'b');
}

TEST_F(Markers, PartialRecordIsDroppedAndLongLengthClamped) {
  r_marker m = marker(5, "x");
  std::vector<uint8_t> bytes = GLmarkerWrite(std::span(&m, 1));
  bytes[24] = 255;  // a stored capacity past the record's room
  bytes[25] = 255;  // a length past the text
  // One record of 280 bytes plus 100 makes 380: one whole record and a rest too short for a
  // second.
  bytes.resize(bytes.size() + 100, 0x41);
  dir.write("damaged.mark", std::vector<unsigned char>(bytes.begin(), bytes.end()));
  GLmarkerLoadFile("damaged.mark");
  ASSERT_EQ(fA_getnrmarker(), 1) << "the 100 bytes after the record are no record";
  r_marker got{};
  fC_getmarker(0, got);
  EXPECT_EQ(got.capacity, kMarkerTextCapacity);
  EXPECT_EQ(got.length, kMarkerTextCapacity) << "held to the text's room";
  EXPECT_EQ(got.position.x, 5);
  EXPECT_TRUE(log.contains("Teilsatz"));

  size_t dropped = 0;
  // One byte short of a record reads as no record at all, and the whole input, 279 bytes, counts
  // as dropped.
  EXPECT_TRUE(GLmarkerRead(std::span(bytes).first(kMarkerBytes - 1), &dropped).empty());
  EXPECT_EQ(dropped, kMarkerBytes - 1);
}

TEST_F(Markers, MissingFileLeavesTheTableEmptyAndAnUncreatableOneWritesNothing) {
  // A record goes in first, so that the count of 0 shows that the failed load emptied the table.
  GLmarkerTable().push_back(marker(1, "a"));
  GLmarkerLoadFile("absent.mark");
  EXPECT_EQ(fA_getnrmarker(), 0);
  GLmarkerTable().push_back(marker(1, "a"));
  EXPECT_FALSE(GLmarkerSaveFile((dir.path() / "no/such/folder/x.mark").string()));
  EXPECT_EQ(fA_getnrmarker(), 1);
  EXPECT_TRUE(log.contains("kann nicht geschrieben werden"));
}

TEST_F(Markers, ASaveThatDiesHalfwayKeepsTheOldRecords) {
  const r_marker old[] = {marker(1, "alt"), marker(2, "auch alt")};
  GLmarkerTable().assign(std::begin(old), std::end(old));
  ASSERT_TRUE(GLmarkerSaveFile("ep1.mark"));
  const std::string before = testsupport::readFile(dir.path() / "ep1.mark");
  GLmarkerTable().push_back(marker(3, "neu"));
  // Set just before the save under test and taken back right after it, so that the fault cannot
  // reach any other write.
  platform::setAtomicWriteFault(100);
  EXPECT_FALSE(GLmarkerSaveFile("ep1.mark"));
  platform::setAtomicWriteFault(std::nullopt);
  EXPECT_TRUE(log.contains("ep1.mark kann nicht geschrieben werden"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "ep1.mark"), before);
  // The load replaces the three records in memory by the two in the file, as the third was never
  // stored.
  GLmarkerLoadFile("ep1.mark");
  ASSERT_EQ(fA_getnrmarker(), 2);
}

// The four calls leave {c, b}: a is appended at 0, b lands at 1 although 7 was asked for, c
// replaces a, and d is refused.
TEST_F(Markers, SetAtOrPastTheCountAppendsNegativeOrGetPastTheCountDoNothing) {
  r_marker a = marker(1, "a"), b = marker(2, "b"), c = marker(3, "c"), d = marker(4, "d");
  fC_setmarker(0, a);   // at the count: appended
  fC_setmarker(7, b);   // past it: appended at the end, not at 7
  fC_setmarker(0, c);   // below: overwritten
  fC_setmarker(-1, d);  // negative: nothing
  ASSERT_EQ(fA_getnrmarker(), 2);
  r_marker got{};
  fC_getmarker(0, got);
  expectSame(got, c);
  fC_getmarker(1, got);
  expectSame(got, b);
  EXPECT_TRUE(log.contains("negativer Index -1"));

  r_marker untouched = marker(9, "keep");
  for (int index : {2, -1}) {
    // The log already holds "Index -1" from the refused set above; without clearing it, that round
    // could pass on the old message.
    log.clear();
    fC_getmarker(index, untouched);
    expectSame(untouched, marker(9, "keep"));
    EXPECT_TRUE(log.contains("Index " + std::to_string(index))) << index;
  }
}

// The natives find the file through the level entry's source name in the loaded containers.
class MarkerNatives : public Markers {
 protected:
  // The heap is started before the container is opened, and TearDown undoes the two in reverse
  // order. One entry has a source name and the other an empty one, for the two ways a lookup of a
  // known id can end.
  void SetUp() override {
    Markers::SetUp();
    GLmemInit(1024 * 1024);
    const auto entry = [](uint32_t id, const char* name) {
      return tools::BitEntry{id, 0, tools::makeStoredEntry(0, 1, 11, 255, {}, {1, 2, 3}), name};
    };
    ASSERT_TRUE(tools::writeFile(dir.file("levels.bit"),
                                 tools::writeReleaseBit({entry(0x3001, "levels\\ep1.lev"), entry(0x3002, "")})));
    GLbitFilePath(dir.file("levels.bit").c_str());
  }
  void TearDown() override {
    GLbitExit();
    GLmemExit();
    Markers::TearDown();
  }
};

TEST_F(MarkerNatives, SaveAndLoadGoThroughTheSourceNamesFileInTheWorkingDirectory) {
  r_marker a = marker(1, "a"), b = marker(2, "b");
  fC_setmarker(0, a);
  fC_setmarker(1, b);
  fB_savemarker(0x3001);
  EXPECT_EQ(testsupport::readFile(dir.path() / "ep1.mark").size(), 2 * kMarkerBytes);
  GLmarkerTable().clear();
  fB_loadmarker(0x3001);
  EXPECT_EQ(fA_getnrmarker(), 2);

  fB_loadmarker(0x3002);
  EXPECT_EQ(fA_getnrmarker(), 0) << "an entry without a source name empties the table";
  EXPECT_TRUE(log.contains("Quellnamen"));
  fC_setmarker(0, a);
  // No entry has this id, so there is no file name and nothing is written, although the table
  // holds a record.
  fB_savemarker(0x3999);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "levels.bit and ep1.mark only";
}

}  // namespace
