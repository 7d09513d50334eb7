// The player's upper body under the motion pass: the gripper's blow lands in the frame its shot frame passes (on a
// person in front, not one behind or out of reach), fire held does not restart it, fire is refused while the quick
// menu shows, under the attack lock and while the arms are busy; a weapon key waits while the arms reload and is
// carried out once they are free; the arms aim with the view, walk and stand with the legs, copy the legs' death
// and go with them, end the pick-up gesture with the legs; the launcher stocks, the reload rules, writeInfo's
// pieces and the quick menu key.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_fire.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "input/xinput.h"
#include "motion_fixture.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

// A person that keeps what it was hurt by.
struct o_upperbody_dummy : o_person {
  // The sum of all damage tells how hard the blows were, while hits tells how many landed.
  float taken;
  int32_t hits;
};

namespace upperbody {

// Keys under which SetUp stores the model's two sequences. They have to be those the arms look
// for, or the stance and walking checks find no sequence.
constexpr uint32_t kUpperModel = 0x00307190;
constexpr uint32_t kWalkKey = 0x158C1254u, kStanceBareKey = 0xAFA3C774u;

o_upperbody_dummy* initDummy(o_upperbody_dummy* self, r_vector at) {
  fE_person__666init(self, int(motiontest::kBodyModel), at, 0);
  return self;
}
// Replaces the person's own damage handling and does not call it, so the dummy records a blow
// without losing health or changing state through it.
void dummyHurt(o_upperbody_dummy* self, TXslObject*, float amount, int) {
  self->taken += amount;
  ++self->hits;
}

void registerUpperBody() {
  SLregisterPlayerClasses();
  SLregisterQuickmenu();
  SLregisterQmenuPanels();
  SLclass<o_upperbody_dummy, o_person>("upperbody_dummy", 3)
      .init<&initDummy>()
      .method<&dummyHurt>(slot_base_inflictDamage)
      .add();
}

class UpperBody : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddTriggerClasses();
    // SetUp runs for each test, but the registrar must be added once per process. It has to be
    // there before load and before objects are made by name.
    static const bool added = (GLslcppAddClassRegistrar(&registerUpperBody), true);
    (void)added;
    // A plain box with one frame is enough, since the tests read animation words and not shapes.
    // The two sequences have different starts, 2.55 and 82, so the start word alone tells which
    // one runs.
    tools::Spr3Builder m;
    m.box({-0.3f, -0.8f, -0.3f}, {0.3f, 0, 0.3f});
    m.frame({0, {}});
    m.sequence(kWalkKey, 2.55f, 3.15f, 1);
    m.sequence(kStanceBareKey, 82.0f, 83.0f, 1);
    models_->spr3(kUpperModel, m.build());
    // Without gravity the persons stay at the height they are placed at.
    load(tools::lev1MotionRoom({.gravity = 0}));
    // The player faces +z (yaw 0) with its feet on the floor.
    player_ = SL_new<o_player_beine>(int(motiontest::kBodyModel), r_vector{8, tools::kLev1MotionFloor, 8},
                                     r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
    // The arms are made after the legs because they take them as an argument. The link back from
    // the legs is set by hand on the next line, and the weapon is then read from the legs.
    oben_ = static_cast<o_player_oben*>(
        SL_newByName("player_oben", kPlayerObenPark, static_cast<TXslObject*>(player_), int(kUpperModel)));
    player_->oben = oben_;
    weapon_ = static_cast<o_quelmWeapon*>(player_->waffe.get());
    release();
    frame(33);  // every object has stepped once: the animations run from the next frame
  }
  // The input signals are global, so a key left held by a failed test would reach the next one.
  void TearDown() override {
    release();
    MotionWorld::TearDown();
  }
  static void hold(int signal) { GLinputGet()[signal] = 1; }
  static void release() { std::fill(GLinputGet(), GLinputGet() + kInputSignals, 0.0f); }
  // The offsets count from the player at (8, 8). It looks along +z, so a positive dz is in front
  // of it and dx is to the side.
  o_upperbody_dummy* dummy(float dx, float dz) {
    const r_vector at{8 + dx, tools::kLev1MotionFloor, 8 + dz};
    return static_cast<o_upperbody_dummy*>(SL_newByName("upperbody_dummy", at));
  }
  // Holds the key and asks for the attack at once, without waiting for a frame. The key stays down
  // until release is called.
  void fire() {
    hold(kSigFire);
    SL_call(player_, slot_player_beine_aufgrundTastenAngfiffStarten);
  }
  // The legs keep their state and animation words while the arms are watched.
  void freezeLegs() { static_cast<TXslObject*>(player_)->flags |= 1; }
  bool attacking() const { return oben_->stateCrc == GLcrc32("z_attack"); }
  // Word 18 is the place reached in the animation, word 19 the start of the running sequence and
  // word 20 its end. The tests tell sequences apart by word 19.
  float time() { return GLwordFloat(oben_, 18); }

