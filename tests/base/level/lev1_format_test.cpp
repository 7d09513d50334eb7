// Level format: builder fixtures pass the validation pass and the builder checks, corrupt entries are
// rejected with a message naming the fault, and the queries over validated levels.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "level/xlev1_format.h"
#include "level/xlev1_lightmap.h"
#include "level/xlev1_load.h"
#include "support/crash_hook.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_info.h"

namespace {

// The entity entry belonging to a level has the level's id plus 256, here 0x00001100. The messages
// are searched for both numbers in this eight-digit form.
constexpr uint32_t kFormatLevelId = 0x00001000;

// An entry kept 4-byte aligned, as the memory cache hands it out.
struct Entry {
  std::vector<uint32_t> words;
  // The true byte length, kept because the storage is rounded up to whole words: 101 bytes take 26
  // words, but span still reports 101. The truncation cases depend on that.
  size_t size = 0;
  explicit Entry(const std::vector<uint8_t>& bytes) : words((bytes.size() + 3) / 4), size(bytes.size()) {
    std::memcpy(words.data(), bytes.data(), bytes.size());
  }
  std::span<uint8_t> span() { return {reinterpret_cast<uint8_t*>(words.data()), size}; }
};

struct Built {
  tools::Lev1Output out;
  Entry level;
  CXlev1View view;
  explicit Built(tools::Lev1Builder b) : Built(b.build()) {}
  explicit Built(tools::Lev1Output o) : out(std::move(o)), level(out.level), view(level.span()) {}
  CXlev1EntityView entities() const { return CXlev1EntityView(out.entities); }
};

// The three-room level, built once: corruption cases each take a fresh copy.
const tools::Lev1Output& threeRooms() {
  // Built at the first call and shared afterwards. Tests copy it into a Built or a byte vector
  // before changing anything.
  static const tools::Lev1Output out = tools::lev1ThreeInARow().build();
  return out;
}

// Runs fn with a hook that turns a fatal error into an exception, and returns its text. An empty
// string means that fn came through without a fatal error, which is what the passing cases compare
// with.
std::string levelCrashOf(const std::function<void()>& fn) {
  testsupport::ThrowingCrashHook hook;
  try {
    fn();
  } catch (const testsupport::CrashError& e) {
    return e.what();
  }
  return "";
}

TEST(Lev1Fixtures, PassValidationAndBuilderChecks) {
  const struct {
    const char* name;
    tools::Lev1Builder (*make)();
    // An opening between two rooms counts as two portals, one from each side: three rooms in a row
    // have two openings and so 4 portals. The mirror has a single portal that leads back to its
    // own room.
    int rooms, portals;
  } cases[] = {
      {"one room", tools::lev1OneRoom, 1, 0},  {"three in a row", tools::lev1ThreeInARow, 3, 4},
      {"L shape", tools::lev1LShape, 3, 4},    {"door", tools::lev1WithDoor, 2, 2},
      {"mirror", tools::lev1WithMirror, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Built b(c.make());
    EXPECT_EQ(levelCrashOf([&] { GLlev1Validate(kFormatLevelId, b.out.level); }), "");
    // The entity entry is checked against the level's view, since its geometry numbers have to
    // agree with the entity-to-block table stored there.
    EXPECT_EQ(levelCrashOf([&] { GLlev1ValidateEntities(kFormatLevelId + 256, b.out.entities, b.view); }), "");
    EXPECT_EQ(b.view.header().roomBlocks, c.rooms);
    EXPECT_EQ(b.view.portals().size(), uint32_t(c.portals));
    for (const std::string& p : tools::lev1Check(b.view)) ADD_FAILURE() << p;
  }
}

TEST(Lev1Fixtures, RoomsAreFoundByTheirPoints) {
  Built b(tools::lev1ThreeInARow());
  // The rooms follow each other along x, each 256 wide, so the points tried are the middles at
  // 128, 384 and 640.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(GLlev1FindBlockRaw(b.view, {128.0f + 256 * r, -64, 128}), r);
  EXPECT_EQ(GLlev1FindBlockRaw(b.view, {-1, -64, 128}), -1);  // outside the level box
  EXPECT_EQ(GLlev1SeekRoom(b.view, GLcrc32("room1_0")), 1);
  EXPECT_EQ(GLlev1SeekRoom(b.view, GLcrc32("func_plat")), -1);  // entity blocks are not rooms
  // A point up to 0.001 outside a bounding plane still counts as inside the block.
  EXPECT_TRUE(GLlev1BlockContains(b.view, 0, {256.0005f, -64, 128}));
  EXPECT_FALSE(GLlev1BlockContains(b.view, 0, {256.01f, -64, 128}));
  EXPECT_EQ(GLlev1FindBlockRaw(b.view, {256.0f, -64, 128}), 0);  // the shared face: the first listed block
}

// The builder checks find faults the validation pass lets through.
TEST(Lev1Check, FindsBrokenBuilderInvariants) {
  const struct {
    const char* name;
    std::function<void(const CXlev1View&)> corrupt;
    const char* words;
  } cases[] = {
      {"winding",
       [](const CXlev1View& v) {
         // Exchanging the first two corners turns the order of the polygon's outline against its
         // plane normal, while each index stays in range.
         const TXlev1Polygon& p = v.polygons()[0];
         std::swap(v.texVertices()[p.firstTexVertex].vertex, v.texVertices()[p.firstTexVertex + 1].vertex);
       },
       "drawn polygon 0: winds against its plane"},
      {"vertex off its plane", [](const CXlev1View& v) { v.vertices()[v.texVertices()[0].vertex].y += 3; },
       "off its plane"},
      {"portal facing into its block",
       [](const CXlev1View& v) {
         // Negating both the normal and d describes the same plane facing the other way. The
         // polygon still lies on it, and the direction alone is wrong.
         TXlev1Border& plane = v.planes()[v.polygons()[v.portals()[0].polygon].plane];
         for (float& n : plane.normal) n = -n;
         plane.d = -plane.d;
       },
       "does not face out of the block"},
      {"octree leaf without its block",
       [](const CXlev1View& v) {
         // With no blocks listed in the leaves, a search by point ends in a leaf that has nothing
         // to try.
         for (TXlev1Leaf& leaf : v.leaves()) leaf.blockCount = 0;
       },
       "the octree finds no block"},
  };
  for (const auto& c : cases) {
    Built b(threeRooms());
    c.corrupt(b.view);
    // One damaged value can lead to several findings, so they are joined and searched together for
    // the expected one.
    std::string all;
    for (const std::string& p : tools::lev1Check(b.view)) all += p + "\n";
    EXPECT_NE(all.find(c.words), std::string::npos) << c.name << ":\n" << all;
  }
}

TEST(Lev1Fixtures, EmptyOctreeCellGivesNoBlockButMovedBlocksAreTried) {
  Built b(tools::lev1LShape());
  const CXvec3 corner{384, -64, 384};  // inside the level box, no room there
  EXPECT_EQ(GLlev1FindLeaf(b.view, corner), -1);
  EXPECT_EQ(GLlev1FindBlockRaw(b.view, corner), -1);
  TXlev1Loaded loaded;
  loaded.level = b.view;
  // A block whose bounding planes moved over the point is found through the moved-block list.
  TXlev1Block& room = b.view.blocks()[1];
  for (TXlev1Border& p : b.view.blockPlanes(room))
    if (p.normal[2] > 0.5f) p.d -= 256;
  // The octree still describes the old shape, so moving the planes is not enough. The block has to
  // be put on the moved list before a search tries it outside its leaves.
  EXPECT_EQ(GLlev1FindBlock(loaded, corner), -1);
  EXPECT_TRUE(loaded.addMovedBlock(1));
  EXPECT_EQ(GLlev1FindBlock(loaded, corner), 1);
}

TEST(Lev1Loaded, MovedBlockListRefusesASeventeenthBlock) {
  TXlev1Loaded loaded;
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(loaded.addMovedBlock(i));
  // A block that is already listed reports success without taking another slot, which is why the
  // count remains 16 after this call and the refused one.
  EXPECT_TRUE(loaded.addMovedBlock(3));  // already listed
  EXPECT_FALSE(loaded.addMovedBlock(16));
  EXPECT_EQ(loaded.movedCount, 16);
}

TEST(Lev1Fixtures, DoorAndMirrorPortals) {
  Built door(tools::lev1WithDoor());
  // Both directions of the doorway name entity 0 as their door, so the opening is tied to the same
  // entity from either room.
  for (const TXlev1Portal& p : door.view.portals()) EXPECT_EQ(p.door, 0);
  EXPECT_EQ(door.view.entityBlocks()[0], 2);  // the door's geometry block follows the rooms
  EXPECT_EQ(door.entities().record(0).geometry, 1u);
  Built mirror(tools::lev1WithMirror());
  const TXlev1Portal& m = mirror.view.portals()[0];
  // The mirror's portal targets the room it hangs in, so a target equal to the portal's own block
  // is valid data.
  EXPECT_EQ(m.target, 0);
  EXPECT_GE(mirror.view.planes()[mirror.view.polygons()[m.polygon].plane].material, 0);
}

TEST(Lev1Fixtures, FogWithEqualStartAndEndStaysFinite) {
  Built b(tools::lev1ThreeInARow());
  ASSERT_EQ(b.view.media().size(), 1u);
  // Equal start and end leave a fog range of 0, and a plain division by it would store an infinite
  // scale.
  EXPECT_TRUE(std::isfinite(b.view.media()[0].fog.scale));
}

TEST(Lev1Fixtures, LightsOfALeafAndStyles) {
  Built b(tools::lev1ThreeInARow());
  const int leaf = GLlev1FindLeaf(b.view, {384, -64, 128});
  ASSERT_GE(leaf, 0);
  // The point is the middle of room 1. The lights come from the list of the octree leaf around it,
  // and one of them must carry style 3.
  const auto lights = b.view.leafLightsOf(b.view.leaves()[leaf]);
  ASSERT_FALSE(lights.empty());
  bool styled = false;
  for (const int32_t l : lights) styled |= b.view.lights()[l].style == 3;
  EXPECT_TRUE(styled);
  EXPECT_EQ(b.view.lights()[0].style, -1);  // style 0 is stored as unstyled
  EXPECT_EQ(b.view.flares().size(), 1u);
}

// Corruptions of the three-room level, each with the words its fatal message must hold.
TEST(Lev1Validation, CorruptionsAreRejectedWithTheirCause) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const CXlev1View&)> corrupt;
    std::vector<const char*> words;
  };
  // Byte position of a field: the section's offset, plus the record number times that section's
  // record size, plus the field's offset inside the record.
  auto at = [](const CXlev1View& v, int section, size_t record, size_t field) {
    return size_t(v.sectionOffset(section) + record * kLev1RecordSize[section] + field);
  };
  // Writes through memcpy because the byte vector promises no alignment for a 32 bit store.
  auto setI32 = [](std::vector<uint8_t>& b, size_t pos, int32_t value) { std::memcpy(b.data() + pos, &value, 4); };
  const Case cases[] = {
      {"truncated entry", [](auto& b, auto&) { b.resize(100); }, {"00001000", "truncated"}},
      {"offset past the end",
       [&](auto& b, auto&) { setI32(b, 52 + 4 * kLev1Planes, int32_t(b.size() + 64)); },
       {"plane", "offset past the end"}},
      {"octree cycle",
       [&](auto& b, auto& v) {
         // The change below writes into node 1, so the fixture must have more than one node.
         ASSERT_GT(v.nodes().size(), 1u);
         setI32(b, at(v, kLev1OctNodes, 1, 12), 1);  // node 1 names itself
       },
       {"octree node", "cycle"}},
      {"leaf list index",
       [&](auto& b, auto& v) { setI32(b, at(v, kLev1LeafBlocks, 0, 0), 77); },
       {"leaf block list 0", "out of range", "77"}},
      {"polygon plane",
       [&](auto& b, auto& v) { setI32(b, at(v, kLev1Polygons, 4, 12), 99999); },
       {"polygon 4", "plane out of range", "99999"}},
      {"two-vertex polygon",
       [&](auto& b, auto& v) { setI32(b, at(v, kLev1Polygons, 2, 0), 2); },
       {"polygon 2", "vertex count", "(2)"}},
      {"texture vertex outside its block",
       [&](auto& b, auto& v) {
         const TXlev1Block& room1 = v.blocks()[1];
         const TXlev1Polygon& p = v.polygons()[room1.firstPolygon];
         // Vertex 0 exists in the table, so a check against the table's size would accept it. Only
         // a comparison with the block's own vertex range finds this one.
         setI32(b, at(v, kLev1TexVertices, size_t(p.firstTexVertex), 0), 0);  // vertex 0 belongs to room 0
       },
       {"texture vertex", "outside its block's range", "(0)"}},
      {"portal target",
       [&](auto& b, auto& v) { setI32(b, at(v, kLev1Portals, 1, 4), 42); },
       {"portal 1", "target out of range", "42"}},
      {"NaN plane",
       [&](auto& b, auto& v) {
         // Comparisons with NaN are false, so a test of the form "is it too large" would let it
         // pass; the validation has to ask for finite values outright.
         const float nan = std::nanf("");
         std::memcpy(b.data() + at(v, kLev1Planes, 5, 12), &nan, 4);
       },
       {"plane 5", "not finite"}},
      {"order list not a permutation",
       [&](auto& b, auto& v) { setI32(b, at(v, kLev1PolyOrder, 1, 0), v.polyOrder()[0]); },
       {"polygon order list 1", "permutation"}},
      {"header count", [&](auto& b, auto&) { setI32(b, 44, 7); }, {"header", "material count", "(7)"}},
      {"huge leaf range",
       [&](auto& b, auto& v) {
         // Both words are set to the largest int. Added as 32 bit numbers they wrap to -2, which
         // would slip under an upper limit, so the range check must not rely on that sum.
         setI32(b, at(v, kLev1Leaves, 0, 12), 0x7FFFFFFF);
         setI32(b, at(v, kLev1Leaves, 0, 8), 0x7FFFFFFF);
       },
       {"octree leaf 0", "block list out of range"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built b(threeRooms());
    std::vector<uint8_t> bytes = b.out.level;
    // The view still reads the undamaged level, so a case can look up positions and values there
    // while it changes the separate byte copy.
    c.corrupt(bytes, b.view);
    Entry e(bytes);
    // The damaged bytes go through Entry because the validation reads them as words and expects
    // 4-byte alignment.
    const std::string message = levelCrashOf([&] { GLlev1Validate(kFormatLevelId, e.span()); });
    ASSERT_FALSE(message.empty());
    EXPECT_NE(message.find("00001000"), std::string::npos) << message;
    for (const char* w : c.words) EXPECT_NE(message.find(w), std::string::npos) << message << " lacks " << w;
  }
}

TEST(Lev1Validation, EntityEntryCorruptions) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> corrupt;
    std::vector<const char*> words;
  };
  const Case cases[] = {
      {"unterminated property", [](auto& b) { b.back() = 'x'; }, {"unterminated"}},
      {"geometry number against the table",
       [](auto& b) {
         const uint32_t g = 1;
         std::memcpy(b.data() + 4 + 16 * 0 + 12, &g, 4);  // entity 0 has no geometry block
       },
       {"entity 0", "geometry number 1", "entity-to-block table", "(-1)"}},
      {"record count against slot count",
       [](auto& b) {
         // The level has 3 entity slots, so a record count of 2 is a fault even though the entry
         // could be read with it.
         const uint32_t n = 2;
         std::memcpy(b.data(), &n, 4);
       },
       {"entity count 2", "slot count (3)"}},
      {"value offset past the end",
       [](auto& b) {
         const uint32_t off = 100000;
         // The position is 4 + 48 + 4 = 56: the count word, three records of 16 bytes (8 * 6),
         // then the second word of the first property, its value offset.
         std::memcpy(b.data() + 4 + 8 * 6 + 4, &off, 4);
       },
       {"value offset past the end"}},
      {"truncated", [](auto& b) { b.resize(20); }, {"truncated"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built b(threeRooms());
    std::vector<uint8_t> bytes = b.out.entities;
    c.corrupt(bytes);
    const std::string message = levelCrashOf([&] { GLlev1ValidateEntities(kFormatLevelId + 256, bytes, b.view); });
    EXPECT_NE(message.find("00001100"), std::string::npos) << message;
    for (const char* w : c.words) EXPECT_NE(message.find(w), std::string::npos) << message << " lacks " << w;
  }
}

// Found by the fuzzer: an entry of zero bytes (no data pointer at all) is reported, not read.
TEST(Lev1Validation, EmptyEntryIsTruncated) {
  const std::string message = levelCrashOf([] { GLlev1Validate(kFormatLevelId, {}); });
  EXPECT_NE(message.find("truncated entry (0 bytes"), std::string::npos) << message;
  Built b(tools::lev1OneRoom());
  EXPECT_NE(levelCrashOf([&] { GLlev1ValidateEntities(kFormatLevelId + 256, {}, b.view); }).find("truncated"),
            std::string::npos);
}

TEST(Lev1Validation, OtherVersionIsLeftToTheLoaderMessage) {
  Built b(tools::lev1OneRoom());
  std::vector<uint8_t> bytes = b.out.level;
  // Changes the low byte of the version number from 20 to 19. The validation returns without
  // complaint, because the remaining layout cannot be judged for another version, and
  // GLlev1CheckVersion reports the mismatch.
  bytes[0] = 19;
  Entry e(bytes);
  EXPECT_EQ(levelCrashOf([&] { GLlev1Validate(kFormatLevelId, e.span()); }), "");
  // The expected text is German for "Wrong level version number (19 instead of 20)" and is
  // compared in full.
  EXPECT_EQ(levelCrashOf([&] { GLlev1CheckVersion(CXlev1View(e.span()).header()); }),
            "Falsche Level-Versionsnummer (19 statt 20)");
}

TEST(Lev1Validation, IndexOutsideATableIsFatalInEveryBuild) {
  Built b(tools::lev1OneRoom());
  // The check sits in the table's index operator, so forming the element is enough to trigger it;
  // the cast just discards the result. range below is checked in the same way for a run of
  // elements.
  const std::string message = levelCrashOf([&] { (void)b.view.blocks()[5]; });
  EXPECT_NE(message.find("block index 5"), std::string::npos) << message;
  EXPECT_NE(levelCrashOf([&] { (void)b.view.polygons().range(0, 100000); }), "");
}

TEST(Lev1View, SectionRunsToTheNextHigherOffsetAndTakesACopiedLevel) {
  Built b(tools::lev1OneRoom());
  // An absent section stays empty; the nav table is absent in this level.
  EXPECT_EQ(b.view.sectionOffset(kLev1NavPoints), 0u);
  EXPECT_TRUE(b.view.navPoints().empty());
  // A small level-shaped copy (header, vertices) works with the same accessor; borrowed sections read the level.
  std::vector<uint32_t> copy(37 + 3 * 4, 0);
  TXlev1 h = b.view.header();
  for (uint32_t& s : h.section) s = 0;
  // This is the one section with an offset, so it has no higher neighbour and runs to the end of
  // the data: 48 bytes, or 4 vertices of 12. A section whose offset is 0 counts as absent and
  // reads as empty.
  h.section[kLev1Vertices] = 148;
  std::memcpy(copy.data(), &h, sizeof h);
  CXlev1View view({reinterpret_cast<uint8_t*>(copy.data()), copy.size() * 4});
  EXPECT_EQ(view.vertices().size(), 4u);
  EXPECT_TRUE(view.materials().empty());
  // After this the view takes its materials from the full level, which therefore has to outlive
  // the copy's view.
  view.borrow(kLev1Materials, b.view);
  EXPECT_EQ(view.materials().size(), b.view.materials().size());
}

TEST(Lev1Entities, FindPropertyAndMidPoint) {
  Built b(tools::lev1ThreeInARow());
  const CXlev1EntityView e = b.entities();
  const uint32_t targetname = GLcrc32("targetname");
  EXPECT_EQ(GLlev1EntityCount(e), 3);
  // The search begins with the entity after the given one, so -1 starts at entity 0 and passing
  // the last result continues from there. Entities 1 and 2 have the property, entity 0 does not.
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, -1), 1);
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, 1), 2);
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, 2), -1);  // start = N - 1
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, 7), -1);
  // Adding 1 to INT_MAX would overflow, so the start must be compared with the entity count before
  // it is advanced.
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, INT_MAX), -1);
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, -5), 1);          // below -1 searches from entity 0
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, "lamp", -1), 2);  // case ignored
  EXPECT_EQ(GLlev1EntityFindProp(e, targetname, "nothing", -1), -1);
  CXvec3 mid{9, 9, 9};
  GLlev1EntityGetMidPoint(b.view, 1, mid);
  EXPECT_FLOAT_EQ(mid.x, 580);
  EXPECT_FLOAT_EQ(mid.y, -24);
  EXPECT_FLOAT_EQ(mid.z, 120);
  // mid still holds the midpoint of entity 1, so the zeros prove that the call writes its result
  // even for an entity without geometry.
  GLlev1EntityGetMidPoint(b.view, 0, mid);  // no geometry
  EXPECT_EQ(mid, CXvec3(0, 0, 0));
  EXPECT_STREQ(e.value(e.prop(e.record(1), 1)), "100");
}

