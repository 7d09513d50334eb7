// Configuration banks: flat and grouped parsing, the blocks they build, lookups, banks per id, fatal errors.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "data/xconfig.h"
#include "debug/lib/libmain.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {
using testsupport::CrashError;

constexpr unsigned kFlatId = 0xFFFF0FFE;
constexpr unsigned kExtId = 0xFFFF0FFD;

// Uses memcpy because a position in a byte vector need not be aligned for a uint32_t. The value is
// read in the machine's own byte order.
uint32_t u32At(const std::vector<unsigned char>& block, size_t at) {
  uint32_t v;
  std::memcpy(&v, block.data() + at, 4);
  return v;
}

// A flat block holds the entry count at byte 16 and the entries from byte 20 on, laid out like
// TXconfigFileEntry, so they can be copied out in one go. An empty bank skips the memcpy.
std::vector<TXconfigFileEntry> flatEntries(const std::vector<unsigned char>& block) {
  std::vector<TXconfigFileEntry> out(u32At(block, 16));
  if (!out.empty()) std::memcpy(out.data(), block.data() + 20, out.size() * sizeof(TXconfigFileEntry));
  return out;
}

// The message of the fatal error a call ends with ("" when it returns).
template <class Call>
std::string fatalOf(Call call) {
  // The ThrowingCrashHook in the fixture turns a fatal error into a CrashError, which lets a test
  // go on after it. A call that returns normally and an error with an empty text give the same
  // result.
  try {
    call();
  } catch (const CrashError& e) {
    return e.what();
  }
  return "";
}

class Config : public ::testing::Test {
 protected:
  void SetUp() override { GLmemInit(1024 * 1024); }
  void TearDown() override {
    // Banks are cache entries, so they are released while the layers beneath them still run.
    // GLmemExit comes last.
    configReadExit();
    GLbitExit();
    GLmemExit();
  }
  testsupport::ThrowingCrashHook hook;
  testsupport::TempDir temp;
  // Declared after temp, whose path it needs, and so destroyed before it: the working directory is
  // given up before the folder it points to.
  testsupport::ScopedWorkingDir cwd{temp.path()};
  testsupport::LogCapture log;
};

TEST_F(Config, FlatLinesInEveryForm) {
  // An index in parentheses is optional and defaults to 0. Values follow C notation, so 010 is 8
  // and 0x10 is 16, and -1 is stored as its 32-bit pattern 0xFFFFFFFF.
  struct Case {
    const char* line;
    const char* name;  // null: the line holds no entry
    int index;
    unsigned value;
  } const cases[] = {
      {"name 5", "name", 0, 5},
      {"name=5", "name", 0, 5},
      {"name(3) 0x10", "name", 3, 0x10},
      {"name 010", "name", 0, 8},
      {"name = 5", "name", 0, 5},
      {"name(3) = 0X1f", "name", 3, 0x1F},
      {"name ( 3 )=7", "name", 3, 7},
      {"name(-1) 4", "name", -1, 4},
      {"\tname\t7\t; tab-led, with a comment", "name", 0, 7},
      {"   name 9   ", "name", 0, 9},
      {"name 7\r", "name", 0, 7},
      {"name -1", "name", 0, 0xFFFFFFFF},
      {"name 4294967295", "name", 0, 0xFFFFFFFF},
      {"name 0", "name", 0, 0},
      {"; only a comment", nullptr, 0, 0},
      {"", nullptr, 0, 0},
      {" \t ", nullptr, 0, 0},
      {"\t; tab-led comment", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TXconfigBank bank = GLconfigParseFlat(c.line, "t.txt");
    ASSERT_EQ(bank.block.size(), kConfigFlatBlockSize);
    const auto entries = flatEntries(bank.block);
    if (!c.name) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].crc, GLcrc32(c.name));
    EXPECT_EQ(entries[0].index, c.index);
    EXPECT_EQ(entries[0].value, c.value);
    EXPECT_EQ(GLconfigFlatFind(bank.block.data(), GLcrc32(c.name), c.index), c.value);
  }
}

