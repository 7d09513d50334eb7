// Loose data files: file-name patterns and their ids, the list grammar, pack files, the header rule and the
// requests the generator serves.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "bit_fixture.h"
#include "data/xbitdata.h"
#include "tools/lib/bit/data_pack.h"

namespace {

using bittest::BitTest;
using tools::Bytes;

// Loose files and a list naming them are written to the fixture's directory, GLbitGenAddData turns
// the list into a table of ids, and GLbitGet then fetches the parts through the data generator.
// File-name matching is also tested by itself, without files. Names and lengths are taken when the
// list is read, but contents are read on request, so files must exist before GLbitGenAddData and
// can change or vanish afterwards. The table is global and outlives a test unless
// GLbitGenRemoveData is called.
TEST(BitDataPattern, FileNamesGiveIdsOrAreSkipped) {
  struct Case {
    const char* pattern;
    const char* name;
    uint32_t base;
    std::vector<uint32_t> weights;
    std::optional<uint32_t> id;
  };
  // The id is the base plus each placeholder's value times its weight. A row of # or % is one
  // number with one weight, while each $ is a letter of its own, counted from A = 0. So Bc with
  // weights 100 and 1 gives 1 * 100 + 2 = 102, and f7 with base 10 and weight 3 gives 10 + 21 =
  // 31. & takes a decimal number of any length, but at least one digit.
  const Case cases[] = {
      {"t##.dat", "t42.dat", 0x100, {1}, 0x100 + 42},
      {"t##.dat", "t420.dat", 0x100, {1}, std::nullopt},  // two '#' take exactly two digits
      {"t###.dat", "t420.dat", 0x100, {1}, 0x100 + 420},
      {"t###.dat", "t42.dat", 0x100, {1}, std::nullopt},
      {"$$.wav", "Bc.WAV", 0, {100, 1}, 1 * 100 + 2},  // letters in either case, the literal in the other
      {"$.wav", "1.wav", 0, {1}, std::nullopt},
      {"x%%%.raw", "xA0f.raw", 0x1000, {2}, 0x1000 + 2 * 0xA0F},
      {"x%%%.raw", "xA0g.raw", 0x1000, {2}, std::nullopt},
      {"f&.txt", "f7.txt", 10, {3}, 10 + 21},
      {"f&.txt", "f123456.txt", 0, {1}, 123456},
      {"f&.txt", "f.txt", 0, {1}, std::nullopt},
      {"a#b#.x", "a1b2.x", 0, {10, 1}, 12},
      {"a#b#.x", "a1b2.x", 0, {10}, std::nullopt},  // more placeholders than weights
      {"plain.dat", "PLAIN.DAT", 5, {}, 5},
      {"plain.dat", "plain.da", 5, {}, std::nullopt},
      {"plain.dat", "plain.data", 5, {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GLbitGenDataMatch(c.pattern, c.name, c.base, c.weights), c.id) << c.pattern << " " << c.name;
}

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A part that carries its own header: {12, kind, class, 255, ...} then the text.
std::string withHeader(uint8_t kind, uint8_t cls, const std::string& text) {
  // The list of characters keeps the zero bytes of the header; a plain string literal would end at
  // the first one.
  std::string out = {12, char(kind), char(cls), char(255), 0, 0, 0, 0, 1, 0, 0, 0};
  return out + text;
}

// Declaring write here would hide the inherited overload for byte vectors, so the using line
// brings it back beside the one for text.
class BitData : public BitTest {
 protected:
  using BitTest::write;
  void write(const std::string& relative, std::string_view text) const { dir.write(relative, text); }
  void TearDown() override {
    // The list goes before the base tear-down, so that its generator and cached items do not reach
    // the next test.
    GLbitGenRemoveData();
    BitTest::TearDown();
  }
  static std::vector<uint32_t> ids() {
    std::vector<uint32_t> out;
    for (const TXbitGenData& d : GLbitGenDataList()) out.push_back(d.id);
    return out;
  }
  // Returns the whole cached item, header included. Where a part brings its own header, the tests
  // compare just the leading bytes.
  static std::string item(uint32_t id) {
    const auto* p = static_cast<const unsigned char*>(GLbitGet(id, 0, kBitAny, kBitAny));
    return p ? std::string(reinterpret_cast<const char*>(p), GLmemLength(p)) : "(null)";
  }
};

TEST_F(BitData, TheListGrammar) {
  write("data/t01.dat", "one");
  write("data/t02.dat", "two");
  write("data/B7.dat", "b7");
  write("loose.txt", "loose");
  write("nothing.txt", "x");
  write("dataliste.txt",
        "; a comment\n"
        "   ; an indented comment\n"
        "nothing.txt\n"
        "\tdata\\t##.dat   $100 $10 ; the weight in hex\n"
        "data/$#.dat 200 $20 1\n"
        "loose.txt $abc\n");
  // The id field is hexadecimal with or without the $: 200 means 0x200, and B7 adds 1 * 0x20 + 7.
  // A backslash works as a path separator, and nothing.txt, which has no id, adds no entry.
  GLbitGenAddData("dataliste.txt");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{0x110, 0x120, 0x200 + 0x20 + 7, 0xABC}));
  EXPECT_EQ(GLbitGenDataList()[0].length, 3u);
  EXPECT_TRUE(GLbitExist(0x120, 0));
  EXPECT_FALSE(GLbitExist(0x130, 0));
}

// A list that cannot be found is no error: the table stays empty and requests fall through as for
// an unknown id.
TEST_F(BitData, AMissingListLeavesTheGeneratorEmpty) {
  GLbitGenAddData("dataliste.txt");
  EXPECT_TRUE(GLbitGenDataList().empty());
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(1, 0, 1, 11), nullptr);
}

