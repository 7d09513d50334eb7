// The quick menu on a fake player (pools, a held weapon, an inventory) with a manual clock: the colour, bar, digit
// and picture tables, the values per weapon, the refresh cadence, the message list with its info line, the
// panels' opening and closing, the in-game menu, and picking a weapon by cursor with one click per press.
#include <bit>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_qmenu_drohne.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "input/xinput.h"
#include "level_fx_fixture.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_text.h"

namespace hud_quickmenu_test {

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- a quick menu that records its material writes

struct o_qmtest_menu : o_quickmenu {};

// The three recording methods append here in the order of the calls. The log lies outside the menu
// object, so the derived type needs no field of its own.
Strings& writes() {
  static Strings w;
  return w;
}
// Upper case without prefix or leading zeros, so material 0x5100 reads "5100" in the expected
// entries.
std::string hexOf(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
// Logs the material, texture and corner coordinates, but not w and h, then hands the call to the
// base class's method so that the material really changes. Calling the slot on the object itself
// would come back here without end.
void recTexture(o_qmtest_menu* self, int material, uint32_t texture, int u0, int v0, int u1, int v1, int w, int h) {
  writes().push_back("tex " + hexOf(uint32_t(material)) + " " + hexOf(texture) + " " + std::to_string(u0) + "," +
                     std::to_string(v0) + "," + std::to_string(u1) + "," + std::to_string(v1));
  SL_callAs<o_base_nocam_material>(self, slot_nocam_settexture, material, texture, u0, v0, u1, v1, w, h);
}
// Three significant digits hide small rounding differences: full red reads "1,0,0".
std::string colourText(const r_vector& c) {
  char b[64];
  std::snprintf(b, sizeof b, "%.3g,%.3g,%.3g", double(c.x), double(c.y), double(c.z));
  return b;
}
void recColour(o_qmtest_menu* self, int material, r_vector& c) {
  writes().push_back("colour " + hexOf(uint32_t(material)) + " " + colourText(c));
  SL_callAs<o_base_nocam_material>(self, slot_nocam_setcolor, material, c);
}
// Notes only that an alpha was set, not its value.
void recAlpha(o_qmtest_menu* self, int material, float a) {
  writes().push_back("alpha " + hexOf(uint32_t(material)));
  SL_callAs<o_base_nocam_material>(self, slot_nocam_setalpha, material, a);
}
void registerRecordingMenu() {
  // SetUp calls this for each test, while the class stays registered for the process, so a second
  // registration is skipped.
  if (GLslcppClassFind(GLcrc32("qmtest_menu"))) return;
  SLclass<o_qmtest_menu, o_quickmenu>("qmtest_menu", 1)
      .method<&recTexture>(slot_nocam_settexture)
      .method<&recColour>(slot_nocam_setcolor)
      .method<&recAlpha>(slot_nocam_setalpha)
      .add();
}

// The recorded writes whose text starts with `prefix`.
Strings writesOf(const std::string& prefix) {
  Strings out;
  // Searching backwards from position 0 can only match at the start, which makes this a test for
  // the prefix. "tex 5100" thus finds that material's writes whatever texture they set.
  for (const std::string& w : writes())
    if (w.rfind(prefix, 0) == 0) out.push_back(w);
  return out;
}

// ---------------------------------------------------------------- text output

Strings& printed() {
  // Printed lines are kept apart from the material writes, as a message goes through the text
  // output and not through the menu's materials.
  static Strings p;
  return p;
}
void recPuts(int font, int x, int y, TXslString& text) {
  printed().push_back(std::to_string(font) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                      std::string(text.text(), text.length));
}
void recScale(float, float) {}
void recSize(unsigned& w, unsigned& h) { w = 640, h = 480; }
int recHeight(int) { return 8; }
constexpr TXhudTextOut kRecordingText{&recPuts, &recScale, &recSize, &recHeight};

// The weapon panel: weapon 2's field left of the middle, weapon 3's right of it (a part each: the line test
// answers the first mesh part it hits).
constexpr const char* kWeaponPanel = R"(
mesh 0x000FC950 qmtest_weapon2
  material w2 key=5202 colour=1,1,1
  lod inf
    box -1 -1 -0.1 0 1 0.1 material=w2

mesh 0x000FC951 qmtest_weapon3
  material w3 key=5203 colour=1,1,1
  lod inf
    box 0 -1 -0.1 1 1 0.1 material=w3

figure 0xA000FC95 qmtest_weapon_panel
  rate 30
  uses qmtest_weapon2
  uses qmtest_weapon3
  root motion - t=0,0,0
  part left - mesh=qmtest_weapon2
  part right - mesh=qmtest_weapon3
  sequence idle at=0 length=2
)";

// Indices into the input array GLinputGet() returns. Either signal counts as fire for the weapon
// panel.
constexpr int kSigFire = 38, kSigFire2 = 39;

// Sets a menu on a player with a weapon, both made without a running game. Tests change the
// player's fields, the input array or the menu directly, move time on with frame(), and then read
// the menu's values, its panels, writes() or lines().
class QuickMenu : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    loadOneRoom({});
    registerRecordingMenu();
    writes().clear();
    printed().clear();
    GLhudSetTextOut(&kRecordingText);
    // The input array is global, so a button left held would reach the next test. It is cleared
    // here and again in TearDown.
    release();
    player_ = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player"))));
    weapon_ = static_cast<o_quelmWeapon*>(SL_create(GLslcppClassFind(GLcrc32("quelmWeapon"))));
    // Player and weapon refer to each other: the weapon knows its owner and the player the weapon
    // held. The menu reads the current weapon, its kind and its fired shots from this weapon.
    weapon_->besitzer = player_;
    player_->waffe = weapon_;
    // a_plasma is the pool shown as health (werte.gesundheit) and p_plasma the one shown as
    // shield.
    player_->a_plasma = 100, player_->a_plasma_max = 100;
    player_->p_plasma = 50, player_->p_plasma_max = 100;
    for (int w = 1; w <= 5; ++w) player_->nachladen[w] = 10;
    camera_ = SL_newByName("camera");
    clock_->levelTime = 10;
    // Made last, since the menu takes the player as its argument and the player should have its
    // weapon and pools by then.
    menu_ = SL_new<o_qmtest_menu>(static_cast<TXslObject*>(player_));
  }
  void TearDown() override {
    release();
    GLhudSetTextOut(nullptr);
    LevelFx::TearDown();
  }
  // The signal stays at 1 over any number of frames until release(), as with a button kept down.
  static void hold(int signal) { GLinputGet()[signal] = 1; }
  static void release() { std::fill(GLinputGet(), GLinputGet() + kInputSignals, 0.0f); }

  // One frame of `ms`: the clock moves on, then the quick menu and every panel of it step.
  void frame(unsigned ms = 10) {
    // Two clocks move together: now_ in milliseconds for stepping objects and levelTime in
    // seconds, so 10 ms adds 0.01.
    now_ += ms;
    clock_->levelTime += float(ms) * 0.001f;
    // The menu may be destroyed by its own step, so its handle is taken before and asked after,
    // ahead of any further use of menu_.
    const uint32_t handle = SL_handle(menu_);
    GLslcppStepObject(menu_, now_);
    if (!SL_resolve(handle)) return;
    // The references are read after the menu's step, so a panel made in that step is stepped in
    // the same frame and a closed one is passed over. The goal list, the drone panel and the
    // message output are not in this list.
    for (SLref<>* r : {&menu_->cursor, &menu_->waffen, &menu_->moerser, &menu_->meldung, &menu_->links, &menu_->rechts})
      if (TXslObject* o = r->get()) GLslcppStepObject(o, now_);
  }
  void frames(int n, unsigned ms = 10) {
    for (int i = 0; i < n; ++i) frame(ms);
  }
  // One frame that refreshes the values, so the next refresh is five 10 ms frames away.
  void settle() {
    // A second is far beyond the 50 ms between refreshes, so the very next step is one that
    // refreshes.
    menu_->stateTime = 1.0f;
    frame();
  }
  void message(const std::string& text) {
    SLstr<64> t;
    t = text;
    // The cast gives the empty object argument the type TXslObject*, as a bare nullptr has a type
    // of its own.
    SL_call(menu_, slot_quickmenu_textMeldungHinzufuegen, *t.s(), static_cast<TXslObject*>(nullptr));
  }
  void infoLine(const std::string& text) {
    SLstr<64> t;
    t = text;
    // Goes in as the pending info line, which a closed menu takes out again at its next step,
    // unlike the lines message() adds.
    SL_call(menu_, slot_quickmenu_infoMeldungDarstellen, *t.s());
  }
  Strings lines() const { return GLquickmenuLines(menu_); }
  static bool alive(const SLref<>& r) { return r.get() != nullptr; }

  o_player_beine* player_ = nullptr;
  o_quelmWeapon* weapon_ = nullptr;
  TXslObject* camera_ = nullptr;
  o_qmtest_menu* menu_ = nullptr;
};

