// Development containers: writing, rewriting, deleting and reopening entries,
// page allocation, full tables and pages, damaged files, and the name list
// written on close.
#include <cstring>
#include <ctime>
#include <string>

#include "bit_fixture.h"
#include "data/xbitfile.h"

namespace {

using bittest::BitTest;
using bittest::payloadText;
using tools::Bytes;

// A data entry of exactly `size` stored bytes whose payload is a pattern of
// `fill`.
Bytes storedOfSize(size_t size, uint8_t fill) {
  // A stored entry has 10 bytes ahead of its payload, and size counts them: 100 gives 90 payload
  // bytes. A size below 10 would wrap.
  Bytes data(size - 10);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(fill + i % 7);
  return tools::makeStoredEntry(0, 1, 11, 255, {}, data);
}

class BitFile : public BitTest {
 protected:
  // A fixed stamp outlives the CXbitFile objects, so it is dropped here before another test
  // depends on the clock.
  void TearDown() override {
    GLbitFileSetStamp(std::nullopt);
    BitTest::TearDown();
  }
  std::string path(const char* name = "dev.bit") const { return dir.file(name); }
  static int put(CXbitFile& f, unsigned id, const Bytes& data, const char* name = nullptr) {
    return f.write(id, data.data(), int(data.size()), name);
  }
};

TEST_F(BitFile, EntriesComeBackAfterReopeningAndThroughTheContainers) {
  const unsigned s1 = GLbitFileStamp(1999, 3, 4, 5, 6, 8), s2 = GLbitFileStamp(2001, 12, 31, 23, 59, 58);
  const Bytes a = storedOfSize(100, 1), b = storedOfSize(300, 2), c = storedOfSize(40, 3), a2 = storedOfSize(100, 9);
  {
    CXbitFile f(path().c_str(), 16, 64, 64);
    ASSERT_EQ(f.err(), kBitFileOk);
    GLbitFileSetStamp(s1);
    EXPECT_EQ(put(f, 0x30, b, "b.dat"), 1);
    EXPECT_EQ(put(f, 0x10, a, "data\\a.dat"), 1);
    EXPECT_EQ(put(f, 0x20, c, "c.dat"), 1);
    const uint32_t firstPage = f.entry(0x10)->page;
    GLbitFileSetStamp(s2);
    EXPECT_EQ(put(f, 0x10, a2, "data\\a2.dat"), 1);
    EXPECT_EQ(f.entry(0x10)->page, firstPage) << "a same-sized rewrite lands on the same pages";
    f.del(0x20);
    f.del(0x99);  // absent: nothing happens
    EXPECT_TRUE(f.close());
  }
  // The file exists, so the sizes passed here have no effect; the 16 slots and 64-byte pages
  // checked below come from the file.
  CXbitFile f(path().c_str(), 1, 1, 1);
  ASSERT_EQ(f.err(), kBitFileOk);
  EXPECT_EQ(f.slots(), 16);
  EXPECT_EQ(f.pageSize(), 64);
  EXPECT_EQ(f.read(0x10), a2);
  EXPECT_EQ(f.read(0x30), b);
  EXPECT_FALSE(f.read(0x20));
  int size = 0;
  unsigned stamp = 0;
  // find hands out the stamp that was set when the entry was last written, hence s2 for 0x10 and
  // s1 for 0x30.
  ASSERT_NE(f.find(0x10, &size, &stamp), nullptr);
  EXPECT_EQ(size, 100);
  EXPECT_EQ(stamp, s2);
  ASSERT_NE(f.find(0x30, &size, &stamp), nullptr);
  EXPECT_EQ(stamp, s1);
  EXPECT_STREQ(f.name(0x10), "data\\a2.dat");
  EXPECT_STREQ(f.name(0x30), "b.dat");
  EXPECT_EQ(f.name(0x20), nullptr);
  EXPECT_TRUE(f.close());

  GLbitFilePath(path().c_str());
  EXPECT_EQ(payloadText(GLbitGet(0x10, 0, 1, 11)), std::string(a2.begin() + 10, a2.end()));
  EXPECT_EQ(payloadText(GLbitGet(0x30, 0, 1, 11)), std::string(b.begin() + 10, b.end()));
  EXPECT_STREQ(GLbitSeek(0x30), "b.dat");
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(0x20, 0, 1, 11), nullptr);
}

