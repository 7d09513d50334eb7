// The held weapon firing in a running level with the real player: the blaster's automatic fire takes its cells
// and makes one shot a cycle until the reload, a pool below the cost still fires, the gripper never makes a shot,
// the weapon view shows the weapon in hand, and a remote scatterer record repeated on a player's weapon hurts the
// person at its hit point while records outside the table are dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_hud.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_view.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/shots/sl_shots_player.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_decal.h"
#include "level_load_fixture.h"
#include "quelm_paths.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

// A person that notes the damage it takes.
struct o_wftest_person : o_person {};

namespace weapon_fire_test {

using levelscenario::entity;

constexpr int kMouseFire = 0;  // mouse button 0: the fire signal 39

std::vector<float>& damages() {
  static std::vector<float> d;
  return d;
}
void fE_wftest_person_inflictDamage(o_wftest_person*, TXslObject*, float amount, int) { damages().push_back(amount); }
// As every target does: a shot that meets it is asked for its damage.
void fC_wftest_person_touchedShot(o_wftest_person* self, TXslObject* shot) {
  if (GLslcppObjectIsA(shot, "quelm_shot")) damages().push_back(float(SL_call(shot, slot_quelm_shot_get_damage, 0)));
  (void)self;
}
void registerPerson() {
  if (GLslcppClassFind(GLcrc32("wftest_person"))) return;
  SLclass<o_wftest_person, o_person>("wftest_person", 2)
      .method<&fE_wftest_person_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_wftest_person_touchedShot>(slot_base_touchedShot)
      .add();
}

// The test person's figure: a body 1.8 tall standing on its origin with three hit spheres (the traces and the
// shots' sweeps meet a figure at its check points).
constexpr uint32_t kTargetFigure = 0x00057F10;
constexpr const char* kTargetText = R"(
mesh 0x00057F11 wftest_body
  material m colour=0.5,0.2,0.2
  lod inf
    box -0.3 -1.8 -0.3 0.3 0 0.3 material=m format=32

figure 0x00057F10 wftest_target
  rate 30
  uses wftest_body
  root body - t=0,0,0
  part trunk body mesh=wftest_body
  check low body key=0 radius=0.45 t=0,-0.45,0
  check mid body key=1 radius=0.45 t=0,-1.0,0
  check high body key=2 radius=0.45 t=0,-1.5,0
  sequence stand length=1
    key trunk s 0 1
    key trunk s 1 1
)";

// A hall with the player start at its south end facing north (+z); the floor's top at y -8.
tools::Lev1Builder hall() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMedium({.name = "air", .force = {0, 10, 0}});
  b.addRoom({.name = "hall",
             .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}),
             .material = "stone",
             .medium = "air"});
  b.addEntity(entity("#EE159D73", {{"origin", "3200 640 320"}, {"angle", "90"}}));
  return b;
}

struct FireHall : levelscenario::LevelLoadHost {
  FireHall()
      : LevelLoadHost(hall(), &registerPerson),
        models(levelscenario::contentModels(
            {"items.txt", "player.txt", "weapons.txt", "../effects/blasts.txt", "../effects/guns.txt"})) {
    damages().clear();
    // These tests read no driver log: the recording driver counts its calls instead of writing each as text (the
    // text was most of their processor time).
    h.renderer().counting = true;
    if (!runUntilGame(60)) return;
    TXslObject* o = level()->slots[0].get();
    p = o && GLslcppObjectIsA(o, "player_beine") ? static_cast<o_player_beine*>(o) : nullptr;
    if (!p) return;
    if (!p->waffe.get()) p->waffe = SL_newByName("quelmWeapon", static_cast<TXslObject*>(p));
    w = static_cast<o_quelmWeapon*>(p->waffe.get());
    h.passes(30);  // the player lands on the floor
  }
  // The weapon in hand, owned, its attack started with fire held for `frames`, then let go for `after`.
  void fire(int weapon, int frames, int after = 30) {
    p->waffe_vorhanden[weapon] = 1;
    w->aktuelle_waffe = weapon;
    w->angezeigte_waffe = -1;
    h.pass();  // the idle state takes the model of the weapon now in hand
    h.holdButton(kMouseFire, true);
    h.pass();
    SL_call(w, slot_quelmWeapon_start_animation);
    for (int i = 0; i < frames; ++i) {
      h.pass();
      seeShots();
    }
    h.holdButton(kMouseFire, false);
    for (int i = 0; i < after; ++i) {
      h.pass();
      seeShots();
    }
  }
  void seeShots() {
    if (const o_player_oben* arms = GLplayerOben(p)) armsStates.insert(arms->stateCrc);
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, "blaster_shot")) {
        blasterShots.insert(SL_handle(o));
      }
  }
  // A test person standing `ahead` units north of the player in line with the muzzle; the player looks at its hips.
  o_wftest_person* personAhead(float ahead) {
    r_vector at{p->position.x, -8.0f, p->position.z + ahead};
    r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
    SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
    at.x = muzzle.x;  // in line with the muzzle
    auto* t = SL_new<o_wftest_person>(int(kTargetFigure), at, 0);
    for (int i = 0; i < 3; ++i) {  // the muzzle moves a little with the pitch
      SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
      p->blickwinkel = std::atan2(t->position.y - 1.01f - muzzle.y, at.z - muzzle.z) * 57.29578f;
    }
    return t;
  }
  std::unique_ptr<tools::Spr3TestEntries> models;
  std::unique_ptr<tools::Spr3TestEntries> targetModel = [] {
    auto served = std::make_unique<tools::Spr3TestEntries>();
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(kTargetText))
      m.figure ? served->spr3(m.id, m.data) : served->obj3(m.id, m.data);
    return served;
  }();
  o_player_beine* p = nullptr;
  o_quelmWeapon* w = nullptr;
  std::set<uint32_t> blasterShots;
  std::set<uint32_t> armsStates;  // the upper body's states seen while firing
};

TEST(WeaponFire, TheBlasterHeldFiresOneShotACycleUntilTheReloadAndTakesItsCells) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  f.p->ez = 25;
  // Fire is let go during the reload: the arms' attack would start the next clip once the reload ends.
  f.fire(kWeaponBlaster, 100);
  EXPECT_EQ(f.blasterShots.size(), 10u) << "the clip of 10, then the reload";
  EXPECT_EQ(f.p->ez, 15);
  EXPECT_EQ(f.w->stateCrc, GLcrc32("start")) << "the reload ran to its end";
  EXPECT_TRUE(f.armsStates.count(GLcrc32("start_nachladen"))) << "the arms played the reload";
}