TEST(Lev1Water, GlobalSurface) {
  // The position is set while the surface is off and must be remembered: reading gives 1e20 until
  // the surface is switched on, then 12.
  GLlev1GlobalWaterPos(12);
  GLlev1GlobalWater(false);
  EXPECT_EQ(GLlev1GlobalWaterGetPos(), 1e20f);
  GLlev1GlobalWater(true);
  EXPECT_EQ(GLlev1GlobalWaterGetPos(), 12.0f);
  // The water state is global to the process, so it is switched off again for the tests that
  // follow.
  GLlev1GlobalWater(false);
}

// Raw lightmap: w, h, n, texels, layers.
std::vector<uint8_t> rawLightmap(uint16_t w, uint16_t h, std::vector<uint16_t> texels,
                                 std::vector<std::pair<uint8_t, std::vector<uint8_t>>> layers) {
  // The fixed part is 5 bytes: two 16 bit sizes and a one byte layer count. The texels follow with
  // their low byte first, then for each layer its number and one intensity byte per texel.
  std::vector<uint8_t> raw(5);
  std::memcpy(raw.data(), &w, 2);
  std::memcpy(raw.data() + 2, &h, 2);
  raw[4] = uint8_t(layers.size());
  for (const uint16_t t : texels) raw.push_back(uint8_t(t)), raw.push_back(uint8_t(t >> 8));
  for (const auto& [number, values] : layers) {
    raw.push_back(number);
    raw.insert(raw.end(), values.begin(), values.end());
  }
  return raw;
}
// Copies the value out because the fields are not aligned: with the 12 byte header, the flags word
// at 12 + 6 starts at byte 18.
template <class T>
T read(const std::vector<uint8_t>& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

TEST(Lev1Lightmap, WithoutLayersTheTexelsAreCopied) {
  const auto raw = rawLightmap(2, 1, {0x8123, 0xFFFF}, {});
  const auto tex = GLlev1LightmapMake(0xC8000000, raw, nullptr, 0);
  // Byte 0 is the header length, so the offsets below are written as 12 plus a position behind the
  // header.
  EXPECT_EQ(tex[0], 12);
  EXPECT_EQ(tex[1], 4);
  EXPECT_EQ(tex[2], 12);
  EXPECT_EQ(tex[8], 2);
  EXPECT_EQ(read<uint32_t>(tex, 12 + 6), 0x20000u);
  // Position of the texels counted from the end of the header. Without layers it is 14, and the
  // first texel is indeed read at 12 + 14.
  EXPECT_EQ(read<uint32_t>(tex, 12 + 10), 14u);
  EXPECT_EQ(read<uint16_t>(tex, 12 + 14), 0x8123);
  EXPECT_EQ(read<uint16_t>(tex, 12 + 16), 0xFFFF);
}

TEST(Lev1Lightmap, LayersMixTheirColoursAndCarryStamps) {
  TXlev1LightLayer layers[256] = {};
  layers[3] = {1, 1, 1, 77};
  layers[9] = {0, 0, 0, 5};
  const auto raw = rawLightmap(1, 1, {0}, {{3, {255}}, {9, {10}}});
  for (const bool half : {false, true}) {
    const auto tex = GLlev1LightmapMake(0xC8000000, raw, layers, half ? kLev1FlagHalfIntensity : 0);
    EXPECT_EQ(read<uint32_t>(tex, 12 + 6), 0x10020000u);
    // The layer table pushes the texels back: 14 bytes of fixed fields, 4 for the count and 8 for
    // each of the two layers make 34. Each pair holds the layer number and the stamp taken from
    // the layer's entry.
    EXPECT_EQ(read<uint32_t>(tex, 12 + 10), 18u + 8 * 2);
    EXPECT_EQ(read<uint32_t>(tex, 12 + 14), 2u);
    EXPECT_EQ(read<uint32_t>(tex, 12 + 18), 3u);
    EXPECT_EQ(read<uint32_t>(tex, 12 + 22), 77u);
    EXPECT_EQ(read<uint32_t>(tex, 12 + 26), 9u);
    EXPECT_EQ(read<uint32_t>(tex, 12 + 30), 5u);
    // Layer 3 adds full white at intensity 255 to a black texel, giving 31 per channel; half
    // intensity gives 15.5, cut to 15. Layer 9 is black and adds nothing, yet it is listed with
    // its stamp.
    const uint16_t c = half ? 15 : 31;
    EXPECT_EQ(read<uint16_t>(tex, 12 + 34), 0x8000 | c << 10 | c << 5 | c) << half;
  }
}

TEST(Lev1Lightmap, ColoursOutsideTheRangeAreClampedAndNaNIsBlack) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float r, g, b;
    uint16_t texel;  // over a base texel of red 31, green 16, blue 0 at full layer intensity
  } cases[] = {
      {"negative takes the channel to 0", -3, -0.25f, 0, 0x8000 | 0 << 10 | 8 << 5 | 0},
      {"NaN is black", kNaN, kNaN, kNaN, 0x8000},
      {"infinite is full", kInf, kInf, kInf, 0x8000 | 31 << 10 | 31 << 5 | 31},
      {"minus infinity is 0", -kInf, 0, -kInf, 0x8000 | 0 << 10 | 16 << 5 | 0},
  };
  for (const auto& c : cases) {
    TXlev1LightLayer layers[256] = {};
    layers[1] = {c.r, c.g, c.b, 1};
    const auto raw = rawLightmap(1, 1, {0x8000 | 31 << 10 | 16 << 5}, {{1, {255}}});
    const auto tex = GLlev1LightmapMake(0xC8000000, raw, layers, 0);
    // With one layer the texels begin at 18 + 8 = 26 behind the header.
    EXPECT_EQ(read<uint16_t>(tex, 12 + 26), c.texel) << c.name;
  }
}

