// Scenario: preloading a level and the loading screen in the running host. The test serves the resources a case
// needs as entries, so "in a container" means served here; what is not served must stay off the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_preload.h"
#include "game/scripts/world/sl_world.h"
#include "level/xpreload.h"
#include "level_load_fixture.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_lev1load.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "sound/xsound_a3d.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/model/spr3_text.h"

namespace {

using levelscenario::entity;
using levelscenario::LevelLoadHost;
using levelscenario::room;
using levelscenario::trace;

// Puts four filler bytes under the id, with kind 1 and class 18. The list tests read ids alone, so
// all that matters is that a container holds the id.
void serveData(tools::Lev1TestEntries& entries, uint32_t id) { entries.add(id, 1, 18, {1, 2, 3, 4}); }

// A tenth of a second of constant level: 2205 samples at 22050 Hz. The first ten bytes of the
// built sample are cut off because the served entry brings its own header.
std::vector<uint8_t> shortTone() {
  const tools::Bytes stored =
      tools::buildSample({.rate = 22050, .pcm8 = std::vector<int8_t>(2205, 20), .pcm16 = {}, .method = 0});
  return {stored.begin() + 10, stored.end()};
}

// Walks the preload list by index until GLpreloadEntry returns false, so the ids come back in list
// order. The comparisons below depend on that order as well as on the content.
std::vector<uint32_t> listIds() {
  std::vector<uint32_t> ids;
  TXpreloadEntry e{};
  for (int i = 0; GLpreloadEntry(i, e); ++i) ids.push_back(e.id);
  return ids;
}

// Makes one string of the ids, so a failed comparison prints hex instead of decimals. An id with
// its space takes nine characters, which fits the 16 of text with the terminator; an empty list
// gives an empty string.
std::string hex(const std::vector<uint32_t>& ids) {
  std::string out;
  char text[16];
  for (uint32_t id : ids) {
    std::snprintf(text, sizeof text, "%08X ", unsigned(id));
    out += text;
  }
  return out;
}

struct EntityCase {
  tools::Lev1Entity entity;
  std::vector<uint32_t> ids;  // what the entity adds, in order
};

// Builds one level with all rows as entities, serves all their ids together, then asks for one
// entity's resources at a time. As the other rows' figures are served too, choosing one of them by
// mistake shows up in the list instead of being dropped as not held.
TEST(LevelPreload, EachEntityAddsWhatItsClassAndPropertiesChooseAndOnlyWhatAContainerHolds) {
  // Numbers are given in decimal: sample 300 is 0x12C and expects 0x2000012C, bitnr 64896 is
  // 0xFD80 and expects 0xA000FD80, while func_effect's 536872823 is already the whole id
  // 0x20000777. By the same rule sample 100 would be 0x20000064, which no row serves, so nothing
  // is expected for it.
  const std::vector<EntityCase> cases = {
      {entity("e_banzai"), {0xA000FC29}},
      {entity("e_bishop", {{"template", "bishop2"}}), {0xA000C150}},
      {entity("e_bishop", {{"template", "bishop"}}), {0xA000F002}},
      {entity("e_bigboy"), {0xA000FC25}},
      {entity("e_crawler"), {}},  // its model is in no container: skipped
      {entity("geisel", {{"typ", "0"}}), {0xA000F019}},
      {entity("geisel", {{"typ", "1"}}), {0xA000F018}},
      {entity("geisel", {{"typ", "2"}}), {0xA000F015}},
      {entity("geisel", {{"typ", "3"}}), {0xA000F01B}},
      {entity("geisel", {{"typ", "4"}}), {0xA000F016}},
      {entity("geisel", {{"typ", "5"}}), {0xA000F01D}},
      {entity("geisel", {{"typ", "6"}}), {}},
      {entity("deko_obj", {{"type", "0"}}), {0xA000FCC0}},
      {entity("deko_obj", {{"type", "1"}}), {0xA000FCC1}},
      {entity("deko_obj", {{"type", "4"}}), {0xA000FCAE}},
      {entity("deko_obj", {{"type", "13"}}), {0xA000FE20}},
      {entity("deko_obj", {{"type", "14"}}), {}},
      {entity("explobox", {{"type", "0"}}), {0xA000FCBF}},
      {entity("explobox", {{"type", "1"}}), {0xA000FCC4}},
      {entity("explobox", {{"type", "2"}}), {}},
      {entity("e_turret1", {{"groesse", "1"}}), {0xA000FC5C}},
      {entity("e_turret2"), {0xA000FC71}},
      {entity("e_turret3", {{"groesse", "2"}}), {0xA000FC5E}},
      {entity("func_ambient", {{"sample", "100"}}), {}},
      {entity("func_ambient", {{"sample", "300"}}), {0x2000012C}},
      {entity("func_info", {{"sample", "0"}}), {}},
      {entity("func_shaker", {{"sounds", "301"}}), {0x2000012D}},
      {entity("func_door"), {0x20000403}},
      {entity("func_button", {{"sounds", "300"}, {"#EA343B3F", "100"}}), {0x2000012C, 0x20000403}},
      {entity("func_plat"), {0x20000500, 0x20000503, 0x20000504}},
      {entity("func_plat_pos", {{"#74928FB0", "100"}}), {0x20000500, 0x20000504}},
      {entity("func_teleport"), {0x200005E2, 0x200005F9}},
      {entity("func_teleport", {{"#53C86BCF", "302"}}), {0x200005E2, 0x200005F9, 0x2000012E}},
      {entity("func_specfx", {{"bitnr", "64896"}}), {0xA000FD80}},
      {entity("func_specfx"), {}},
      {entity("func_effect", {{"sound", "536872823"}}), {0x20000777}},
      {entity("#EE159D73"), {0xA000F010}},
      {entity("no_such_class"), {}},
  };
  tools::Lev1Builder b = room();
  // room() places no entities, so a row's position in cases is also its entity index in the level;
  // the loop at the end relies on it.
  for (const EntityCase& c : cases) b.addEntity(c.entity);
  LevelLoadHost f(b);
  for (const EntityCase& c : cases)
    for (uint32_t id : c.ids) serveData(f.entries, id);
  ASSERT_TRUE(f.runUntilGame(60));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("entity " + std::to_string(i) + " " + cases[i].entity.className);
    // The list keeps an id once, so without clearing it an earlier row's entries would stay and
    // hide a repeat, such as the 0x20000403 of both func_door and func_button.
    GLpreloadClear();
    fC_preloadEntityBit(fB_lev1entityclass(int(i)), int(i));
    EXPECT_EQ(hex(listIds()), hex(cases[i].ids));
  }
}