TEST(WeaponFire, APoolBelowTheCostClampsToZeroAndTheShotIsStillMade) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  f.p->ez = 1;
  f.p->dec[kWeaponBlaster] = 5;
  f.fire(kWeaponBlaster, 6, 0);
  EXPECT_EQ(f.p->ez, 0);
  EXPECT_EQ(f.blasterShots.size(), 1u);
}

TEST(WeaponFire, TheGripperNeverMakesAShot) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  f.fire(kWeaponGripper, 60);
  EXPECT_EQ(f.blasterShots.size(), 0u);
  EXPECT_EQ(f.w->schuesse, 0);
  EXPECT_EQ(f.w->stateCrc, GLcrc32("start")) << "an attack of the gripper does not enter the weapon's animation";
}

TEST(WeaponFire, TheWeaponViewShowsTheModelOfTheWeaponInHand) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  f.p->ez = 10;
  f.p->waffe_vorhanden[kWeaponBlaster] = 1;
  SL_call(f.w, slot_quelmWeapon_testAndSetCurrentAndNextWeapon, kWeaponBlaster);
  f.w->angezeigte_waffe = -1;
  f.h.passes(2);
  int model = 0;
  float time = 0;
  GLweaponViewPicture(f.p, model, time);
  EXPECT_EQ(model, kWeaponModelBase + kWeaponBlaster - 1);
  const o_screen_weapon* view = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "screen_weapon")) view = static_cast<const o_screen_weapon*>(o);
  ASSERT_NE(view, nullptr) << "the screen overlay made it";
  EXPECT_EQ(view->model, model);
}

// The muzzle stands where the held weapon shows it, whatever way the player turns and looks: in the camera's own
// view right of, below and ahead of the eye, the same point for every yaw and pitch (a muzzle turned by another
// angle than the view's would swing round the eye, mirrored).
TEST(WeaponFire, TheMuzzleStaysRightBelowAndAheadInTheViewForEveryYawAndPitch) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  f.p->waffe_vorhanden[kWeaponScatterer] = 1;
  f.w->aktuelle_waffe = kWeaponScatterer;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  auto* cam = static_cast<o_playerCamera*>(f.p->kamera.get());
  ASSERT_NE(cam, nullptr);
  std::vector<CXvec3> seen;
  for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f})
    for (const float pitch : {-30.0f, 0.0f, 30.0f}) {
      SCOPED_TRACE("yaw " + std::to_string(yaw) + ", pitch " + std::to_string(pitch));
      f.p->angles.y = yaw;
      f.p->blickwinkel = pitch;
      cam->kick = {0, 0, 0};
      SL_call(cam, slot_playerCamera_cam);
      r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
      SL_call(f.w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
      const CXvec3 a = GLcameraAngles(cam) * 0.017453292f;
      const CXmat4 turn = CXmat4::Rz(a.z) * CXmat4::Rx(a.x) * CXmat4::Ry(a.y);
      CXvec3 inView;
      turn.mulL3x3(inView, CXvec3{muzzle.x, muzzle.y, muzzle.z} - GLcameraPosition(cam));
      EXPECT_GT(inView.x, 0.05f) << "right of the eye";
      EXPECT_GT(inView.y, 0.05f) << "below it (y grows downwards)";
      EXPECT_GT(inView.z, 0.3f) << "ahead of it";
      seen.push_back(inView);
    }
  for (const CXvec3& v : seen) {
    EXPECT_NEAR(v.x, seen[0].x, 1e-3f);
    EXPECT_NEAR(v.y, seen[0].y, 1e-3f);
    EXPECT_NEAR(v.z, seen[0].z, 1e-3f);
  }
}

// A remote player's scatterer shot arrives as a record; the weapon repeats it and hurts the person at its hit
// point. A record the table does not know is dropped, never fatal.
TEST(WeaponFire, ARemoteScattererRecordHurtsThePersonAtItsHitPointAndUnknownRecordsAreDropped) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  o_wftest_person* target = f.personAhead(10);
  ASSERT_NE(target, nullptr);
  f.p->dmg[kWeaponScatterer] = 9;
  r_netzSchuss& r = f.w->netz_schuss;
  r.waffe = kWeaponScatterer;
  r.a = {target->position.x, target->position.y - 1.0f, target->position.z};
  r.b = {f.p->position.x, f.p->position.y - 1.0f, f.p->position.z};
  r.d = {0, 0, 1};
  r.treffer = 1;
  SL_call(f.w, slot_quelmWeapon_net_create_dummy_shot, kWeaponScatterer);
  EXPECT_EQ(damages(), std::vector<float>{9});
  for (int kind : {-1, 8, 4712}) {
    SCOPED_TRACE(kind);
    SL_call(f.w, slot_quelmWeapon_net_create_dummy_shot, kind);
  }
  r.waffe = kWeaponBlaster;  // a trace damage for a weapon without one
  SL_call(f.w, slot_quelmWeapon_net_create_dummy_shot, kWeaponScatterer);
  EXPECT_EQ(damages(), std::vector<float>{9}) << "nothing more";
}

}  // namespace weapon_fire_test

namespace weapon_fire_test {

// The real weapon fired at a test person standing ahead in the hall: the scatterer's trace and the blaster's
// flying shot hurt it by the player's damage values.
TEST(WeaponFire, TheScattererAndTheBlasterHitAPersonAheadInTheLevel) {
  const struct {
    int weapon;
    int frames;
    float dmg;
  } cases[] = {{kWeaponScatterer, 4, 9.0f}, {kWeaponBlaster, 4, 6.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weapon);
    FireHall f;
    ASSERT_NE(f.w, nullptr);
    ASSERT_NE(f.personAhead(10), nullptr);
    f.p->dmg[c.weapon] = c.dmg;
    f.p->partikel = f.p->ez = 50;
    f.p->nachladen[1] = 100;
    GLrandomSeed(57);  // the shot's spread
    f.fire(c.weapon, c.frames, 30);
    ASSERT_FALSE(damages().empty()) << "the person was hit";
    for (float d : damages()) EXPECT_EQ(d, c.dmg);
  }
}

// Fire held two seconds on the lightning gun: one bolt the whole time, the person ahead hurt by dmg[2] x the frame
// time on each rebuild; on release the bolt and its light go at the next step.
TEST(WeaponFire, TheLightningHeldKeepsOneBoltHurtsEachRebuildAndEndsOnRelease) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  ASSERT_NE(f.personAhead(10), nullptr);
  f.p->dmg[kWeaponLightning] = 30;
  f.p->ez = 100;
  f.p->waffe_vorhanden[kWeaponLightning] = 1;
  f.w->aktuelle_waffe = kWeaponLightning;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  f.h.holdButton(kMouseFire, true);
  f.h.pass();
  SL_call(f.w, slot_quelmWeapon_start_animation);
  std::set<uint32_t> bolts;
  int burning = 0;
  for (int i = 0; i < 60; ++i) {
    f.h.pass();
    if (TXslObject* b = f.w->blitz.get()) bolts.insert(SL_handle(b)), ++burning;
  }
  EXPECT_EQ(bolts.size(), 1u) << "one bolt for the burst";
  EXPECT_GT(burning, 50);
  ASSERT_FALSE(damages().empty());
  // The bolt itself does nothing to what it touches (its damage is 0); the trace hurts on each rebuild.
  int hurts = 0;
  for (float d : damages()) {
    if (d == 0) continue;
    ++hurts;
    EXPECT_NEAR(d, 30.0f * 0.033f, 1e-3f);
  }
  EXPECT_GE(hurts, 50);
  f.h.holdButton(kMouseFire, false);
  int passes = 0;
  while (f.w->blitz.get() && passes < 60) f.h.pass(), ++passes;
  EXPECT_EQ(f.w->blitz.get(), nullptr) << "released: the bolt ends";
  int lights = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) lights += GLslcppObjectIsA(o, "shot_light_blitz");
  EXPECT_EQ(lights, 0);
}