TEST_F(Config, FlatBankIsSortedByUnsignedCrcThenIndex) {
  // The two checksums lie on either side of 0x80000000. Compared as signed numbers, "start" would
  // be negative and come before "name", so the order expected below needs an unsigned comparison.
  static_assert(GLcrc32("name") == 0x5E237E06u && GLcrc32("start") == 0x9F79558Fu);
  const TXconfigBank bank = GLconfigParseFlat("start(1) 11\nname(2) 22\nstart(0) 10\nname(1) 21\n", "s.txt");
  const std::vector<unsigned char>& b = bank.block;
  EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 4), (std::vector<unsigned char>{12, 1, 11, 255}));
  const auto entries = flatEntries(b);
  ASSERT_EQ(entries.size(), 4u);
  const std::pair<uint32_t, int> order[] = {{0x5E237E06u, 1}, {0x5E237E06u, 2}, {0x9F79558Fu, 0}, {0x9F79558Fu, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].crc, order[i].first);
    EXPECT_EQ(entries[i].index, order[i].second);
  }
  EXPECT_EQ(GLconfigFlatFind(b.data(), GLcrc32("name"), 1), 21u);
  EXPECT_EQ(GLconfigFlatFind(b.data(), GLcrc32("name"), 2), 22u);
  EXPECT_EQ(GLconfigFlatFind(b.data(), GLcrc32("start"), 0), 10u);
  EXPECT_EQ(GLconfigFlatFind(b.data(), GLcrc32("start"), 1), 11u);
  // A missing index and a missing name both answer 0, so a caller cannot tell them from an entry
  // whose value is 0.
  EXPECT_EQ(GLconfigFlatFind(b.data(), GLcrc32("name"), 0), 0u);
  EXPECT_EQ(GLconfigFlatFind(b.data(), GLcrc32("other"), 1), 0u);
  EXPECT_EQ(bank.names.size(), 4u);
}

TEST_F(Config, FlatDuplicatesKeepTheFirstAndLogTheLater) {
  const TXconfigBank bank = GLconfigParseFlat("gain 1\nother 5\ngain 2\n", "sound.txt");
  EXPECT_EQ(GLconfigFlatFind(bank.block.data(), GLcrc32("gain"), 0), 1u);
  EXPECT_EQ(flatEntries(bank.block).size(), 2u);
  EXPECT_TRUE(log.contains("sound.txt, Zeile 3")) << log.text();
}

