// Level descriptions and the level tools: editor axes, verbatim properties, errors with line numbers, the
// lvlc-then-lvlinfo round trip through a container file and the bundled sample level.
#include "tools/lib/level/lev1_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/xcrc32.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/level/lev1_bit.h"
#include "tools/lib/level/lev1_cli.h"
#include "tools/lib/level/lev1_info.h"
#include "quelm_paths.h"

namespace {

const char* const kTwoRooms = R"(# two rooms and a door
level 0x4000
material stone texture=0x10001
room a box 0 0 0 8192 8192 4096 material=stone
room b box 8192 0 0 16384 8192 4096 material=stone wall=128
portal a b door=gate
light 4096 4096 2048 range=6000 style=0
nav here 4096 4096 512 values=7,8
nav there 12288 4096 512
link here there
entity gate func_door box 8000 3000 256 8400 5000 3000 material=stone
  targetname   Gate One  
  origin 32 64 -96
entity start info_player_start
)";

struct TextLevel {
  tools::Lev1Output out;
  std::vector<uint32_t> words;
  CXlev1View view;
  explicit TextLevel(std::string_view text)
      : out(tools::lev1ParseDescription(text).build()), words(out.level.size() / 4) {
    std::memcpy(words.data(), out.level.data(), out.level.size());
    view = CXlev1View({reinterpret_cast<uint8_t*>(words.data()), out.level.size()});
  }
};

TEST(Lev1Text, EditorAxesBecomeEngineAxes) {
  const CXvec3 p = tools::lev1EditorPoint(32, 64, 96);
  EXPECT_EQ(p, CXvec3(1, -3, 2));
  TextLevel level(kTwoRooms);
  const TXlev1& h = level.view.header();
  EXPECT_FLOAT_EQ(h.boxMin[1], -128);  // 4096 editor units up is y = -128
  EXPECT_FLOAT_EQ(h.boxMax[0], 512);
  EXPECT_FLOAT_EQ(h.boxMax[2], 256);
  const TXlev1NavPoint& nav = level.view.navPoints()[0];
  EXPECT_STREQ(nav.name, "here");
  EXPECT_FLOAT_EQ(nav.pos[0], 128);
  EXPECT_FLOAT_EQ(nav.pos[1], -16);
  EXPECT_FLOAT_EQ(nav.pos[2], 128);
  EXPECT_EQ(nav.value1, 7);
  EXPECT_EQ(nav.value2, 8);
  EXPECT_EQ(level.view.lights()[0].style, -1);
  EXPECT_FLOAT_EQ(level.view.lights()[0].range, 6000.0f / 32);
}

TEST(Lev1Text, PropertiesAreStoredVerbatimAndDoorsByLabel) {
  TextLevel level(kTwoRooms);
  const CXlev1EntityView e(level.out.entities);
  ASSERT_EQ(e.count(), 2);
  const TXlev1EntityRecord gate = e.record(0);
  EXPECT_EQ(gate.classKey, GLcrc32("func_door"));
  EXPECT_EQ(gate.geometry, 1u);
  EXPECT_EQ(e.prop(gate, 0).key, GLcrc32("targetname"));
  EXPECT_STREQ(e.value(e.prop(gate, 0)), "Gate One  ");  // inner and trailing blanks kept
  EXPECT_STREQ(e.value(e.prop(gate, 1)), "32 64 -96");   // vectors stay in editor axes
  EXPECT_EQ(e.record(1).propCount, 0u);
  for (const TXlev1Portal& p : level.view.portals()) EXPECT_EQ(p.door, 0);
}

// The game reads its texts as Windows-1252 (the font's glyphs, upper-casing): a UTF-8 umlaut in the description
// becomes its one byte, not two that show as blanks.
TEST(Lev1Text, PropertyTextsAreStoredAsWindows1252) {
  const std::string text = std::string(kTwoRooms) + "entity info func_info\n  text T\xc3\xbcr \xe2\x82\xac\n";
  TextLevel level(text);
  const CXlev1EntityView e(level.out.entities);
  ASSERT_EQ(e.count(), 3);
  EXPECT_STREQ(e.value(e.prop(e.record(2), 0)), "T\xfcr \x80");
}

