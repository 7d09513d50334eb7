// BIT containers and entries under damage: every truncation and seeded random byte flips of valid stored
// entries and container files end in a clean error or a skipped file, in every display format.
#include <random>

#include "bit_fixture.h"

namespace {

using bittest::BitTest;
using bittest::bytesOf;
using tools::Bytes;

Bytes ramp(size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((i / 5) * 7);
  return out;
}

// Valid stored entries of every method, with images and textures so the conversions are reached.
std::vector<Bytes> validEntries() {
  std::vector<Bytes> out;
  Bytes texels = ramp(64);
  texels[5] = texels[6] = texels[7] = 0;
  for (uint8_t m = 0; m <= 4; ++m) {
    out.push_back(
        tools::buildImage({.cls = 2, .width = 8, .height = 8, .texels = texels, .colourIndex = 0, .method = m}));
    out.push_back(
        tools::buildImage({.cls = 3, .width = 8, .height = 8, .texels = texels, .colourIndex = 1, .method = m}));
    out.push_back(tools::buildTexture(
        {.width = 8, .height = 4, .levels = 3, .texels = ramp(32), .given = {}, .colourIndex = 1, .method = m}));
  }
  out.push_back(tools::buildSample({.rate = 11025, .pcm8 = {1, 2, 3, 3, 3, 3}, .pcm16 = {}, .method = 1}));
  tools::BackRefStream s;
  s.literal(bytesOf("abcdefgh")).copy(8, 8).run(0, 20).copy(3, 4);
  out.push_back(tools::makeStoredEntry(2, 1, 11, 255, bytesOf("pre"), s.bytes(), s.unpackedSize()));
  out.push_back(tools::makeStoredEntry(3, 1, 11, 255, {}, s.bytes(), s.unpackedSize()));
  return out;
}

class BitDamage : public BitTest {
 protected:
  void SetUp() override {
    BitTest::SetUp();
    Bytes rgb(768);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
    Bytes lookup(768);
    for (size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint8_t>(i);
    write("colours.bit", tools::writeReleaseBit({{0x900, 0, tools::buildColourLookup(lookup, {rgb, rgb}), {}},
                                                 {tools::colourTableId(0), 0, tools::buildColourTable(rgb), {}},
                                                 {tools::colourTableId(1), 0, tools::buildColourTable(rgb), {}}}));
    GLbitFilePath("colours.bit");
    GLbitNoError = true;
  }
  // Runs fn under the three display formats.
  template <class Fn>
  void inEveryFormat(Fn fn) {
    GLbitSetFormat();
    fn();
    GLbitSetFormat(0x900u);
    fn();
    GLbitSetFormat(0xF800u, 0x07E0u, 0x001Fu);
    fn();
  }
};

void tryEntry(const Bytes& stored) {
  GLmemFree(0x77, 0);
  void* p = GLbitMakeEntry(0x77, 0, stored.data(), stored.size());
  if (p) {
    EXPECT_GT(GLmemLength(p), 0u);
  }
}

TEST_F(BitDamage, TruncatedAndFlippedEntriesGiveNullOrAnEntry) {
  std::mt19937 random(1234);
  const auto entries = validEntries();
  inEveryFormat([&] {
    for (const Bytes& valid : entries) {
      Bytes copy = valid;
      ASSERT_NE(GLbitMakeEntry(0x77, 0, copy.data(), copy.size()), nullptr);
      GLmemFree(0x77, 0);
      for (size_t n = 0; n < valid.size(); ++n) tryEntry(Bytes(valid.begin(), valid.begin() + n));
      for (int round = 0; round < 60; ++round) {
        Bytes bad = valid;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) bad[random() % bad.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        tryEntry(bad);
      }
    }
  });
}

TEST_F(BitDamage, TruncatedAndFlippedContainersAreSkippedOrServedSafely) {
  std::mt19937 random(99);
  std::vector<tools::BitEntry> entries;
  uint32_t id = 0x100;
  for (const Bytes& stored : validEntries()) entries.push_back({id++, 0, stored, "entry" + std::to_string(id)});
  const Bytes files[] = {tools::writeReleaseBit(entries),
                         tools::writeDevBitFixture(entries, {.slots = 40, .pageSize = 32, .pages = 0})};
  // Each probe gets a new file: rewriting one in place makes the file system flush on every close.
  int serial = 0;
  auto probe = [&](const Bytes& bytes) {
    const std::string name = "t" + std::to_string(serial++) + ".bit";
    write(name, bytes);
    GLbitFilePath(name.c_str());
    unsigned found = 0;
    for (int i = 0; GLbitEnum(i, found); ++i) {
      GLbitGet(found, 0, kBitAny, kBitAny);
      GLbitGetType(found, 0, nullptr, nullptr);
    }
    try {
      GLbitSeek("entry260", 1, found);
      GLbitSeek(0x101u);
    } catch (const testsupport::CrashError& e) {
      EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos);
    }
    GLbitFileRemove(1);
    std::filesystem::remove(dir.path() / name);
    GLmemFree(0x100, 0, 0x200, 0, ~0u, ~0u);
  };
  // Cuts through the header, the table and the name list; the entries' own damage is covered above.
  for (const Bytes& valid : files)
    for (size_t n = 0; n < valid.size(); n += n < 22 + 17 * 40 ? 3 : 1 + n / 8)
      probe(Bytes(valid.begin(), valid.begin() + n));
  inEveryFormat([&] {
    for (const Bytes& valid : files) {
      for (int round = 0; round < 25; ++round) {
        Bytes bad = valid;
        // Flips in the header and table more often than in the data.
        const size_t hot = std::min<size_t>(bad.size(), 22 + 17 * 40);
        for (int f = 0; f < 3; ++f) {
          const size_t at = random() % 2 ? random() % hot : random() % bad.size();
          bad[at] ^= static_cast<uint8_t>(1 + random() % 255);
        }
        probe(bad);
      }
    }
  });
}

}  // namespace