TEST_F(Config, FlatErrorsAreFatal) {
  std::string full;
  // Fills the bank to its maximum of 1001 entries, so that one more line, number 1002, goes over.
  for (size_t i = 0; i < kConfigFlatMax; ++i) full += "n" + std::to_string(i) + " 1\n";
  // The cases go just past a limit or break the grammar: 201 characters in a line, 4294967296 as
  // the first value beyond 32 bits, 08 with a digit that octal does not have, or no name before
  // the index or the equals sign.
  struct Case {
    std::string text;
    const char* message;
  } const cases[] = {
      {"a 1\n" + std::string(201, 'x'), "f.txt, Zeile 2: Zeile zu lang"},
      {full + "extra 1\n", "f.txt, Zeile 1002: mehr als 1001 Einträge"},
      {"name", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"name 5 x", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"name 0x", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"name 08", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"name 4294967296", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"name(3 5", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"name == 5", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"(3) 5", "f.txt, Zeile 1: ungültiger Eintrag"},
      {"=5", "f.txt, Zeile 1: ungültiger Eintrag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(fatalOf([&] { GLconfigParseFlat(c.text, "f.txt"); }), c.message);
  }
  // 200 characters and 1001 entries still fit.
  EXPECT_EQ(fatalOf([&] { GLconfigParseFlat("b " + std::string(198, '0'), "f.txt"); }), "");
  EXPECT_EQ(flatEntries(GLconfigParseFlat(full, "f.txt").block).size(), kConfigFlatMax);
}

TEST_F(Config, FlatFilesAreReadByIdAndReplaced) {
  // Written with capitals and read in lower case: the file is found without regard to case.
  temp.write("Sound.TXT", "volume 80\n");
  GLconfigRead(kFlatId, "sound.txt");
  EXPECT_EQ(GLconfigGet(kFlatId, GLcrc32("volume"), 0), 80u);
  temp.write("Sound.TXT", "volume 30\n");
  GLconfigRead(kFlatId, "sound.txt");
  EXPECT_EQ(GLconfigGet(kFlatId, GLcrc32("volume"), 0), 30u);
  configReadExit();
  EXPECT_EQ(GLconfigGet(kFlatId, GLcrc32("volume"), 0), 0u);
  EXPECT_EQ(fatalOf([] { GLconfigRead(kFlatId, "missing.txt"); }), "Config-Datei missing.txt nicht gefunden");
  // A folder of that name is found but cannot be opened as a file, which gives a message of its
  // own.
  std::filesystem::create_directory(temp.path() / "folder.txt");
  EXPECT_EQ(fatalOf([] { GLconfigRead(kFlatId, "folder.txt"); }), "Config-Datei folder.txt kann nicht geöffnet werden");
}

// Banks are cache entries (id, 0) of kind 1, class 11: served by GLbitGet, replaced by a new read of the id,
// gone from the cache after configReadExit.
TEST_F(Config, BanksArePublishedAsCacheEntries) {
  temp.write("sound.txt", "volume 80\n");
  temp.write("a.enemy", "grunt:\n hp = 1\n");
  GLconfigRead(kFlatId, "sound.txt");
  GLconfigExtRead(kExtId, "*.enemy");
  for (const unsigned id : {kFlatId, kExtId}) {
    const auto* entry = static_cast<const unsigned char*>(GLbitGet(id, 0, 1, 11));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, GLconfigBlock(id));
    EXPECT_EQ(entry[0], kConfigHeaderSize);
    EXPECT_EQ(entry[1], 1);
    EXPECT_EQ(entry[2], 11);
    unsigned kind = 0, cls = 0;
    ASSERT_TRUE(GLbitGetType(id, 0, &kind, &cls));
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(cls, 11u);
  }
  EXPECT_EQ(GLconfigFlatFind(static_cast<const unsigned char*>(GLbitGet(kFlatId, 0, 1, 11)), GLcrc32("volume"), 0),
            80u);

  // A new read of the id replaces the cache entry; the old one is no longer registered anywhere.
  const void* before = GLmemFind(kFlatId, 0);
  temp.write("sound.txt", "volume 30\n");
  GLconfigRead(kFlatId, "sound.txt");
  void* after = GLmemFind(kFlatId, 0);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(GLconfigFlatFind(static_cast<const unsigned char*>(after), GLcrc32("volume"), 0), 30u);
  // Takes the new bank out of the cache, so that an older one left under the same id would be what
  // the next lookup finds.
  GLmemFree(after);
  EXPECT_EQ(GLmemFind(kFlatId, 0), nullptr) << "the replaced bank " << before << " is still in the cache";
  // Puts the block back under its id, so that configReadExit below meets an entry there as it
  // would after a plain GLconfigRead.
  GLmemAlloc(after, kFlatId, 0);

  configReadExit();
  EXPECT_EQ(GLmemFind(kFlatId, 0), nullptr);
  EXPECT_EQ(GLmemFind(kExtId, 0), nullptr);
  EXPECT_EQ(GLconfigGet(kFlatId, GLcrc32("volume"), 0), 0u);
}

// The form of a value decides its type: quoted text is a string, a bare word a reference, a number
// with a point a float, and other numbers are integers. The semicolon inside the quotes of motto
// does not start a comment. arr(2) stands before arr(0), so lookups cannot rely on the order in
// the file.
constexpr const char* kGruntFile =
    "; enemies of the first level\n"
    "grunt:\n"
    "  hp = 100\n"
    "  speed = 2.75\n"
    "  neg = -2.5\n"
    "  name = \"Grunt Mk2\"\n"
    "  motto = 'say \"hi\"; then run'\n"
    "  next = boss\n"
    "  big = 0xFFFF0000\n"
    "  huge = 3000000000\n"
    "  minus = -1\n"
    "  mask = 010\n"
    "  arr(2) = 7\n"
    "  arr(0)=5\n";
// boss and grunt refer to each other across two files, so their references can be resolved only
// once both files are read.
constexpr const char* kBossFile =
    "boss:\n"
    "  hp = 5000\n"
    "  minion = grunt\n";