TEST(Lev1Text, BadLinesNameTheirLine) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"material m texture=zz", "line 1: not a hexadecimal number: 'zz'"},
      {"\n\nroom r box 0 0 0 1 1 material=m", "line 3: not a number"},
      {"room r box 0 0 0 0 8 8 material=m", "line 1: the box is empty"},
      {"bogus 1 2 3", "line 1: unknown item 'bogus'"},
      {"  key value", "line 1: a property line outside an entity"},
      {"light 0 0 0 style=256", "line 1: style not 0..255"},
      {"mirror r sideways material=m", "line 1: not a direction"},
      {"entity x door\nentity x door", "line 2: entity label 'x' used twice"},
      {"portal a b door=nobody", "unknown door entity 'nobody'"},
      {"light 1 2 nan", "line 1: not a number"},
      {"solid r box 0 0 0 8 8 8 material=m group=32", "line 1: group not 0..31"},
      {"solid r box 0 0 0 8 8 8 material=m group=-1", "line 1: group not 0..31"},
      {"visgroup a b", "line 1: missing mask="},
      {"visgroup a b mask=q", "line 1: not a hexadecimal number: 'q'"},
      {"visgroup a", "line 1: missing value after 'a'"},
      {"entity x func_info\n  text \xc5\x82", "line 2: a character outside Windows-1252 in 'text'"},
      {"entity x func_info\n  text \xc3", "line 2: a character outside Windows-1252 in 'text'"},
  };
  for (const auto& c : cases) {
    try {
      tools::lev1ParseDescription(c.text);
      ADD_FAILURE() << c.text;
    } catch (const tools::Lev1Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

// Polygon groups, visibility-group records and an inward sky read from text build the same level as the
// builder given the same items directly.
TEST(Lev1Text, GroupsVisibilityRecordsAndInwardSkyMatchTheBuilder) {
  const char* const text = R"(material stone texture=0x10001
room a box 0 0 0 8192 8192 4096 material=stone
room b box 8192 0 0 16384 8192 4096 material=stone
portal a b
solid a box 1024 1024 0 2048 2048 1024 material=stone group=5
visgroup a b mask=0xFFFFFFDF
entity sky sky box -32000 -32000 -32000 32000 32000 32000 material=stone inward
)";
  const auto box = [](float a0, float b0, float c0, float a1, float b1, float c1) {
    const CXvec3 p = tools::lev1EditorPoint(a0, b0, c0), q = tools::lev1EditorPoint(a1, b1, c1);
    return tools::lev1BoxPlanes({std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)},
                                {std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z)});
  };
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x10001});
  b.addRoom({.name = "a", .planes = box(0, 0, 0, 8192, 8192, 4096), .material = "stone"});
  b.addRoom({.name = "b", .planes = box(8192, 0, 0, 16384, 8192, 4096), .material = "stone"});
  b.addPortal({.roomA = "a", .roomB = "b"});
  b.addSolid({.room = "a", .planes = box(1024, 1024, 0, 2048, 2048, 1024), .material = "stone", .group = 5});
  b.addVisGroup({.viewer = "a", .room = "b", .mask = 0xFFFFFFDFu});
  b.addEntity({.className = "sky",
               .geometry = box(-32000, -32000, -32000, 32000, 32000, 32000),
               .material = "stone",
               .inward = true});
  const tools::Lev1Output direct = b.build();
  TextLevel level(text);
  EXPECT_EQ(level.out.level, direct.level);
  EXPECT_EQ(level.out.entities, direct.entities);

  int grouped = 0;
  for (const TXlev1Polygon& p : level.view.polygons()) grouped += p.group == 5;
  EXPECT_EQ(grouped, 6);  // every face of the pillar
  ASSERT_GT(level.view.visGroups().size(), 0u);
  for (const TXlev1VisGroup& g : level.view.visGroups()) {
    EXPECT_EQ(g.block, 1);
    EXPECT_EQ(g.mask, 0xFFFFFFDFu);
  }
  testsupport::ThrowingCrashHook hook;
  EXPECT_NO_THROW(GLlev1Validate(0x3000, level.out.level));

  // Without the word the sky's faces point outwards: a different level.
  std::string outward = text;
  outward.erase(outward.find(" inward"), 7);
  EXPECT_NE(TextLevel(outward).out.level, direct.level);
}

