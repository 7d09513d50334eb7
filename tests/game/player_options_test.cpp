// The player's tuning file: which keys are taken with which values in single-player and network games, the table
// defaults, and the reader over a real file (comments, long lines, no file at all).
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "game/scripts/player/sl_player_options.h"
#include "platform/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

// Builds a player without the script runtime or a model, enough for the tests that work on the
// option fields alone.
std::unique_ptr<o_player_beine> blankPlayer() {
  auto p = std::make_unique<o_player_beine>();
  // Wipes what the constructor stored, so a value other than 0 afterwards comes from the defaults
  // or from the maximum set below. It has to run before both, or it would erase them; a_plasma_max
  // is set again for that reason.
  std::memset(static_cast<void*>(p.get()), 0, sizeof(o_player_beine));
  GLplayerOptionsDefaults(*p);
  p->a_plasma_max = 200;  // as the constructor sets it before the file
  return p;
}

// The word a key writes, read as the test expects it.
struct Case {
  const char* what;
  const char* key;
  int value;
  bool network;
  // A function pointer lets one table check int and float fields and array slots alike. The
  // readers convert to float, which holds the whole numbers used here exactly, apart from the
  // saturated volume, where both sides round the same way.
  float (*read)(const o_player_beine&);
  float expected;
};

float aPlasmaMax(const o_player_beine& p) { return float(p.a_plasma_max); }
float aPlasma(const o_player_beine& p) { return float(p.a_plasma); }
float trilliumMax(const o_player_beine& p) { return p.trillium_max; }
float sfxVolBlaster(const o_player_beine& p) { return float(p.sfx_vol[3]); }
float sfxVolGreifarm(const o_player_beine& p) { return float(p.sfx_vol[0]); }
// Launcher keys write to the proj_ arrays, which have their own numbering: slot 6 is the repulsor
// in dmg but the x_rakete in proj_dmg_x.
float projSfxGranate(const o_player_beine& p) { return float(p.proj_sfx_vol[5]); }
float steps(const o_player_beine& p) { return float(p.sfx_bewegung[4]); }
float falls(const o_player_beine& p) { return float(p.sfx_bewegung[10]); }
float dmgBlaster(const o_player_beine& p) { return p.dmg[3]; }
float dmgRepulsor(const o_player_beine& p) { return p.dmg[6]; }
float projDmgMinen(const o_player_beine& p) { return p.proj_dmg[1]; }
float projDmgXRakete(const o_player_beine& p) { return p.proj_dmg_x[6]; }
// The key says moerser_lr, yet it fills slot 7, the same slot the guided rocket uses in
// proj_speed.
float munVorLenkrakete(const o_player_beine& p) { return float(p.mun_vor[7]); }
float decPbeschl(const o_player_beine& p) { return float(p.dec[5]); }
float nachladenLaser(const o_player_beine& p) { return float(p.nachladen[4]); }
float speedLaser(const o_player_beine& p) { return p.speed[4]; }
float rweiteGreifarm(const o_player_beine& p) { return p.rweite[0]; }
float projRweiteHolo(const o_player_beine& p) { return p.proj_rweite[2]; }
float projSpeedLenk(const o_player_beine& p) { return p.proj_speed[7]; }