// ---------------------------------------------------------------- tables

TEST(QuickMenuTables, TheColourGradeRunsFromRedOverYellowToGreenAgainstTheMaximum) {
  struct Case {
    float value, max;
    bool coloured;
    CXvec3 colour;
  };
  // Up to half the maximum red stays 1 and green rises; above it green stays 1 and red falls. The
  // quarters give 0.51 and 0.49, not an even half. Values outside the range count as its ends, and
  // a maximum of zero or less gives no colour.
  const Case cases[] = {
      {0, 100, true, {1, 0, 0}},
      {50, 100, true, {1, 1, 0}},
      {100, 100, true, {0, 1, 0}},
      {10, 10, true, {0, 1, 0}},
      {150, 300, true, {1, 1, 0}},
      {75, 100, true, {0.49f, 1, 0}},
      {25, 100, true, {1, 0.51f, 0}},
      {-5, 100, true, {1, 0, 0}},
      {500, 100, true, {0, 1, 0}},
      {5, 0, false, {}},
      {5, -3, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.max));
    // Values no grade can give, so a function that returns true without writing the colour is
    // noticed.
    CXvec3 got{9, 9, 9};
    ASSERT_EQ(GLqmColourGrade(c.value, c.max, got), c.coloured);
    if (!c.coloured) continue;
    EXPECT_NEAR(got.x, c.colour.x, 1e-4f);
    EXPECT_NEAR(got.y, c.colour.y, 1e-4f);
    EXPECT_NEAR(got.z, c.colour.z, 1e-4f);
  }
}

