// Loading levels through the memory cache: builder levels served by the test generator or read from a
// container file pass the validation pass on their way in, load and unload keep the cache locks balanced,
// and the lightmap generator makes textures only for a current level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/level/lev1_bit.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace {

// The entity entry's id is the level id plus a fixed offset. A message about the level entry
// therefore names 00005000, and one about the entity entry names 00005100.
constexpr uint32_t kLoadLevel = 0x00005000;
constexpr uint32_t kEntities = kLoadLevel + kLev1EntityIdOffset;

// Swallows the log output of the code under test, so only gtest's own messages are printed.
void quietLog(const char*, ...) {}

class Lev1Load : public ::testing::Test {
 protected:
  // Turns a fatal error into a thrown CrashError that crashOf can catch, so a test can compare the
  // message and carry on.
  testsupport::ThrowingCrashHook crash;
  // Initialised when the fixture is constructed, before SetUp replaces D_safelog, so it holds the
  // logger that TearDown must put back.
  void (*previousLog)(const char*, ...) = D_safelog;

  // Each test starts with its own 8 MiB cache, so lock counts and cached entries cannot carry over
  // from another test.
  void SetUp() override {
    D_safelog = quietLog;
    GLmemInit(8 * 1024 * 1024);
    GLlev1Init();
  }
  // Runs in the reverse order of SetUp. The log pointer is restored last, so the exit calls still
  // log to the quiet function.
  void TearDown() override {
    GLbitExit();
    GLmemExit();
    D_safelog = previousLog;
  }

  // Lock and hard-lock counts of the cache item under (id, 0); -1 when absent.
  static int locks(uint32_t id) {
    // One ordinary lock gives 1 and one hard lock gives 100, so a comparison with 1 also shows
    // that no hard lock is held. A result of 0 means cached but unlocked, which differs from the
    // -1 for an item that is not in the cache.
    for (const TXmemNodeInfo& n : GLmemNodes())
      if (n.used && n.size && n.id == id && n.sub == 0) return n.lock + 100 * n.hardLock;
    return -1;
  }
  // Gives the crash message, or an empty string when fn returns normally. Only CrashError is
  // caught, so any other exception still fails the test.
  static std::string crashOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const testsupport::CrashError& e) {
      return e.what();
    }
    return "";
  }
};

template <class T>
T read(const void* entry, size_t at) {
  T v;
  // Copies the bytes instead of casting the pointer, because many fields read here are unaligned,
  // such as the 32-bit one at byte 12 + 6 = 18.
  std::memcpy(&v, static_cast<const uint8_t*>(entry) + at, sizeof v);
  return v;
}