// The classes whose figures come from the tables that make them (the enemy table, by the template's variant; the
// item tables; the power cube; the exit): each entity adds that figure. The level here is only read, not played.
TEST(LevelPreload, EnemiesItemsTheCubeAndTheExitAddTheFiguresTheirTablesMakeThemWith) {
  const std::vector<EntityCase> cases = {
      {entity("e_golem", {{"template", "golem2"}}), {0xA000C030}},
      {entity("e_golem", {{"template", "golem"}}), {0xA000F001}},
      {entity("e_nasty", {{"template", "nasty2"}}), {0xA000C43F}},
      {entity("e_nasty"), {0xA000F004}},
      {entity("e_zoxer", {{"template", "zoxer2"}}), {0xA000C860}},
      {entity("e_zoxer"), {0xA000FC24}},
      {entity("e_stubo"), {0xA000FC27}},
      {entity("e_swarm"), {0xA000FC28}},
      {entity("e_hunter"), {0xA000FC46}},
      {entity("e_boss_captn"), {0xA000C900}},
      {entity("e_boss_fliege"), {0xA000C950}},
      {entity("e_boss_vierbein"), {0xA000C800}},
      {entity("weapon_blaster"), {0xA000FC11}},
      {entity("weapon_moerser"), {0xA000FC15}},
      {entity("p_rakete"), {0xA000F008}},
      {entity("p_minen"), {0xA000F006}},
      {entity("machtkube"), {0xA000FC34}},
      {entity("func_exit"), {0xA000B119}},
      {entity("goodies"),
       {0xA000FCA0, 0xA000FCA1, 0xA000FCA3, 0xA000FCA2, 0xA000FCB2, 0xA000FCB3, 0xA000FCC7, 0xA000FCB4,
        0xA000FCC9, 0xA000FCC5, 0xA000FCC6, 0xA000FCC8, 0xA000FCA5, 0xA000FCA4, 0xA000FCCA, 0xA000FCA7,
        0xA000FCA6, 0xA000FCAF, 0xA000FCB0, 0xA000FCB1, 0xA000FCA8, 0xA000FCA9, 0xA000FCAA}},
  };
  tools::Lev1Builder b = room();
  for (const EntityCase& c : cases) b.addEntity(c.entity);
  // The options name level 2 while the built level is served as level 1, so the world doesn't
  // start these entities itself. The test loads level 1 by hand once the game state is reached,
  // and unloads it at the end.
  LevelLoadHost f(b, nullptr, "testVersion 1\nshow_menu 0\nload_level 2\n");
  for (const EntityCase& c : cases)
    for (uint32_t id : c.ids) serveData(f.entries, id);
  ASSERT_TRUE(f.runUntilGame(60));
  fC_lev1load(1, 1 + 256);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("entity " + std::to_string(i) + " " + cases[i].entity.className);
    GLpreloadClear();
    fC_preloadEntityBit(fB_lev1entityclass(int(i)), int(i));
    EXPECT_EQ(hex(listIds()), hex(cases[i].ids));
  }
  fA_lev1unload();
}