TEST(QuickMenuTables, TheBarMovesInFivePercentStepsOverTwoColumns) {
  struct Case {
    int value, max;
    r_qmRect rect;
  };
  // Each 5 percent moves the rectangle down 7: 49 of 100 is step 9, so y is 113 + 9 * 7 = 176.
  // From 50 on the second column starts again at 113, and 100 stands ten steps down at 183. Values
  // are held between empty and full, and a maximum of 0 shows a full bar.
  const Case cases[] = {
      {0, 100, {128, 113, 147, 117}},   {100, 100, {150, 183, 169, 187}}, {5, 100, {128, 120, 147, 124}},
      {49, 100, {128, 176, 147, 180}},  {50, 100, {150, 113, 169, 117}},  {-20, 100, {128, 113, 147, 117}},
      {900, 100, {150, 183, 169, 187}}, {1, 0, {150, 183, 169, 187}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.max));
    EXPECT_EQ(GLqmBarRect(c.value, c.max), c.rect);
  }
}

// The cursor reaches the edges of what the camera shows at its depth, whatever the camera's plane; without a
// camera, 90 degrees across.
TEST(QuickMenuTables, TheCursorReachesTheEdgesOfTheCamerasView) {
  o_camera player{}, zoomed{}, broken{};
  player.w19 = 0.13333f, player.w20 = 0.1f, player.w21 = 0.3f;
  zoomed.w19 = 0.13333f, zoomed.w20 = 0.1f, zoomed.w21 = 0.1f;
  broken.w19 = 0.13333f, broken.w20 = 0.1f, broken.w21 = 0;
  const struct {
    const o_camera* camera;
    // The reach is depth * w19 / w21 / 2 across and the same with w20 upwards: 0.4 * 0.13333 / 0.3
    // / 2 = 0.0889. A smaller w21 widens it. With w21 at 0, or no camera, it is the depth itself
    // across and three quarters of it upwards.
    float depth, x, y;
  } cases[] = {{&player, 0.4f, 0.0889f, 0.0667f},
               {&zoomed, 0.4f, 0.2667f, 0.2f},
               {&broken, 0.4f, 0.4f, 0.3f},
               {nullptr, 0.1f, 0.1f, 0.075f}};
  for (const auto& c : cases) {
    const CXvec3 edge = GLqmCursorReach(c.camera, c.depth);
    EXPECT_NEAR(edge.x, c.x, 1e-4f);
    EXPECT_NEAR(edge.y, c.y, 1e-4f);
  }
}