// The bolt is rebuilt every step of the burst and again at the weapon's shot frames: its trace hurts the person
// once a step all the same.
TEST(WeaponFire, TheLightningTraceHurtsOnceAStepAlsoAtTheShotFrames) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  ASSERT_NE(f.personAhead(10), nullptr);
  f.p->dmg[kWeaponLightning] = 30;
  f.p->ez = 100;
  f.p->waffe_vorhanden[kWeaponLightning] = 1;
  f.w->aktuelle_waffe = kWeaponLightning;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  f.h.holdButton(kMouseFire, true);
  f.h.pass();
  SL_call(f.w, slot_quelmWeapon_start_animation);
  const auto hurts = [] {
    int n = 0;
    for (float d : damages()) n += d != 0;
    return n;
  };
  int burning = 0;
  for (int i = 0; i < 60; ++i) {
    const int before = hurts();
    f.h.pass();
    burning += f.w->blitz.get() != nullptr;
    EXPECT_LE(hurts() - before, 1) << "step " << i;
  }
  EXPECT_GT(burning, 50);
  EXPECT_GE(hurts(), burning - 1) << "and it hurts on every step the bolt burns";
  f.h.holdButton(kMouseFire, false);
  f.h.passes(30);
}

// A blaster shot passing a hit sphere 0.34 from its centre (radius 0.45) outside the body's box, which is 0.3 each
// side: it hits.
TEST(WeaponFire, ABlasterShotThroughAHitSphereBesideTheBodysBoxHitsIt) {
  for (const float aside : {0.0f, 0.34f, -0.34f}) {
    SCOPED_TRACE(aside);
    FireHall f;
    ASSERT_NE(f.w, nullptr);
    damages().clear();
    r_vector from{f.p->position.x, -9.0f, f.p->position.z + 1.5f}, ahead{0, 0, 1}, angles{0, 0, 0};
    auto* t = SL_new<o_wftest_person>(int(kTargetFigure), r_vector{from.x + aside, -8.0f, from.z + 8}, 0);
    ASSERT_NE(t, nullptr);
    SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
        "blaster_shot", from, ahead, angles, static_cast<TXslObject*>(f.p), 6.0f, 40.0f, 2.0f);
    f.h.passes(20);
    EXPECT_EQ(damages(), std::vector<float>{6.0f});
  }
}

}  // namespace weapon_fire_test