// Rooms of every brush form: a box, a ramp (wedge) and a room given by planes (a slanted-roof hall).
TEST(Lev1Text, WedgeAndPlaneRoomsPassValidationAndChecks) {
  const char* const text = R"(material stone texture=0x10001
room flat box 0 0 0 8192 8192 4096 material=stone
room ramp wedge 8192 0 0 16384 8192 4096 -x material=stone
room roof planes -1,0,0,0 1,0,0,-8192 0,-1,0,8192 0,1,0,-16384 0,0,-1,0 1,0,1,-12288 material=stone
portal flat ramp width=2048 height=1024
)";
  TextLevel level(text);
  testsupport::ThrowingCrashHook hook;
  EXPECT_NO_THROW(GLlev1Validate(0x3000, level.out.level));
  for (const std::string& p : tools::lev1Check(level.view)) ADD_FAILURE() << p;
  ASSERT_EQ(level.view.header().roomBlocks, 3);
  EXPECT_EQ(level.view.blocks()[1].planeCount, 5);  // the slope cuts away the ceiling and the low side
  EXPECT_EQ(level.view.blocks()[2].planeCount, 6);
  EXPECT_EQ(GLlev1FindBlockRaw(level.view, {32, -300, 300}), 2);  // under the high end of the roof
  EXPECT_EQ(GLlev1FindBlockRaw(level.view, {250, -300, 300}), -1);
  // The ramp rises towards -x: full height at x = 256 where it meets the flat room, low near x = 512
  // (engine y grows downwards).
  EXPECT_EQ(GLlev1FindBlockRaw(level.view, {500, -4, 128}), 1);
  EXPECT_EQ(GLlev1FindBlockRaw(level.view, {300, -100, 128}), 1);
  EXPECT_EQ(GLlev1FindBlockRaw(level.view, {500, -100, 128}), -1);
}