TEST(QuickMenuTables, PicturesOfWeaponsGoodiesAndDroneStates) {
  EXPECT_EQ(GLqmWeaponPicture(3, 0), 0x1000101Bu);
  EXPECT_EQ(GLqmWeaponPicture(7, 1), 0x1000103Eu) << "the launcher by its kind";
  EXPECT_EQ(GLqmWeaponPicture(7, 9), 0x10001017u);
  EXPECT_EQ(GLqmWeaponPicture(9, 0), 0x10001012u);
  // Three neighbouring model keys share one picture. PicturePanels below relies on the first of
  // them for the right panel.
  for (uint32_t key = 0xA000FCAFu; key <= 0xA000FCB1u; ++key) EXPECT_EQ(GLqmGoodiePicture(key), 0x10001030u);
  EXPECT_EQ(GLqmGoodiePicture(0), 0x10001015u);
  EXPECT_EQ(GLqmGoodiePicture(0xA000FCCAu), 0x10001049u);
  EXPECT_EQ(GLqmGoodiePicture(0xA000FCB5u), kQmNoPicture) << "an unknown model shows none";
  EXPECT_EQ(GLqmDronePicture(2), 0x1000100Fu);
  // Clearing bit 2 takes 4 away, so 6 is looked up as 2 and 31 as 27.
  EXPECT_EQ(GLqmDronePicture(6), 0x1000100Fu) << "bit 2 is ignored";
  EXPECT_EQ(GLqmDronePicture(31), 0x10001011u) << "27 with bit 2";
  EXPECT_EQ(GLqmDronePicture(0), 0x10001002u);
  EXPECT_EQ(GLqmDronePicture(32), 0x10001002u);
  EXPECT_EQ(GLqmDronePicture(1), 0x10001010u);
}

// ---------------------------------------------------------------- the status display

TEST_F(QuickMenu, ADigitValueShowsItsLastFourDigitsOnTheSheetOfTheLanguage) {
  for (const int german : {1, 0}) {
    SCOPED_TRACE(german);
    options_->germanTexts = german;
    const std::string sheet = german ? "10001001" : "10001000";
    // Shows the value 100 first, so the change to 12345 below has something to differ from. An
    // unchanged value would write nothing.
    settle();
    player_->a_plasma = 12345;
    writes().clear();
    settle();
    Strings digits;
    // Collected by material, so digits[0] is the one on 5100 in whatever order the menu set them.
    // 12345 leaves 2, 3, 4 and 5, and digit 2 starts at 16 + 16 * 2 = 48.
    for (const char* m : {"tex 5100", "tex 5101", "tex 5102", "tex 5103"})
      for (const std::string& w : writesOf(m)) digits.push_back(w);
    ASSERT_EQ(digits.size(), 4u);
    // The large digits: digit d at (16 + 16d, 196, 31 + 16d, 222).
    EXPECT_EQ(digits[0], "tex 5100 " + sheet + " 48,196,63,222");
    EXPECT_EQ(digits[1], "tex 5101 " + sheet + " 64,196,79,222");
    EXPECT_EQ(digits[2], "tex 5102 " + sheet + " 80,196,95,222");
    EXPECT_EQ(digits[3], "tex 5103 " + sheet + " 96,196,111,222");
    // Back to 100, so that the pass with the other language sees a change again.
    player_->a_plasma = 100;
    settle();
  }
}

// The value is taken as 0 in all three places: the last digit on 5103, the colour of the digits
// and the bar on 5104, which has the rectangle of 0 percent.
TEST_F(QuickMenu, NegativeHealthShowsZeroInRed) {
  options_->germanTexts = 1;
  player_->a_plasma = -5;
  writes().clear();
  settle();
  EXPECT_EQ(writesOf("tex 5103"), Strings{"tex 5103 10001001 16,196,31,222"}) << "digit 0";
  EXPECT_EQ(writesOf("colour 5100"), Strings{"colour 5100 1,0,0"});
  EXPECT_EQ(writesOf("tex 5104"), Strings{"tex 5104 10001001 128,113,147,117"}) << "an empty bar";
}

