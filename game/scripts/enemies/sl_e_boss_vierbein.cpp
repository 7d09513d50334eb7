// The four-legged boss `e_boss_vierbein`, a base enemy that fights in melee itself, and the weapon on its back
// (`e_boss_vierbein_weapon`), which follows the boss's animation and fires one volley per attack at targets beyond
// the boss's shooting distance.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_e_boss.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/natives/sl_func.h"
#include "model/xspr3_anim.h"

namespace boss_vierbein {

using B = o_e_boss_vierbein;
using W = o_e_boss_vierbein_weapon;

constexpr uint32_t kHitSound = 0x20001056u, kWound = 0xA000E320u, kWoundReduced = 0xA0002604u;
constexpr uint32_t kStand = 0xC89AD6D7u, kEscape = 0xC89D04FEu, kIdle1 = 0xFAE90BE6u, kIdle2 = 0x63E05A5Cu;
constexpr uint32_t kHitHeavy = 0x97FA4FDAu, kHitLight = 0x3AD43F17u, kDie = 0xE747D52Eu;
constexpr uint32_t kNear[4] = {0x049153EFu, 0x9D980255u, 0xEA9F32C3u, 0x2A31E749u};
// These ids select the weapon's animation and also its shot: setAnim stores the chosen one in
// sequence, and createShotFar compares against it.
constexpr uint32_t kRocket = 0x6BF66530u, kBeam = 0xF2FF348Au, kCrawlerShot = 0x85F8041Cu;
constexpr uint32_t kBeamModel = 0xA000FC22u, kCrawlerModel = 0xA000FC1Au;
constexpr uint32_t kWeaponFlags = 0x52;
constexpr int32_t kArmed = 1;
// think sets its clock back by a random part of the spread, so the pause between two thoughts lies
// between 0.9 - 0.5 = 0.4 and 0.9.
constexpr float kThinkGap = 0.9f, kThinkSpread = 0.5f;

// Both ends are included: a remainder of 32767 gives exactly 1.
float rand01() { return float(GLrandom() % 32768) / 32767.0f; }

// ---------------------------------------------------------------- the boss

B* fE_e_boss_vierbein__666init(B* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.8f);
  r_vector at{kBossCarriedAt[0], kBossCarriedAt[1], kBossCarriedAt[2]};
  TXslObject* weapon =
      SL_newByName<r_vector&, int>("e_boss_vierbein_weapon", at, GLbossCarriedModel(kVierbeinWeaponModel));
  // The weapon is entered twice, in the boss's object list and in its own field. The link back to
  // the boss follows only after the class check, and without that link the weapon removes itself
  // in its "start" state.
  self->objects[0] = weapon;
  self->weapon = weapon;
  if (weapon && GLslcppObjectIsA(weapon, "e_boss_vierbein_weapon")) static_cast<W*>(weapon)->boss = self;
  return self;
}

// Boss and weapon refer to each other, and each clears its own link when it goes.
void fB_e_boss_vierbein__666exit(B* self) { self->weapon = nullptr; }

void fC_e_boss_vierbein_touchedShot(B* self, TXslObject* shot) { GLekindTouchedShot(self, shot, true, kEkindBlood); }

void fB_e_boss_vierbein_playStandingAnimation(B* self) { GLekindPlay(self, kStand); }
void fC_e_boss_vierbein_playEscapeAnimation(B* self, int) { GLekindPlay(self, kEscape); }
void fB_e_boss_vierbein_playIdleAnimation(B* self) { GLekindPlay(self, GLrandom() % 2 == 0 ? kIdle1 : kIdle2); }
void fD_e_boss_vierbein_playHitAnimation(B* self, r_vector&, float damage) {
  GLenemySpeech(self, 7);
  // The limit belongs to the light hit: damage 40 plays kHitLight, and anything above it plays
  // kHitHeavy. The direction has no influence.
  GLekindPlay(self, damage > 40 ? kHitHeavy : kHitLight);
}
void fD_e_boss_vierbein_playDyingAnimation(B* self, r_vector&, float) { GLekindPlay(self, kDie); }
void fB_e_boss_vierbein_playNearAttackAnimation(B* self) { GLekindPlay(self, kNear[GLrandom() % 4]); }

void fB_e_boss_vierbein_createShotNear(B* self) {
  for (uint32_t s : kNear)
    if (GLekindPlaying(self, s)) return GLekindNearShot(self, false);
}