  o_player_beine* player_ = nullptr;
  o_player_oben* oben_ = nullptr;
  o_quelmWeapon* weapon_ = nullptr;
};

TEST_F(UpperBody, IsTheLegsMergedPartHoldsTheWeaponAndIsNeverDrawnAlone) {
  ASSERT_NE(oben_, nullptr);
  ASSERT_NE(weapon_, nullptr);
  EXPECT_EQ(player_->objects[0].get(), static_cast<TXslObject*>(oben_));
  EXPECT_EQ(oben_->waffe.get(), static_cast<TXslObject*>(weapon_));
  EXPECT_EQ(oben_->flags & kPlayerObenCreated, kPlayerObenCreated);
  EXPECT_EQ(oben_->lastShotFrame, -1);
  EXPECT_EQ(weapon_->besitzer.get(), static_cast<TXslObject*>(player_));
  frame(33);
  EXPECT_EQ(oben_->objects[0].get(), static_cast<TXslObject*>(weapon_)) << "the weapon's idle state hands it over";
  // Neither waits in the object grid where the player stands: it would be a floor under the player's feet.
  r_vector feet{8, tools::kLev1MotionFloor, 8};
  // Room for ten handles; the search returns how many it filled in, and the loop goes no further
  // than that.
  uint32_t near[10] = {};
  const int n = fE_objlistfindradius(feet, 2.0f, near, 10);
  for (int i = 0; i < n; ++i) {
    EXPECT_NE(SL_resolve(near[i]), static_cast<TXslObject*>(weapon_));
    EXPECT_NE(SL_resolve(near[i]), static_cast<TXslObject*>(oben_));
  }
}

TEST_F(UpperBody, TheGripperHitsAPersonInFrontAtTheShotFrameNotOnThePress) {
  // Reach and direction are tested apart: 5 units ahead is in front but too far. The side case is
  // about 2.06 units away and 76 degrees off the view, which still counts as in front.
  const struct {
    const char* where;
    float dx, dz;
    float taken;
  } cases[] = {
      {"2 units ahead", 0, 2, 10},
      {"2 units behind", 0, -2, 0},
      {"5 units ahead", 0, 5, 0},
      {"2 units to the side, within the cone", 2, 0.5f, 10},
  };
  for (const auto& c : cases) {
    o_upperbody_dummy* d = dummy(c.dx, c.dz);
    fire();
    ASSERT_TRUE(attacking()) << c.where;
    const float start = GLwordFloat(oben_, 19);
    // There are two blows, and the test accepts either. The one starting at 27 hits at 27.333, the
    // one starting at 28.333 hits at 28.667, each a third after its start.
    const float shotFrame = start == 27.0f ? 27.333f : 28.667f;
    EXPECT_TRUE(start == 27.0f || start == 28.333f) << start;
    EXPECT_FLOAT_EQ(d->taken, 0) << c.where << ": nothing on the press";
    int frames = 0;
    // The loop leaves before the zero check once the shot frame is passed, so that frame is judged
    // by the check below it. Sixty frames bound the wait if the animation stands still.
    while (frames++ < 60) {
      frame(33);
      if (time() >= shotFrame) break;
      EXPECT_FLOAT_EQ(d->taken, 0) << c.where << " before the shot frame at " << time();
    }
    EXPECT_FLOAT_EQ(d->taken, c.taken) << c.where << ": in the frame that passes the shot frame";
    // The key is let go before waiting for the end, as a held key could start another blow.
    release();
    frames = 0;
    while (attacking() && frames++ < 60) frame(33);
    EXPECT_FALSE(attacking()) << "the blow ends by itself";
    // The dummy is removed and a frame passes, so the next case has no second person within reach.
    SL_die(d);
    frame(33);
  }
}