TEST_F(QuickMenu, ClipsAndShotsPerWeapon) {
  struct Case {
    const char* what;
    int weapon, kind, fired, clip;
    int ez, trillium, partikel, launcherStock;
    int clips, shots;
  };
  // Weapons 2 and 3 draw on ez, 6 on trillium, 1 on partikel and 7 on the stock of its kind. The
  // blaster with 3 of 10 fired has 10 - 3 = 7 shots left and 2 clips; with only 5 in the pool,
  // those 5 are the shots and no clip remains. A stock of 4 for the launcher counts as one loaded
  // and three clips, and firing empties the loaded one.
  const Case cases[] = {
      {"lightning: no clips", 2, 0, 0, 10, 25, 0, 0, 0, 0, 25},
      {"repulsor: no clips", 6, 0, 0, 10, 0, 40, 0, 0, 0, 40},
      {"launcher loaded", 7, 1, 0, 0, 0, 0, 0, 4, 3, 1},
      {"launcher after a shot", 7, 1, 1, 0, 0, 0, 0, 4, 3, 0},
      {"blaster", 3, 0, 3, 10, 25, 0, 0, 0, 2, 7},
      {"blaster, last clip", 3, 0, 3, 10, 5, 0, 0, 0, 0, 5},
      {"clip size 0 counts 10", 1, 0, 0, 0, 0, 0, 25, 0, 2, 10},
      {"no ammunition", 4, 0, 0, 10, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    weapon_->aktuelle_waffe = c.weapon;
    weapon_->moerser_munition = c.kind;
    weapon_->schuesse = c.fired;
    player_->nachladen[c.weapon] = c.clip;
    player_->ez = c.ez;
    player_->trillium = float(c.trillium);
    player_->partikel = c.partikel;
    // Index 1 matches the kind set in both launcher cases.
    player_->projektile[1] = c.launcherStock;
    // Called directly, so each case is read at once and does not wait for a refresh.
    SL_call(menu_, slot_quickmenu_checkNewValues);
    EXPECT_EQ(menu_->werte.magazine, c.clips);
    EXPECT_EQ(menu_->werte.schuesse, c.shots);
    EXPECT_EQ(menu_->werte.waffe, c.weapon);
  }
  // Weapon 4 is still held from the last case, so these show that stocks and pools are copied
  // whichever weapon is in use. munition is indexed by weapon number.
  player_->projektile[5] = 7;
  player_->ez = 5;
  SL_call(menu_, slot_quickmenu_checkNewValues);
  EXPECT_EQ(menu_->werte.projektile[5], 7) << "the launcher stocks are copied";
  EXPECT_EQ(menu_->werte.munition[3], 5) << "the blaster's pool";
}

TEST_F(QuickMenu, ValuesRefreshEveryFifthTenMillisecondFrameAndAnUnchangedValueSetsNothing) {
  settle();
  writes().clear();
  // Ten frames take in two refreshes, so the empty log is not just a matter of none being due.
  frames(10);
  EXPECT_EQ(writes(), Strings{}) << "nothing changed: nothing is set";
  player_->a_plasma = 40;
  int n = 0;
  // Runs to the frame in which a refresh happens and so lines up the count below with it. The
  // limit of 20 ends the loop if the value never arrives.
  while (menu_->werte.gesundheit != 40 && n < 20) {
    frame();
    ++n;
  }
  EXPECT_LE(n, 5);
  writes().clear();
  player_->a_plasma = 30;
  for (int i = 0; i < 4; ++i) {
    frame();
    EXPECT_EQ(menu_->werte.gesundheit, 40) << "frame " << i + 1;
  }
  frame();
  EXPECT_EQ(menu_->werte.gesundheit, 30) << "the fifth frame refreshes";
  EXPECT_FALSE(writesOf("tex 5100").empty());
  EXPECT_TRUE(writesOf("tex 5108").empty()) << "the unchanged shield is not redrawn";
}

// ---------------------------------------------------------------- messages

TEST_F(QuickMenu, ElevenMessagesKeepTheLastTenAndTheOutputPrintsTheLastFour) {
  // No frame runs here: message() alone fills the list and opens the panel. With ten places,
  // "MELDUNG 0" drops out.
  for (int i = 0; i < 11; ++i) message("MELDUNG " + std::to_string(i));
  Strings expected;
  for (int i = 1; i < 11; ++i) expected.push_back("MELDUNG " + std::to_string(i));
  EXPECT_EQ(lines(), expected);
  auto* panel = static_cast<o_qmenu_item_meldung*>(menu_->meldung.get());
  ASSERT_NE(panel, nullptr) << "a message opens the message panel";
  TXslObject* out = panel->ausgabe.get();
  ASSERT_NE(out, nullptr);
  // Stepped in the camera's pass: the 2D pass runs only during the version banner's first ten seconds.
  EXPECT_EQ(GLslcppObjectClass(out)->priority, 8);
  now_ += 10;
  // frame() does not step the output object, so it is stepped by hand. The four lines stand 10
  // apart from y 412, the newest at the bottom.
  GLslcppStepObject(out, now_);
  EXPECT_EQ(printed(),
            (Strings{"3 200,412 MELDUNG 7", "3 200,422 MELDUNG 8", "3 200,432 MELDUNG 9", "3 200,442 MELDUNG 10"}));
}

TEST_F(QuickMenu, AnInfoLineNeverTakesARealMessagesPlaceAndClosingRemovesOnlyIt) {
  message("A");
  message("B");
  // The output prints the last four lines. An empty one is put in after two messages, so the info
  // line becomes the fourth and stands at the bottom.
  infoLine("WAFFE: BLASTER");
  EXPECT_EQ(lines(), (Strings{"A", "B", "", "WAFFE: BLASTER"})) << "padded, then its own line";
  infoLine("WAFFE: BLITZ");
  EXPECT_EQ(lines().back(), "WAFFE: BLITZ") << "a pending info line is replaced";
  EXPECT_EQ(lines().size(), 4u);
  // offen is 0, so this step takes the info line out. The empty line put in before it stays in the
  // list.
  frame();
  EXPECT_EQ(lines(), (Strings{"A", "B", ""})) << "the closed menu removes the info line";

  // Six lines now stand in the list, so the info line needs no padding and becomes the seventh.
  // The real message overwrites it there, and infoZeile at 0 keeps the next step from deleting
  // that message.
  for (const char* m : {"C", "D", "E"}) message(m);
  infoLine("INFO");
  message("ECHT");
  EXPECT_EQ(lines().back(), "ECHT") << "a message takes the pending info line's place";
  EXPECT_EQ(menu_->infoZeile, 0) << "and is a real message from then on";
  frame();
  EXPECT_EQ(lines(), (Strings{"A", "B", "", "C", "D", "E", "ECHT"})) << "closing deletes no real message";
}

TEST_F(QuickMenu, TheMessagePanelClosesTwoSecondsAfterTheLastMessageWithTheMenuClosed) {
  message("HALLO");
  const uint32_t panel = SL_handle(menu_->meldung.get());
  // 190 frames are 1.9 s, just short of the two seconds. The 20 after them reach 2.1 s, which also
  // covers the closing.
  frames(190);
  EXPECT_NE(SL_resolve(panel), nullptr);
  EXPECT_EQ(SL_resolve(panel)->stateCrc, kSlStartCrc);
  frames(20);
  EXPECT_EQ(SL_resolve(panel), nullptr) << "closed and gone";
}

// ---------------------------------------------------------------- panels

TEST_F(QuickMenu, PicturePanelsOpenAtHalfAndCloseAfterTheirTimesUnlessShownAgain) {
  SL_call(menu_, slot_quickmenu_showGotGoodie, int(0xA000FCA3u));
  SL_call(menu_, slot_quickmenu_showUsedGoodie, int(0xA000FCAFu));
  // A goodie picked up appears in the left panel and one used in the right.
  auto* left = static_cast<o_qmenu_parent*>(menu_->links.get());
  auto* right = static_cast<o_qmenu_parent*>(menu_->rechts.get());
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->bild, int(0x10001022u));
  EXPECT_EQ(right->bild, int(0x10001030u));
  frames(3);
  // w8 is an integer field that holds the bits of a float, so it is cast bit by bit; a plain
  // conversion would give a different number.
  EXPECT_FLOAT_EQ(std::bit_cast<float>(left->w8), 0.5f) << "opened at 0.5";
  const uint32_t leftHandle = SL_handle(left), rightHandle = SL_handle(right);
  // 52 frames in all are 0.52 s, just past the right panel's time, so it is still there but
  // closing.
  frames(49);
  EXPECT_EQ(right->stateCrc, GLcrc32("death")) << "the right panel closes after 0.5 s";
  SL_call(menu_, slot_quickmenu_showUsedGoodie, int(0xA000FCAFu));
  frame();
  EXPECT_EQ(right->stateCrc, kSlStartCrc) << "shown again while closing: back to start";
  // The right panel's 0.5 s began anew with the second call, and 60 frames outlast them. The left
  // one is at about 1.1 s by now, and the 150 frames further on take it past its 2 s.
  frames(60);
  EXPECT_EQ(SL_resolve(rightHandle), nullptr);
  EXPECT_NE(SL_resolve(leftHandle), nullptr) << "the left one stays 2 s";
  frames(150);
  EXPECT_EQ(SL_resolve(leftHandle), nullptr);

  // This key has kQmNoPicture in the picture table.
  SL_call(menu_, slot_quickmenu_showGotGoodie, int(0xA000FCB5u));
  EXPECT_FALSE(alive(menu_->links)) << "a goodie without a picture opens nothing";
}