void fE_e_boss_vierbein_inflictDamage(B* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge, kEkindSparkSmall);
  // A boss already dying answers with sound and spark only; no health is taken and no second death
  // begins.
  if (GLekindFinal(self, {"dying", "death"})) return;
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || GLekindFinal(self, {"dead", "death"})) return;
  // Gore comes after the base class has taken the damage, so a hit that puts the boss into a final
  // state spawns none here. Creating it may remove the boss, so the handle is checked again before
  // health is read.
  if (GLbaseenemyChance(5)) {
    GLekindGore(self, GLenemyReducedGore() ? kWoundReduced : kWound, 1 + int(GLrandom() % 2), 1);
    if (!SL_resolve(me)) return;
  }
  // Both bounds are exclusive, so health 0 does not start the dying.
  if (self->health < 0 && self->health > -2000) GLekindStartDying(self, attacker, damage);
}

// ---------------------------------------------------------------- the weapon

B* bossOf(const W* self) {
  TXslObject* b = self->boss.get();
  return b && GLslcppObjectIsA(b, "e_boss_vierbein") ? static_cast<B*>(b) : nullptr;
}
bool bossFalling(const B* b) { return GLenemyInState(b, "dying") || GLenemyInState(b, "dead"); }

// Words 18 to 20 are the current animation time and the start and end of the sequence, as setAnim
// uses them. Copying all three puts the weapon's own figure at the same moment as the boss's, so
// it moves along without choosing a sequence itself.
void followBoss(W* self, const B* b) {
  for (int w = 18; w <= 20; ++w) GLwordFloat(self, w) = GLwordFloat(const_cast<B*>(b), w);
}

void fB_e_boss_vierbein_weapon_initAfterLoad(W*) {}  // carried: never in the grid

W* fD_e_boss_vierbein_weapon__666init(W* self, r_vector& position, int model) {
  GLbaseInit(self, model, position, 0);
  self->flags |= kWeaponFlags;
  self->armed = 0;
  // Far enough in the past that the first think passes the time test at once.
  self->lastThink = -1000;
  self->sequence = 0;
  return self;
}

void fB_e_boss_vierbein_weapon__666exit(W* self) { self->boss = nullptr; }

void fD_e_boss_vierbein_weapon_debug(W*, int level, TXslString& text) {
  GLenemyDebug(level, SL_strview(&text).c_str());
}

// Point 1 of the weapon's figure as it sits on the boss's back.
void fC_e_boss_vierbein_weapon_getShotPosition(W* self, r_vector& out) {
  const B* b = bossOf(self);
  if (!b) {
    out = GLenemyR(self->position);
    return;
  }
  CXmatTransform3 t;
  t.init(CXmat4::_I, nullptr);
  CXvec3 point{0, 0, 0};
  const unsigned key = 1;
  // The point is read at the weapon's own animation time, which during an attack differs from the
  // boss's.
  GLspr3CalcCheck(unsigned(self->model), GLwordFloat(self, 18), t, 1, &key, &point, int(self->vars.size()),
                  reinterpret_cast<const TXspr3Var*>(self->vars.data()));
  // Only the boss's yaw turns the point; pitch is left out. At yaw 180 a point (1, 0, 2) ends up
  // at offset (-1, 0, -2) from the boss's position, which is used in place of the weapon's.
  const float w = b->angles.y * 0.017453292f, c = std::cos(w), s = std::sin(w);
  out = GLenemyR(b->position + CXvec3{c * point.x + s * point.z, point.y, c * point.z - s * point.x});
}

void fD_e_boss_vierbein_weapon_getTargetAngle(W* self, r_vector& from, r_vector& out) {
  B* b = bossOf(self);
  if (!b || !GLenemyTargetLives(b)) {
    out = {0, 0, 0};
    return;
  }
  // Target, shot speed and aim error are all the boss's; the weapon contributes only the starting
  // point. Without a living target the angles were already set to zero above.
  TXenemyAim aim = GLenemyAimAt(static_cast<o_base*>(b->target.get()), from,
                                float(SL_call(b, slot_baseenemy_getShootWeaponSpeed)), b->aimError);
  aim.yawShare = 1.0f;  // the whole error to the yaw, a quarter to the pitch
  const CXvec3 a = GLenemyAimAngles(aim, b->shotsFired, &rand01);
  out = GLenemyR(a);
}