TEST_F(Lev1Load, FixturesLoadThroughTheCacheAndLockBothEntries) {
  const struct {
    const char* name;
    tools::Lev1Builder (*make)();
    int rooms;
  } cases[] = {
      {"one room", tools::lev1OneRoom, 1},  {"three in a row", tools::lev1ThreeInARow, 3},
      {"L shape", tools::lev1LShape, 3},    {"door", tools::lev1WithDoor, 2},
      {"mirror", tools::lev1WithMirror, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::Lev1Output out = c.make().build();
    // Must outlive the load below, since destroying this object withdraws the entries it serves.
    const tools::Lev1TestEntries served(kLoadLevel, out);
    TXlev1Loaded loaded;
    ASSERT_EQ(crashOf([&] { GLlev1Load(kLoadLevel, kEntities, loaded); }), "");
    EXPECT_EQ(pLoaded, &loaded);
    EXPECT_EQ(GLlev1LoadedBit, kLoadLevel);
    EXPECT_EQ(loaded.levelEntry, GLmemFind(kLoadLevel, 0));
    EXPECT_EQ(loaded.entityEntry, GLmemFind(kEntities, 0));
    EXPECT_EQ(loaded.level.header().roomBlocks, c.rooms);
    EXPECT_EQ(loaded.infos.size(), size_t(loaded.level.header().entitySlots));
    EXPECT_EQ(GLlev1EntityCount(loaded.entities), loaded.level.header().entitySlots);
    // This point lies inside the first room of every fixture in the table, so the lookup must give
    // block 0.
    EXPECT_EQ(GLlev1FindBlock(loaded, {128, -64, 128}), 0);
    EXPECT_EQ(locks(kLoadLevel), 1);
    EXPECT_EQ(locks(kEntities), 1);
    // Unload drops the locks but leaves both entries cached. Without the two frees after it, the
    // next round would find the previous fixture's level under the same id.
    GLlev1Unload(loaded);
    GLmemFree(kLoadLevel, 0);  // the next fixture is served afresh under the same ids
    GLmemFree(kEntities, 0);
  }
}

TEST_F(Lev1Load, UnloadReleasesBothLocks) {
  const tools::Lev1TestEntries served(kLoadLevel, tools::lev1ThreeInARow().build());
  TXlev1Loaded loaded;
  GLlev1Load(kLoadLevel, kEntities, loaded);
  GLlev1Unload(loaded);
  // Zero rather than -1: the entries stay in the cache after an unload and only become free to be
  // evicted.
  EXPECT_EQ(locks(kLoadLevel), 0);
  EXPECT_EQ(locks(kEntities), 0);
  EXPECT_EQ(pLoaded, nullptr);
  EXPECT_EQ(loaded.levelEntry, nullptr);
  EXPECT_EQ(loaded.entityEntry, nullptr);
  EXPECT_TRUE(loaded.infos.empty());
  GLmemFlush();  // nothing holds them any more
  EXPECT_EQ(GLmemFind(kLoadLevel, 0), nullptr);
  EXPECT_EQ(GLmemFind(kEntities, 0), nullptr);
  // A record that goes away while loaded is unloaded, so the cache keeps no lock on a dead variable.
  {
    // The flush above emptied the cache, so this load fetches both entries again from the
    // generator, which is still in scope. No explicit unload follows; the end of the block has to
    // do it.
    TXlev1Loaded scoped;
    GLlev1Load(kLoadLevel, kEntities, scoped);
    EXPECT_EQ(locks(kLoadLevel), 1);
  }
  EXPECT_EQ(locks(kLoadLevel), 0);
  EXPECT_EQ(locks(kEntities), 0);
  EXPECT_EQ(pLoaded, nullptr);
}

TEST_F(Lev1Load, ALoadedLevelFreedFromTheCacheIsNeverReadThroughItsViews) {
  const tools::Lev1TestEntries served(kLoadLevel, tools::lev1ThreeInARow().build());
  TXlev1Loaded loaded;
  GLlev1Load(kLoadLevel, kEntities, loaded);
  // Address and length are noted before the free, because the free sets the record's pointers to
  // null.
  void* const levelAt = loaded.levelEntry;
  const unsigned levelBytes = GLmemLength(levelAt);
  GLmemFree(kLoadLevel, 0, kEntities, 0, ~0u, ~0u);  // a masked free takes locked items too
  // The record was never unloaded here. Freeing the items is enough to clear its entry pointers,
  // so it cannot keep pointing at reused memory.
  EXPECT_EQ(loaded.levelEntry, nullptr);
  EXPECT_EQ(loaded.entityEntry, nullptr);
  void* other = GLmemAlloc(levelBytes, 0x7777, 0);  // another item in the same space
  // Fatal on purpose: if the new item landed elsewhere, the fill below would not overwrite the old
  // level bytes and the remaining checks would prove nothing.
  ASSERT_EQ(other, levelAt);
  std::memset(other, 0xAB, levelBytes);
  EXPECT_FALSE(loaded.level.valid());
  EXPECT_FALSE(loaded.entities.valid());
  // A block lookup on a record whose level is gone answers -1, the value for no block, while
  // direct access through the views below is a fatal error.
  EXPECT_EQ(GLlev1FindBlock(loaded, {128, -64, 128}), -1);
  EXPECT_NE(crashOf([&] { (void)loaded.level.blocks(); }).find("left the cache"), std::string::npos);
  EXPECT_NE(crashOf([&] { (void)loaded.entities.count(); }).find("left the cache"), std::string::npos);
  // Unloading must still work when both items are already gone, and must still clear pLoaded.
  GLlev1Unload(loaded);
  EXPECT_EQ(pLoaded, nullptr);
}

TEST_F(Lev1Load, LoadOverALoadedRecordUnloadsItFirst) {
  constexpr uint32_t kOther = 0x00006000;
  const tools::Lev1TestEntries a(kLoadLevel, tools::lev1OneRoom().build());
  const tools::Lev1TestEntries b(kOther, tools::lev1ThreeInARow().build());
  TXlev1Loaded loaded;
  GLlev1Load(kLoadLevel, kEntities, loaded);
  // A leftover value that the next load has to reset to 0, which shows that the record is cleared
  // and not merely pointed at the level again.
  loaded.movedCount = 3;
  GLlev1Load(kLoadLevel, kEntities, loaded);  // the same level again: still one lock each
  // If the second load took its locks without first releasing the old ones, the count here would
  // be 2.
  EXPECT_EQ(locks(kLoadLevel), 1);
  EXPECT_EQ(locks(kEntities), 1);
  EXPECT_EQ(loaded.movedCount, 0);
  GLlev1Load(kOther, kOther + kLev1EntityIdOffset, loaded);
  // The first level is still cached but no longer locked; the locks have moved to the other level
  // and its entities.
  EXPECT_EQ(locks(kLoadLevel), 0);
  EXPECT_EQ(locks(kEntities), 0);
  EXPECT_EQ(locks(kOther), 1);
  EXPECT_EQ(locks(kOther + kLev1EntityIdOffset), 1);
  EXPECT_EQ(loaded.level.header().roomBlocks, 3);
  EXPECT_EQ(GLlev1LoadedBit, kOther);
}

// The same corrupt level is rejected with the same words whether the test generator serves it or a
// container file holds it: the validation pass runs on every way into the cache.
TEST_F(Lev1Load, ValidationRunsAsForFiles) {
  const tools::Lev1Output good = tools::lev1ThreeInARow().build();
  auto setI32 = [](std::vector<uint8_t>& b, size_t pos, int32_t value) { std::memcpy(b.data() + pos, &value, 4); };
  // Reads a section's start from the table of 32-bit offsets at byte 52, so section 3 would have
  // its offset at byte 64. It reads the intact level, so the result does not depend on what a case
  // has already changed.
  auto sectionAt = [&](int section) {
    uint32_t off;
    std::memcpy(&off, good.level.data() + 52 + 4 * section, 4);
    return size_t(off);
  };
  const struct {
    const char* name;
    // Each case damages one thing. Polygon 4 begins 4 * 20 = 80 bytes into its section and its
    // plane index sits 12 bytes further, at 92. Portal 1 begins at byte 12 and its target sits at
    // 16; 42 is far beyond the three rooms.
    std::function<void(tools::Lev1Output&)> corrupt;
    // Every one of these must occur somewhere in the crash message, so a case checks which entry
    // and element are blamed, not just that loading failed.
    std::vector<const char*> words;
  } cases[] = {
      {"truncated level", [](auto& o) { o.level.resize(100); }, {"00005000", "truncated entry"}},
      {"polygon plane",
       [&](auto& o) { setI32(o.level, sectionAt(kLev1Polygons) + 4 * 20 + 12, 99999); },
       {"00005000", "polygon 4", "plane out of range", "99999"}},
      {"portal target",
       [&](auto& o) { setI32(o.level, sectionAt(kLev1Portals) + 12 + 4, 42); },
       {"00005000", "portal 1", "target out of range"}},
      {"unterminated property", [](auto& o) { o.entities.back() = 'x'; }, {"00005100", "unterminated"}},
      {"version 19", [](auto& o) { o.level[0] = 19; }, {"Falsche Level-Versionsnummer (19 statt 20)"}},
  };
  testsupport::TempDir dir;
  // Declared after dir and so destroyed before it: the working directory is left before the
  // temporary directory goes away.
  testsupport::ScopedWorkingDir cwd(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the damage of one case never reaches the next.
    tools::Lev1Output bad = good;
    c.corrupt(bad);
    std::string fromGenerator, fromFile;
    {
      // The inner block ends the generator's entries before the file is opened. Otherwise the
      // second load might be answered by the generator and the comparison would show nothing.
      const tools::Lev1TestEntries served(kLoadLevel, bad);
      TXlev1Loaded loaded;
      fromGenerator = crashOf([&] { GLlev1Load(kLoadLevel, kEntities, loaded); });
      EXPECT_EQ(pLoaded, nullptr);
    }
    // Empties the cache between the two attempts, so the load from the file cannot pick up
    // anything left by the failed one.
    GLmemReInit();
    ASSERT_TRUE(
        tools::writeFile("level.bit", tools::writeReleaseBit(tools::lev1BitEntries(bad, kLoadLevel, 1, "x.txt"))));
    GLbitFilePath("level.bit");
    {
      TXlev1Loaded loaded;
      fromFile = crashOf([&] { GLlev1Load(kLoadLevel, kEntities, loaded); });
    }
    GLbitFileRemove(0);
    GLmemReInit();
    for (const char* w : c.words)
      EXPECT_NE(fromGenerator.find(w), std::string::npos) << fromGenerator << " lacks " << w;
    // Compares the whole text, so the word checks above need to run on one of the two messages
    // only.
    EXPECT_EQ(fromFile, fromGenerator);
  }
  // The untouched level loads from the file as it does from the generator.
  ASSERT_TRUE(
      tools::writeFile("level.bit", tools::writeReleaseBit(tools::lev1BitEntries(good, kLoadLevel, 1, "x.txt"))));
  GLbitFilePath("level.bit");
  TXlev1Loaded loaded;
  EXPECT_EQ(crashOf([&] { GLlev1Load(kLoadLevel, kEntities, loaded); }), "");
  EXPECT_EQ(loaded.level.header().roomBlocks, 3);
}

TEST_F(Lev1Load, EntriesOfTheWrongKindOrMissingAreFatal) {
  const tools::Lev1Output out = tools::lev1OneRoom().build();
  {
    tools::Lev1TestEntries served(kLoadLevel, out);
    // Only the kind differs from a proper level entry: 1 instead of 10, with the same class 18 and
    // the same bytes. The loader has to check the kind itself rather than rely on the content.
    served.add(kLoadLevel, 1, 18, out.level);  // a level under the wrong kind never met the validation pass
    TXlev1Loaded loaded;
    const std::string message = crashOf([&] { GLlev1Load(kLoadLevel, kEntities, loaded); });
    EXPECT_NE(message.find("00005000 has kind 1 class 18, not 10/18"), std::string::npos) << message;
  }
  // With the generator's entries gone and the cache empty, nothing can supply the id, so the next
  // load must report it as not found.
  GLmemReInit();
  TXlev1Loaded loaded;
  const std::string message = crashOf([&] { GLlev1Load(kLoadLevel, kEntities, loaded); });
  EXPECT_NE(message.find("not found"), std::string::npos) << message;
  EXPECT_EQ(pLoaded, nullptr);
}

class Lev1Lightmaps : public Lev1Load {
 protected:
  tools::Lev1Output out = baked();
  // Built from out, so it must stay declared after it. Both members are constructed before SetUp
  // runs and destroyed after TearDown, so they exist for the whole life of the cache.
  tools::Lev1TestEntries served{kLoadLevel, out};

  static tools::Lev1Output baked() {
    tools::Lev1Builder builder = tools::lev1ThreeInARow();
    builder.bakeLightmaps(0xC0000100, false);
    return builder.build();
  }
  // A lightmap id with the given layer count in its raw entry.
  const tools::Lev1Lightmap& lightmapWithLayers(int n) const {
    // A raw entry holds width and height as 16-bit values at bytes 0 and 2, the layer count at
    // byte 4, and its texels from byte 5.
    for (const tools::Lev1Lightmap& lm : out.lightmaps)
      if (lm.raw[4] == n) return lm;
    // Marks the test as failed but still returns an element, because the function has to return a
    // valid reference.
    ADD_FAILURE() << "no lightmap with " << n << " layers";
    return out.lightmaps[0];
  }
};

TEST_F(Lev1Lightmaps, LayeredTexturesCarryStampsFlagsAndTexelOffset) {
  TXlev1Loaded loaded;
  GLlev1Load(kLoadLevel, kEntities, loaded);
  // Set before the texture is first requested, because the stamp 7 is copied into the texture when
  // it is made. The index 3 is the layer number expected in the texture below.
  loaded.layers[3] = {1, 1, 1, 7};
  const tools::Lev1Lightmap& lm = lightmapWithLayers(1);
  unsigned kind = 0, cls = 0;
  EXPECT_TRUE(GLbitExist(lm.id, 0));
  EXPECT_TRUE(GLbitGetType(lm.id, 0, &kind, &cls));
  EXPECT_EQ(kind, 4u);
  EXPECT_EQ(cls, 12u);
  const void* tex = GLbitGet(lm.id, 0, 4, 12);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(GLmemFind(lm.id, 0), tex);
  const uint16_t w = read<uint16_t>(lm.raw.data(), 0), h = read<uint16_t>(lm.raw.data(), 2);
  const uint8_t header[4] = {12, 4, 12, 255};
  EXPECT_EQ(std::memcmp(tex, header, 4), 0);
  EXPECT_EQ(read<uint8_t>(tex, 8), 2);
  EXPECT_EQ(read<uint16_t>(tex, 12), w);
  EXPECT_EQ(read<uint16_t>(tex, 14), h);
  // The same flags as an unlayered texture, 0x20000, with the bit 0x10000000 added for layers.
  EXPECT_EQ(read<uint32_t>(tex, 12 + 6), 0x10020000u);
  // The offset counts from byte 12 of the entry, where the texture begins. The unlayered header
  // takes 14 bytes, the layer count adds 4, and each layer adds 8 for its number and stamp. One
  // layer gives 26.
  EXPECT_EQ(read<uint32_t>(tex, 12 + 10), 18u + 8 * 1);
  EXPECT_EQ(read<uint32_t>(tex, 12 + 14), 1u);
  EXPECT_EQ(read<uint32_t>(tex, 12 + 18), 3u);  // layer number
  EXPECT_EQ(read<uint32_t>(tex, 12 + 22), 7u);  // its stamp when made
  // Two bytes per texel follow the headers: a 16 x 16 lightmap with one layer would take 12 + 26 +
  // 512 = 550 bytes.
  EXPECT_EQ(GLmemLength(tex), 12u + 26 + 2u * w * h);
  for (size_t t = 0; t < size_t(w) * h; ++t) EXPECT_TRUE(read<uint16_t>(tex, 12 + 26 + 2 * t) & 0x8000) << t;
  EXPECT_EQ(GLbitGet(lm.id, 0, 4, 12), tex);  // cached: made once
}

TEST_F(Lev1Lightmaps, UnlayeredTexturesCopyTheirTexels) {
  TXlev1Loaded loaded;
  GLlev1Load(kLoadLevel, kEntities, loaded);
  const tools::Lev1Lightmap& lm = lightmapWithLayers(0);
  const void* tex = GLbitGet(lm.id, 0, 4, 12);
  const uint16_t w = read<uint16_t>(lm.raw.data(), 0), h = read<uint16_t>(lm.raw.data(), 2);
  EXPECT_EQ(read<uint32_t>(tex, 12 + 6), 0x20000u);
  EXPECT_EQ(read<uint32_t>(tex, 12 + 10), 14u);
  // Without layers the texels are taken over byte for byte, from byte 5 of the raw entry to byte
  // 14 of the texture.
  EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(tex) + 12 + 14, lm.raw.data() + 5, 2u * w * h), 0);
}