TEST_F(QuickMenu, TheOpenMenuMakesCursorGoalListAndWeaponPanelTheLauncherOnlyWithTheLauncher) {
  menu_->offen = 1;
  // Six frames take in at least one refresh, in which the open menu makes its panels.
  frames(6);
  EXPECT_TRUE(alive(menu_->cursor));
  EXPECT_TRUE(alive(menu_->goal));
  EXPECT_TRUE(alive(menu_->waffen));
  EXPECT_FALSE(alive(menu_->moerser)) << "no launcher";
  EXPECT_FALSE(alive(menu_->drohne)) << "no drone";
  EXPECT_FALSE(alive(menu_->games)) << "the game panel is never opened";
  // Getting the launcher while the menu is already open is enough; it need not be closed and
  // opened again.
  player_->waffe_vorhanden[7] = 1;
  frames(2);
  EXPECT_TRUE(alive(menu_->moerser));
  menu_->offen = 0;
  frames(2);
  EXPECT_FALSE(alive(menu_->cursor));
  EXPECT_FALSE(alive(menu_->goal));
  EXPECT_FALSE(alive(menu_->waffen));
  EXPECT_FALSE(alive(menu_->moerser));
}

TEST_F(QuickMenu, TheInGameMenuPutsEverythingOutOfViewAndBack) {
  menu_->offen = 1;
  // Opens the message panel and, with the call below, the left picture panel. These are moved away
  // with the menu, while cursor, goal list and weapon panel are destroyed.
  message("X");
  SL_call(menu_, slot_quickmenu_showGotGoodie, int(0xA000FCA3u));
  frames(6);
  SL_call(menu_, slot_quickmenu_qm_aus_esc_menu_abschalten);
  frames(2);
  EXPECT_EQ(menu_->offen, 0);
  EXPECT_FALSE(alive(menu_->cursor));
  EXPECT_FALSE(alive(menu_->goal)) << "the goal list is destroyed";
  EXPECT_FALSE(alive(menu_->waffen));
  // An x of 10 is out of view. Coming back sets the menu to 0 and from inactive to the start
  // state.
  EXPECT_FLOAT_EQ(menu_->position.x, 10.0f);
  for (SLref<>* r : {&menu_->meldung, &menu_->links}) {
    ASSERT_NE(r->get(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<o_base_nocam*>(r->get())->position.x, 10.0f);
  }
  EXPECT_EQ(menu_->stateCrc, GLcrc32("inactive"));
  SL_call(menu_, slot_quickmenu_qm_aus_esc_menu_wieder_einschalten);
  frame();
  EXPECT_FLOAT_EQ(menu_->position.x, 0.0f);
  EXPECT_EQ(menu_->stateCrc, kSlStartCrc);
}

TEST_F(QuickMenu, FireOverAWeaponFieldSelectsItOnceWithOneClickAndHoveringNamesIt) {
  // Adds both meshes and the figure that uses them before the menu opens, each under the kind and
  // class of its sort. The cursor's line test then has fields to hit.
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(kWeaponPanel))
    served_->add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class), m.data);
  // Weapon 3 is made selectable: it is in the inventory, its pool ez holds ammunition and its dec
  // entry is set. Weapon 2 gets none of this from the test, yet hovering names it too.
  player_->waffe_vorhanden[3] = 1;
  player_->ez = 50;
  player_->dec[3] = 1;
  menu_->offen = 1;
  frames(6);
  ASSERT_TRUE(alive(menu_->cursor));
  // A positive x lies over the right box, weapon 3's, and the negative one further down over
  // weapon 2's. The frames after it let the menu find the field under the new position.
  static_cast<o_base_nocam*>(menu_->cursor.get())->position.x = 0.015f;
  frames(6);
  EXPECT_EQ(menu_->cursorMaterial, GLqmWeaponField(3));
  EXPECT_EQ(lines().back(), "WAFFE: BLASTER");
  fxtest::queued().clear();
  hold(kSigFire);
  hold(kSigFire2);
  frames(5);
  EXPECT_EQ(weapon_->aktuelle_waffe, 3);
  EXPECT_EQ(fxtest::queued(), Strings{"0x20000511 vol -10 3d"}) << "one click while both stay held";
  // Set back to 0, so that a second selection would show.
  weapon_->aktuelle_waffe = 0;
  release();
  // Held again before a frame runs, so the menu sees only the second signal go and still counts
  // the button as down.
  hold(kSigFire);
  frames(2);
  EXPECT_EQ(weapon_->aktuelle_waffe, 0) << "one button released is no new press";
  // One frame with neither signal held is what makes the next one a new press.
  release();
  frame();
  hold(kSigFire2);
  frame();
  EXPECT_EQ(weapon_->aktuelle_waffe, 3) << "a new press after both were released";
  // The queue has not been cleared since before the first press, so two entries mean one click for
  // each press.
  EXPECT_EQ(fxtest::queued().size(), 2u);
  static_cast<o_base_nocam*>(menu_->cursor.get())->position.x = -0.015f;
  frames(6);
  EXPECT_EQ(menu_->cursorMaterial, GLqmWeaponField(2));
  EXPECT_EQ(lines().back(), "WAFFE: BLITZ");
}

