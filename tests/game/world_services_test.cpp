// The world's services and the game-flow functions beside it: the sound queue, the CD music by level, the
// default controls per device, the episode choice, the save information, the level statistics file, the memory
// readout and the explosion with debris.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "input/xinput.h"
#include "quelm_paths.h"
#include "script/xsl_config_records.h"
#include "support/HostHarness.h"
#include "support/golden_text.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// The host after its first pass: initexit, the world and its options.
struct World {
  World() { h.pass(); }
  o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }
  o_options& options() { return *GLoptionsObject(); }
  testsupport::HostHarness h;
};

std::vector<r_pendingSound> gPlayed;
void recordSound(const r_pendingSound& s) { gPlayed.push_back(s); }

TEST(WorldSounds, TheQueueTakesSixteenSoundsAFrameWithALevelAndSoundOn) {
  World w;
  r_vector at{1, 2, 3};
  call_fF_world_insertSound(0x20000001, 0, at, 0);  // no level yet: dropped
  auto* level = SL_new<o_levelTest>(static_cast<TXslObject*>(w.world()));
  w.world()->levelObject = level;
  call_fF_world_insertSound(0, 0, at, 0);  // sound 0: dropped
  EXPECT_EQ(level->pendingSoundCount, 0);
  w.options().noSound = 1;
  call_fF_world_insertSound(0x20000002, 0, at, 0);
  EXPECT_EQ(level->pendingSoundCount, 0) << "the options' sound switch silences the queue";
  w.options().noSound = 0;
  for (int i = 0; i < 17; ++i) call_fF_world_insertSound(0x20000100 + i, -i, at, i % 2);
  EXPECT_EQ(level->pendingSoundCount, 16) << "the 17th of a frame is dropped";
  EXPECT_EQ(level->pendingSounds[15].sound, 0x20000100 + 15);
  EXPECT_EQ(level->pendingSounds[15].mode, 1);
  EXPECT_FLOAT_EQ(level->pendingSounds[3].position.z, 3);
  gPlayed.clear();
  const TXlevelSoundSink previous = GLlevelSoundSink();
  GLlevelSoundSink() = &recordSound;
  w.h.pass();
  GLlevelSoundSink() = previous;
  // No player hears them here: the level empties the table unplayed (what a listener hears is the level's test).
  EXPECT_TRUE(gPlayed.empty()) << "without a listener the table is emptied, not played";
  EXPECT_EQ(level->pendingSoundCount, 0);
  call_fF_world_insertSound(0x20000200, 0, at, 0);
  EXPECT_EQ(level->pendingSoundCount, 1) << "a new frame takes sounds again";
}

TEST(WorldMusic, EachEpisodeLevelHasItsTrackAndOtherLevelsLeaveTheMusic) {
  World w;
  w.options().dont_like_cd = 0;
  w.options().cdMissing = 0;  // as after a usable disc was found
  const struct {
    int level, track;  // track -1: unchanged
  } cases[] = {{16, 3},  {18, 3},  {17, 7}, {19, 6}, {32, 2},  {35, 4},  {48, 5}, {51, 8},
               {64, 10}, {68, 10}, {65, 9}, {67, 9}, {20, -1}, {81, -1}, {1, -1}};
  for (const auto& c : cases) {
    w.options().cdTrack = 99;
    SL_call(w.world(), slot_world_play_cd_music, c.level);
    EXPECT_EQ(w.options().cdTrack, c.track < 0 ? 99 : c.track + 1) << c.level;
  }
}

TEST(WorldControls, EachDeviceGetsItsDefaultSignals) {
  const struct {
    const char* device;
    int signal;
    unsigned first, second;
  } cases[] = {
      // Mouse codes bind only where a mouse is present; the harness has a keyboard.
      {"mouse", 13, 0x1000001u, 0xFFFFFFFFu},
      {"keyboard", 1, 0x10000CDu, 0x10000CBu},
      {"keyboard", 2, 0x10000C8u, 0x10000D0u},
  };
  World w;
  for (const auto& c : cases) {
    o_options& o = w.options();
    o.useMouseKeyboard = std::string(c.device) == "mouse";
    o.useKeyboard = !o.useMouseKeyboard;
    GLworldDefineControls(o);
    unsigned a = 0, b = 0, x = 0;
    GLinputSigGet(c.signal, a, b, x);
    EXPECT_EQ(a, c.first) << c.device << " " << c.signal;
    EXPECT_EQ(b, c.second) << c.device << " " << c.signal;
  }
}

