// The repulsor in the player's hand (the content's figures): while fire is held the weapon charges and the arms keep
// the pose of the legs, held on its first frame once fully charged; let go, the arms strike and the blow's shot frame
// hurts the person ahead by the repulsor's damage times the charge, with the hit sound, or plays the miss sound when
// nobody is there; the weapon goes back to its idle state after the strike.
#include <gtest/gtest.h>

#include <cmath>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "player_world.h"

// A person that keeps what it was hurt by.
struct o_repulsor_dummy : o_person {
  float taken;
  int32_t hits;
};

namespace playerrepulsor {

using playerworld::kFloor;
using playerworld::PlayerRun;

constexpr int kFireButton = 0;  // the first mouse button: the fire signal
constexpr float kStanceBare = 82.0f;
constexpr int32_t kHitSound = int32_t(0x2000104Eu), kMissSound = int32_t(0x2000104Fu);
constexpr uint32_t kLegsModel = 0xA000F010u;

o_repulsor_dummy* dummyInit(o_repulsor_dummy* self, r_vector at) {
  fE_person__666init(self, int(kLegsModel), at, 0);
  return self;
}
void dummyHurt(o_repulsor_dummy* self, TXslObject*, float amount, int) {
  self->taken += amount;
  ++self->hits;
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

}  // namespace playerrepulsor