namespace weapon_fire_test {

struct PutLine {
  int x, y;
  std::string text;
};
std::vector<PutLine>& putLines() {
  static std::vector<PutLine> lines;
  return lines;
}
// The weapon texts among the lines put (other HUD texts may write too).
void recordPut(int, int x, int y, TXslString& text) {
  const std::string t(SL_strview(&text));
  if (t == kWeaponNotOwnedText || t == kWeaponNoAmmoText) putLines().push_back({x, y, t});
}
void anyScale(float, float) {}
void screen640(unsigned& w, unsigned& h) { w = 640, h = 480; }
int height8(int) { return 8; }

// The weapon keys "1" to "8" pressed by the real player: an owned gun with ammunition is put in hand (the arms put
// the old one away and take the new one out), a gun not owned or without ammunition stays away and says so: its
// line goes to the HUD's text output below the middle of the view, each frame it lives.
TEST(WeaponFire, TheWeaponKeysTakeAnOwnedGunOrSayWhatIsMissing) {
  const struct {
    const char* what;
    uint8_t key;
    int weapon;
    bool owned;
    bool ammo;
    const char* message;
  } cases[] = {
      {"the blaster, owned and loaded", 0x03, kWeaponBlaster, true, true, nullptr},
      {"the scatterer, loaded", 0x04, kWeaponScatterer, true, true, nullptr},
      {"the launcher, with a grenade", 0x09, kWeaponLauncher, true, true, nullptr},
      {"the scatterer, not owned", 0x04, kWeaponScatterer, false, true, kWeaponNotOwnedText},
      {"the lightning, without cells", 0x05, kWeaponLightning, true, false, kWeaponNoAmmoText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FireHall f;
    ASSERT_NE(f.w, nullptr);
    f.p->ez = c.ammo ? 20 : 0;
    f.p->partikel = c.ammo ? 20 : 0;
    f.p->projektile[5] = c.ammo ? 1 : 0;
    f.p->waffe_vorhanden[c.weapon] = c.owned ? 1 : 0;
    const int before = f.w->aktuelle_waffe;
    std::set<std::string> said;  // the weapon text lines seen (each lives 1.2 s)
    const auto pass = [&] {
      f.h.pass();
      for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
        if (GLslcppObjectIsA(o, "waffen_textmeldung")) said.insert(static_cast<o_waffen_textmeldung*>(o)->text.str());
    };
    const TXhudTextOut recording{&recordPut, &anyScale, &screen640, &height8};
    GLhudSetTextOut(&recording);
    putLines().clear();
    f.h.holdKey(c.key, true);
    pass(), pass();
    f.h.holdKey(c.key, false);
    for (int i = 0; i < 45; ++i) pass();
    GLhudSetTextOut(nullptr);
    if (c.message) {
      EXPECT_EQ(f.w->aktuelle_waffe, before);
      EXPECT_EQ(said, std::set<std::string>{c.message});
      ASSERT_GE(putLines().size(), 30u) << "written each frame for 1.2 s";
      EXPECT_LE(putLines().size(), 38u);
      for (const PutLine& l : putLines()) {
        EXPECT_EQ(l.text, c.message);
        EXPECT_EQ(l.y, 300) << "below the middle";
        EXPECT_GE(l.x, 0);
        EXPECT_LT(l.x, 320);
      }
    } else {
      EXPECT_EQ(f.w->aktuelle_waffe, c.weapon);
      EXPECT_TRUE(said.empty());
      EXPECT_TRUE(putLines().empty());
      EXPECT_EQ(f.w->angezeigte_waffe, -1) << "taken out: the weapon in hand is shown";
    }
  }
}

// The launcher with one grenade and two rockets, grenades selected: a shot takes dec[7] grenades and makes a
// grenade; the grenades used up, the choice moves on to the rockets; the rocket fired at a person ahead takes the
// person its aim trace met as its target.
TEST(WeaponFire, TheLauncherSpendsItsKindMovesOnWhenItIsUsedUpAndItsRocketTakesThePersonAimedAt) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  const auto launcherEffects = levelscenario::contentModels({"../effects/launcher.txt"});  // smoke and blasts
  o_wftest_person* t = f.personAhead(10);
  ASSERT_NE(t, nullptr);
  f.p->projektile[5] = 1;
  f.p->projektile[6] = 2;
  f.p->dec[kWeaponLauncher] = 1;
  f.w->moerser_munition = 5;
  std::set<std::string> made;
  std::set<TXslObject*> rocketTargets;
  std::set<TXslObject*> earlier;  // a round from the shot before may still fly
  const auto watch = [&] {
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
      if (earlier.count(o)) continue;
      if (GLslcppObjectIsA(o, "moerser_granate")) made.insert("grenade");
      if (GLslcppObjectIsA(o, "moerser_rakete") && !GLslcppObjectIsA(o, "moerser_lenkrakete")) {
        made.insert("rocket");
        rocketTargets.insert(static_cast<o_quelm_rocket*>(o)->target.get());
      }
    }
  };
  f.p->waffe_vorhanden[kWeaponLauncher] = 1;
  f.w->aktuelle_waffe = kWeaponLauncher;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  const auto shoot = [&] {
    f.h.holdButton(kMouseFire, true);
    f.h.pass();
    SL_call(f.w, slot_quelmWeapon_start_animation);
    for (int i = 0; i < 4; ++i) f.h.pass(), watch();
    f.h.holdButton(kMouseFire, false);
    for (int i = 0; i < 60; ++i) f.h.pass(), watch();
  };
  shoot();
  EXPECT_EQ(made, std::set<std::string>{"grenade"});
  EXPECT_EQ(f.p->projektile[5], 0);
  EXPECT_EQ(f.p->projektile[6], 2);
  EXPECT_EQ(f.w->moerser_munition, 6) << "the grenades used up: on to the rockets";
  made.clear();
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) earlier.insert(o);
  shoot();
  EXPECT_EQ(made, std::set<std::string>{"rocket"});
  EXPECT_EQ(f.p->projektile[6], 1);
  EXPECT_EQ(rocketTargets, std::set<TXslObject*>{t}) << "aimed at the person";
}

// The repulsor held: its charge rises from 0.1 toward 1.0 while trillium drains by 10/6 a second.
TEST(WeaponFire, TheRepulsorHeldChargesAndDrainsTrillium) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  f.p->trillium = 50;
  f.p->waffe_vorhanden[kWeaponRepulsor] = 1;
  f.w->aktuelle_waffe = kWeaponRepulsor;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  f.h.holdButton(kMouseFire, true);
  f.h.pass();
  SL_call(f.w, slot_quelmWeapon_start_animation);
  EXPECT_FLOAT_EQ(f.w->aufladung, 0.1f);
  const float trillium = f.p->trillium;
  float charge = f.w->aufladung;
  for (int i = 0; i < 30; ++i) {
    f.h.pass();
    EXPECT_GE(f.w->aufladung, charge) << "pass " << i;
    charge = f.w->aufladung;
  }
  EXPECT_GT(charge, 0.1f);
  EXPECT_LE(charge, 1.0f);
  EXPECT_NEAR(trillium - f.p->trillium, 30 * 0.033f * 10.0f / 6.0f, 0.2f) << "10/6 a second";
  f.h.holdButton(kMouseFire, false);
  f.h.passes(30);
}

// The accelerator at a person ahead, held 0.66 s: the view zooms in after a quarter second, the shot goes on the
// release and hurts by dmg[5] x 1.7; zoomed in (the zoom of 0.25) a weapon key cancels the shot.
TEST(WeaponFire, TheAcceleratorFiresOnReleaseAndAWeaponKeyWhileZoomedCancelsIt) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    FireHall f;
    ASSERT_NE(f.w, nullptr);
    ASSERT_NE(f.personAhead(10), nullptr);
    f.p->dmg[kWeaponAccelerator] = 20;
    f.p->partikel = 50;
    f.p->waffe_vorhanden[kWeaponAccelerator] = 1;
    f.w->aktuelle_waffe = kWeaponAccelerator;
    f.w->angezeigte_waffe = -1;
    f.h.pass();
    f.h.holdButton(kMouseFire, true);
    f.h.pass();
    SL_call(f.w, slot_quelmWeapon_start_animation);
    f.h.passes(20);
    EXPECT_TRUE(damages().empty()) << "nothing while held";
    if (cancel) {
      auto* c = static_cast<o_playerCamera*>(f.p->kamera.get());
      ASSERT_NE(c, nullptr);
      c->zoom = 0.25f;
      SL_call(f.w, slot_quelmWeapon_ausSniperZoomModusRaus);
    }
    f.h.holdButton(kMouseFire, false);
    f.h.passes(40);
    if (cancel) {
      EXPECT_TRUE(damages().empty()) << "cancelled";
    } else {
      ASSERT_EQ(damages().size(), 1u) << "one shot on the release";
      EXPECT_FLOAT_EQ(damages()[0], 20.0f * 1.7f) << "zoomed in after a quarter second: x 1.7";
    }
  }
}

}  // namespace weapon_fire_test