TEST_F(Config, GroupedBankGettersByType) {
  temp.write("a.enemy", kGruntFile);
  temp.write("b.enemy", kBossFile);
  GLconfigExtRead(kExtId, "*.enemy");
  const uint32_t grunt = GLcrc32("grunt");
  // A row lists what the different getters return for the same entry. Integers pass to float as
  // signed numbers, so 3000000000 becomes -1294967296 first. Floats are cut toward zero, -2.5 to
  // -2, while the unsigned getter gives 0 for a negative one. A getter that does not suit the type
  // returns 0 or null.
  struct Case {
    const char* name;
    int index;
    int asInt;
    unsigned asUnsigned;
    float asFloat;
    const char* asString;
    uint32_t asRef;
    unsigned type;
  } const cases[] = {
      {"hp", 0, 100, 100, 100.0f, nullptr, 0, kConfigInt},
      {"speed", 0, 2, 2, 2.75f, nullptr, 0, kConfigFloat},
      {"neg", 0, -2, 0, -2.5f, nullptr, 0, kConfigFloat},
      {"name", 0, 0, 0, 0, "Grunt Mk2", 0, kConfigString},
      {"motto", 0, 0, 0, 0, "say \"hi\"; then run", 0, kConfigString},
      {"next", 0, 0, 0, 0, nullptr, GLcrc32("boss"), kConfigRef},
      {"big", 0, int(0xFFFF0000), 0xFFFF0000, -65536.0f, nullptr, 0, kConfigInt},
      {"huge", 0, int(3000000000u), 3000000000u, float(int(3000000000u)), nullptr, 0, kConfigInt},
      {"minus", 0, -1, 0xFFFFFFFF, -1.0f, nullptr, 0, kConfigInt},
      {"mask", 0, 8, 8, 8.0f, nullptr, 0, kConfigInt},
      {"arr", 2, 7, 7, 7.0f, nullptr, 0, kConfigInt},
      {"arr", 0, 5, 5, 5.0f, nullptr, 0, kConfigInt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.index) + ")");
    const uint32_t crc = GLcrc32(c.name);
    unsigned type = 99;
    EXPECT_TRUE(GLconfigExtFind(kExtId, grunt, crc, c.index, &type));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(GLconfigExtInt(kExtId, grunt, crc, c.index), c.asInt);
    EXPECT_EQ(GLconfigExtUnsigned(kExtId, grunt, crc, c.index), c.asUnsigned);
    EXPECT_EQ(GLconfigExtFloat(kExtId, grunt, crc, c.index), c.asFloat);
    if (c.asString) {
      EXPECT_STREQ(GLconfigExtString(kExtId, grunt, crc, c.index), c.asString);
    } else {
      EXPECT_EQ(GLconfigExtString(kExtId, grunt, crc, c.index), nullptr);
    }
    EXPECT_EQ(GLconfigExtRef(kExtId, grunt, crc, c.index), c.asRef);
  }
  // Missing entries, indices and groups.
  const uint32_t hp = GLcrc32("hp");
  EXPECT_FALSE(GLconfigExtFind(kExtId, grunt, hp, 1, nullptr));
  EXPECT_FALSE(GLconfigExtFind(kExtId, grunt, GLcrc32("arr"), 1, nullptr));
  EXPECT_EQ(GLconfigExtInt(kExtId, grunt, GLcrc32("nothing"), 0), 0);
  EXPECT_EQ(GLconfigExtString(kExtId, GLcrc32("ghost"), hp, 0), nullptr);
  // Name 0 asks for the group; the reference across files leads to a group that answers.
  EXPECT_TRUE(GLconfigExtFind(kExtId, grunt, 0, 0, nullptr));
  EXPECT_FALSE(GLconfigExtFind(kExtId, GLcrc32("ghost"), 0, 0, nullptr));
  // A reference holds the checksum of the group's name, so it can go straight into the next lookup
  // as the group.
  const uint32_t boss = GLconfigExtRef(kExtId, grunt, GLcrc32("next"), 0);
  EXPECT_EQ(GLconfigExtInt(kExtId, boss, hp, 0), 5000);
  EXPECT_EQ(GLconfigExtRef(kExtId, boss, GLcrc32("minion"), 0), grunt);
}