TEST(Lev1Lightmap, ShortRawEntryIsFatalNamingItsId) {
  auto raw = rawLightmap(4, 4, std::vector<uint16_t>(16, 0), {{1, std::vector<uint8_t>(16, 0)}});
  // The header asks for 5 + 32 + 1 + 16 = 54 bytes: fixed part, sixteen texels, layer number and
  // intensities. Removing the last byte leaves 53, the smallest possible shortfall.
  raw.pop_back();
  const std::string message = levelCrashOf([&] { GLlev1LightmapMake(0xC8000010, raw, nullptr, 0); });
  EXPECT_NE(message.find("c8000010"), std::string::npos) << message;
  EXPECT_NE(message.find("shorter than w, h, n say"), std::string::npos) << message;
}

TEST(Lev1Builder, BakedLightmapsMatchTheirPolygons) {
  tools::Lev1Builder builder = tools::lev1ThreeInARow();
  builder.bakeLightmaps(0xC0000100, true);
  Built b(std::move(builder));
  EXPECT_EQ(b.view.header().flags & kLev1FlagHalfIntensity, kLev1FlagHalfIntensity);
  ASSERT_FALSE(b.out.lightmaps.empty());
  TXlev1LightLayer layers[256] = {};
  for (const tools::Lev1Lightmap& lm : b.out.lightmaps) {
    EXPECT_GE(lm.id, 0xC0000100u);
    // The builder gives the id of the finished lightmap; its raw entry lies kLev1LightmapRawOffset
    // higher. An empty text means that the baked sizes, texels and layers fit together.
    EXPECT_EQ(levelCrashOf([&] { GLlev1LightmapMake(lm.id + kLev1LightmapRawOffset, lm.raw, layers, 1); }), "");
  }
  // The styled light of room 1 became layer 3 of its lightmaps; room 0's are unlayered.
  const TXlev1Block& room1 = b.view.blocks()[1];
  const uint32_t id = b.view.polygons()[room1.firstPolygon].lightmap;
  bool layered = false;
  // Byte 4 of the raw data is the layer count. The first layer number follows the 5 fixed bytes
  // and the two-byte texels, so for a 4 by 4 map it would be at 5 + 32 = 37.
  for (const tools::Lev1Lightmap& lm : b.out.lightmaps)
    if (lm.id == id)
      layered = lm.raw[4] == 1 && lm.raw[5 + 2 * size_t(read<uint16_t>(lm.raw, 0)) * read<uint16_t>(lm.raw, 2)] == 3;
  EXPECT_TRUE(layered);
  for (const TXlev1TexVertex& t : b.view.texVertices()) {
    EXPECT_GE(t.lu, 0.0f);
    EXPECT_LE(t.lu, 1.0f);
  }
}