int fB_e_boss_vierbein_weapon_canShootPlayer(W* self) {
  const B* b = bossOf(self);
  if (!b || !GLenemyTargetLives(b)) return 0;
  r_vector from{0, 0, 0};
  SL_call(self, slot_e_boss_vierbein_weapon_getShotPosition, from);
  const CXvec3 to = GLenemyPos(b->target.get());
  // The weapon's angles are relative to the boss, so the sum is the direction it really points in.
  // Distance is not tested here; erzeugeSchuss does that afterwards.
  if (!GLenemyFaces(b->angles.x + self->angles.x, b->angles.y + self->angles.y, GLenemyV(from), to, kEnemyFacing))
    return 0;
  return GLenemyLevelLine(GLenemyV(from), to) >= 1.0f;
}

void fC_e_boss_vierbein_weapon_setAnim(W* self, int id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  // Stored before the lookup, so the choice is kept even if the figure lacks this sequence. In
  // that case the times and flags stay as they were.
  self->sequence = id;
  if (!GLspr3GetSequence(unsigned(self->model), uint32_t(id), start, end, flags)) return;
  GLwordFloat(self, 19) = start;
  GLwordFloat(self, 20) = end;
  GLwordFloat(self, 18) = start;
  // Clearing the ended flag is what detaches the weapon from the boss: the "start" state leaves it
  // alone until its own sequence has finished.
  self->flags = (self->flags & ~kBaseSequenceEnded) | kBaseHoldAtEnd;
}

void fB_e_boss_vierbein_weapon_createShotFar(W* self) {
  constexpr std::string_view kLine = "e_boss_vierbein_weapon: createShotFar";
  SL_call(self, slot_e_boss_vierbein_weapon_debug, 0, *SL_strtemp(kLine.data(), kLine.size()));
  B* b = bossOf(self);
  if (!b) return;
  TXekindAim aim{{0, 0, 0}, {0, 0, 0}};
  // The order is fixed: getTargetAngle aims from the position that this call fills in.
  SL_call(self, slot_e_boss_vierbein_weapon_getShotPosition, aim.position);
  SL_call(self, slot_e_boss_vierbein_weapon_getTargetAngle, aim.position, aim.angles);
  // Limits the pitch only, so a computed 75 degrees is fired at 60 while the yaw stays free.
  aim.angles.x = std::clamp(aim.angles.x, -60.0f, 60.0f);
  const uint32_t seq = uint32_t(self->sequence);
  // The boss is passed as the shooter, not the weapon. A sequence that is none of the three fires
  // nothing.
  if (seq == kCrawlerShot)
    GLekindShot("shot_crawler", aim, b, int(kCrawlerModel));
  else if (seq == kBeam)
    GLekindShot("shot_bishop_gelb", aim, b, int(kBeamModel));
  else if (seq == kRocket)
    GLekindRocket(b, aim);
}

void fB_e_boss_vierbein_weapon_think(W* self);

void fB_e_boss_vierbein_weapon_erzeugeSchuss(W* self) {
  B* b = bossOf(self);
  if (!b) return;
  TXslObject* target = b->target.get();
  if (target) {
    const CXvec3 d = GLenemyPos(target) - b->position;
    // Height is ignored, and the target must be farther than farDist. With farDist 10, an offset
    // of 6 and 8 gives exactly 10 and does not arm the weapon.
    if (std::sqrt(d.x * d.x + d.z * d.z) > b->farDist) {
      // Arming only permits the shot. It is fired later by animate, when the new sequence passes a
      // shot mark.
      self->armed |= kArmed;
      const uint32_t choice[] = {kRocket, kBeam, kCrawlerShot};
      SL_call(self, slot_e_boss_vierbein_weapon_setAnim, int(choice[GLrandom() % 3]));
      return;
    }
  }
  followBoss(self, b);
  // This can lead back into the think that called us, but that one has already reset its clock, so
  // the inner call ends at the time test.
  SL_call(self, slot_e_boss_vierbein_weapon_think);
}

void fB_e_boss_vierbein_weapon_think(W* self) {
  const float now = GLbaseenemyNow();
  if (now <= self->lastThink + kThinkGap) return;
  // Must come before the calls below. They can reach think again through erzeugeSchuss when the
  // target is near, and only the fresh time stops that loop: even with the full spread, now is
  // still 0.4 short of the next thought.
  self->lastThink = now - kThinkSpread * rand01();
  if (SL_call(self, slot_e_boss_vierbein_weapon_canShootPlayer))
    SL_call(self, slot_e_boss_vierbein_weapon_erzeugeSchuss);
}