// A turret's entity preloads the very figure the entity switch then makes the turret with, small ("groesse") or not:
// a preloaded figure the turret never uses, and a used one never loaded, were the fault.
TEST(LevelPreload, ATurretPreloadsTheFigureTheEntitySwitchMakesItWith) {
  tools::Lev1Builder b = room();
  const std::vector<std::pair<std::string, std::string>> placements[] = {{{"origin", "64 96 -32"}, {"groesse", "1"}},
                                                                         {{"origin", "64 96 -32"}},
                                                                         {{"origin", "64 96 -32"}, {"groesse", "2"}}};
  const char* classes[] = {"e_turret1", "e_turret2", "e_turret3"};
  // Entity i is classes[i] with placements[i], that is groesse 1, none and 2. The expected ids are
  // thus 0xA000FC5C, 0xA000FC71 and 0xA000FC5E, in this order.
  for (int i = 0; i < 3; ++i) b.addEntity(entity(classes[i], placements[i]));
  LevelLoadHost f(b);
  // Six figures are served though three are expected, so that a turret preloading one of the
  // others shows it on the list; unserved, it would be skipped and look like a missing entry.
  for (uint32_t id : {0xA000FC5Cu, 0xA000FC5Du, 0xA000FC5Eu, 0xA000FC70u, 0xA000FC71u, 0xA000FC72u})
    serveData(f.entries, id);
  ASSERT_TRUE(f.runUntilGame(60));
  std::vector<uint32_t> made;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "base_turret")) made.push_back(uint32_t(static_cast<const o_base*>(o)->model));
  std::vector<uint32_t> preloaded;
  for (int i = 0; i < 3; ++i) {
    GLpreloadClear();
    fC_preloadEntityBit(fB_lev1entityclass(i), i);
    for (uint32_t id : listIds()) preloaded.push_back(id);
  }
  // The fixed ids are checked first, because comparing the two lists with each other alone would
  // also pass if both were empty or wrong in the same way.
  EXPECT_EQ(hex(preloaded), hex({0xA000FC5Cu, 0xA000FC71u, 0xA000FC5Eu}));
  EXPECT_EQ(hex(made), hex(preloaded));
}