TEST(Lev1Builder, BadDescriptionsNameTheirFault) {
  const struct {
    const char* name;
    std::function<void(tools::Lev1Builder&)> change;
    // Part of the text that the builder's error must contain. Style 300 is refused because a layer
    // number has to fit one byte and the layer tables hold 256 entries.
    const char* words;
  } cases[] = {
      {"unknown material",
       [](auto& b) {
         b.addRoom({.name = "x", .planes = tools::lev1BoxPlanes({0, 0, 0}, {8, 8, 8}), .material = "gold"});
       },
       "unknown material 'gold'"},
      {"rooms that do not touch", [](auto& b) { b.addPortal({.roomA = "room0_0", .roomB = "room2_0"}); },
       "do not touch"},
      {"opening too large", [](auto& b) { b.addPortal({.roomA = "room0_0", .roomB = "room1_0", .width = 400}); },
       "does not fit"},
      {"long nav name", [](auto& b) { b.addNavPoint({.name = "a_very_long_point_name"}); }, "longer than 15"},
      {"light style", [](auto& b) { b.addLight({.style = 300}); }, "style"},
  };
  for (const auto& c : cases) {
    tools::Lev1Builder b = tools::lev1ThreeInARow();
    // Runs outside the try block, so adding a bad description must not throw by itself; the fault
    // has to come out of build, once the whole level is known.
    c.change(b);
    try {
      b.build();
      // Reached when build accepts the bad description. Without it such a case would pass
      // unnoticed, as the comparison stands in the catch block.
      ADD_FAILURE() << c.name << ": built";
    } catch (const tools::Lev1Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