// A refused value shows as the default still standing: 200 for a_plasma_max, -500 for the blaster
// volume, 40 for its damage. Volumes are stored negated, so 700 becomes -700 and -20 becomes 20.
// The smallest int has no positive counterpart, so its negation must saturate at the largest int
// instead of overflowing.
TEST(PlayerOptions, KeysValuesAndConditionsTable) {
  const Case cases[] = {
      {"a maximum must exceed 50", "a_plasma_max", 50, false, aPlasmaMax, 200},
      {"51 is taken", "a_plasma_max", 51, false, aPlasmaMax, 51},
      {"a pool is not clamped to its maximum", "a_plasma", 500, false, aPlasma, 500},
      {"a float maximum", "trillium_max", 300, false, trilliumMax, 300},
      {"weapon volume above 10000 refused", "sfx_vol_blaster", 10001, false, sfxVolBlaster, -500},
      {"weapon volume below 0 refused", "sfx_vol_blaster", -1, false, sfxVolBlaster, -500},
      {"weapon volume 0 stores 0", "sfx_vol_blaster", 0, false, sfxVolBlaster, 0},
      {"weapon volume stored negated", "sfx_vol_blaster", 700, false, sfxVolBlaster, -700},
      {"gripper volume 10000 taken", "sfx_vol_greifarm", 10000, false, sfxVolGreifarm, -10000},
      {"launcher volume takes any value", "sfx_vol_granate", -20, false, projSfxGranate, 20},
      {"step volume takes any value", "sfx_schritte", 20000, false, steps, -20000},
      {"hard fall volume", "sfx_heruntergefallen", 5, false, falls, -5},
      {"the most negative volume saturates", "sfx_schritte", std::numeric_limits<int>::min(), false, steps,
       float(std::numeric_limits<int32_t>::max())},
      {"single-player damage alone", "dmg_blaster", 99, false, dmgBlaster, 99},
      {"single-player damage ignored in a network game", "dmg_blaster", 99, true, dmgBlaster, 40},
      {"network damage in a network game", "netdmg_blaster", 99, true, dmgBlaster, 99},
      {"network damage ignored in single player", "netdmg_blaster", 99, false, dmgBlaster, 40},
      {"weapon damage must be above 0", "dmg_repulsor", 0, false, dmgRepulsor, 100},
      {"launcher damage takes 0", "dmg_minen", 0, false, projDmgMinen, 0},
      {"launcher network damage", "netdmg_x_rakete", 7, true, projDmgXRakete, 7},
      {"guided rocket stock", "mun_vor_moerser_lr", 4, false, munVorLenkrakete, 4},
      {"guided rocket stock must be above 0", "mun_vor_moerser_lr", 0, false, munVorLenkrakete, 0},
      {"dec", "dec_pbeschl", 3, false, decPbeschl, 3},
      {"reload", "nachladen_laser", 12, false, nachladenLaser, 12},
      {"speed as float", "speed_laser", 45, false, speedLaser, 45},
      {"range as float", "rweite_greifarm", 4, false, rweiteGreifarm, 4},
      {"launcher range any value", "rweite_holo", -3, false, projRweiteHolo, -3},
      {"launcher speed", "speed_lenkrakete", 33, true, projSpeedLenk, 33},
      {"keys are case-sensitive", "DMG_blaster", 99, false, dmgBlaster, 40},
      {"an unknown key changes nothing", "dmg_moerser", 99, false, dmgBlaster, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new player per row, so that a value taken by one row cannot pass for the default in
    // another.
    auto p = blankPlayer();
    GLplayerOptionsApply(*p, c.key, c.value, c.network);
    EXPECT_FLOAT_EQ(c.read(*p), c.expected);
  }
}

// These names look like valid keys because their neighbours exist (dec_pbeschl, speed_laser), but
// they must be ignored. The value 77 differs from each default checked below, so a key taken by
// mistake would show.
TEST(PlayerOptions, KeysWithoutATableEntryKeepTheirDefaults) {
  auto p = blankPlayer();
  for (const char* key : {"dec_greifarm", "dec_moerser", "nachladen_greifarm", "nachladen_repulsor", "speed_greifarm",
                          "speed_pbeschl", "sfx_vol_repulsor", "sfx_vol_moerser"})
    GLplayerOptionsApply(*p, key, 77, false);
  EXPECT_EQ(p->dec[0], 1);
  EXPECT_EQ(p->dec[7], 1);
  EXPECT_EQ(p->nachladen[0], 0);
  EXPECT_EQ(p->nachladen[6], 0);
  EXPECT_FLOAT_EQ(p->speed[0], 0);
  EXPECT_FLOAT_EQ(p->speed[5], 0);
  EXPECT_EQ(p->sfx_vol[6], -500);
  EXPECT_EQ(p->sfx_vol[7], 0);
}

// The file reader over a real player object in a folder of the test's own.
class PlayerOptionsFile : public TriggerLevel {
 protected:
  // The id under which SetUp registers the small test model and which player() hands to the new
  // object; the two must match.
  static constexpr uint32_t kModel = 0x00307182;
  static void registerPlayer() { SLregisterPlayerClasses(); }
  // Prepares what a real player object needs, its class and a model, and then moves into an empty
  // folder so that no options file lying elsewhere is picked up as the working directory's.
  void SetUp() override {
    TriggerLevel::SetUp();
    // A static local is initialised once per process, while SetUp runs for each test; this keeps
    // the registrar from being added again and again.
    static const bool added = (GLslcppAddClassRegistrar(&registerPlayer), true);
    (void)added;
    GLspr3Init();
    models_ = std::make_unique<tools::Spr3TestEntries>();
    tools::Spr3Builder m;
    // A single box from -1.8 to 0 in height, with one frame and one sequence, is model enough for
    // these tests.
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0, {}});
    m.sequence(0x1234, 0.0f, 1.0f, 1);
    models_->spr3(kModel, m.build());
    // The working directory belongs to the whole process, so it is remembered here for TearDown to
    // put back.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  // Undoes SetUp in reverse: first out of the temporary folder while dir_ still exists, then the
  // objects, and after them the model they were created with.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  o_player_beine* player() {
    // The tests do not delete the result; TearDown clears it with the other script objects. The
    // cast gives the null argument the type TXslObject*, since a bare nullptr forwarded through a
    // template would have a type of its own.
    return SL_new<o_player_beine>(int(kModel), r_vector{0, 0, 0}, r_vector{0, 0, 0}, 0,
                                  static_cast<TXslObject*>(nullptr));
  }
  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<tools::Spr3TestEntries> models_;
};