TEST_F(BitFile, AllocationTakesTheShortestFreeRunThatFits) {
  CXbitFile f(path().c_str(), 16, 16, 20);
  // Pages: 0 | 1-3 | 4 | 5-6 | 7 | 8-9 | 10-19, then the 3-, 2- and 2-page
  // entries go again.
  const unsigned sizes[] = {16, 48, 16, 32, 16, 32, 160};
  // With pages of 16 bytes the sizes take 1, 3, 1, 2, 1, 2 and 10 pages, 20 together, so the file
  // is full before the deletes.
  for (unsigned i = 0; i < 7; ++i) ASSERT_EQ(put(f, i + 1, storedOfSize(sizes[i], 0)), 1);
  ASSERT_EQ(f.entry(7)->page, 10u);
  f.del(2);
  f.del(4);
  f.del(6);
  // Free runs are now 1-3, 5-6 and 8-9. Taking the first one big enough would give page 1; the
  // exact fit gives 5.
  ASSERT_EQ(put(f, 0x40, storedOfSize(32, 5)), 1);
  EXPECT_EQ(f.entry(0x40)->page, 5u) << "the first run of exactly two pages";
  EXPECT_TRUE(f.pageUsed(5) && f.pageUsed(6) && !f.pageUsed(8) && !f.pageUsed(1));
  // 17 bytes round up to two pages, and 8-9 is the shortest run left that holds them.
  ASSERT_EQ(put(f, 0x41, storedOfSize(17, 5)), 1);
  EXPECT_EQ(f.entry(0x41)->page, 8u);
  ASSERT_EQ(put(f, 0x42, storedOfSize(20, 5)), 1);
  EXPECT_EQ(f.entry(0x42)->page, 1u);
}

TEST_F(BitFile, AFullTableReportsOnceAndKeepsNoRecord) {
  CXbitFile f(path().c_str(), 3, 16, 100);
  for (unsigned id = 1; id <= 3; ++id) ASSERT_EQ(put(f, id, storedOfSize(20, 1)), 1);
  EXPECT_EQ(put(f, 9, storedOfSize(20, 1)), 0);
  // Reading the error also clears it, through errCode as through err, so the second call reports
  // none. A new failure sets it again.
  EXPECT_STREQ(f.errCode(), "Maximale Anzahl an BIT-Einträgen erreicht");
  EXPECT_STREQ(f.errCode(), "kein Fehler");
  EXPECT_EQ(put(f, 9, storedOfSize(20, 1)), 0);
  EXPECT_EQ(f.err(), kBitFileTableFull);
  EXPECT_EQ(f.err(), kBitFileOk);
  EXPECT_EQ(f.entries().size(), 3u);
  EXPECT_EQ(put(f, 2, storedOfSize(40, 2)), 1) << "a rewrite needs no new slot";
}

TEST_F(BitFile, FullPagesLeaveNoRecordAndKeepARewrittenEntry) {
  CXbitFile f(path().c_str(), 8, 16, 4);
  const Bytes old = storedOfSize(48, 3);
  // 48 bytes fill pages 0 to 2 and leave page 3, one page short of what the next entry of 32 bytes
  // needs.
  ASSERT_EQ(put(f, 1, old), 1);
  EXPECT_EQ(put(f, 2, storedOfSize(32, 4)), 0);
  EXPECT_EQ(f.err(), kBitFilePagesFull);
  EXPECT_EQ(f.entry(2), nullptr);
  // 80 bytes need five pages in a file of four, so giving up the entry's own three would not help.
  // The old contents have to survive the refusal.
  EXPECT_EQ(put(f, 1, storedOfSize(80, 4)), 0);
  EXPECT_EQ(f.err(), kBitFilePagesFull);
  EXPECT_EQ(f.read(1), old);
  EXPECT_TRUE(f.pageUsed(0) && f.pageUsed(1) && f.pageUsed(2) && !f.pageUsed(3));
  EXPECT_EQ(put(f, 2, storedOfSize(16, 4)), 1) << "the free page is still free";
}

