// BIT containers: which file wins an id, name searches, developer traces, existence and damaged files.
#include <optional>

#include "bit_fixture.h"

namespace {

using bittest::BitTest;
using bittest::dataEntry;
using bittest::payloadText;
using tools::bitStamp;

// The three stamps are in rising order, and the choice of container rests on that: of two ordinary
// files holding the same id, the one with the later stamp serves it.
const uint32_t kOld = bitStamp(1998, 3, 1, 10, 0, 0);
const uint32_t kMid = bitStamp(1998, 6, 1, 10, 0, 0);
const uint32_t kNew = bitStamp(1999, 1, 15, 23, 59, 58);

// Four containers: a priority file, two release files and a development file with spare slots.
class BitContainers : public BitTest {
 protected:
  // The base set-up runs first because it prepares the memory manager, and the files are written
  // before the paths that match them are added. The ids overlap on purpose, so that each rule for
  // choosing a file decides at least one of them.
  void SetUp() override {
    BitTest::SetUp();
    write("!prio.bit", tools::writeReleaseBit({dataEntry(0x10, "prio:10", kOld, "prio\\ten.dat")}));
    write("bit/a.bit",
          tools::writeReleaseBit({dataEntry(0x10, "a:10", kNew, "ten.dat"),
                                  dataEntry(0x20, "a:20", kOld, "textures\\wall.tga"),
                                  dataEntry(0x30, "a:30", kMid, "wall.tga"), dataEntry(0x40, "a:40", kOld)}));
    // The upper-case name must still match the lower-case pattern and open after a.bit, although
    // 'B' sorts before 'a' in ASCII. The tie on 0x30 depends on that order.
    write("bit/B.BIT", tools::writeReleaseBit({dataEntry(0x20, "b:20", kMid, "b\\textures\\wall.tga"),
                                               dataEntry(0x30, "b:30", kMid), dataEntry(0x11, "b:11", kOld, "l.tga")}));
    write("bit/c.bit", tools::writeDevBitFixture(
                           {dataEntry(0x40, "c:40", kMid, "forty.dat"), dataEntry(0x50, "c:50", kOld, "WALL.TGA")},
                           {.slots = 9, .pageSize = 16, .pages = 40}));
    // Added first so that the priority file takes index 0, which later tests check and remove by
    // number.
    GLbitFilePath("!*.bit");
    GLbitFilePath("bit\\*.bit");
  }
};

TEST_F(BitContainers, EachIdComesFromTheRightFile) {
  struct Case {
    uint32_t id;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {0x10, "prio:10", "a priority file beats a newer ordinary file"},
      {0x20, "b:20", "the newest stamp wins"},
      {0x30, "a:30", "equal stamps: the file opened first"},
      {0x40, "c:40", "a newer development file"},
      {0x50, "c:50", "a development file alone"},
  };
  ASSERT_STREQ(GLbitFileEnum(0), (dir.path() / "!prio.bit").string().c_str());
  ASSERT_EQ(GLbitFileEnum(4), nullptr);
  for (const Case& c : cases) EXPECT_EQ(payloadText(GLbitGet(c.id, 0, 1, 11)), c.text) << c.why;
}

// The four files hold ten records with six distinct ids. Only two of the nine slots in c.bit are
// filled, so reading a spare slot would add an id to this sorted list.
TEST_F(BitContainers, OnlyTheRecordsInUseOfADevelopmentTableAreRead) {
  std::vector<unsigned> ids;
  unsigned id = 0;
  for (int i = 0; GLbitEnum(i, id); ++i) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<unsigned>{0x10, 0x11, 0x20, 0x30, 0x40, 0x50}));
}

// The repeated paths differ from the first ones in case, prefix or pattern, yet the count stays at
// four files.
TEST_F(BitContainers, AFileMatchedTwiceIsOpenedOnce) {
  GLbitFilePath("BIT\\b.bit");
  GLbitFilePath("!bit\\A.bit");
  GLbitFilePath("*.bit");
  EXPECT_NE(GLbitFileEnum(3), nullptr);
  EXPECT_EQ(GLbitFileEnum(4), nullptr);
}