TEST_F(UpperBody, FireHeldThroughTheBlowDoesNotRestartIt) {
  o_upperbody_dummy* d = dummy(0, 2);
  fire();
  const float start = GLwordFloat(oben_, 19);
  // The attack is asked for again after every frame, as a held key would do. A restart would put
  // the time back to the start, and the second check would fail even if the same blow were chosen
  // again.
  for (int i = 0; i < 8; ++i) {
    frame(33);
    SL_call(player_, slot_player_beine_aufgrundTastenAngfiffStarten);
    EXPECT_FLOAT_EQ(GLwordFloat(oben_, 19), start);
    EXPECT_GT(time(), start) << "the sequence runs on";
  }
  release();
  int frames = 0;
  while (attacking() && frames++ < 60) frame(33);
  // Counts blows instead of damage, so a second hit shows whatever its strength.
  EXPECT_EQ(d->hits, 1) << "one blow";
}

TEST_F(UpperBody, FireIsRefusedWhileTheQuickMenuShowsUnderTheLockAndWhileTheArmsAreBusy) {
  const struct {
    const char* why;
    void (*set)(o_player_beine*, o_player_oben*);
  } cases[] = {
      {"quick menu", [](o_player_beine* p, o_player_oben*) { p->quickmenu_an = 1; }},
      {"attack lock",
       [](o_player_beine* p, o_player_oben*) {
         p->angriff_sperre = 1;
         // The time lies far beyond the test's clock, so the lock cannot run out before fire is
         // tried. It is not reset later: clearing angriff_sperre alone is enough to free the arms.
         p->angriff_sperre_bis = 1e9f;
       }},
      {"reloading", [](o_player_beine*, o_player_oben* o) { SL_stateset(o, GLcrc32("start_nachladen")); }},
      {"taking out", [](o_player_beine*, o_player_oben* o) { SL_stateset(o, GLcrc32("start_waffe_herausholen")); }},
      {"picking up", [](o_player_beine*, o_player_oben* o) { SL_stateset(o, GLcrc32("ai_aufheben")); }},
  };
  for (const auto& c : cases) {
    // Undoes what the case before has set, so that each refusal has a single cause. The arms need
    // it too, since three cases move them to another state.
    player_->quickmenu_an = 0;
    player_->angriff_sperre = 0;
    SL_stateset(oben_, kSlStartCrc);
    c.set(player_, oben_);
    fire();
    EXPECT_FALSE(attacking()) << c.why;
  }
  player_->quickmenu_an = 0;
  player_->angriff_sperre = 0;
  SL_stateset(oben_, kSlStartCrc);
  // The counter-check: with every block lifted, no key means no blow and a key means one. Without
  // it the refusals above would also pass if attacking never worked at all.
  release();
  SL_call(player_, slot_player_beine_aufgrundTastenAngfiffStarten);
  EXPECT_FALSE(attacking()) << "no fire key";
  fire();
  EXPECT_TRUE(attacking()) << "free again";
}