namespace weapon_fire_test {

// The accelerator fired at the hall's far wall: its mark and flash sit where the trace ended, ahead of the player
// (the builder takes the hit point before the direction).
TEST(WeaponFire, TheAcceleratorsImpactSitsAtTheTracesEnd) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  fA_lev1decalclear();
  f.p->partikel = 50;
  f.p->waffe_vorhanden[kWeaponAccelerator] = 1;
  f.w->aktuelle_waffe = kWeaponAccelerator;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  f.h.holdButton(kMouseFire, true);
  f.h.pass();
  SL_call(f.w, slot_quelmWeapon_start_animation);
  f.h.passes(5);
  f.h.holdButton(kMouseFire, false);
  const CXvec3 from = f.p->position;
  const o_fx_sprite_mult* flash = nullptr;
  for (int i = 0; i < 10 && !flash; ++i) {
    f.h.pass();
    for (int k = 0; TXslObject* o = GLslcppEnumObject(k); ++k)
      if (GLslcppObjectIsA(o, "fx_sprite_mult") && uint32_t(static_cast<o_fx_sprite_mult*>(o)->model) == 0xA000FE4B)
        flash = static_cast<const o_fx_sprite_mult*>(o);
  }
  ASSERT_NE(flash, nullptr) << "the level impact's flash";
  EXPECT_GT(flash->position.z - from.z, 5.0f) << "ahead of the player, at the trace's end";
  EXPECT_NEAR(flash->position.x, from.x, 2.0f);
  int marks = 0;
  for (const TXlev1Decal& d : GLlev1Decal) marks += d.texture >= 0x100A0307 && d.texture <= 0x100A0309;
  EXPECT_EQ(marks, 1);
}

}  // namespace weapon_fire_test

namespace weapon_fire_test {

const o_particle_moerser_rauch* launcherSmoke(const o_quelmWeapon* w) {
  const TXslObject* o = w->moerser_rauch.get();
  return o && GLslcppObjectIsA(o, "particle_moerser_rauch") ? static_cast<const o_particle_moerser_rauch*>(o) : nullptr;
}

// The player owns the launcher and takes it in hand: three rockets in store, five in the weapon.
void holdTheLauncher(FireHall& f) {
  f.p->projektile[5] = 3;
  f.p->dec[kWeaponLauncher] = 1;
  f.w->moerser_munition = 5;
  f.p->waffe_vorhanden[kWeaponLauncher] = 1;
  f.w->aktuelle_waffe = kWeaponLauncher;
  f.w->angezeigte_waffe = -1;
}

// A launcher shot makes the held weapon smoke at its muzzle while its smoke time lies ahead: the weapon keeps one
// launcher smoke that gains puffs; about a second after the last puff it is gone and the reference clear; the next
// shot makes a new one. The weapon smokes from its idle step and, for a remote copy, from every step of its network
// state: the copy repeats the shots here (the player's own reload window outlasts the smoke time).
TEST(WeaponFire, ALauncherShotSmokesAtTheMuzzleUntilASecondAfterItsLastPuff) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  const auto launcherEffects = levelscenario::contentModels({"../effects/launcher.txt"});
  holdTheLauncher(f);
  f.h.pass();
  // The player's own grenade sets the smoke time half a second to a second ahead.
  f.h.holdButton(kMouseFire, true);
  f.h.pass();
  SL_call(f.w, slot_quelmWeapon_start_animation);
  for (int i = 0; i < 30 && f.p->projektile[5] == 3; ++i) f.h.pass();
  f.h.holdButton(kMouseFire, false);
  ASSERT_EQ(f.p->projektile[5], 2) << "one grenade";
  EXPECT_GT(f.w->rauch_zeit - GLfuncLevelTime(), 0.3f);
  EXPECT_LE(f.w->rauch_zeit - GLfuncLevelTime(), 1.0f);
  f.h.passes(90);