// The list the world builds before a level (testVersion 0) for the scenario's level: the level, the fixed
// resources of every level, then each entity's; no id twice.
TEST(LevelPreload, TheWorldBuildsTheLevelsListBeforeTheBriefingEndsAndLoadsItOneEntryAFrame) {
  tools::Lev1Builder b = room();
  b.addEntity(entity("#EE159D73", {{"origin", "32 32 -64"}}));
  b.addEntity(entity("e_banzai"));
  b.addEntity(entity("e_banzai"));  // the same model once
  b.addEntity(entity("func_door"));
  b.addEntity(entity("func_plat"));
  b.addEntity(entity("deko_obj", {{"type", "3"}}));
  LevelLoadHost f(b);
  for (uint32_t id : {0xA000F010u, 0xA000FC29u, 0x20000403u, 0x20000500u, 0x20000503u, 0x20000504u, 0xA000FCC3u})
    serveData(f.entries, id);
  // The loading display's real models: the briefing's camera draws it.
  std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "content/models/loading.txt", std::ios::binary);
  std::stringstream models;
  models << in.rdbuf();
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(models.str()))
    f.entries.add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class), m.data);
  f.entries.add(kEkgBeatSound, 2, 9, shortTone()).add(kEkgFlatSound, 2, 9, shortTone());
  // The switch waits for two passes because testVersion 1 from the options file is what makes the
  // init skip the intro. With 0 from here on, the world goes through the loading of a prepared
  // list.
  f.h.passes(2);
  GLoptionsObject()->testVersion = 0;  // after the intro, which the init skipped
  int listed = 0;
  for (int i = 0; i < 60 && f.world()->stateCrc != GLcrc32("wait_load"); ++i) f.h.pass();
  ASSERT_EQ(f.world()->stateCrc, GLcrc32("wait_load"));
  ASSERT_NE(f.world()->loadDataObject.get(), nullptr);
  ASSERT_NE(f.world()->loadAnimObject.get(), nullptr);
  const std::vector<uint32_t> ids = listIds();
  listed = int(ids.size());
  EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), ids.size()) << "no id twice";
  trace().clear();
  for (uint32_t id : ids) {
    char line[32];
    std::snprintf(line, sizeof line, "%08X", unsigned(id));
    levelscenario::note(line);
  }
  f.expectGolden("preload_list");
  auto* load = static_cast<o_loaddata*>(f.world()->loadDataObject.get());
  // The pass that entered wait_load has already worked on the list, which is why index is at least
  // 1 here and frames starts at 1, not 0.
  EXPECT_GE(load->index, 1);
  int frames = 1;
  while (f.world()->stateCrc == GLcrc32("wait_load") && frames < 100) {
    const int before = load->index;
    f.h.pass();
    ++frames;
    if (f.world()->stateCrc == GLcrc32("wait_load")) {
      EXPECT_EQ(load->index, before + 1) << "one entry a frame";
    }
  }
  EXPECT_EQ(f.world()->stateCrc, GLcrc32("wait"));
  EXPECT_EQ(load->stateCrc, GLcrc32("stop"));
  // The list is read again because it may have grown since listed was taken; the extra one allows
  // for the pass that ends the loading.
  EXPECT_LE(frames, int(listIds().size()) + 1) << "one frame an entry, those the models add while loading included";
  EXPECT_GE(int(listIds().size()), listed);
}