TEST_F(PlayerOptionsFile, WithoutAFileTheDefaultsStandAndNothingIsLogged) {
  o_player_beine* p = player();
  // Values unlike the defaults go in first. Finding 40 and -100 afterwards proves that the call
  // sets the defaults itself, even without a file, and does not merely leave the fields alone.
  p->dmg[3] = 1;
  p->sfx_bewegung[2] = 5;
  // Capturing begins after the player is created, so messages from its creation do not count.
  testsupport::LogCapture log;
  fB_config_werte_fuer_quelm_setzen(p);
  EXPECT_EQ(log.text(), "") << "a missing file is no fault";
  EXPECT_FLOAT_EQ(p->dmg[3], 40);
  EXPECT_EQ(p->sfx_bewegung[2], -100);
  fB_config_werte_fuer_quelm_setzen(nullptr);  // nothing for a null player
}

TEST_F(PlayerOptionsFile, ReadsLinesSkipsCommentsAndTakesALongLineInPieces) {
  // A comment must not repeat the previous key; a line longer than the reader's capacity is read in pieces, so
  // the end of a long comment line is a line of its own.
  const std::string longComment = "; " + std::string(252, 'x') + "ez 77";
  // The order carries meaning. The commented a_plasma 10 follows the 150 and would replace it if
  // read, and netdmg_laser 9 comes after dmg_laser 5 for the same reason. The lines ";" and "x"
  // are too short to hold a key and a value.
  dir_.write("player_options.txt", "a_plasma 150\r\n; a_plasma 10\n;\nx\ndmg_laser 5\n" + longComment +
                                       "\nsfx_schwimmen 40\nnetdmg_laser 9\nez_max\n");
  o_player_beine* p = player();
  fB_config_werte_fuer_quelm_setzen(p);
  EXPECT_EQ(p->a_plasma, 150);
  EXPECT_FLOAT_EQ(p->dmg[4], 5);
  EXPECT_EQ(p->ez, 77) << "the second piece of the long line";
  EXPECT_EQ(p->sfx_bewegung[3], -40);
  EXPECT_FLOAT_EQ(p->dmg[4], 5) << "network damage is not read in single player";
  EXPECT_EQ(p->ez_max, 200) << "a key alone reads 0, which fails its condition";
}