TEST_F(BitData, PackPartsAreServedAtTheirOffsets) {
  write("g00000001.raw",
        tools::makeDataPack({{0x50, bytes(withHeader(1, 5, "fifty"))}, {0x51, bytes(withHeader(2, 9, "fifty-one"))}}));
  write("g00000002.raw", tools::makeDataPack({{0x60, bytes(withHeader(1, 5, "sixty"))}}, 255));
  Bytes tooMany = tools::makeDataPack({{0x70, bytes(withHeader(1, 5, "seventy"))}});
  // Byte 4 is the low and byte 5 the high half of the record count, so one record becomes 3 * 256
  // + 1.
  tooMany[5] = 3;  // 769 records claimed
  write("g00000003.raw", tooMany);
  write("dataliste.txt", "g########.raw 0 1\n");
  GLbitGenAddData("dataliste.txt");
  // Parts take their ids from the records inside the pack, not from the number in the file name.
  // The two rejected packs contribute nothing and do not affect the first.
  EXPECT_EQ(ids(), (std::vector<uint32_t>{0x50, 0x51}));
  EXPECT_NE(log().find("pack "), std::string::npos) << "the pack with too many records is logged";
  EXPECT_EQ(item(0x50).substr(0, 17), withHeader(1, 5, "fifty"));
  EXPECT_EQ(item(0x51).substr(0, 21), withHeader(2, 9, "fifty-one"));
  unsigned kind = 0, cls = 0;
  EXPECT_TRUE(GLbitGetType(0x51, 0, &kind, &cls));
  EXPECT_EQ(kind, 2u);
  EXPECT_EQ(cls, 9u);
}

// A pack whose one record claims `length` bytes at offset 8, in a sparse file just long enough to hold them.
void writeSparsePack(const std::filesystem::path& path, uint32_t id, uint32_t length) {
  const Bytes head = tools::makeDataPack({}, 256);
  Bytes records = tools::makeDataPack({{id, Bytes(1)}}, 256);
  // The 9 bytes dropped are the 8-byte head and the one byte of data, which leaves the record with
  // its offset of 8 still correct.
  records.erase(records.begin(), records.begin() + 9);  // keep the one record
  // Both this call and the "r+b" mode need an existing file, so the caller creates an empty one
  // first.
  std::filesystem::resize_file(path, 0);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  // The sum is made in 64 bits because a length near 2^32 would wrap in 32. Extending the file
  // with ftruncate avoids writing gigabytes of filler.
  const uint64_t size = 8 + uint64_t(length) + records.size();
  ASSERT_EQ(ftruncate(fileno(f), off_t(size)), 0);
  Bytes first = head;
  first[4] = 1;  // one record
  std::fwrite(first.data(), 1, first.size(), f);
  // Bytes 8 to 11 of the record hold the length, low byte first; the packer wrote 1 there.
  records[8] = uint8_t(length), records[9] = uint8_t(length >> 8), records[10] = uint8_t(length >> 16),
  records[11] = uint8_t(length >> 24);
  fseeko(f, off_t(size - records.size()), SEEK_SET);
  std::fwrite(records.data(), 1, records.size(), f);
  std::fclose(f);
}

TEST_F(BitData, PartsTooLargeForTheCacheAreRefusedNotWrapped) {
  const struct {
    const char* name;
    uint32_t length;
  } cases[] = {
      {"length near 2^32 (the item size would wrap)", 0xFFFFFFF8u},
      {"length past the 32-bit item size with its header", 0xFFFFFFF5u},
      {"larger than the cache", 8u * 1024 * 1024},
  };
  // An item needs 12 bytes more than its part. In 32 bits, 0xFFFFFFF8 + 12 wraps to 4 and
  // 0xFFFFFFF5 + 12 to 1, so a check on the wrapped sum would accept a tiny item for a huge part.
  // The 8 MiB case does not wrap and fails on the cache size alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("g00000001.raw", "");
    writeSparsePack(dir.path() / "g00000001.raw", 0x51, c.length);
    write("dataliste.txt", "g########.raw 0 1\n");
    GLbitGenAddData("dataliste.txt");
    EXPECT_TRUE(GLbitGenDataList().empty());
    EXPECT_NE(log().find("pack "), std::string::npos);
    GLbitNoError = true;
    EXPECT_EQ(GLbitGet(0x51, 0, kBitAny, kBitAny), nullptr);
    GLbitGenRemoveData();
  }
  // A loose file larger than the cache is skipped the same way.
  write("huge_loose_name.dat", "");
  std::filesystem::resize_file(dir.path() / "huge_loose_name.dat", 8u * 1024 * 1024);
  write("dataliste.txt", "huge_loose_name.dat 7\n");
  GLbitGenAddData("dataliste.txt");
  EXPECT_TRUE(GLbitGenDataList().empty());
  EXPECT_NE(log().find("too large"), std::string::npos);
}