TEST_F(BitContainers, NameSearchGivesTheSmallestMatchingId) {
  struct Case {
    const char* name;
    int mode;
    std::optional<unsigned> id;
  };
  // Several stored names can match, and the smallest id wins whichever file holds it. For mode 2
  // the given name must end with the stored one, with no need for a path separator before it, so
  // "l.tga" (0x11) beats "textures\wall.tga" (0x20). "ten.dat" is found in a.bit even though the
  // priority file serves 0x10.
  const Case cases[] = {
      {"WALL.TGA", 0, 0x30},                      // equal, any case: a:30 and c:50
      {"wall.tga", 1, 0x20},                      // stored names ending with it
      {"c:\\data\\textures\\wall.tga", 2, 0x11},  // stored "l.tga" is only its last characters
      {"ten.dat", 0, 0x10},
      {"nothing.tga", 0, std::nullopt},
      {"textures\\wall.tga", 3, std::nullopt},  // no such mode
  };
  for (const Case& c : cases) {
    unsigned id = 0;
    EXPECT_EQ(GLbitSeek(c.name, c.mode, id), c.id.has_value()) << c.name << " mode " << c.mode;
    if (c.id) {
      EXPECT_EQ(id, *c.id) << c.name << " mode " << c.mode;
    }
  }
  unsigned id = 0;
  EXPECT_FALSE(GLbitSeek(nullptr, 0, id));
  // Lookup by id differs from the search by name: it gives only the name from the file that serves
  // the id, so 0x10 yields "prio\ten.dat" and not the "ten.dat" of a.bit.
  EXPECT_STREQ(GLbitSeek(0x20u), "b\\textures\\wall.tga");  // from the winning file's list
  EXPECT_STREQ(GLbitSeek(0x10u), "prio\\ten.dat");
  EXPECT_STREQ(GLbitSeek(0x30u), "wall.tga");
  EXPECT_STREQ(GLbitSeek(0x40u), "forty.dat");
  EXPECT_EQ(GLbitSeek(0x99u), nullptr);
}

TEST_F(BitContainers, MasterLogListsOnlyNonPriorityReadsWhilePriorityFilesAreOpen) {
  GLbitGet(0x10, 0, 1, 11);  // from the priority file
  GLbitGet(0x20, 0, 1, 11);
  unsigned kind = 0;
  // Asking for the type alone counts as a read and is logged like the fetch of 0x20. The class
  // pointer may be null.
  GLbitGetType(0x50, 0, &kind, nullptr);
  EXPECT_EQ(kind, 1u);
  GLbitFileRemove(0);
  GLbitGet(0x40, 0, 1, 11);  // no priority file open any more
  EXPECT_EQ(testsupport::readFile(dir.path() / "master.log"),
            "+00000020 ; b\\textures\\wall.tga\n+00000050 ; WALL.TGA\n");
}

// The repeated 0x10 is written once, and 0x50 appears although only its type was asked for.
TEST_F(BitContainers, TrackedIdsAreWrittenSortedOnce) {
  write("bitused.txt", tools::Bytes{});
  GLbitForceUpdate();
  for (const unsigned id : {0x30u, 0x10u, 0x20u, 0x10u}) GLbitGet(id, 0, 1, 11);
  GLbitGetType(0x50, 0, nullptr, nullptr);
  GLbitDumpTracker();
  EXPECT_EQ(testsupport::readFile(dir.path() / "bitused.txt"),
            "- 00000000-ffffffff\n+ 00000010\n+ 00000020\n+ 00000030\n+ 00000050\n");
}

// Any non-null result means the id exists; par serves as a convenient one. Other modes and subs
// get null.
void* existsForSubOne(TXbitPar* par) { return par->mode == kBitModeExist && par->sub == 1 ? par : nullptr; }

TEST_F(BitContainers, ExistenceOfIds) {
  EXPECT_TRUE(GLbitExist(0x8000AB01u, 0));
  EXPECT_TRUE(GLbitExist(0x80001201u, 7));
  EXPECT_FALSE(GLbitExist(0x8000AB02u, 0));
  EXPECT_TRUE(GLbitExist(0x10, 0));
  EXPECT_FALSE(GLbitExist(0x10, 1));  // file entries exist for sub 0 only
  EXPECT_FALSE(GLbitExist(0x99, 0));
  // The same questions for sub 1 change their answer once the generator is added, even for 0x99,
  // which is in no file.
  GLbitGenAdd(5, existsForSubOne);
  EXPECT_TRUE(GLbitExist(0x10, 1));
  EXPECT_TRUE(GLbitExist(0x99, 1));
}