TEST_F(UpperBody, AWeaponKeyWhileReloadingWaitsAndIsCarriedOutOnceOnTheFirstFreeFrame) {
  // Weapon 3 must be owned and have ammunition, or the choice could be refused for a reason other
  // than the reload.
  player_->waffe_vorhanden[3] = 1;
  player_->ez = 20;
  SL_stateset(oben_, GLcrc32("start_nachladen"));
  testsupport::LogCapture log;
  hold(kSigChooseFirst + 1);  // weapon 3
  SL_call(player_, slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen, -1);
  EXPECT_EQ(player_->waffenwunsch, 3) << "pending";
  EXPECT_EQ(weapon_->aktuelle_waffe, 0);
  // The key is let go while the arms are still busy, so the later change can come only from the
  // wish kept in waffenwunsch, where -1 stands for no wish.
  release();
  SL_call(player_, slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen, -1);
  EXPECT_EQ(weapon_->aktuelle_waffe, 0) << "still busy";
  SL_stateset(oben_, kSlStartCrc);
  SL_call(player_, slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen, -1);
  EXPECT_EQ(weapon_->aktuelle_waffe, 3);
  EXPECT_EQ(oben_->stateCrc, GLcrc32("start_waffe_wegstecken")) << "the gripper is put away";
  EXPECT_EQ(player_->waffenwunsch, -1);
  // The arms are set free once more and the keys are asked again. Had the wish survived, the arms
  // would leave the start state for a second put-away.
  SL_stateset(oben_, kSlStartCrc);
  SL_call(player_, slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen, -1);
  EXPECT_EQ(weapon_->aktuelle_waffe, 3);
  EXPECT_EQ(oben_->stateCrc, kSlStartCrc) << "carried out once: no second put-away";
}

TEST_F(UpperBody, PreviousWeaponWinsOverNext) {
  // All weapons and every ammunition are given, so that the step in either direction finds
  // something to choose.
  for (int w = 1; w < 8; ++w) player_->waffe_vorhanden[w] = 1;
  player_->ez = 50;
  player_->partikel = 50;
  player_->trillium = 50;
  // The expected weapons come from the stepping rule itself, so the test fixes which key wins and
  // not the order of the weapons. If both directions led to the same weapon, the case with both
  // keys would prove nothing.
  const int next = GLweaponStep(*player_, 0, 1);
  const int previous = GLweaponStep(*player_, 0, -1);
  ASSERT_NE(next, previous) << "the fixture must tell the two directions apart";
  const struct {
    std::vector<int> held;
    int want;
  } cases[] = {
      {{kSigNextWeapon}, next},
      {{kSigPreviousWeapon}, previous},
      {{kSigNextWeapon, kSigPreviousWeapon}, previous},
  };
  for (const auto& c : cases) {
    release();
    // Each case starts from the gripper with free arms; otherwise the step would count from the
    // weapon chosen before, or the choice would have to wait.
    weapon_->aktuelle_waffe = 0;
    SL_stateset(oben_, kSlStartCrc);
    for (const int s : c.held) hold(s);
    SL_call(player_, slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen, -1);
    EXPECT_EQ(weapon_->aktuelle_waffe, c.want);
  }
}

TEST_F(UpperBody, TheArmsAimWithTheViewOnlyWithACamera) {
  player_->blickwinkel = 10;
  SL_call(oben_, slot_player_oben_camera_ywinkel_annehmen);
  EXPECT_FLOAT_EQ(oben_->angles.x, 0) << "no camera";
  player_->kamera = SL_newByName("camera");
  SL_call(oben_, slot_player_oben_camera_ywinkel_annehmen);
  // The arms turn by -0.8 of the view angle: 10 gives -8, and -20 gives 16 below.
  EXPECT_FLOAT_EQ(oben_->angles.x, -8);
  player_->blickwinkel = -20;
  frame(33);
  EXPECT_FLOAT_EQ(oben_->angles.x, 16) << "every frame in its start state";
}

TEST_F(UpperBody, WalkingLegsGiveTheWalkingSequenceStandingTheGrippersStance) {
  // The legs are held still so that the state set by hand lasts; they would otherwise choose their
  // own state in the next frame.
  freezeLegs();
  frame(33);
  EXPECT_FLOAT_EQ(GLwordFloat(oben_, 19), 82.0f) << "standing with the gripper";
  SL_stateset(player_, GLcrc32("z_walk"));
  frame(33);
  EXPECT_FLOAT_EQ(GLwordFloat(oben_, 19), 2.55f) << "walking";
  // A frame is 0.033 seconds, which fits the tolerance of 0.04: the sequence has begun at its
  // start, not at some place carried over from the stance.
  EXPECT_NEAR(time(), 2.55f, 0.04f) << "from the sequence start";
  frame(33);
  EXPECT_GT(time(), 2.56f) << "and on from there";
}

