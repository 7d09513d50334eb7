// The repulsor in the player's hand (the content's figures): while fire is held the weapon charges and the arms keep
// the pose of the legs, held on its first frame once fully charged; let go, the arms strike and the blow's shot frame
// hurts the person ahead by the repulsor's damage times the charge, with the hit sound, or plays the miss sound when
// nobody is there; the weapon goes back to its idle state after the strike.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "core/xcrc32.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_format.h"
#include "player_world.h"

// A person that keeps what it was hurt by.
struct o_repulsor_dummy : o_person {
  float taken;
  int32_t hits;
  int32_t kind;  // of the last hurt
};

namespace playerrepulsor {

using playerworld::kFloor;
using playerworld::PlayerRun;

constexpr int kFireButton = 0;  // the first mouse button: the fire signal
constexpr float kStanceBare = 82.0f;
constexpr int32_t kHitSound = int32_t(0x2000104Eu), kMissSound = int32_t(0x2000104Fu);
constexpr uint32_t kLegsModel = 0xA000F010u;
constexpr int kChestSphere = 2;  // the legs figure's highest hit sphere

o_repulsor_dummy* dummyInit(o_repulsor_dummy* self, r_vector at) {
  fE_person__666init(self, int(kLegsModel), at, 0);
  return self;
}
void dummyHurt(o_repulsor_dummy* self, TXslObject*, float amount, int kind) {
  self->taken += amount;
  ++self->hits;
  self->kind = kind;
}
void registerDummy() {
  if (GLslcppClassFind(GLcrc32("repulsor_dummy"))) return;
  SLclass<o_repulsor_dummy, o_person>("repulsor_dummy", 3)
      .init<&dummyInit>()
      .method<&dummyHurt>(slot_base_inflictDamage)
      .add();
}

tools::Lev1Builder repulsorHall() {
  tools::Lev1Builder b = playerworld::hall(1);
  b.addEntity(playerworld::playerStart({16, kFloor, 16}, 0));
  return b;
}

bool heard(const PlayerRun& run, int32_t sound, int since) {
  for (const playerworld::Heard& h : run.heardSince(since))
    if (h.sound == sound) return true;
  return false;
}

TEST(PlayerRepulsor, ChargedInTheLegsPoseItStrikesThePersonAheadByItsChargeAtTheShotFrame) {
  const struct {
    const char* what;
    int heldFrames;
    bool person;
  } cases[] = {
      {"held a second: fully charged, a person ahead", 30, true},
      {"let go after a fifth of a second, a person ahead", 6, true},
      {"fully charged, nobody ahead", 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRun run(repulsorHall(), "", {.texts = {"weapons.txt"}}, &registerDummy);
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    auto* w = static_cast<o_quelmWeapon*>(p->waffe.get());
    auto* oben = static_cast<o_player_oben*>(p->oben.get());
    ASSERT_TRUE(w && oben);
    p->trillium = 200;
    p->waffe_vorhanden[kWeaponRepulsor] = 1;
    w->aktuelle_waffe = kWeaponRepulsor;
    w->angezeigte_waffe = -1;
    run.frames(30);  // taken out
    o_repulsor_dummy* d = nullptr;
    if (c.person) d = static_cast<o_repulsor_dummy*>(SL_newByName("repulsor_dummy", r_vector{16, kFloor, 18}));
    run.frames(1);

    run.button(kFireButton, true);
    int full = 0;  // passes fully charged
    for (int i = 0; i < c.heldFrames; ++i) {
      run.frames(1);
      if (i == 0) continue;
      EXPECT_EQ(oben->stateCrc, GLcrc32("z_attack")) << "pass " << i;
      EXPECT_FLOAT_EQ(GLwordFloat(oben, 19), kStanceBare) << "the standing legs' pose while charging, pass " << i;
      if (w->aufladung >= 1.0f && full++ > 0) {
        EXPECT_NEAR(GLwordFloat(oben, 18), kStanceBare, 0.034f) << "held on its first frame, pass " << i;
      }
    }
    const float charge = w->aufladung;
    EXPECT_GT(charge, 0.1f);
    if (c.heldFrames >= 30) {
      EXPECT_FLOAT_EQ(charge, 1.0f);
    } else {
      EXPECT_LT(charge, 1.0f);
    }
    EXPECT_EQ(d ? d->hits : 0, 0) << "nothing while charging";
    run.button(kFireButton, false);
    const int released = run.frame();
    int struck = -1;
    for (int i = 0; i < 60 && struck < 0; ++i) {
      run.frames(1);
      if ((d && d->hits > 0) || heard(run, kMissSound, released)) struck = run.frame();
    }
    ASSERT_GT(struck, released) << "the arms strike after the release";
    if (c.person) {
      EXPECT_EQ(d->hits, 1);
      // The weapon sees the release a pass after the arms: the charge is what it holds after the release.
      EXPECT_GE(w->aufladung, charge);
      EXPECT_FLOAT_EQ(d->taken, std::trunc(p->dmg[kWeaponRepulsor] * w->aufladung)) << "the damage times the charge";
      EXPECT_EQ(p->nahkampf_treffer, 1);
      run.frames(1);
      EXPECT_TRUE(heard(run, kHitSound, released));
    } else {
      EXPECT_EQ(p->nahkampf_treffer, 0);
      EXPECT_FALSE(heard(run, kHitSound, released));
    }
    run.frames(60);
    EXPECT_NE(w->stateCrc, GLcrc32("animation")) << "the weapon's strike is over";
    EXPECT_EQ(w->repulsor_phase, 0);
    EXPECT_NE(oben->stateCrc, GLcrc32("z_attack")) << "and so is the arms'";
    if (d) {
      EXPECT_EQ(d->hits, 1) << "one strike";
    }
  }
}

// A wall ahead of the player (a stone block 2 ahead, 4 high; the player start's angle 0 faces +x) and a glass pane
// beside where the push meets it.
tools::Lev1Builder wallAndPane() {
  tools::Lev1Builder b = playerworld::hall(1);
  b.addMaterial({.name = "pane", .texture = 0x00010005, .flags = kLev1MatBreakable});
  playerworld::addBlock(b, 18, 12, 19, 20, 4);
  b.addSolid({.room = "hall",
              .planes = tools::lev1BoxPlanes({15, kFloor - 3, 19.0f}, {18, kFloor, 19.1f}),
              .material = "pane"});
  b.addEntity(playerworld::playerStart({16, kFloor, 16}, 0));
  return b;
}
int panesNear(const CXvec3& p) {
  std::vector<r_splitter> found(100);
  r_vector at{p.x, p.y, p.z};
  return fE_lev1findsplitter(at, 3.0f, std::span<r_splitter>(found), 100);
}
std::vector<const TXlev1Decal*> blowMarks() {
  std::vector<const TXlev1Decal*> out;
  for (const TXlev1Decal& d : GLlev1Decal)
    if (d.texture == 0x100A0300u) out.push_back(&d);
  return out;
}

// The push runs along the line between the upper body's two repulsor points: a person on it is hurt with the part
// the line meets; with nobody ahead, where the line meets the wall it leaves a mark and glass within 5 units
// splinters.
TEST(PlayerRepulsor, TheBlowsPushMeetsWhatLiesOnItsLineBreaksGlassBesideAndMarksTheWall) {
  for (const bool person : {true, false}) {
    SCOPED_TRACE(person ? "a person ahead" : "nobody ahead");
    PlayerRun run(wallAndPane(), "", {.texts = {"weapons.txt"}}, &registerDummy);
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    auto* w = static_cast<o_quelmWeapon*>(p->waffe.get());
    auto* oben = static_cast<o_player_oben*>(p->oben.get());
    ASSERT_TRUE(w && oben);
    fA_lev1decalclear();
    p->trillium = 200;
    p->waffe_vorhanden[kWeaponRepulsor] = 1;
    w->aktuelle_waffe = kWeaponRepulsor;
    w->angezeigte_waffe = -1;
    run.frames(30);
    const CXvec3 pane{16.5f, kFloor - 1.5f, 19.05f};
    ASSERT_EQ(panesNear(pane), 1);
    o_repulsor_dummy* d = nullptr;
    if (person) d = static_cast<o_repulsor_dummy*>(SL_newByName("repulsor_dummy", r_vector{17.2f, kFloor, 16}));
    run.frames(1);
    run.button(kFireButton, true);
    run.frames(30);
    run.button(kFireButton, false);
    const int released = run.frame();
    for (int i = 0; i < 60 && !heard(run, kMissSound, released) && !heard(run, kHitSound, released); ++i) run.frames(1);
    if (person) {
      ASSERT_EQ(d->hits, 1);
      EXPECT_EQ(d->kind, kChestSphere) << "the push meets the person's chest";
      EXPECT_EQ(panesNear(pane), 1) << "the blow spends itself on the person";
      EXPECT_TRUE(blowMarks().empty());
    } else {
      EXPECT_EQ(panesNear(pane), 0) << "the pane beside splinters";
      const std::vector<const TXlev1Decal*> marks = blowMarks();
      ASSERT_EQ(marks.size(), 1u) << "the push marks the wall";
      const CXvec3 centre =
          (marks[0]->corner[0] + marks[0]->corner[1] + marks[0]->corner[2] + marks[0]->corner[3]) * 0.25f;
      EXPECT_NEAR(centre.x, 18.0f, 0.05f) << "on the wall's face";
      EXPECT_NEAR(centre.y, kFloor - 1.6f, 0.3f) << "at chest height";
    }
  }
}

// Two doors beside the player within the repulsor's reach, the nearer 1 unit from the blow's start, the farther 1.7;
// a door with health takes blows, one without cannot be hurt.
tools::Lev1Builder twoDoors(bool nearerTakesBlows, bool fartherTakesBlows) {
  tools::Lev1Builder b = playerworld::hall(1);
  const auto door = [](const char* name, bool takesBlows, float x) {
    std::vector<std::pair<std::string, std::string>> props{{"name", name}};
    if (takesBlows) props.emplace_back("health", "500");
    return tools::Lev1Entity{.className = "func_door",
                             .props = std::move(props),
                             .geometry = tools::lev1BoxPlanes({x, kFloor - 2, 17.5f}, {x + 0.2f, kFloor, 17.7f}),
                             .material = "stone"};
  };
  b.addEntity(door("nearer", nearerTakesBlows, 16.5f));
  b.addEntity(door("farther", fartherTakesBlows, 17.3f));
  b.addEntity(playerworld::playerStart({16, kFloor, 16}, 0));
  return b;
}

TEST(PlayerRepulsor, TheBlowHurtsTheNearestEntityUnlessAFartherOneTakesBlowsAndItDoesNot) {
  const struct {
    const char* what;
    bool nearer, farther;
    const char* hurt;
  } cases[] = {
      {"the nearer cannot be hurt: the farther is hit", false, true, "farther"},
      {"both take blows: the nearer is hit", true, true, "nearer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRun run(twoDoors(c.nearer, c.farther), "", {.texts = {"weapons.txt"}});
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    auto* w = static_cast<o_quelmWeapon*>(p->waffe.get());
    ASSERT_NE(w, nullptr);
    p->trillium = 200;
    p->waffe_vorhanden[kWeaponRepulsor] = 1;
    w->aktuelle_waffe = kWeaponRepulsor;
    w->angezeigte_waffe = -1;
    run.frames(30);
    const auto health = [](const char* name) {
      TXslObject* d = GLtriggerResolveName(nullptr, name);
      EXPECT_TRUE(d && GLslcppObjectIsA(d, "baseentity")) << name;
      return d && GLslcppObjectIsA(d, "baseentity") ? static_cast<o_baseentity*>(d)->health : -1;
    };
    const int nearer = health("nearer"), farther = health("farther");
    run.button(kFireButton, true);
    run.frames(30);
    run.button(kFireButton, false);
    const int released = run.frame();
    for (int i = 0; i < 60 && !heard(run, kHitSound, released) && !heard(run, kMissSound, released); ++i) run.frames(1);
    EXPECT_TRUE(heard(run, kHitSound, released)) << "the blow met something";
    const bool nearerHurt = health("nearer") < nearer, fartherHurt = health("farther") < farther;
    EXPECT_EQ(nearerHurt, std::string(c.hurt) == "nearer");
    EXPECT_EQ(fartherHurt, std::string(c.hurt) == "farther");
  }
}

}  // namespace playerrepulsor