TEST_F(Config, FloatsIgnoreTheUsersLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied into a string, because the text behind the pointer from setlocale may be overwritten by
  // the calls that follow.
  const std::string saved = previous ? previous : "C";
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE");
  // Under the German locale the C library itself reads "1,5" as 1.5; only then does the check bite.
  const bool comma = german && std::strtof("1,5", nullptr) == 1.5f;
  if (!comma) {
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no German locale installed (scripts/deps.sh generates de_DE.UTF-8)";
  }
  CXconfigExtParser parser;
  // A conversion that obeyed the German locale would stop at the point and read 1.
  parser.addFile("g:\n f = 1.5\n", "g.enemy");
  const TXconfigBank bank = parser.build();
  // Restored ahead of the assertions, since a failing ASSERT_TRUE returns at once and would leave
  // the German locale to later tests.
  std::setlocale(LC_ALL, saved.c_str());
  TXconfigExtEntry entry{};
  ASSERT_TRUE(GLconfigExtEntry(GLconfigExtGroup(bank.block.data(), GLcrc32("g")), GLcrc32("f"), 0, &entry));
  float f;
  // The entry's 32-bit value holds the bits of the float, so it is copied and not converted.
  std::memcpy(&f, &entry.value, 4);
  EXPECT_EQ(f, 1.5f);
}

TEST_F(Config, GroupedBlockIsSortedWithStringsInItsPool) {
  CXconfigExtParser parser;
  parser.addFile("start:\n b = 'x'\n a(1) = 1\n a(0) = 2\nname:\n z = 1\n", "s.enemy");
  const TXconfigBank bank = parser.build();
  const std::vector<unsigned char>& b = bank.block;
  EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 4), (std::vector<unsigned char>{12, 1, 11, 255}));
  ASSERT_EQ(u32At(b, 16), 2u);
  EXPECT_EQ(u32At(b, 20), GLcrc32("name"));  // 0x5E.. before 0x9F..
  EXPECT_EQ(u32At(b, 28), GLcrc32("start"));
  // The group table starts at 20 with a checksum and an offset per group, 8 bytes together.
  // "start" is the second group, so its offset is at 32. Offsets count from the end of the 12-byte
  // header.
  const size_t start = 12 + u32At(b, 32);
  // A group begins with its entry count, followed by entries of 16 bytes with the checksum first
  // and the index next. The three keys therefore lie at 4, 20 and 36 from the group's start.
  ASSERT_EQ(u32At(b, start), 3u);
  const std::vector<std::pair<uint32_t, uint32_t>> keys = {{u32At(b, start + 4), u32At(b, start + 8)},
                                                           {u32At(b, start + 20), u32At(b, start + 24)},
                                                           {u32At(b, start + 36), u32At(b, start + 40)}};
  auto sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(keys, sorted);
  TXconfigExtEntry entry{};
  ASSERT_TRUE(GLconfigExtEntry(b.data() + start, GLcrc32("b"), 0, &entry));
  // The value of a string entry is an offset that also counts from byte 12. It is checked against
  // the block's size before the text is read.
  ASSERT_LT(12 + entry.value, b.size());
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 12 + entry.value), "x");
}

TEST_F(Config, TwoGroupedBanksAnswerEachFromItsOwn) {
  temp.write("one/a.enemy", "grunt:\n hp = 1\n");
  temp.write("two/a.enemy", "grunt:\n hp = 2\n");
  GLconfigExtRead(1, "one/*.enemy");
  GLconfigExtRead(2, "two/*.enemy");
  const uint32_t grunt = GLcrc32("grunt"), hp = GLcrc32("hp");
  // Both banks have a group grunt, so a group remembered from the last lookup by its checksum
  // alone would give the other bank's hp. Alternating between the ids brings that out.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GLconfigExtInt(1, grunt, hp, 0), 1);
    EXPECT_EQ(GLconfigExtInt(2, grunt, hp, 0), 2);
  }
  // Reading an id again replaces its bank, and the last group found is forgotten.
  temp.write("one/a.enemy", "grunt:\n hp = 3\n");
  GLconfigExtRead(1, "one/*.enemy");
  EXPECT_EQ(GLconfigExtInt(1, grunt, hp, 0), 3);
  configReadExit();
  EXPECT_FALSE(GLconfigExtFind(1, grunt, 0, 0, nullptr));
  EXPECT_EQ(GLconfigExtInt(2, grunt, hp, 0), 0);
}