TEST_F(UpperBody, OnDeathTheArmsCopyTheLegsSequenceAndGoWithThem) {
  // Gives the legs a sequence from 14 to 18.167 with the time at 15. These values differ from both
  // of the arms' own sequences, so finding them in the arms shows that they were copied.
  GLwordFloat(player_, 18) = 15;
  GLwordFloat(player_, 19) = 14;
  GLwordFloat(player_, 20) = 18.167f;
  player_->angles.y = 30;
  freezeLegs();
  SL_stateset(oben_, GLcrc32("ai_death"));
  frame(33);
  EXPECT_FLOAT_EQ(GLwordFloat(oben_, 19), 14);
  EXPECT_FLOAT_EQ(GLwordFloat(oben_, 20), 18.167f);
  EXPECT_FLOAT_EQ(oben_->angles.y, 30);
  // The handle is taken while the arms exist. Once they are destroyed the pointer may no longer be
  // used, but a handle can still be asked and resolves to null.
  const uint32_t upper = SL_handle(oben_);
  SL_die(player_);
  frame(33);
  frame(33);
  EXPECT_EQ(SL_resolve(upper), nullptr);
}

TEST_F(UpperBody, TheLegsPickingUpWaitAgainWhenTheGestureEnds) {
  // Both parts are put into the gesture by hand. The legs must outlast the first frame and leave
  // when the arms do, which is why both states are checked after the loop.
  SL_stateset(player_, GLcrc32("ai_aufheben"));
  SL_stateset(oben_, GLcrc32("ai_aufheben"));
  frame(33);
  EXPECT_EQ(player_->stateCrc, GLcrc32("ai_aufheben")) << "the legs wait for the arms";
  int frames = 0;
  while (oben_->stateCrc == GLcrc32("ai_aufheben") && frames++ < 60) frame(33);
  EXPECT_EQ(oben_->stateCrc, kSlStartCrc);
  EXPECT_EQ(player_->stateCrc, GLcrc32("z_wait"));
  EXPECT_FLOAT_EQ(oben_->w41, 1) << "normal speed again";
}

TEST_F(UpperBody, TheQuickMenuShowsWhileItsKeyIsHeld) {
  auto* menu = static_cast<o_quickmenu*>(SL_newByName("quickmenu", static_cast<TXslObject*>(player_)));
  // The menu is made by the test, so the legs have to be told of it. The player's quickmenu_an and
  // the menu's own offen are separate fields and have to agree.
  player_->quickmenu = menu;
  hold(kSigQuickMenu);
  SL_call(player_, slot_player_beine_quickMenuEinAusschalten);
  EXPECT_EQ(player_->quickmenu_an, 1);
  EXPECT_EQ(menu->offen, 1);
  release();
  SL_call(player_, slot_player_beine_quickMenuEinAusschalten);
  EXPECT_EQ(menu->offen, 0);
  // Opens the menu a second time and then closes it by the direct call, with the key still down,
  // so that the closing cannot come from letting the key go.
  hold(kSigQuickMenu);
  SL_call(player_, slot_player_beine_quickMenuEinAusschalten);
  SL_call(player_, slot_player_beine_quickMenuAusschalten);
  EXPECT_EQ(player_->quickmenu_an, 0) << "switched off (on death) while the key is held";
  EXPECT_EQ(menu->offen, 0);
}