// A loading screen over a list the test fills; entries it adds while loading stand for entries that refer to
// others.
struct LoadingScreen : LevelLoadHost {
  // Serves 400 ids, 0x30000000 to 0x3000018F. The longest list that a test loads to its end uses
  // 300 of them, 200 from start() and 100 added on the way.
  LoadingScreen() : LevelLoadHost(room()) {
    for (uint32_t i = 0; i < 400; ++i) serveData(entries, 0x30000000u + i);
    entries.add(kEkgBeatSound, 2, 9, shortTone()).add(kEkgFlatSound, 2, 9, shortTone());
  }
  // Needs a living world, so runUntilGame comes first. The list is filled and the animation stored
  // in the world before the loaddata object is made, so that both are in place from the loader's
  // first step.
  void start(int count) {
    GLpreloadClear();
    for (int i = 0; i < count; ++i) GLpreloadAdd(0x30000000u + uint32_t(i));
    anim = static_cast<o_ekg_load*>(SL_newByName("ekg_load"));
    world()->loadAnimObject = anim;
    load = static_cast<o_loaddata*>(SL_newByName("loaddata"));
  }
  o_ekg_load* anim = nullptr;
  o_loaddata* load = nullptr;
};

// Adding entries while loading makes a plain ratio drop: 10 of 200 is 5 %, but after ten more, 10
// of 210 is 4 %. The shown figure has to hold its highest value instead.
TEST(LoadingScreen, LoadsOneEntryAFrameAndTheShownPercentageNeverFallsWhileEntriesAreAdded) {
  LoadingScreen f;
  ASSERT_TRUE(f.runUntilGame(60));
  f.start(200);
  int shown = 0, frames = 0, added = 0, phaseOneAt = -1;
  while (f.load->stateCrc != GLcrc32("stop") && frames < 400) {
    f.anim->beat = 1;  // the sweep ran (the served data has no monitor model to sweep over)
    f.h.pass();
    ++frames;
    // Runs at frames 10 to 100 and adds offsets 200 to 299, right behind the ids start() listed.
    // The list thus ends at 300 entries, the frame count expected below.
    if (frames % 10 == 0 && added < 100) {  // every tenth frame ten entries more
      for (int i = 0; i < 10; ++i) GLpreloadAdd(0x30000000u + 200u + uint32_t(added + i));
      added += 10;
    }
    const std::string text = f.load->display.str();
    ASSERT_EQ(text.rfind("LOADING :", 0), 0u) << text;
    // The three characters before the sign hold the number, and std::stoi skips leading blanks, so
    // " 42" reads as 42. The prefix checked just above makes at - 3 a valid position.
    if (const size_t at = text.find('%'); at != std::string::npos) {
      const int percent = std::stoi(text.substr(at - 3, 3));
      EXPECT_GE(percent, shown) << "frame " << frames;
      shown = percent;
    }
    // Notes the first frame in phase 1. Before that the loader's highest value must not pass 70; a
    // shown value above 70 at the end proves that the limit is lifted later.
    if (phaseOneAt < 0 && f.anim->phase == 1) phaseOneAt = frames;
    if (f.anim->phase == 0) {
      EXPECT_LE(f.load->highest, 70) << "frame " << frames;
    }
  }
  EXPECT_EQ(f.load->stateCrc, GLcrc32("stop"));
  EXPECT_EQ(frames, 300) << "one frame an entry, the added ones included";
  EXPECT_GT(shown, 70);
  EXPECT_GT(phaseOneAt, 0);
  f.h.pass();
  EXPECT_EQ(f.anim->phase, 2);
  EXPECT_EQ(f.load->text.get(), nullptr) << "the text goes with the loading";
}

// The lightmap's id is third of four entries, with an ordinary one behind it. That last entry
// proves the loader went on past the lightmap, which the stop state alone wouldn't show.
TEST(LoadingScreen, LightmapsWaitForTheirLevelInsteadOfBeingCachedAsStandIns) {
  LoadingScreen f;
  ASSERT_TRUE(f.runUntilGame(60));
  fA_lev1unload();  // as while the briefing shows: the list is built, the level not yet loaded
  f.start(2);
  GLpreloadAdd(0xC0010001u);
  GLpreloadAdd(0x30000002u);
  for (int i = 0; i < 6 && f.load->stateCrc != GLcrc32("stop"); ++i) f.h.pass();
  EXPECT_EQ(f.load->stateCrc, GLcrc32("stop"));
  EXPECT_EQ(GLmemFind(0xC0010001u, 0), nullptr) << "no stand-in under the lightmap's id";
  EXPECT_NE(GLmemFind(0x30000002u, 0), nullptr) << "the entry after it loaded";
}