TEST_F(Config, GroupedErrorsAreFatal) {
  // message leaves out the folder, which differs from case to case. The 196 digits make 201
  // characters with the five before them, one over the limit. A group ends with its file, so
  // b.enemy cannot add entries to the g of a.enemy.
  struct Case {
    std::vector<std::pair<const char*, std::string>> files;
    std::string message;
  } const cases[] = {
      {{{"a.enemy", "g:\n x = 1\ng:\n"}}, "a.enemy, 3: Gruppe g doppelt definiert"},
      {{{"a.enemy", "g:\n x = 1\n"}, {"b.enemy", "h:\ng:\n"}}, "b.enemy, 2: Gruppe g doppelt definiert"},
      {{{"a.enemy", "g:\n x(1) = 1\n x(1) = 2\n"}}, "a.enemy, 3: Eintrag x(1) doppelt vorhanden"},
      {{{"a.enemy", "x = 1\n"}}, "a.enemy, Zeile 1: noch keine Gruppe begonnen"},
      {{{"a.enemy", "g:\n"}, {"b.enemy", "x = 1\n"}}, "b.enemy, Zeile 1: noch keine Gruppe begonnen"},
      {{{"a.enemy", "g:\n x =\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x 5\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x(y) = 5\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x(1 = 5\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x = 'open\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x = 1.2.3\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x = 0x1FFFFFFFF\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x = 4294967296\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x = 12abc\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x = =\n"}}, "a.enemy, Zeile 2: ungültiger Eintrag"},
      {{{"a.enemy", "g: h\n"}}, "a.enemy, Zeile 1: ungültiger Eintrag"},
      {{{"a.enemy", "g:\n x = " + std::string(196, '1') + "\n"}}, "a.enemy, Zeile 2: Zeile zu lang"},
      {{{"a.enemy", "g:\n x = 1\n"}, {"B.enemy", "g:\n"}}, "B.enemy, 1: Gruppe g doppelt definiert"},
      // Name order without case: "B.enemy" is read before "c.enemy", on every machine.
      {{{"c.enemy", "h:\n x 1\n"}, {"B.enemy", "y = 1\n"}}, "B.enemy, Zeile 1: noch keine Gruppe begonnen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A folder for each case, so that files from an earlier one do not match the pattern.
    testsupport::TempDir dir;
    for (const auto& [name, text] : c.files) dir.write(name, text);
    EXPECT_EQ(fatalOf([&] { GLconfigExtRead(kExtId, (dir.path().string() + "/*.enemy").c_str()); }),
              dir.path().string() + "/" + c.message);
  }
}

TEST_F(Config, GroupedFilesMissingOrPointingNowhereAreFatal) {
  EXPECT_EQ(fatalOf([] { GLconfigExtRead(kExtId, "*.enemy"); }), "Keine passenden Dateien für *.enemy gefunden");
  temp.write("a.enemy", "grunt:\n next = ghost\n");
  // The names come back from the name table, where reading the bank entered them.
  EXPECT_EQ(fatalOf([] { GLconfigExtRead(kExtId, "*.enemy"); }), "grunt.next(0) zeigt auf unbekannte Gruppe ghost");
  // With the names at hand, the message names group, entry, index and the group looked for.
  CXconfigExtParser parser;
  parser.addFile("grunt:\n hp = 1\n next(2) = ghost\n", "a.enemy");
  const TXconfigBank bank = parser.build();
  // Returns a pointer into bank.names, so bank has to outlive its use. A checksum without a name
  // gives null.
  const auto nameOf = [&](uint32_t crc) -> const char* {
    for (const std::string& name : bank.names)
      if (GLcrc32(name) == crc) return name.c_str();
    return nullptr;
  };
  // build accepts the reference to a missing group; the error comes from GLconfigExtCheckRefs, a
  // separate step over the finished block.
  EXPECT_EQ(fatalOf([&] { GLconfigExtCheckRefs(bank.block.data(), nameOf); }),
            "grunt.next(2) zeigt auf unbekannte Gruppe ghost");
}

}  // namespace