TEST_F(BitFile, DamagedFilesAreRefusedWithTheirCode) {
  const Bytes dev = tools::writeDevBitFixture({bittest::dataEntry(5, "five", 0, "five.txt")},
                                              {.slots = 4, .pageSize = 32, .pages = 8});
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = dev;
    std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    int code;
  };
  // The patches reach the magic at 0, the version at 4, the slot count at 6, the record count at
  // 10, the page size at 14 and the table at 22. Numbers are little-endian, so the slot count
  // becomes 0x0FFFFFFF. The bitmap byte lies at 22 + 17 * 4 = 90, behind the four slots.
  const Case cases[] = {
      {"release form", tools::writeReleaseBit({bittest::dataEntry(5, "five", 0)}), kBitFileNotDevelopment},
      {"bad magic", patched(0, {'B', 'I', 'T', 'X'}), kBitFileNotBit},
      {"wrong version", patched(4, {3}), kBitFileNotBit},
      {"header cut short", Bytes(dev.begin(), dev.begin() + 4), kBitFileCannotRead},
      {"table cut short", Bytes(dev.begin(), dev.begin() + 40), kBitFileCannotRead},
      {"page size 0", patched(14, {0, 0, 0, 0}), kBitFileCannotRead},
      {"more records than slots", patched(10, {5, 0, 0, 0}), kBitFileCannotRead},
      {"slot count beyond the file", patched(6, {0xFF, 0xFF, 0xFF, 0x0F}), kBitFileCannotRead},
      {"entry beyond the pages", patched(22 + 4, {7, 0, 0, 0}), kBitFileCannotRead},
      {"entry pages not in the bitmap", patched(22 + 17 * 4, {0}), kBitFileCannotRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("bad.bit", c.file);
    CXbitFile f(path("bad.bit").c_str(), 4, 32, 8);
    EXPECT_EQ(f.err(), c.code);
    // Unlike a full table, damage found on opening stays set after it is read, and write, read and
    // close go on refusing.
    EXPECT_EQ(f.err(), c.code) << "lasting";
    EXPECT_EQ(put(f, 1, storedOfSize(20, 1)), 0);
    EXPECT_FALSE(f.read(5));
    EXPECT_FALSE(f.close());
  }
  write("good.bit", dev);
  CXbitFile good(path("good.bit").c_str(), 1, 1, 1);
  EXPECT_EQ(good.err(), kBitFileOk);
  EXPECT_STREQ(good.name(5), "five.txt");
}

TEST_F(BitFile, ANameListWithoutRoomFailsTheClose) {
  {
    CXbitFile f(path().c_str(), 8, 64, 3);
    ASSERT_TRUE(f.close());
  }
  // 120 bytes take two of the three pages. One page is left for a name list that needs five, so
  // GLbitWrite reports failure although the data went in.
  const Bytes data = storedOfSize(120, 1);
  EXPECT_FALSE(GLbitWrite(path().c_str(), 0x10, data.data(), unsigned(data.size()), "needs.five.pages"));
  CXbitFile f(path().c_str(), 1, 1, 1);
  EXPECT_EQ(f.read(0x10), data) << "the table is written all the same";
  EXPECT_EQ(f.name(0x10), nullptr);
  EXPECT_EQ(f.entry(kBitNameListId), nullptr);
}

TEST_F(BitFile, ANameListThatNoLongerFitsKeepsTheOldOne) {
  {
    CXbitFile f(path().c_str(), 8, 64, 7);
    ASSERT_EQ(put(f, 1, storedOfSize(64, 1), "one"), 1);
    ASSERT_TRUE(f.close());  // one page of data, five of names, one free
  }
  {
    CXbitFile f(path().c_str(), 1, 1, 1);
    // The second entry takes the last free page. The nine pages for the new list would not be
    // there even with the old list's five given back.
    ASSERT_EQ(put(f, 2, storedOfSize(64, 2), "two"), 1);
    EXPECT_FALSE(f.close()) << "two names need nine pages";
    EXPECT_EQ(f.err(), kBitFilePagesFull);
  }
  CXbitFile f(path().c_str(), 1, 1, 1);
  ASSERT_EQ(f.err(), kBitFileOk);
  EXPECT_STREQ(f.name(1), "one");
  EXPECT_EQ(f.name(2), nullptr);
  EXPECT_EQ(f.read(2), storedOfSize(64, 2));
}

