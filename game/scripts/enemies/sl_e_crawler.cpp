// `e_crawler`: a wall crawler whose arms and legs can be shot off; losing its first arm ends its shooting, and a
// hit may throw it on its back, where the next hit does nothing. Seeing the player it raises the alarm.
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_world.h"

namespace sl_e_crawler {
namespace {

// These numbers are ids handed to the sound, sequence and gore helpers. kFarBlue is also compared
// later: createShotFar asks whether that sequence is playing to decide which shot an armour class
// 2 crawler fires.
constexpr uint32_t kHitSound = 0x20001056u, kLimbSound = 0x2000100Bu, kAlarm = 0x20001042u;
constexpr uint32_t kReload = 0x02965117u, kEscapeWalk = 0x60CE6CD2u, kEscapeRun = 0x9F64860Du;
constexpr uint32_t kHitBelow = 0xBBC46686u, kNear1 = 0x049153EFu, kNear2 = 0x9D980255u;
constexpr uint32_t kFarBlue = 0x6BF66530u, kFarOther = 0xEFD15DCBu;
constexpr uint32_t kWound = 0xA0002604u, kWoundReduced = 0xA000E320u;
// Separate bits, so w40 can hold any mix of lost limbs: legs and first arm gone give 8 | 2 = 10.
constexpr int32_t kPartLegs = 8, kPartArm1 = 2, kPartArm2 = 4;

o_e_crawler* fE_e_crawler__666init(o_e_crawler* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.6f);
  // The counters must start at zero: limbHit counts them upward and reads a negative value as a
  // limb already gone.
  for (int32_t& h : self->limbHits) h = 0;
  self->onBack = 0;
  return self;
}

void fC_e_crawler_touchedShot(o_e_crawler* self, TXslObject* shot) {
  GLekindTouchedShot(self, shot, true, GLcrc32("blut_wunde"));
}

// The player first, the drone only when the player is not in sight.
TXslObject* fB_e_crawler_canSeePlayerOrDrone(o_e_crawler* self) {
  // Going through the slot lets a derived class replace the sight test. Sighting the player sounds
  // the alarm and speaks, whereas sighting the drone further down only makes the crawler angry.
  if (TXslObject* player = GLenemyPlayer(); player && SL_call(self, slot_baseenemy_canSeeBase, player)) {
    r_vector at = GLenemyR(self->position);
    call_fF_world_insertSound(int(kAlarm), 0, at, 0);
    GLenemySpeech(self, 1);
    GLenemyAngry(self, player);
    return player;
  }
  if (TXslObject* drone = GLenemyDrone(); drone && SL_call(self, slot_baseenemy_canSeeBase, drone)) {
    GLenemyAngry(self, drone);
    return drone;
  }
  return nullptr;
}

float fB_e_crawler_getShootWeaponSpeed(o_e_crawler*) { return 0; }

void fB_e_crawler_playStandingAnimation(o_e_crawler* self) {
  if (self->stance == 0) GLekindPlay(self, "stehen");
}
void fB_e_crawler_playIdleAnimation(o_e_crawler* self) {
  // Three equal outcomes: look around, play a chain of two sequences, or do nothing and keep the
  // present pose.
  switch (GLrandom() % 3) {
    case 0:
      GLekindPlay(self, "rumgucken");
      break;
    case 1: {
      SLlocalvec<int32_t> list;
      list.push() = int32_t(kReload);
      list.push() = int32_t(GLcrc32("nachladen"));
      SL_call(self, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(list), 2);
      break;
    }
    default:
      break;
  }
}
void fD_e_crawler_playHitAnimation(o_e_crawler* self, r_vector& direction, float) {
  // A hit during the block sequence neither speaks nor plays anything, so that sequence runs on
  // undisturbed.
  if (SL_call(self, slot_baseenemy_isInAnim, int(kEkindBlock))) return;
  GLenemySpeech(self, 7);
  GLekindPlay(self, GLekindSide(self, direction) == TXekindSide::Back ? kHitBelow : GLcrc32("hit_1"));
}
void fD_e_crawler_playDyingAnimation(o_e_crawler* self, r_vector& direction, float) {
  GLekindPlay(self, GLekindSide(self, direction) == TXekindSide::Front ? GLcrc32("death_v_v") : GLcrc32("death_1"));
}
void fC_e_crawler_playEscapeAnimation(o_e_crawler* self, int) {
  GLekindPlay(self, GLbaseenemyChance(2) ? kEscapeWalk : kEscapeRun);
}
void fB_e_crawler_playNearAttackAnimation(o_e_crawler* self) {
  self->kickGate = 0;
  // The bits mark lost arms, so a single missing arm fixes the sequence and two whole arms leave
  // it to chance. The first arm is tested first: with both gone, w40 & 2 already matches and
  // kNear1 plays.
  if (self->w40 & kPartArm1)
    GLekindPlay(self, kNear1);
  else if (self->w40 & kPartArm2)
    GLekindPlay(self, kNear2);
  else
    GLekindPlay(self, GLbaseenemyChance(2) ? kNear1 : kNear2);
}
void fB_e_crawler_playFarAttackAnimation(o_e_crawler* self) {
  // Remainders 1 and 2 give kFarBlue, so it plays in two of three far attacks. For armour class 2
  // this also settles the kind of shot fired later.
  GLekindPlay(self, GLrandom() % 3 != 0 ? kFarBlue : kFarOther);
}

void fB_e_crawler_createShotNear(o_e_crawler* self) { GLekindNearShot(self, true); }

void light(o_e_crawler* self, r_vector& at, float r, float g, float b) {
  SL_newByName<r_vector&, TXslObject*, float, float, float>("crawler_shot_light", at, static_cast<TXslObject*>(self), r,
                                                            g, b);
}
void fB_e_crawler_createShotFar(o_e_crawler* self) {
  if (self->w40 & kPartArm1) return;  // the gun arm is gone
  TXekindAim aim = GLekindAim(self, 0);
  // Outside armour class 2 the shot is the same whichever far sequence plays. In class 2 the
  // playing sequence decides: kFarBlue gives shot_crawler with a light, another sequence gives
  // shot_bishop_gelb without one.
  if (self->armourClass != 2) {
    GLekindShot("shot_crawler", aim, self, int(0xA000FC1Au));
    light(self, aim.position, 0.1f, 0.1f, 0.6f);
  } else if (GLekindPlaying(self, kFarBlue)) {
    GLekindShot("shot_crawler", aim, self, int(0xA000FC1Bu));
    light(self, aim.position, 0.6f, 0.6f, 0.1f);
  } else {
    GLekindShot("shot_bishop_gelb", aim, self, int(0xA000FC0Eu));
  }
}

// A limb's parts, its pieces and the part bit that hides it.
struct Limb {
  // Both ends are inclusive. Pieces are indexed by part minus firstPart, so a limb may span at
  // most three parts: legs 5 to 7 use pieces 0 to 2.
  int firstPart, lastPart;
  uint32_t pieces[3];
  int32_t bit;
};
// The order matters: the row number is also the index into limbHits, and limbHit treats row 0 as
// the legs and row 1 as the arm that shoots.
constexpr Limb kLimbs[3] = {
    {5, 7, {0xA000C300u, 0xA000C300u, 0xA000C300u}, kPartLegs},
    {8, 9, {0xA000C304u, 0xA000C305u, 0}, kPartArm1},
    {10, 11, {0xA000C30Au, 0xA000C30Eu, 0}, kPartArm2},
};

void limbHit(o_e_crawler* self, int which, int part, float damage) {
  const bool reduced = GLenemyReducedGore();
  // A negative counter means the limb is off. Leaving here keeps later hits on the same parts from
  // throwing its pieces again.
  if (self->limbHits[which] < 0) return;
  if (GLrandom() % 3 != 0) {
    GLekindGore(self, reduced ? kWoundReduced : kWound, 1 + int(GLrandom() % 3), part);
    GLekindSound(self, kLimbSound);
  }
  // Legs come off only from a dead body; arms at their fourth hit or one heavy one.
  int32_t& hits = self->limbHits[which];
  bool off = false;
  // Leg hits taken alive count too. With four already counted, a fifth that brings health below
  // zero takes the legs off at once, because the base damage is applied before this runs.
  if (which == 0) {
    ++hits;
    off = hits > 4 && self->health < 0;
  } else {
    off = GLekindLimbHit(hits, damage, 3, true);
  }
  if (!off) return;
  // Far below zero, so the test at the top of the function turns away all further hits on this
  // limb.
  hits = -100;
  const Limb& limb = kLimbs[which];
  for (int p = limb.firstPart; p <= limb.lastPart; ++p) GLekindGore(self, limb.pieces[p - limb.firstPart], 1, p);
  self->w40 |= limb.bit;
  // A negative far distance stands for having no far attack. createShotFar tests the arm bit as
  // well, which stops a shot from a far sequence that was already playing when the arm came off.
  if (which == 1) self->farDist = -1;
  // Zero means nothing bleeds yet, so the part of the first limb lost is kept when others follow.
  if (self->bleedPart == 0) self->bleedPart = part;
}

void fE_e_crawler_inflictDamage(o_e_crawler* self, TXslObject* attacker, float damage, int part) {
  // The hit is used up entirely: no sound, no spark, no damage. Clearing the flag makes the
  // following hit count again.
  if (self->onBack) {
    self->onBack = 0;
    return;
  }
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkSmall, kEkindSparkLarge);
  if (GLekindFinal(self, {"dying", "death"})) return;
  // The base damage runs other code that may remove this object. The handle is taken beforehand so
  // that the object can be looked up again before its fields are touched.
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || GLekindFinal(self, {"dead", "lookdead", "death", "versinken"})) return;
  // The part ranges do not overlap, so one hit reaches at most one limb. Part 9 belongs to the
  // first arm; part -1 or 4 belongs to none.
  for (int which = 0; which < 3; ++which)
    if (part >= kLimbs[which].firstPart && part <= kLimbs[which].lastPart) limbHit(self, which, part, damage);
  if (!SL_resolve(me)) return;
  // Health of exactly 0 starts neither dying nor the fall on the back.
  if (self->health < 0 && self->health > -2000) return GLekindStartDying(self, attacker, damage);
  // The flag is set only if the sequence really started; otherwise a crawler still on its feet
  // would swallow the next hit.
  if (self->health > 0 && GLbaseenemyChance(4) && GLekindPlay(self, kEkindLieOnBack)) self->onBack = 1;
}

}  // namespace
}  // namespace sl_e_crawler

void SLregisterCrawler() {
  using namespace sl_e_crawler;
  // Makes a repeated call harmless. The base class is registered next, ahead of the class that
  // builds on it.
  if (GLslcppClassFind(GLcrc32("e_crawler"))) return;
  SLregisterBaseenemy();
  SLclass<o_e_crawler, o_baseenemy>("e_crawler", 3)
      .init<&fE_e_crawler__666init>()
      .method<&fC_e_crawler_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_crawler_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e_crawler_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_e_crawler_canSeePlayerOrDrone>(slot_baseenemy_canSeePlayerOrDrone)
      .method<&fB_e_crawler_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_crawler_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_crawler_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_crawler_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_crawler_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_crawler_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_crawler_playFarAttackAnimation>(slot_baseenemy_playFarAttackAnimation)
      .method<&fB_e_crawler_createShotNear>(slot_baseenemy_createShotNear)
      .method<&fB_e_crawler_createShotFar>(slot_baseenemy_createShotFar)
      .slots(kBaseenemySlots)
      .add();
}