TEST(WorldEpisodes, StartEpisodeChoosesTheLevelAndClearsTheNetworkFlags) {
  World w;
  w.options().netGame = 1;
  w.options().netClient = 1;
  fC_start_episode(2, 3);
  EXPECT_EQ(w.options().load_level, 35);
  EXPECT_EQ(w.options().netGame, 0);
  EXPECT_EQ(w.options().netClient, 0);
  w.options().netArena = 2;
  fA_start_network_episode();
  EXPECT_EQ(w.options().load_level, 82);
  EXPECT_EQ(w.options().netGame, 1);
}

TEST(WorldSaveInfo, ARecordWithTheCheckValueGivesItsLevelBack) {
  World w;
  SLstr<32> name;
  name = "slot1";
  w.options().load_level = 35;
  fC_interpreterSaveInfo(*name.s(), w.options().saveCheckValue);
  w.options().load_level = 1;
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*name.s()), 0) << "the record waits for its image";
  EXPECT_FALSE(GLslConfigRecordsCommit(false)) << "an image the store refused: no record";
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*name.s()), 0);
  w.options().load_level = 35;
  fC_interpreterSaveInfo(*name.s(), w.options().saveCheckValue);
  ASSERT_TRUE(GLslConfigRecordsCommit(true)) << "the image stored: the record follows";
  w.options().load_level = 1;
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*name.s()), 1);
  EXPECT_EQ(w.options().load_level, 35);

  SLstr<32> other;
  other = "slot2";
  fC_interpreterSaveInfo(*other.s(), w.options().saveCheckValue + 1);
  ASSERT_TRUE(GLslConfigRecordsCommit(true));
  w.options().load_level = 1;
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*other.s()), 0) << "another check value";
  EXPECT_EQ(w.options().load_level, 1) << "the options stay as they were";
  SLstr<32> none;
  none = "never";
  EXPECT_EQ(fB_interpreterLoadFileAvailable(*none.s()), 0) << "none stored";
}

TEST(LevelStatistics, TheCounterWritesItsLevelsFileWhenItGoes) {
  World w;
  auto* c = SL_new<o_quelm_counter>();
  c->level = 17;
  c->playerHitpointsLost = 12;
  c->enemyHitpoints = 340;
  c->ammoMinen = 2;
  c->firedRaketen = 5;
  SL_die(c);
  const std::string text = testsupport::readFile(w.h.dir().path() / "17.winfo");
  EXPECT_EQ(
      testsupport::compareGoldenText(std::filesystem::path(QUELM_SOURCE_DIR) / "tests/game/golden/17.winfo", text), "");
}

TEST(LevelStatistics, AFileThatCannotBeMadeIsLoggedAndTheGameGoesOn) {
  World w;
  std::filesystem::create_directory(w.h.dir().path() / "18.winfo");  // a folder where the file would go
  testsupport::LogCapture log;
  auto* c = SL_new<o_quelm_counter>();
  c->level = 18;
  SL_die(c);
  EXPECT_TRUE(log.contains("18.winfo")) << log.text();
  EXPECT_TRUE(std::filesystem::is_directory(w.h.dir().path() / "18.winfo"));
}