  SL_stateset(f.w, GLcrc32("z_network_dummy"));
  const auto remoteShot = [&] {
    r_netzSchuss& r = f.w->netz_schuss;
    r.waffe = kWeaponLauncher;
    r.moerser_art = 5;
    r.c = {0, 0, 0};
    r.d = {0, 0, 1};
    SL_call(f.w, slot_quelmWeapon_net_create_dummy_shot, kWeaponLauncher);
    f.h.pass();
  };
  ASSERT_EQ(launcherSmoke(f.w), nullptr);
  remoteShot();
  const o_particle_moerser_rauch* smoke = launcherSmoke(f.w);
  ASSERT_NE(smoke, nullptr) << "the shot smokes";
  const uint32_t first = SL_handle(smoke);
  r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
  SL_call(f.w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
  EXPECT_LT(std::hypot(smoke->position.x - muzzle.x, smoke->position.y - muzzle.y, smoke->position.z - muzzle.z), 0.5f)
      << "at the muzzle";
  int puffs = smoke->particles.size();
  float lastPuff = GLfuncLevelTime();
  while (GLfuncLevelTime() < f.w->rauch_zeit) {
    f.h.pass();
    smoke = launcherSmoke(f.w);
    ASSERT_NE(smoke, nullptr) << "kept while the smoke time lies ahead";
    EXPECT_EQ(SL_handle(smoke), first) << "one object";
    if (smoke->particles.size() > puffs) lastPuff = GLfuncLevelTime();
    puffs = smoke->particles.size();
  }
  EXPECT_GT(puffs, 5) << "puffs while it smokes";
  while (launcherSmoke(f.w) && GLfuncLevelTime() < lastPuff + 2.0f) f.h.pass();
  EXPECT_EQ(f.w->moerser_rauch.get(), nullptr);
  EXPECT_NEAR(GLfuncLevelTime() - lastPuff, 1.0f, 0.1f) << "a second after the last puff";
  remoteShot();
  EXPECT_NE(launcherSmoke(f.w), nullptr) << "the next shot makes a new one";
}

// The player's own launcher shot, through the fire button: after the shot frame the weapon plays its reload at
// once, and its barrel smokes at the muzzle through that reload while the smoke time lies ahead (the reload
// outlasts it, so a smoke left to the idle step would never show).
TEST(WeaponFire, ThePlayersOwnLauncherShotSmokesAtTheMuzzleWhileTheWeaponReloads) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  const auto launcherEffects = levelscenario::contentModels({"../effects/launcher.txt"});
  holdTheLauncher(f);
  f.h.passes(30);  // taken out
  f.h.holdButton(kMouseFire, true);
  for (int i = 0; i < 60 && f.p->projektile[5] == 3; ++i) f.h.pass();
  f.h.holdButton(kMouseFire, false);
  ASSERT_EQ(f.p->projektile[5], 2) << "one grenade";
  ASSERT_GT(f.w->rauch_zeit, GLfuncLevelTime()) << "the shot sets the smoke time";
  int reloadingFrames = 0, smokingFrames = 0, puffs = 0;
  float farthest = 0;  // the smoke's distance from the muzzle
  while (GLfuncLevelTime() < f.w->rauch_zeit) {
    f.h.pass();
    if (!f.w->nachladen_aktiv) continue;
    ++reloadingFrames;
    const o_particle_moerser_rauch* smoke = launcherSmoke(f.w);
    if (!smoke) continue;
    ++smokingFrames;
    puffs = std::max(puffs, int(smoke->particles.size()));
    r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
    SL_call(f.w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
    farthest = std::max(
        farthest, std::hypot(smoke->position.x - muzzle.x, smoke->position.y - muzzle.y, smoke->position.z - muzzle.z));
  }
  ASSERT_GT(reloadingFrames, 0) << "the weapon reloads after the shot";
  EXPECT_EQ(smokingFrames, reloadingFrames) << "it smokes in every frame of the reload within the smoke time";
  EXPECT_GT(puffs, 5) << "puffs while it smokes";
  EXPECT_LT(farthest, 0.5f) << "at the muzzle";
}

// The scatterer let go short of its clip runs out: its barrel turns on in `auslaufen` and smokes at the muzzle until
// (n + 1) x 0.2 s after the release, n the barrel's full turns while fire was held; a burst let go within its first
// turn does not smoke.
TEST(WeaponFire, TheScattererLetGoShortOfItsClipRunsOutSmokingLongerForEveryFullTurn) {
  for (const int turns : {0, 1, 3}) {
    SCOPED_TRACE(turns);
    FireHall f;
    ASSERT_NE(f.w, nullptr);
    const auto gunEffects = levelscenario::contentModels({"../effects/guns.txt"});
    f.p->partikel = 500;
    f.p->nachladen[kWeaponScatterer] = 60;  // a clip of 60 (its option): every turn takes about 6
    f.p->waffe_vorhanden[kWeaponScatterer] = 1;
    f.w->aktuelle_waffe = kWeaponScatterer;
    f.w->angezeigte_waffe = -1;
    f.h.passes(30);  // taken out
    f.h.holdButton(kMouseFire, true);
    for (int i = 0; i < 300 && f.w->stateCrc != GLcrc32("animation"); ++i) f.h.pass();
    ASSERT_EQ(f.w->stateCrc, GLcrc32("animation")) << "fire starts the burst";
    for (int i = 0; i < 300 && f.w->walzen_runden < turns; ++i) f.h.pass();
    ASSERT_EQ(f.w->walzen_runden, turns);
    f.h.holdButton(kMouseFire, false);
    for (int i = 0; i < 60 && f.w->stateCrc == GLcrc32("animation"); ++i) f.h.pass();
    ASSERT_EQ(f.w->stateCrc, GLcrc32("auslaufen")) << "let go short of the clip";
    EXPECT_LT(f.w->schuesse, f.p->nachladen[kWeaponScatterer]);
    const float released = GLfuncLevelTime();
    const auto smoke = [&]() -> const o_particle_pstreuer_rauch* {
      const TXslObject* o = f.w->pstreuer_rauch.get();
      return o && GLslcppObjectIsA(o, "particle_pstreuer_rauch") ? static_cast<const o_particle_pstreuer_rauch*>(o)
                                                                 : nullptr;
    };
    float lastPuff = -1;
    int puffs = smoke() ? smoke()->particles.size() : 0;
    if (puffs > 0) lastPuff = released;
    for (int i = 0; i < 60; ++i) {
      f.h.pass();
      const int now = smoke() ? smoke()->particles.size() : 0;
      if (now > puffs) lastPuff = GLfuncLevelTime();
      puffs = now;
    }
    if (turns == 0) {
      EXPECT_EQ(lastPuff, -1.0f) << "no smoke";
      EXPECT_EQ(smoke(), nullptr);
    } else {
      EXPECT_NEAR(lastPuff - released, float(turns + 1) * 0.2f, 0.07f) << "smoke until (n + 1) x 0.2 s";
    }
    EXPECT_EQ(f.w->stateCrc, GLcrc32("start")) << "the run-out ends";
  }
}

// A remote blaster record leaves the third-person muzzle: the held weapon's point as it hangs on the upper body on
// the legs, not the eye, turning with the player.
TEST(WeaponFire, ARemoteBlasterShotLeavesTheThirdPersonMuzzleAndTurnsWithThePlayer) {
  FireHall f;
  ASSERT_NE(f.w, nullptr);
  f.p->waffe_vorhanden[kWeaponBlaster] = 1;
  f.w->aktuelle_waffe = kWeaponBlaster;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  const auto remoteShot = [&](float yaw) {
    f.p->angles.y = yaw;
    r_netzSchuss& r = f.w->netz_schuss;
    r.waffe = kWeaponBlaster;
    r.c = {0, yaw, 0};
    r.d = {std::sin(yaw * 0.017453292f), 0, std::cos(yaw * 0.017453292f)};
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, "blaster_shot")) SL_die(o);
    SL_call(f.w, slot_quelmWeapon_net_create_dummy_shot, kWeaponBlaster);
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, "blaster_shot")) return static_cast<o_baseshot*>(o)->position - f.p->position;
    ADD_FAILURE() << "no shot";
    return CXvec3{0, 0, 0};
  };
  const CXvec3 ahead = remoteShot(0), right = remoteShot(90);
  const CXvec3 eye = f.p->augen;
  EXPECT_GT(std::hypot(ahead.x - eye.x, ahead.y - eye.y, ahead.z - eye.z), 0.1f) << "not the eye";
  EXPECT_LT(std::hypot(ahead.x, ahead.z), 1.5f) << "at the body";
  EXPECT_GT(ahead.y, -2.0f);
  EXPECT_LT(ahead.y, -0.5f) << "at arm's height";
  // Turned a quarter about y: (x, z) becomes (z, -x).
  EXPECT_NEAR(right.x, ahead.z, 0.02f);
  EXPECT_NEAR(right.z, -ahead.x, 0.02f);
  EXPECT_NEAR(right.y, ahead.y, 0.02f);
}