void fD_e_boss_vierbein_weapon_animate(W* self, float from, float to) {
  // Counts the shot marks of the weapon's figure between the two animation times, so a long frame
  // that crosses two marks fires twice.
  const int n = GLspr3CountShots(unsigned(self->model), from, to);
  if (self->armed == 1 || self->armed == 2 || self->armed == 4) {
    const uint32_t me = SL_handle(self);
    for (int i = 0; i < n && SL_resolve(me); ++i) SL_call(self, slot_e_boss_vierbein_weapon_createShotFar);
    if (!SL_resolve(me)) return;
  }
  // The first step that meets a mark disarms the weapon, so later marks in the same sequence pass
  // without a shot. A step without marks leaves it armed and waiting.
  if (n > 0) self->armed &= ~kArmed;
}

void s1_e_boss_vierbein_weapon_start(W* self) {
  B* b = bossOf(self);
  if (!b) {
    SL_die(self);
    return;
  }
  // Beside a falling boss the weapon keeps copying the animation but no longer thinks, so it
  // starts no new attack.
  if (bossFalling(b)) {
    followBoss(self, b);
    return;
  }
  // While its own attack sequence runs, the weapon must not copy the boss's times, or the attack
  // would be overwritten. followBoss does not touch this flag, so once the sequence has ended the
  // weapon follows until setAnim clears it again.
  if (!(self->flags & kBaseSequenceEnded)) return;
  // Copy first, then think: if think starts an attack, setAnim has to have the last word on the
  // animation times.
  followBoss(self, b);
  SL_call(self, slot_e_boss_vierbein_weapon_think);
}

}  // namespace boss_vierbein

void SLregisterBossVierbein() {
  using namespace boss_vierbein;
  // Only the boss's name is tested, and it stands for both classes because they are registered
  // together.
  if (GLslcppClassFind(GLcrc32("e_boss_vierbein"))) return;
  SLregisterBaseenemy();
  SLregisterEnemyKinds();
  SLclass<W, o_base>("e_boss_vierbein_weapon", 3)
      .init<&fD_e_boss_vierbein_weapon__666init>()
      .exit<&fB_e_boss_vierbein_weapon__666exit>()
      .method<&fB_e_boss_vierbein_weapon_initAfterLoad>(slot_initAfterLoad)
      .method<&fD_e_boss_vierbein_weapon_animate>(slot_base_animate)
      .method<&fD_e_boss_vierbein_weapon_debug>(slot_e_boss_vierbein_weapon_debug)
      .method<&fB_e_boss_vierbein_weapon_canShootPlayer>(slot_e_boss_vierbein_weapon_canShootPlayer)
      .method<&fC_e_boss_vierbein_weapon_getShotPosition>(slot_e_boss_vierbein_weapon_getShotPosition)
      .method<&fD_e_boss_vierbein_weapon_getTargetAngle>(slot_e_boss_vierbein_weapon_getTargetAngle)
      .method<&fB_e_boss_vierbein_weapon_createShotFar>(slot_e_boss_vierbein_weapon_createShotFar)
      .method<&fC_e_boss_vierbein_weapon_setAnim>(slot_e_boss_vierbein_weapon_setAnim)
      .method<&fB_e_boss_vierbein_weapon_erzeugeSchuss>(slot_e_boss_vierbein_weapon_erzeugeSchuss)
      .method<&fB_e_boss_vierbein_weapon_think>(slot_e_boss_vierbein_weapon_think)
      .state<&s1_e_boss_vierbein_weapon_start, &s1_e_boss_vierbein_weapon_start>("start")
      .fields(&W::boss)
      .add();
  // The boss overrides neither the far shot nor the shot speed. Far attacks come from the weapon,
  // whose aiming asks the boss for the inherited speed. All methods here replace existing ones, so
  // the base slot count is enough.
  SLclass<B, o_baseenemy>("e_boss_vierbein", 3)
      .init<&fE_e_boss_vierbein__666init>()
      .exit<&fB_e_boss_vierbein__666exit>()
      .method<&fC_e_boss_vierbein_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_boss_vierbein_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e_boss_vierbein_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_boss_vierbein_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_boss_vierbein_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_boss_vierbein_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_boss_vierbein_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_boss_vierbein_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_boss_vierbein_createShotNear>(slot_baseenemy_createShotNear)
      .fields(&B::weapon)
      .slots(kBaseenemySlots)
      .add();
}

void SLregisterBosses() {
  SLregisterBossCaptn();
  SLregisterBossFliege();
  SLregisterBossVierbein();
}