TEST(CommittedMemory, ThePeakIsNeverBelowTheCurrentValue) {
  World w;
  ASSERT_NE(SL_newByName("camera"), nullptr) << "the readout is stepped in the 3D pass of each camera";
  auto* m = static_cast<o_committed_memory*>(SL_newByName("committed_memory"));
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->y, 455);
  int last = 0;
  for (int i = 0; i < 5; ++i) {
    w.h.pass();
    EXPECT_GE(m->peak, last) << "the peak only grows";
    EXPECT_GE(m->peak, m->atCreation);
    EXPECT_GT(m->peak, 0);
    last = m->peak;
    std::vector<char> more(size_t(4) << 20, 1);  // the next frame's current value is higher
    (void)more;
  }
}

std::vector<std::string> gReadout;
void recordPut(int, int x, int y, TXslString& text) {
  gReadout.push_back(std::to_string(x) + "," + std::to_string(y) + " " + SL_strview(&text));
}
void noScale(float, float) {}
void screen640(unsigned& w, unsigned& h) { w = 640, h = 480; }
int height8(int) { return 8; }

TEST(CommittedMemory, TheReadoutGoesThroughTheHudsTextOutput) {
  World w;
  ASSERT_NE(SL_newByName("camera"), nullptr);
  const TXhudTextOut recording{&recordPut, &noScale, &screen640, &height8};
  GLhudSetTextOut(&recording);
  gReadout.clear();
  ASSERT_NE(SL_newByName("committed_memory"), nullptr);
  w.h.pass();
  GLhudSetTextOut(nullptr);
  ASSERT_FALSE(gReadout.empty()) << "the readout wrote nothing through the HUD's output";
  EXPECT_EQ(gReadout.back().rfind("0,455 CUR:", 0), 0u) << gReadout.back();
  EXPECT_NE(gReadout.back().find(" MAX:"), std::string::npos) << gReadout.back();
}

struct Debris {
  int model, pieces;
  r_vector position, angles;
};
std::vector<Debris> gDebris;
void breakUp(int model, r_vector& position, r_vector& angles, int pieces) {
  gDebris.push_back({model, pieces, position, angles});
}

TEST(Explosions, DebrisBreaksTheModelIntoNinePiecesAtRandomAngles) {
  World w;
  auto* const previous = SL_getfunction<void(int, r_vector&, r_vector&, int)>(std::string_view("dematerializeObject"));
  SL_setfunction(std::string_view("dematerializeObject"), &breakUp);
  gDebris.clear();
  r_vector at{4, -2, 8};
  const int before = GLslcppObjectCount();
  fG_createExplosion(at, int(0xA000FD04u), 0x20001006, 100.0f, 45.0f, 0);
  EXPECT_EQ(GLslcppObjectCount(), before + 1) << "the explosion";
  EXPECT_TRUE(gDebris.empty()) << "no debris asked for";
  for (int i = 0; i < 20; ++i) fG_createExplosion(at, int(0xA000FD04u), 0, 100.0f, 45.0f, 1);
  ASSERT_EQ(gDebris.size(), 20u);
  for (const Debris& d : gDebris) {
    EXPECT_EQ(unsigned(d.model), 0xA0002300u);
    EXPECT_EQ(d.pieces, 9);
    EXPECT_FLOAT_EQ(d.position.x, 4);
    for (const float a : {d.angles.x, d.angles.y, d.angles.z}) {
      EXPECT_GE(a, 0);
      EXPECT_LE(a, 359);
      EXPECT_EQ(a, std::floor(a));
    }
  }
  SL_setfunction(std::string_view("dematerializeObject"), previous);
  int blasts = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) blasts += GLslcppObjectIsA(o, "Explosion") ? 1 : 0;
  EXPECT_EQ(blasts, 21);
}

TEST(WorldOptions, TheCommandLinesLevelStandsOverTheFile) {
  for (const bool given : {true, false}) {
    TXhostOptions o;
    o.headless = true;
    o.level = given ? 2 : -1;
    testsupport::HostHarness h(o);
    h.pass();
    ASSERT_NE(GLoptionsObject(), nullptr);
    EXPECT_EQ(GLoptionsObject()->load_level, given ? 2 : 16) << "options.txt says 16";
    EXPECT_EQ(GLoptionsObject()->testVersion, 1);
  }
}

}  // namespace