TEST_F(BitData, TheHeaderRule) {
  const std::string own = withHeader(4, 12, "texels");
  write("short.dat", own);                      // 8.3 name: its own header
  write("a_long_file_name.dat", "plain text");  // long name: a new header
  write("long_name_code.pcode", "code");        // never its own header
  write("x.pcode", "code");
  write("dataliste.txt",
        "short.dat 1\n"
        "a_long_file_name.dat 2\n"
        "long_name_code.pcode 3\n"
        "x.pcode 4\n");
  GLbitGenAddData("dataliste.txt");
  // The file's bytes must start the item directly; a second header in front would shift them by
  // 12.
  EXPECT_EQ(item(1).substr(0, own.size()), own);
  const std::string fresh = {12, 1, 11, char(255), 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(item(2), fresh + "plain text");
  EXPECT_EQ(item(3), fresh + "code");
  EXPECT_EQ(item(4), fresh + "code");
}

TEST_F(BitData, RequestsOutsideSubZeroAndLoadingAreNotServed) {
  write("a_long_file_name.dat", "text");
  write("dataliste.txt", "a_long_file_name.dat 7\n");
  GLbitGenAddData("dataliste.txt");
  GLbitNoError = true;
  // Loose files answer for sub 0 alone, unlike container entries, which serve other subs from the
  // same item.
  EXPECT_EQ(GLbitGet(7, 1, 1, 11), nullptr) << "sub 1";
  unsigned kind = 0, cls = 0;
  // A file without its own header reports kind 1 and class 11, the values its new header would
  // carry.
  EXPECT_TRUE(GLbitGetType(7, 0, &kind, &cls));
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(cls, 11u);
  EXPECT_EQ(GLmemFind(7, 0), nullptr) << "a type request leaves no item";
  ASSERT_NE(GLbitGet(7, 0, 1, 11), nullptr);
  EXPECT_NE(GLmemFind(7, 0), nullptr);
  GLbitGenRemoveData();
  EXPECT_EQ(GLmemFind(7, 0), nullptr) << "removing the list frees its items";
  EXPECT_EQ(GLbitGet(7, 0, 1, 11), nullptr);
}

TEST_F(BitData, AfterLoadCallsAreNotServed) {
  write("a_long_file_name.dat", "text");
  write("dataliste.txt", "a_long_file_name.dat 7\n");
  GLbitGenAddData("dataliste.txt");
  // The callback is passed as a plain function, so it cannot capture a local; the counter is
  // static and is reset in case the test runs more than once in a process.
  static int seen = 0;
  seen = 0;
  // A generator after this one sees the after-load call; the data generator ignores it (no second item).
  GLbitGenAdd(200000, [](TXbitPar* par) -> void* {
    if (par->mode == kBitModeAfterLoad) ++seen;
    return nullptr;
  });
  ASSERT_NE(GLbitGet(7, 0, 1, 11), nullptr);
  EXPECT_EQ(seen, 1);
}

TEST_F(BitData, VanishedOrShortFilesGiveNull) {
  write("gone_long_name.dat", "text");
  write("shrinks_long_name.dat", "longer text");
  write("tiny.dat", "short");  // own header, but shorter than one
  write("dataliste.txt", "gone_long_name.dat 1\nshrinks_long_name.dat 2\ntiny.dat 3\n");
  // The list is read while the files are intact and records 11 bytes for the shrinking file. That
  // file then holds 5, so the read falls short. tiny.dat also has 5 bytes, fewer than the 12 of
  // the header it is expected to bring.
  GLbitGenAddData("dataliste.txt");
  std::filesystem::remove(dir.path() / "gone_long_name.dat");
  write("shrinks_long_name.dat", "short");
  GLbitNoError = true;
  for (uint32_t id : {1u, 2u, 3u}) {
    EXPECT_EQ(GLbitGet(id, 0, 1, 11), nullptr) << id;
    // A failed read must also give back its item, or the next request would find unfilled memory
    // in the cache.
    EXPECT_EQ(GLmemFind(id, 0), nullptr) << id;
  }
  EXPECT_NE(log().find("missing"), std::string::npos);
  EXPECT_NE(log().find("shorter than its part"), std::string::npos);
  EXPECT_NE(log().find("shorter than its header"), std::string::npos);
}

}  // namespace