// Damaged containers: each is skipped with a log line while the others still serve.
TEST_F(BitTest, DamagedContainersAreSkipped) {
  using tools::Bytes;
  const Bytes good = tools::writeReleaseBit({dataEntry(0x10, "ok", kOld)});
  // Writes a little-endian value into a copy, so the valid containers stay intact between cases. A
  // release file has a 10-byte header, which puts the first record's offset at 14 and size at 18;
  // a development header takes 22 bytes, so its first record's page is at 26.
  auto putU32 = [](Bytes b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  const Bytes dev = tools::writeDevBitFixture({dataEntry(0x20, "dev", kOld)}, {.slots = 4, .pageSize = 8});
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"count beyond the file", putU32(good, 6, 0x10000000)},
      {"count near 2^32", putU32(good, 6, 0xFFFFFFFF)},
      {"offset beyond the file", putU32(good, 14, 0xFFFFFFF0)},
      {"size beyond the file", putU32(good, 18, 0x7FFFFFFF)},
      {"truncated table", Bytes(good.begin(), good.begin() + 20)},
      {"development: more records than slots", putU32(dev, 10, 5)},
      {"development: slots beyond the file", putU32(dev, 6, 0x01000000)},
      {"development: first page beyond the file", putU32(dev, 26, 1000)},
      {"development: bitmap beyond the file", putU32(dev, 18, 0x7FFFFFFF)},
  };
  // Sorts after a.bit, so the damaged file is at index 0 and this one must still answer.
  write("bit/z.bit", tools::writeReleaseBit({dataEntry(0x99, "other", kOld)}));
  for (const Case& c : cases) {
    capture.clear();
    write("bit/a.bit", c.bytes);
    GLbitFilePath("bit\\*.bit");
    // A damaged container keeps its index, unlike a file that is not a container at all.
    EXPECT_TRUE(GLbitFileDamaged(0)) << c.name;
    EXPECT_NE(log().find("damaged, skipped"), std::string::npos) << c.name;
    EXPECT_FALSE(GLbitExist(0x10, 0)) << c.name;
    EXPECT_EQ(payloadText(GLbitGet(0x99, 0, 1, 11)), "other") << c.name;
    // Closes everything so that the next case can rewrite a.bit and start again from index 0.
    GLbitExit();
  }
}

TEST_F(BitTest, NameListCountBeyondTheFileIsFatal) {
  tools::Bytes bytes = tools::writeReleaseBit({dataEntry(0x10, "x", kOld, "x.dat")});
  // The name list is the last entry: its count follows the data of entry 0x10.
  const size_t countAt = 10 + 2 * 17 + 11;
  // Confirms the computed position, 10 + 34 + 11 = 55, before the high byte is changed. The count
  // then becomes 0x40000001.
  ASSERT_EQ(bytes[countAt], 1);
  bytes[countAt + 3] = 0x40;
  write("a.bit", bytes);
  GLbitFilePath("a.bit");
  unsigned id = 0;
  // Opening the file raised nothing, because the count is checked only when names are searched.
  // The fixture's crash hook turns the fatal error into an exception.
  try {
    GLbitSeek("x.dat", 0, id);
    FAIL() << "no fatal error";
  } catch (const testsupport::CrashError& e) {
    EXPECT_EQ(std::string(e.what()), "File " + (dir.path() / "a.bit").string() + " damaged");
  }
}

TEST_F(BitTest, NamesAreComparedWithinTheirFieldWithOrWithoutNul) {
  // A count of one, then the id 0x10, then a name field of 256 bytes filled to the end.
  tools::Bytes list = {1, 0, 0, 0, 0x10, 0, 0, 0};
  list.resize(list.size() + 256, 'n');  // no NUL in the field
  write("a.bit", tools::writeReleaseBit({dataEntry(0x10, "x", kOld), {0xFFFFFFFFu, 0, list, {}}}));
  GLbitFilePath("a.bit");
  unsigned id = 0;
  EXPECT_TRUE(GLbitSeek(std::string(256, 'N').c_str(), 0, id));
  // One character longer than the field must not match, so the comparison has to stop at the
  // field's end.
  EXPECT_FALSE(GLbitSeek(std::string(257, 'n').c_str(), 0, id));
  EXPECT_EQ(GLbitSeek(0x10u), std::string(256, 'n'));
}

TEST_F(BitTest, FilesBeyondTheTableAreRefused) {
  const tools::Bytes bytes = tools::writeReleaseBit({dataEntry(0x10, "x", kOld)});
  // The inclusive bound writes one file too many. Starting at 1000 keeps the names equally long,
  // so they sort in numeric order and the last one, f1100 for a limit of 100, is refused.
  for (int i = 0; i <= kBitFileMax; ++i) write("bit/f" + std::to_string(1000 + i) + ".bit", bytes);
  GLbitFilePath("bit\\*.bit");
  EXPECT_NE(GLbitFileEnum(kBitFileMax - 1), nullptr);
  EXPECT_EQ(GLbitFileEnum(kBitFileMax), nullptr);
  EXPECT_NE(log().find("f1100.bit refused"), std::string::npos);
}

TEST_F(BitTest, FilesThatAreNotContainersAreIgnored) {
  write("a.bit", bittest::bytesOf("BITP\x03rest"));
  write("b.bit", bittest::bytesOf("BIT"));
  // A container without entries is still valid and gets index 0, as the two ignored files take up
  // none.
  write("c.bit", tools::writeReleaseBit({}));
  GLbitFilePath("*.bit");
  EXPECT_STREQ(GLbitFileEnum(0), (dir.path() / "c.bit").string().c_str());
  EXPECT_EQ(GLbitFileEnum(1), nullptr);
}

}  // namespace