// A dead player's blood: the trail follows the stump where the body lies, a fading first decal and then the pool
// are laid on the floor under it (the stump is the legs' point at the neck, no longer the standing eye).
TEST(WeaponFire, ADeadPlayersBloodFollowsTheStumpOnTheFloorAndPoolsThere) {
  FireHall f;
  ASSERT_NE(f.p, nullptr);
  constexpr float kFloor = -8.0f;  // the hall floor's top
  f.p->p_plasma = 0;
  int result = 0;
  SL_call(f.p, slot_player_beine_doDamage, 500.0f, static_cast<TXslObject*>(nullptr), static_cast<TXslObject*>(nullptr),
          result);
  for (int i = 0; i < 200 && !f.p->blutlache_an; ++i) f.h.pass();
  ASSERT_EQ(f.p->blutlache_an, 1) << "dead, the blood starts";
  const auto bloodDecals = [] {
    std::vector<const TXlev1Decal*> found;
    for (const TXlev1Decal& d : GLlev1Decal)
      if (d.texture >= 0x100A0312u && d.texture <= 0x100A0317u) found.push_back(&d);
    return found;
  };
  f.h.pass();
  const auto first = bloodDecals();
  ASSERT_EQ(first.size(), 1u) << "the fading first decal";
  EXPECT_LE(first[0]->life, 500);
  EXPECT_GT(first[0]->fade, 0.0f);
  float highest = 0;  // the trail's greatest height above the floor
  for (int i = 0; i < 60 && f.p->blutlache_an; ++i) {
    if (const TXslObject* t = f.p->blut_partikel.get())
      highest = std::max(highest, kFloor - static_cast<const o_particle*>(t)->position.y);
    f.h.pass();
  }
  EXPECT_EQ(f.p->blutlache_an, 0) << "the pool laid";
  EXPECT_LT(highest, 0.6f) << "the stump lies near the floor";
  const auto pool = bloodDecals();
  ASSERT_GE(pool.size(), 1u);
  for (const TXlev1Decal* d : pool) {
    const CXvec3 centre = (d->corner[0] + d->corner[1] + d->corner[2] + d->corner[3]) * 0.25f;
    EXPECT_NEAR(centre.y, kFloor, 0.05f) << "on the floor";
    EXPECT_LT(std::hypot(centre.x - f.p->position.x, centre.z - f.p->position.z), 1.5f) << "under the body";
  }
}

}  // namespace weapon_fire_test

namespace weapon_fire_test {

// Every way of pulling the trigger: held throughout, or pressed and let go every n frames.
struct TriggerPattern {
  int every;  // 0: held
};

// The records one weapon makes with unlimited stock under a trigger pattern for `frames`, as (level time) stamps.
std::vector<float> recordTimes(FireHall& f, int weapon, TriggerPattern pattern, int frames) {
  std::vector<float> times;
  f.w->netzwerk = 1;
  f.p->waffe_vorhanden[weapon] = 1;
  f.w->aktuelle_waffe = weapon;
  f.w->angezeigte_waffe = -1;
  f.h.pass();
  r_netzSchuss last = f.w->netz_schuss;
  for (int i = 0; i < frames; ++i) {
    f.p->ez = 1000;
    f.p->partikel = 1000;
    f.p->trillium = 1000;
    for (int k = 0; k < kPlayerLauncherKinds; ++k) f.p->projektile[k] = 100;
    const bool down = pattern.every == 0 || (i / pattern.every) % 2 == 0;
    f.h.holdButton(kMouseFire, down);
    if (i == 0) SL_call(f.w, slot_quelmWeapon_start_animation);
    f.h.pass();
    if (std::memcmp(&last, &f.w->netz_schuss, sizeof last) != 0) {
      last = f.w->netz_schuss;
      times.push_back(f.level()->levelTime);
    }
  }
  f.h.holdButton(kMouseFire, false);
  return times;
}

// The rate bound a receiver puts on a remote slot's records never refuses what an honest weapon makes: every
// weapon, its trigger held or pulled as fast as frames go, with stock that never runs out, for 8 seconds.
TEST(WeaponFire, NoHonestTriggerPatternOutrunsTheNetworkRateAllowance) {
  for (int weapon = 0; weapon < kWeaponCount; ++weapon) {
    for (const TriggerPattern pattern : {TriggerPattern{0}, {1}, {2}, {3}, {5}, {8}, {20}}) {
      SCOPED_TRACE(::testing::Message() << "weapon " << weapon << " every " << pattern.every);
      FireHall f;
      ASSERT_NE(f.w, nullptr);
      const auto launcherEffects = levelscenario::contentModels({"../effects/launcher.txt"});
      const std::vector<float> times = recordTimes(f, weapon, pattern, 8 * 30);
      const int kind = weapon == kWeaponGripper ? kWeaponNetGripperKind : weapon;
      if (weapon != kWeaponGripper && weapon != kWeaponAccelerator && weapon != kWeaponRepulsor) {
        EXPECT_GE(times.size(), 4u) << "the weapon fired";
      }
      TXweaponNetAllowance allowance;
      for (size_t i = 0; i < times.size(); ++i)
        EXPECT_TRUE(GLweaponNetShotAllowed(allowance, kind, times[i])) << "record " << i << " at " << times[i];
    }
  }
}

std::vector<r_pendingSound>& heard() {
  static std::vector<r_pendingSound> s;
  return s;
}
void hear(const r_pendingSound& s) { heard().push_back(s); }

// The level's sounds heard while it lives.
struct ListeningHall : FireHall {
  ListeningHall() {
    previous = GLlevelSoundSink();
    GLlevelSoundSink() = &hear;
    heard().clear();
  }
  ~ListeningHall() { GLlevelSoundSink() = previous; }
  o_player_oben* arms() const { return GLplayerOben(p); }
  TXlevelSoundSink previous = nullptr;
};

// A clip of two fired through the fire button until the weapon asks for a reload: the arms play their reload
// sequence in `start_nachladen` while the weapon plays its window, the reload sample sounds once, when the arms pass
// their shot frame, and the shot counter is cleared at the end. With the pool empty after the clip no reload starts.
TEST(WeaponFire, AClipRunOutReloadsThroughTheArmsWithItsSoundOnceAndAnEmptyPoolReloadsNot) {
  const struct {
    const char* what;
    int weapon;
    int holdFrames;  // each pull of the trigger (the accelerator fires on the release)
  } weapons[] = {
      {"scatterer", kWeaponScatterer, 40},    {"blaster", kWeaponBlaster, 40},   {"photon laser", kWeaponLaser, 40},
      {"accelerator", kWeaponAccelerator, 8}, {"launcher", kWeaponLauncher, 20},
  };
  for (const auto& c : weapons) {
    for (const bool empty : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (empty ? ", the pool empty after the clip" : ""));
      ListeningHall f;
      ASSERT_NE(f.w, nullptr);
      o_player_oben* arms = f.arms();
      ASSERT_NE(arms, nullptr);
      const int clip = c.weapon == kWeaponLauncher ? 1 : 2;
      f.p->nachladen[c.weapon] = clip;
      f.p->dec[c.weapon] = 1;
      f.p->ez = f.p->partikel = empty ? clip : 50;
      f.p->trillium = float(f.p->ez);
      for (int k = 0; k < 8; ++k) f.p->projektile[k] = 0;
      f.p->projektile[0] = empty ? clip : 20;
      f.w->moerser_munition = 0;
      f.p->waffe_vorhanden[c.weapon] = 1;
      f.w->aktuelle_waffe = c.weapon;
      f.w->angezeigte_waffe = -1;
      f.h.passes(2);
      const TXupperSequence reload = GLupperReload(c.weapon);
      const int sample = GLupperReloadSample(c.weapon);
      bool armsReloaded = false, weaponReloaded = false;
      std::vector<float> soundAt;  // the arms' time at each reload sample
      const auto watch = [&] {
        f.h.pass();
        if (arms->stateCrc == GLcrc32("start_nachladen")) armsReloaded = true;
        if (f.w->nachladen_aktiv) weaponReloaded = true;
        for (const r_pendingSound& s : heard())
          if (s.sound == sample) soundAt.push_back(GLwordFloat(arms, 18));
        heard().clear();
      };
      for (int pull = 0; pull < 4 && !armsReloaded && !weaponReloaded; ++pull) {
        f.h.holdButton(kMouseFire, true);
        for (int i = 0; i < c.holdFrames && !armsReloaded && !weaponReloaded; ++i) watch();
        f.h.holdButton(kMouseFire, false);
        for (int i = 0; i < 30 && !armsReloaded && !weaponReloaded; ++i) watch();
      }
      for (int i = 0; i < 60; ++i) watch();
      if (empty) {
        EXPECT_FALSE(armsReloaded);
        EXPECT_FALSE(weaponReloaded);
        EXPECT_TRUE(soundAt.empty());
        continue;
      }
      EXPECT_TRUE(armsReloaded) << "the arms play the reload";
      EXPECT_TRUE(weaponReloaded) << "the weapon plays its window";
      ASSERT_EQ(soundAt.size(), 1u) << "the reload sample once" << (soundAt.empty() ? 0.0f : soundAt.back());
      EXPECT_GE(soundAt[0] + 0.001f, reload.shot) << "at the arms' shot frame";
      EXPECT_LE(soundAt[0], reload.end);
      EXPECT_EQ(arms->stateCrc, GLcrc32("start")) << "the reload ended";
      EXPECT_EQ(f.w->schuesse, 0) << "the clip is full again";
    }
  }
}