// lvlc writes a real container; lvlinfo opens it through the engine's own path and loads the level.
TEST(Lev1Tools, CompileToAContainerThenListAndCheck) {
  testsupport::TempDir dir;
  dir.write("level.txt", std::string(kTwoRooms));
  std::ostringstream out, err;
  ASSERT_EQ(tools::lvlcMain({dir.file("level.txt"), dir.file("l.bit")}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("level #00004000"), std::string::npos) << out.str();
  ASSERT_EQ(testsupport::readFile(dir.file("l.bit")).substr(0, 6), std::string("BITP\x02\x01", 6));
  std::ostringstream info, infoErr;
  ASSERT_EQ(tools::lvlinfoMain({"--check", dir.file("l.bit")}, info, infoErr), 0) << infoErr.str();
  const std::string listing = info.str();
  for (const char* words :
       {"level #00004000, entities #00004100", "rooms 2, entity slots 2, lights 1", "portal polygon", "door 0",
        "\"Gate One  \"", "\"32 64 -96\"", "navigation point \"here\" (128, -16, 128)",
        "box (0, -128, 0) .. (512, 0, 256)", "check: ok"})
    EXPECT_NE(listing.find(words), std::string::npos) << words << "\n" << listing;
  // The same description compiles to the same bytes.
  ASSERT_EQ(tools::lvlcMain({dir.file("level.txt"), dir.file("again.bit")}, out, err), 0);
  EXPECT_EQ(testsupport::readFile(dir.file("again.bit")), testsupport::readFile(dir.file("l.bit")));
}

// A blended material left at the default alpha draws as an opaque slab: lvlc compiles it and warns, naming the
// line; one with an alpha, or not blended, passes silently.
TEST(Lev1Tools, ABlendedMaterialAtFullAlphaIsCompiledWithAWarning) {
  const struct {
    const char* material;
    bool warned;
  } cases[] = {{"material glass texture=0x10003 flags=0x9", true},
               {"material glass texture=0x10003 flags=0x1 alpha=255", true},
               {"material glass texture=0x10003 flags=0x9 alpha=112", false},
               {"material glass texture=0x10003 flags=0x8", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    testsupport::TempDir dir;
    dir.write("level.txt", std::string("level 0x4000\nmaterial stone texture=0x10001\n") + c.material +
                               "\nroom a box 0 0 0 8192 8192 4096 material=stone\n"
                               "solid a box 100 100 0 200 200 512 material=glass\n");
    std::ostringstream out, err;
    ASSERT_EQ(tools::lvlcMain({dir.file("level.txt"), dir.file("l.bit")}, out, err), 0) << err.str();
    EXPECT_EQ(err.str().find("line 3: material 'glass' is drawn blended") != std::string::npos, c.warned) << err.str();
  }
}

TEST(Lev1Tools, ContainerWithLightmapsMakesEveryTexture) {
  testsupport::TempDir dir;
  dir.write("level.txt", std::string(kTwoRooms) + "lightmaps 0xC0000000 texel=2048\n");
  std::ostringstream out, err;
  ASSERT_EQ(tools::lvlcMain({dir.file("level.txt"), dir.file("l.bit")}, out, err), 0) << err.str();
  const TextLevel level(std::string(kTwoRooms) + "lightmaps 0xC0000000 texel=2048\n");
  ASSERT_FALSE(level.out.lightmaps.empty());
  std::ostringstream info, infoErr;
  ASSERT_EQ(tools::lvlinfoMain({dir.file("l.bit")}, info, infoErr), 0) << infoErr.str();
  EXPECT_NE(info.str().find("lightmaps " + std::to_string(level.out.lightmaps.size()) + "\n"), std::string::npos)
      << info.str();
  // A raw lightmap shorter than its header says is reported through the lightmap generator.
  tools::Lev1Output bad = level.out;
  bad.lightmaps.back().raw.pop_back();
  ASSERT_TRUE(
      tools::writeFile(dir.file("bad.bit"), tools::writeReleaseBit(tools::lev1BitEntries(bad, 0x4000, 1, "l.txt"))));
  std::ostringstream info2, err2;
  EXPECT_EQ(tools::lvlinfoMain({dir.file("bad.bit")}, info2, err2), 1);
  EXPECT_NE(err2.str().find("shorter than w, h, n say"), std::string::npos) << err2.str();
}

TEST(Lev1Tools, ListingACorruptLevelFailsWithTheFatalText) {
  testsupport::TempDir dir;
  const TextLevel level(kTwoRooms);
  const struct {
    const char* name;
    std::function<void(tools::Lev1Output&)> corrupt;
    const char* words;
  } cases[] = {
      {"truncated", [](auto& o) { o.level.resize(120); }, "truncated entry"},
      {"version 19", [](auto& o) { o.level[0] = 19; }, "Falsche Level-Versionsnummer (19 statt 20)"},
      {"unterminated property", [](auto& o) { o.entities.back() = 'x'; }, "unterminated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tools::Lev1Output bad = level.out;
    c.corrupt(bad);
    // As plain payloads and as a container, with the same fatal text.
    ASSERT_TRUE(tools::writeFile(dir.file("l.lev"), bad.level));
    ASSERT_TRUE(tools::writeFile(dir.file("l.ent"), bad.entities));
    ASSERT_TRUE(
        tools::writeFile(dir.file("l.bit"), tools::writeReleaseBit(tools::lev1BitEntries(bad, 0x4000, 1, "l.txt"))));
    for (const char* file : {"l.lev", "l.bit"}) {
      std::ostringstream info, infoErr;
      EXPECT_EQ(tools::lvlinfoMain({dir.file(file)}, info, infoErr), 1) << file;
      EXPECT_NE(infoErr.str().find(c.words), std::string::npos) << file << ": " << infoErr.str();
    }
  }
}

TEST(Lev1Tools, BadCommandLinesAndContainers) {
  testsupport::TempDir dir;
  const TextLevel level(kTwoRooms);
  std::ostringstream out, err;
  EXPECT_EQ(tools::lvlinfoMain({}, out, err), 2);
  EXPECT_EQ(tools::lvlinfoMain({"--level", "zz", "x.bit"}, out, err), 2);
  EXPECT_EQ(tools::lvlcMain({dir.file("missing.txt"), dir.file("x.bit")}, out, err), 1);
  // A description without a level id cannot become a container.
  dir.write("noid.txt",
            std::string("material stone texture=0x10001\nroom a box 0 0 0 8192 8192 4096 material=stone\n"));
  std::ostringstream noIdErr;
  EXPECT_EQ(tools::lvlcMain({dir.file("noid.txt"), dir.file("x.bit")}, out, noIdErr), 1);
  EXPECT_NE(noIdErr.str().find("names no level id"), std::string::npos) << noIdErr.str();
  // Two levels in one container: lvlinfo asks which one.
  std::vector<tools::BitEntry> entries = tools::lev1BitEntries(level.out, 0x4000, 1, "a.txt");
  const tools::Lev1Output other = tools::lev1ParseDescription(
                                      "material stone texture=0x10001\n"
                                      "room a box 0 0 0 8192 8192 4096 material=stone\n")
                                      .build();
  for (tools::BitEntry& e : tools::lev1BitEntries(other, 0x7000, 1, "b.txt")) entries.push_back(std::move(e));
  ASSERT_TRUE(tools::writeFile(dir.file("two.bit"), tools::writeReleaseBit(entries)));
  std::ostringstream twoErr;
  EXPECT_EQ(tools::lvlinfoMain({dir.file("two.bit")}, out, twoErr), 1);
  EXPECT_NE(twoErr.str().find("holds 2 levels"), std::string::npos) << twoErr.str();
  std::ostringstream chosen, chosenErr;
  EXPECT_EQ(tools::lvlinfoMain({"--level", "0x7000", dir.file("two.bit")}, chosen, chosenErr), 0) << chosenErr.str();
  EXPECT_NE(chosen.str().find("rooms 1, entity slots 0"), std::string::npos) << chosen.str();
  std::ostringstream missingErr;
  EXPECT_EQ(tools::lvlinfoMain({"--level", "5000", dir.file("two.bit")}, chosen, missingErr), 1);
  EXPECT_NE(missingErr.str().find("not found"), std::string::npos) << missingErr.str();
}

TEST(Lev1Content, SampleLevelBuildsValidatesAndChecks) {
  const std::filesystem::path sample = std::filesystem::path(QUELM_SOURCE_DIR) / "content" / "levels" / "sample.txt";
  const std::string text = testsupport::readFile(sample);
  ASSERT_FALSE(text.empty()) << sample;
  TextLevel level(text);
  testsupport::ThrowingCrashHook hook;
  EXPECT_NO_THROW(GLlev1Validate(0x2000, level.out.level));
  EXPECT_NO_THROW(GLlev1ValidateEntities(0x2100, level.out.entities, level.view));
  for (const std::string& p : tools::lev1Check(level.view)) ADD_FAILURE() << p;
  // five rooms, the wing's three, the annex's five, the pickup room, the arena and its pool
  EXPECT_EQ(level.view.header().roomBlocks, 16);
  EXPECT_FALSE(level.out.lightmaps.empty());
  bool mirror = false, door = false;
  const auto blocks = level.view.blocks();
  for (uint32_t b = 0; b < blocks.size(); ++b)
    for (const TXlev1Portal& p : level.view.blockPortals(blocks[b])) {
      mirror |= p.target == int32_t(b);
      door |= p.door >= 0;
    }
  EXPECT_TRUE(mirror);
  EXPECT_TRUE(door);
}

// What the player's body needs of the demo level: every room of clear air pulls down at 10 units a second squared,
// floors of each ground kind 1..7, a floor opening onto water, and a ladder.
TEST(Lev1Content, SampleLevelGivesThePlayerGravityGroundKindsAPoolAndALadder) {
  const std::filesystem::path sample = std::filesystem::path(QUELM_SOURCE_DIR) / "content" / "levels" / "sample.txt";
  TextLevel level(testsupport::readFile(sample));
  const auto blocks = level.view.blocks();
  const auto media = level.view.media();
  for (int b = 0; b < level.view.header().roomBlocks; ++b) {
    const int m = blocks[uint32_t(b)].medium;
    ASSERT_GE(m, 0) << "room block " << b;
    if (media[uint32_t(m)].content == 0) {
      EXPECT_FLOAT_EQ(media[uint32_t(m)].fog.force[1], 10.0f) << "room block " << b;
      EXPECT_GT(media[uint32_t(m)].fog.start, 1000.0f) << "clear air fogs nothing, room block " << b;
    }
  }
  std::set<int> kinds;
  for (const TXlev1Border& plane : level.view.planes())
    if (plane.material >= 0) kinds.insert(level.view.materials()[uint32_t(plane.material)].sound);
  for (int kind = 1; kind <= 7; ++kind) EXPECT_TRUE(kinds.count(kind)) << "ground kind " << kind;
  bool floorIntoWater = false;
  for (uint32_t b = 0; b < blocks.size(); ++b)
    for (const TXlev1Portal& p : level.view.blockPortals(blocks[b])) {
      const TXlev1Border& plane = level.view.planes()[uint32_t(level.view.polygons()[uint32_t(p.polygon)].plane)];
      const TXlev1Block& target = blocks[uint32_t(p.target)];
      floorIntoWater |= std::fabs(plane.normal[1]) > 0.99f && target.medium >= 0 &&
                        media[uint32_t(target.medium)].content == 1 && target.boxMin[1] > blocks[b].boxMin[1];
    }
  EXPECT_TRUE(floorIntoWater);
  const CXlev1EntityView e(level.out.entities);
  bool ladder = false;
  for (int i = 0; i < e.count(); ++i) ladder |= e.record(i).classKey == GLcrc32("func_leiter") && e.record(i).geometry;
  EXPECT_TRUE(ladder);
}

}  // namespace

namespace {

TEST(Lev1Text, ClassGivenAsHashAndHexIsTheKeyItself) {
  const struct {
    const char* name;
    uint32_t key;
  } cases[] = {
      {"#EE159D73", 0xEE159D73u},                      // a class known only by its key
      {"#ee159d73", 0xEE159D73u},                      // lower-case hex
      {"info_player_start", GLcrc32("info_player_start")},
      {"#EE159D7", GLcrc32("#EE159D7")},               // too short: a name
      {"#EE159D73A", GLcrc32("#EE159D73A")},           // too long: a name
      {"#EE159DZ3", GLcrc32("#EE159DZ3")},             // not hex: a name
  };
  for (const auto& c : cases) EXPECT_EQ(tools::Lev1ClassKey(c.name), c.key) << c.name;
  TextLevel level(
      "level 0x4000\nmaterial stone texture=0x10001\nroom a box 0 0 0 8192 8192 4096 material=stone\n"
      "entity start #EE159D73\n  origin 1 2 3\n");
  EXPECT_EQ(CXlev1EntityView(level.out.entities).record(0).classKey, 0xEE159D73u);
}

TEST(Lev1Text, PropertyGivenAsHashAndHexIsTheKeyItself) {
  const struct {
    const char* key;
    uint32_t expected;
  } cases[] = {
      {"#FC3AEE7A", 0xFC3AEE7Au},                                      // a property known only by its key
      {"#fc3aee7a", 0xFC3AEE7Au},          {"template", 0x97601F83u},  // the texts of two keys the game reads by value
      {"verschiebbar", 0x2A361BF1u},       {"#FC3AEE7", GLcrc32("#FC3AEE7")}, {"#FC3AEE7AB", GLcrc32("#FC3AEE7AB")},
      {"#FC3AEZ7A", GLcrc32("#FC3AEZ7A")},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::Lev1PropertyKey(c.key), c.expected) << c.key;
}

// Each property line of the text, inside an entity between two ordinary properties, compiles to the entity
// entry the builder makes from the properties listed (none: the line is a comment).
TEST(Lev1Text, HashKeyLinesCompileAsTheBuildersAndOtherHashLinesStayComments) {
  const std::string head = "material stone texture=0x10001\nroom a box 0 0 0 8192 8192 4096 material=stone\n";
  using Props = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* line;
    Props props;
  } cases[] = {
      {"  #FC3AEE7A 3", {{"#FC3AEE7A", "3"}}},
      {"\t#fc3aee7a\t-12 x", {{"#FC3AEE7A", "-12 x"}}},
      {"  #97601F83 bishop2", {{"template", "bishop2"}}},
      {"  template bishop2", {{"#97601F83", "bishop2"}}},
      {"  #FC3AEE7A3", {}},    // no blank after the digits
      {"  #FC3AEE7A", {}},     // nothing after the digits
      {"  # FC3AEE7A 3", {}},  // a blank before them
      {"  #FC3AEE7 3", {}},    // seven digits
      {"  #FC3AEE7AB 3", {}},  // nine digits
      {"  #FC3AEZ7A 3", {}},   // not hex
      {"  #0xFC3AEE 3", {}},   // no prefix
      {"#FC3AEE7A 3", {}},     // not indented: a comment, and the entity goes on
      {"  ## 12 lamps here", {}},
  };
  for (const auto& c : cases) {
    const std::string text = head + "entity e thing\n  origin 1 2 3\n" + c.line + "\n  angle 90\n";
    tools::Lev1Builder b = tools::lev1ParseDescription(head);
    Props props = {{"origin", "1 2 3"}};
    props.insert(props.end(), c.props.begin(), c.props.end());
    props.emplace_back("angle", "90");
    b.addEntity({.className = "thing", .props = props});
    EXPECT_EQ(TextLevel(text).out.entities, b.build().entities) << c.line;
  }
  // A key line is a property line: outside an entity it is the same error as any other.
  EXPECT_THROW(tools::lev1ParseDescription(head + "  #FC3AEE7A 3\n"), tools::Lev1Error);
  EXPECT_NO_THROW(tools::lev1ParseDescription(head + "  # FC3AEE7A 3\n"));
}

TEST(Lev1Tools, ListingNamesTheKnownPropertyTexts) {
  TextLevel level(
      "material stone texture=0x10001\nroom a box 0 0 0 8192 8192 4096 material=stone\n"
      "entity e e_bishop\n  #97601F83 bishop2\n  verschiebbar 1\n  #FC3AEE7A 3\n");
  const std::string listing = tools::lev1Describe(level.view, CXlev1EntityView(level.out.entities));
  for (const char* words :
       {"0x97601f83 = \"bishop2\" (template)\n", "0x2a361bf1 = \"1\" (verschiebbar)\n", "0xfc3aee7a = \"3\"\n"})
    EXPECT_NE(listing.find(words), std::string::npos) << words << "\n" << listing;
}

TEST(Lev1Text, InwardEntityPassesTheChecks) {
  TextLevel level(
      "level 0x4000\nmaterial stone texture=0x10001\nroom a box 0 0 0 8192 8192 4096 material=stone\n"
      "entity sky sky box -3200 -3200 -3200 3200 3200 3200 material=stone inward=1\n");
  for (const std::string& p : tools::lev1Check(level.view)) ADD_FAILURE() << p;
}

TEST(Lev1Text, NavFlagsWidthsAndOneWayLinks) {
  TextLevel level(
      "level 0x4000\nmaterial stone texture=0x10001\nroom a box 0 0 0 8192 8192 4096 material=stone\n"
      "nav hide 512 512 64 flags=40\nnav wet 1024 512 64 flags=0x4\nnav dry 2048 512 64\n"
      "link hide wet\nlink wet dry flags=4 width=64\nlink dry hide oneway flags=2\n");
  const auto points = level.view.navPoints();
  const auto links = level.view.navLinks();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].value2, 0x40) << "a hiding point";
  EXPECT_EQ(points[1].value2, 0x4);
  EXPECT_EQ(points[2].value2, 0);
  // Links per point, in point order: hide -> wet; wet -> hide, wet -> dry; dry -> wet, dry -> hide (one way only).
  EXPECT_EQ(points[0].linkCount, 1);
  EXPECT_EQ(points[1].linkCount, 2);
  EXPECT_EQ(points[2].linkCount, 2);
  const TXlev1NavLink& wetDry = links[size_t(points[1].firstLink + 1)];
  EXPECT_EQ(wetDry.target, 2);
  EXPECT_EQ(wetDry.a, 4);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(wetDry.b), 2.0f) << "64 editor units";
  const TXlev1NavLink& dryWet = links[size_t(points[2].firstLink)];
  EXPECT_EQ(dryWet.target, 1);
  EXPECT_EQ(dryWet.a, 4) << "both ways carry the flags";
  const TXlev1NavLink& dryHide = links[size_t(points[2].firstLink + 1)];
  EXPECT_EQ(dryHide.target, 0);
  EXPECT_EQ(dryHide.a, 2);
}

}  // namespace