// Runs the reader on a string stream, with no file or player object from the runtime, to pin down
// how text is cut into lines. LF and CR LF give the same values, and the last line counts without
// its end.
TEST(PlayerOptionsText, ReadFromAStreamLineByLine) {
  const struct {
    const char* what;
    std::string text;
    bool network;
    int ez, aPlasma;  // what the player holds afterwards (ez starts at 0, a_plasma at 0)
  } cases[] = {
      {"LF lines", "ez 11\na_plasma 22\n", false, 11, 22},
      {"CR LF lines", "ez 11\r\na_plasma 22\r\n", false, 11, 22},
      {"a last line without its end", "ez 11\na_plasma 22", false, 11, 22},
      {"a key twice: the last wins", "ez 11\nez 12\n", false, 12, 0},
      {"comments and one-character lines", "; ez 11\n;\nx\n\na_plasma 3\n", false, 0, 3},
      {"a 300-character line: its tail is a line of its own", "; " + std::string(252, 'y') + "ez 77\n", false, 77, 0},
      {"a lone CR ends no line (the value is no number then)", "ez 5\ra_plasma 9\n", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    auto p = blankPlayer();
    // Both fields are put to 0 so that a 0 in the table means that the text set nothing, whatever
    // the defaults are.
    p->ez = 0;
    p->a_plasma = 0;
    std::istringstream in(c.text);
    GLplayerOptionsRead(*p, in, c.network);
    EXPECT_EQ(p->ez, c.ez) << c.what;
    EXPECT_EQ(p->a_plasma, c.aPlasma) << c.what;
  }
}

// The file's text as a player meets it, one fixture a row: the tuning rules' edge cases, the damage keys of single
// player against those of a network game, comments, line ends, a key twice and a line beyond the reader's length.
TEST(PlayerOptionsText, FixturesTable) {
  // Again 254 characters stand before the key, so that the reader's second piece is exactly
  // "a_plasma 77".
  const std::string longLine = "; " + std::string(252, 'z') + "a_plasma 77\n";
  const struct {
    const char* what;
    std::string text;
    bool network;
    float (*read)(const o_player_beine&);
    float expected;
  } cases[] = {
      {"a maximum of 50 is refused", "a_plasma_max 50\n", false, aPlasmaMax, 200},
      {"a maximum of 51 is taken", "a_plasma_max 51\n", false, aPlasmaMax, 51},
      {"a pool above its maximum is taken unclamped", "a_plasma 500\n", false, aPlasma, 500},
      {"weapon volume 10001 refused", "sfx_vol_blaster 10001\n", false, sfxVolBlaster, -500},
      {"weapon volume -1 refused", "sfx_vol_blaster -1\n", false, sfxVolBlaster, -500},
      {"weapon volume 0 stores 0", "sfx_vol_blaster 0\n", false, sfxVolBlaster, 0},
      {"weapon volume 700 stores -700", "sfx_vol_blaster 700\n", false, sfxVolBlaster, -700},
      {"gripper volume 10000 taken", "sfx_vol_greifarm 10000\n", false, sfxVolGreifarm, -10000},
      {"launcher volume any value, negated", "sfx_vol_granate -20\n", false, projSfxGranate, 20},
      {"step volume any value, negated", "sfx_schritte 20000\n", false, steps, -20000},
      {"guided rocket stock", "mun_vor_moerser_lr 4\n", false, munVorLenkrakete, 4},
      {"single player: its damage key", "dmg_blaster 99\n", false, dmgBlaster, 99},
      {"single player: the network key ignored", "netdmg_blaster 99\n", false, dmgBlaster, 40},
      {"network game: its damage key", "netdmg_blaster 99\n", true, dmgBlaster, 99},
      {"network game: the single-player key ignored", "dmg_blaster 99\n", true, dmgBlaster, 40},
      {"both keys, single player", "dmg_blaster 11\nnetdmg_blaster 22\n", false, dmgBlaster, 11},
      {"both keys, network game", "dmg_blaster 11\nnetdmg_blaster 22\n", true, dmgBlaster, 22},
      {"a commented key is not read", "; dmg_blaster 99\n", false, dmgBlaster, 40},
      {"a key after a comment line is read", ";\n; note\ndmg_blaster 12\n", false, dmgBlaster, 12},
      {"CR LF line ends", "sfx_vol_blaster 300\r\na_plasma 5\r\n", false, sfxVolBlaster, -300},
      {"CR LF: the next line too", "sfx_vol_blaster 300\r\na_plasma 5\r\n", false, aPlasma, 5},
      {"a key twice: the last wins", "a_plasma 30\na_plasma 60\n", false, aPlasma, 60},
      {"a 300-character line: its tail is a line of its own", longLine, false, aPlasma, 77},
      {"a key without a value", "a_plasma_max\n", false, aPlasmaMax, 200},
      {"no text at all", "", false, dmgBlaster, 40},
  };
  for (const auto& c : cases) {
    auto p = blankPlayer();
    std::istringstream in(c.text);
    GLplayerOptionsRead(*p, in, c.network);
    EXPECT_FLOAT_EQ(c.read(*p), c.expected) << c.what;
  }
}

// Looks for the file in two places: the working directory comes first, and the data root is used
// when nothing is found there.
TEST_F(PlayerOptionsFile, TheDataRootsFileWhenTheWorkingDirectoryHasNone) {
  testsupport::TempDir root;
  root.write("player_options.txt", "p_plasma 31\n");
  // The data root is a setting shared by the whole process. The checks below are EXPECTs, which do
  // not leave the test on failure, so the line that restores it is still reached.
  const std::string previousRoot = platform::dataRoot();
  platform::setDataRoot(root.path().string());
  o_player_beine* p = player();
  fB_config_werte_fuer_quelm_setzen(p);
  EXPECT_EQ(p->p_plasma, 31) << "the data root's file";
  // The data root's file stays in place, so this second call on the same player finds both files
  // and must prefer this one.
  dir_.write("player_options.txt", "p_plasma 32\n");
  fB_config_werte_fuer_quelm_setzen(p);
  EXPECT_EQ(p->p_plasma, 32) << "the working directory's file stands over it";
  // Put back before root goes out of scope, so that later tests do not inherit a path to this
  // test's folder.
  platform::setDataRoot(previousRoot);
}

TEST_F(PlayerOptionsFile, ReachableByName) {
  auto* fn = SL_getfunction<void(TXslObject*)>(std::string_view("config_werte_fuer_quelm_setzen"));
  // Whether the function is registered already depends on what ran earlier in the process, so it
  // is added just when the first lookup fails, and then looked up again.
  if (!fn) SLregisterPlayerOptions();
  fn = SL_getfunction<void(TXslObject*)>(std::string_view("config_werte_fuer_quelm_setzen"));
  // An ASSERT, because going on would call through a null pointer.
  ASSERT_NE(fn, nullptr);
  // The value 42 shows that the looked-up function really reads the file into the player it is
  // given, not just that the name resolves.
  dir_.write("player_options.txt", "p_plasma 42\n");
  o_player_beine* p = player();
  fn(p);
  EXPECT_EQ(p->p_plasma, 42);
}

}  // namespace