TEST_F(UpperBody, LauncherStocks) {
  // Each kind holds as many rounds as its number, so the stocks 0 to 7 add up to 28 and a mix-up
  // of kinds shows in the count.
  for (int k = 0; k < kPlayerLauncherKinds; ++k) player_->projektile[k] = k;
  EXPECT_EQ(SL_call(player_, slot_player_beine_sindProjektileVorhanden), 28);
  const struct {
    int kind;
    int stock;
    int fired;
    int left;
  } cases[] = {{7, 7, 3, 4}, {2, 2, 5, 0}, {0, 0, 1, 0}, {9, 0, 1, 0}};
  // Firing more than there is stops at 0, as with 5 of 2. Kind 9 lies outside the stocks and
  // counts as empty. No kind occurs twice, so the cases do not disturb each other.
  for (const auto& c : cases) {
    weapon_->moerser_munition = c.kind;
    EXPECT_EQ(SL_call(player_, slot_player_beine_sindEingestellteProjektileVorhanden), c.stock) << c.kind;
    SL_call(player_, slot_player_beine_vonDenEingestelltenProjektilenNVerschiessen, c.fired);
    EXPECT_EQ(SL_call(player_, slot_player_beine_sindEingestellteProjektileVorhanden), c.left) << c.kind;
  }
}

TEST(UpperBodyRules, ReloadDecisions) {
  // An empty magazine reloads even while moving. Before that, standing still is needed, more than
  // half must be fired and more than a magazine be left: 6 of 10 with 11 left passes, but 5 fired
  // or 10 left does not. Weapons 0, 2 and 7 never reload, whatever their counts.
  const struct {
    const char* what;
    int weapon, shots, magazine, ammo;
    bool still;
    bool reload;
  } cases[] = {
      {"a full magazine fired reloads at once", 3, 10, 10, 30, false, true},
      {"six of ten while moving waits", 3, 6, 10, 30, false, false},
      {"six of ten standing still with more than a magazine left", 3, 6, 10, 11, true, true},
      {"six of ten standing still with a magazine left exactly", 3, 6, 10, 10, true, false},
      {"five of ten is not past half", 3, 5, 10, 30, true, false},
      {"no ammunition left", 3, 10, 10, 0, true, false},
      {"the launcher never", 7, 5, 1, 30, true, false},
      {"the gripper never", 0, 0, 0, 99, true, false},
      {"the lightning has no reload", 2, 20, 10, 30, true, false},
      {"a magazine below 1 counts as 10 rounds left", 5, 1, 0, 11, true, true},
      {"the accelerator after three", 5, 3, 3, 10, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLupperReloadNeeded(c.weapon, c.shots, c.magazine, c.ammo, c.still), c.reload) << c.what;
}

TEST(UpperBodyRules, WriteInfoPieces) {
  const std::string longWord(30, 'w');
  // A piece holds at most 27 characters, and the first half of the long sentence has exactly 27.
  // The blank at a break is dropped. A word of 30 is cut into 27 and 3, and starts a new piece
  // even when a short word stands before it. An empty text gives no piece at all.
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"short", "tuer offen", {"TUER OFFEN"}},
      {"broken at the last blank",
       "die tuer am ende des ganges ist offen",
       {"DIE TUER AM ENDE DES GANGES", "IST OFFEN"}},
      {"27 characters fit", std::string(27, 'a'), {std::string(27, 'A')}},
      {"umlauts", "t\xfcr \xe4 \xf6", {"T\xdcR \xc4 \xd6"}},
      {"a word longer than a piece is cut at 27", longWord, {std::string(27, 'W'), "WWW"}},
      {"a long word after a short one", "ab " + longWord, {"AB", std::string(27, 'W'), "WWW"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(GLplayerInfoPieces(c.text), c.pieces) << c.what;
}

TEST(UpperBodyRules, InFrontMeansWithinAHundredDegreesOfTheView) {
  const CXvec3 at{0, 0, 0};
  // The limit is 100 degrees to either side. Straight to the side is 90 and passes; (2, -0.5) lies
  // at about 104 and does not. Yaw 90 looks along +x and yaw 180 along -z.
  const struct {
    float yaw;
    CXvec3 to;
    bool front;
  } cases[] = {
      {0, {0, 0, 2}, true},      {0, {0, 0, -2}, false}, {0, {2, 0, 0}, true},
      {0, {2, 0, -0.5f}, false}, {90, {2, 0, 0}, true},  {180, {0, 0, 2}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLplayerInFront(at, 0, c.yaw, c.to), c.front) << c.yaw << " " << c.to.x << " " << c.to.z;
}

}  // namespace upperbody