TEST(LoadingScreen, AnEmptyListIsLoadedAtOnce) {
  LoadingScreen f;
  ASSERT_TRUE(f.runUntilGame(60));
  f.start(0);
  f.h.pass();
  EXPECT_EQ(f.load->stateCrc, GLcrc32("stop"));
}

TEST(LoadingScreen, TheBeatQuickensFromOnePointOneSecondsToAThirdLessAndEndsInARepeatingFlatLine) {
  LoadingScreen f;
  ASSERT_TRUE(f.runUntilGame(60));
  f.start(1000);  // more than it loads here
  // With the loader gone, the percentage and the phase set below are the test's own and aren't
  // changed by loading that goes on beside it.
  SL_die(f.load);
  struct Case {
    int percentage;
    float interval;
  };
  // The interval shrinks by a third of a second over the whole loading: 1.1 s at 0, about 0.933 s
  // at 50 and about 0.767 s at 100.
  for (const Case c : {Case{0, 1.1f}, Case{50, 1.1f - 0.5f / 3}, Case{100, 1.1f - 1.0f / 3}}) {
    SCOPED_TRACE("at " + std::to_string(c.percentage) + " %");
    f.anim->percentage = c.percentage;
    f.h.pass();
    std::vector<float> beats;
    float last = f.anim->stateTime;
    // A beat sets stateTime back, so a value below the last one marks it, and its length is the
    // last value plus the step not seen. 120 frames are nearly four seconds, enough for three
    // beats of 1.1 s.
    for (int frame = 0; frame < 120 && beats.size() < 3; ++frame) {
      f.h.pass();
      if (f.anim->stateTime < last) beats.push_back(last + 0.033f);  // the frame that beat reset the time
      last = f.anim->stateTime;
    }
    ASSERT_GE(beats.size(), 2u);
    // Skips the first beat, which may have begun under the previous percentage.
    for (size_t i = 1; i < beats.size(); ++i) {
      // A beat falls on the first frame past the interval, so it is late by up to one step: 1.1 s
      // is passed after 34 steps of 33 ms, at 1.122 s, which lies between 1.1 and 1.134.
      EXPECT_GT(beats[i], c.interval);
      EXPECT_LT(beats[i], c.interval + 0.034f);
    }
  }
  f.anim->phase = 2;
  f.h.passes(2);
  EXPECT_EQ(f.anim->stateCrc, GLcrc32("stop"));
  EXPECT_EQ(uint32_t(f.anim->model), kEkgFlatModel);
  ASSERT_GE(f.anim->sound, 0);
  const TXsoundChannelInfo channel = GLsoundChannelInfo(f.anim->sound);
  EXPECT_TRUE(channel.allocated);
  ASSERT_GE(channel.queueCount, 1);
  EXPECT_EQ(channel.ids[0], kEkgFlatSound);
  EXPECT_EQ(channel.loops[0], -1) << "the flat line repeats";
}

TEST(LoadingScreen, ToAsciiWritesTensAndUnitsAndTheHundredsFromOneHundredUp) {
  LoadingScreen f;
  ASSERT_TRUE(f.runUntilGame(60));
  f.start(1);
  struct Case {
    int value;
    const char* shown;
  };
  for (const Case c : {Case{7, "x07"}, Case{42, "x42"}, Case{100, "100"}}) {
    SLstr<6> out;
    // The preset letters show what toAscii touches: below 100 the first character stays x and the
    // last two are written, so 7 gives x07, while 100 replaces all three.
    out = "xyz";
    SL_call(f.load, slot_loaddata_toAscii, c.value, *out.s());
    EXPECT_EQ(out.str(), c.shown) << c.value;
  }
}

}  // namespace