TEST_F(QuickMenu, TheDronePanelColoursTheCommandUnderTheCursor) {
  // Made by hand, as the player has no drone and the menu would not open this panel. frame() does
  // not step it either.
  auto* panel = static_cast<o_qmenu_drohne*>(SL_newByName("qmenu_drohne", static_cast<TXslObject*>(menu_)));
  ASSERT_NE(panel, nullptr);
  // Written directly in place of a line test. The menu is not stepped afterwards, so the value
  // stays until the panel reads it.
  menu_->cursorMaterial = kQmDroneMaterialBase + 2;
  now_ += 10;
  GLslcppStepObject(panel, now_);
  auto light = [panel](int item) {
    // Looks the material up by its key, base plus item, as the panel's array need not be in that
    // order.
    const int i = SL_call(panel, slot_nocam_findmaterial, kQmDroneMaterialBase + item);
    return CXvec3{panel->materials[i].material.light[0], panel->materials[i].material.light[1],
                  panel->materials[i].material.light[2]};
  };
  EXPECT_FLOAT_EQ(light(2).z, 0.705f) << "the hovered command in the highlight colour";
  EXPECT_FLOAT_EQ(light(3).x, 0.0f) << "the others in the normal green";
  EXPECT_FLOAT_EQ(light(3).y, 1.0f);
  // Hovering also sets the info line. \334 is the capital U umlaut (0xDC) in octal, which ends
  // after three digits; a hex escape would take the C behind it as a further digit.
  EXPECT_EQ(lines().back(), "BEFEHL: ZUR\334CK!");
}

}  // namespace hud_quickmenu_test