TEST_F(Lev1Lightmaps, NoneWithoutACurrentLevel) {
  const uint32_t id = out.lightmaps[0].id;
  // True if either query admits the id, so a false result requires both to refuse it.
  auto offered = [&] {
    unsigned kind = 0;
    return GLbitExist(id, 0) || GLbitGetType(id, 0, &kind, nullptr);
  };
  EXPECT_FALSE(offered());
  // While this flag is set, a missing entry gives null. It is cleared again at once, because the
  // last part of the test expects the substitute texture instead.
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(id, 0, 4, 12), nullptr);
  GLbitNoError = false;
  {
    TXlev1Loaded loaded;
    GLlev1Load(kLoadLevel, kEntities, loaded);
    EXPECT_TRUE(offered());
    GLlev1Unload(loaded);
  }
  EXPECT_FALSE(offered());
  // Without a level the id resolves like any missing texture: the 16 x 16 substitute.
  const void* tex = GLbitGet(id, 0, 4, 12);
  EXPECT_EQ(read<uint16_t>(tex, 12), 16);
  EXPECT_EQ(read<uint32_t>(tex, 12 + 6), 0u);
}

TEST_F(Lev1Lightmaps, OnlyItsIdRangeAndSubZeroWithARawEntry) {
  TXlev1Loaded loaded;
  GLlev1Load(kLoadLevel, kEntities, loaded);
  const uint32_t id = out.lightmaps[0].id;
  EXPECT_TRUE(GLbitExist(id, 0));
  // A lightmap exists under sub-number 0 only, even for an id that has a raw entry.
  EXPECT_FALSE(GLbitExist(id, 1));
  EXPECT_FALSE(GLbitExist(0xC4000000u, 0));                  // past the range
  EXPECT_FALSE(GLbitExist(0xC3FFFFFFu, 0));                  // in range, but no raw entry
  const void* substitute = GLbitGet(0xC3FFFFFFu, 0, 4, 12);  // so it becomes the substitute texture
  // The substitute is cached under the id that was asked for, not under one of its own.
  EXPECT_EQ(substitute, GLmemFind(0xC3FFFFFFu, 0));
  EXPECT_EQ(read<uint16_t>(substitute, 12), 16);
}