TEST_F(BitFile, TheDestructorClosesAndLogsAFailure) {
  {
    // One page is left after the entry, too little for the names. A destructor has no result to
    // return, so the failure shows up in the log.
    CXbitFile f(path().c_str(), 8, 64, 2);
    ASSERT_EQ(put(f, 1, storedOfSize(64, 1), "a name needs 264 bytes"), 1);
  }
  EXPECT_NE(log().find("not written completely: Maximale Anzahl von Seiten belegt"), std::string::npos) << log();
  CXbitFile f(path().c_str(), 1, 1, 1);
  EXPECT_EQ(f.entries().size(), 1u);
}

TEST_F(BitFile, GLbitWriteCreatesWithTheStandardSizes) {
  const Bytes data = storedOfSize(5000, 7);
  ASSERT_TRUE(GLbitWrite(path("new.bit").c_str(), 0x77, data.data(), unsigned(data.size()), "seven.dat"));
  ASSERT_TRUE(GLbitWrite(path("NEW.BIT").c_str(), 0x78, data.data(), unsigned(data.size()), nullptr))
      << "the existing file is found in any case";
  CXbitFile f(path("new.bit").c_str(), 1, 1, 1);
  EXPECT_EQ(f.slots(), 10000);
  EXPECT_EQ(f.pageSize(), 4096);
  EXPECT_EQ(f.pages(), 100000);
  // 5000 bytes take two pages of 4096: 0-1 for the first entry and 3-4 for the second, since the
  // old list still held page 2 when the second was written.
  EXPECT_EQ(f.entry(0x77)->page, 0u);
  EXPECT_EQ(f.entry(0x78)->page, 3u) << "page 2 held the first name list";
  EXPECT_EQ(f.entry(kBitNameListId)->page, 2u) << "the new name list fills the page the old one left";
  EXPECT_EQ(f.read(0x78), data);
  EXPECT_STREQ(f.name(0x77), "seven.dat");
}

TEST_F(BitFile, LongNamesAreCutToTheRecord) {
  const std::string longName(300, 'n');
  {
    CXbitFile f(path().c_str(), 8, 64, 64);
    // There is no call to close: the destructor at the end of the block writes the name list.
    put(f, 1, storedOfSize(20, 1), longName.c_str());
  }
  CXbitFile f(path().c_str(), 1, 1, 1);
  EXPECT_EQ(std::string(f.name(1)), longName.substr(0, 255));
}

TEST_F(BitFile, DeletingARangeTakesEveryIdInIt) {
  CXbitFile f(path().c_str(), 16, 16, 64);
  for (unsigned id : {1u, 5u, 6u, 9u, 12u}) put(f, id, storedOfSize(20, 1), "x");
  // A range with its ends reversed is empty and deletes nothing. The range 5 to 9 below includes
  // both ends and takes 5, 6 and 9.
  f.del(9, 5);
  EXPECT_EQ(f.entries().size(), 5u);
  f.del(5, 9);
  ASSERT_EQ(f.entries().size(), 2u);
  EXPECT_EQ(f.entries()[0].id, 1u);
  EXPECT_EQ(f.entries()[1].id, 12u);
}

TEST_F(BitFile, StampsAreLocalTimeUnlessFixed) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The shift drops day and time, leaving the years since 1980 above four bits of month, with
  // January as 0. March 1999 gives 19 << 4 | 2 = 306.
  EXPECT_EQ(GLbitFileStampNow() >> 21, unsigned(local.tm_year + 1900 - 1980) << 4 | unsigned(local.tm_mon));
  GLbitFileSetStamp(1234u);
  EXPECT_EQ(GLbitFileStampNow(), 1234u);
  // Year and month are 0 here and the day is 1, so the day begins at bit 16.
  EXPECT_EQ(GLbitFileStamp(1980, 1, 1, 0, 0, 0), 1u << 16);
}

}  // namespace