// While fire is held the accelerator's arms stand in the first frame of their attack; the release lets them go on.
TEST(WeaponFire, TheAcceleratorsArmsHoldTheirPoseWhileFireIsHeld) {
  ListeningHall f;
  ASSERT_NE(f.w, nullptr);
  o_player_oben* arms = f.arms();
  ASSERT_NE(arms, nullptr);
  f.p->partikel = 50;
  f.p->waffe_vorhanden[kWeaponAccelerator] = 1;
  f.w->aktuelle_waffe = kWeaponAccelerator;
  f.w->angezeigte_waffe = -1;
  f.h.passes(2);
  f.h.holdButton(kMouseFire, true);
  f.h.passes(2);
  ASSERT_EQ(arms->stateCrc, GLcrc32("z_attack"));
  for (int i = 0; i < 30; ++i) {
    f.h.pass();
    ASSERT_NEAR(GLwordFloat(arms, 18), 47.0f, 0.001f) << "frame " << i;
  }
  f.h.holdButton(kMouseFire, false);
  f.h.passes(3);
  EXPECT_FLOAT_EQ(arms->w41, 1.0f) << "released: the arms run at their speed again";
}

}  // namespace weapon_fire_test

namespace weapon_fire_test {

// A remote player's repulsor blow arrives with the damage its charge made; the repeat deals that damage to the
// person in front, never more than a full charge's dmg[6] and never below 0 (a forged record).
TEST(WeaponFire, ARemoteRepulsorBlowDealsTheDamageOfItsRecordClampedToAFullCharge) {
  const struct {
    const char* what;
    float recorded;
    float dealt;
  } cases[] = {
      {"a blow of charge 0.5", 40.0f, 40.0f},
      {"a full charge", 80.0f, 80.0f},
      {"a record beyond a full charge", 500.0f, 80.0f},
      {"a negative record", -30.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FireHall f;
    ASSERT_NE(f.w, nullptr);
    ASSERT_NE(f.personAhead(2), nullptr);
    f.p->dmg[0] = 10;
    f.p->dmg[kWeaponRepulsor] = 80;
    r_netzSchuss& r = f.w->netz_schuss;
    r.waffe = kWeaponRepulsor;
    r.a = {c.recorded, 0, 0};
    r.b = r.c = r.d = {0, 0, 0};
    SL_call(f.w, slot_quelmWeapon_net_create_dummy_shot, kWeaponRepulsor);
    EXPECT_EQ(damages(), std::vector<float>{c.dealt});
  }
}

}  // namespace weapon_fire_test

namespace weapon_fire_test {

// The accelerator's zoom ends with the zoom-out sample, once: 0.8 s after the shot on the release, and at once
// when the player dies while zoomed in.
TEST(WeaponFire, TheZoomOutSampleSoundsOnceWhenTheZoomEndsAndOnADeathWhileZoomed) {
  constexpr int kZoomOut = int(0x20001059u);
  for (const bool death : {false, true}) {
    SCOPED_TRACE(death ? "a death while zoomed" : "the shot's zoom ending");
    ListeningHall f;
    ASSERT_NE(f.w, nullptr);
    f.p->partikel = 50;
    f.p->waffe_vorhanden[kWeaponAccelerator] = 1;
    f.w->aktuelle_waffe = kWeaponAccelerator;
    f.w->angezeigte_waffe = -1;
    f.h.passes(2);
    f.h.holdButton(kMouseFire, true);
    f.h.passes(20);
    auto* c = static_cast<o_playerCamera*>(f.p->kamera.get());
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->zoom, 0.0f) << "zoomed in";
    heard().clear();
    if (death)
      SL_call(f.p, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 10000.0f, 0);
    else
      f.h.holdButton(kMouseFire, false);
    int zoomOuts = 0;
    for (int i = 0; i < 60; ++i) {
      f.h.pass();
      for (const r_pendingSound& s : heard()) zoomOuts += s.sound == kZoomOut;
      heard().clear();
    }
    if (death) {
      ASSERT_EQ(f.p->tot, 1);
    }
    EXPECT_EQ(zoomOuts, 1);
  }
}

}  // namespace weapon_fire_test