TEST_F(Lev1Lightmaps, ShortRawEntryThroughTheGeneratorIsFatalNamingItsId) {
  const tools::Lev1Lightmap& lm = lightmapWithLayers(1);
  std::vector<uint8_t> raw = lm.raw;
  // One byte short is enough: the size computed from width, height and layer count no longer fits
  // the entry.
  raw.pop_back();
  tools::Lev1TestEntries damaged(kLoadLevel, out);
  damaged.add(lm.id + kLev1LightmapRawOffset, 1, 11, raw);
  TXlev1Loaded loaded;
  // Loading succeeds despite the damage, because the raw entry is only checked when its texture is
  // made.
  GLlev1Load(kLoadLevel, kEntities, loaded);
  char rawId[16];
  // Formatted as eight lower-case hex digits to match the message, which must name the raw entry
  // and not the texture id that was requested.
  std::snprintf(rawId, sizeof rawId, "%08x", lm.id + kLev1LightmapRawOffset);
  const std::string message = crashOf([&] { GLbitGet(lm.id, 0, 4, 12); });
  EXPECT_NE(message.find(rawId), std::string::npos) << message;
  EXPECT_NE(message.find("shorter than w, h, n say"), std::string::npos) << message;
  // A hard lock left behind would give 100 here. Zero also shows that the raw entry itself is
  // still cached.
  EXPECT_EQ(locks(lm.id + kLev1LightmapRawOffset), 0);  // the hard lock is released on the way out
}

}  // namespace
