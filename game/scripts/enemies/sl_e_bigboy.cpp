// `e_bigboy`: a heavy flyer with two guns. Killed, it sinks to the ground before it lies dead; crumbled, it
// breaks into two sets of pieces. It hums while it lives.
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"

namespace sl_e_bigboy {
namespace {

// Supplies the animation, shot, damage and death overrides of one flying kind and registers them
// on top of the base enemy, which calls them through its slots. Much of the work goes to the
// shared GLekind helpers. flyVariant is the memory between calls: doFly locks in one flying loop
// with it, and standing or attacking releases it. Lethal damage leads to the dying animation,
// which enters the state "versinken", and hits, a second death or a far attack must not break into
// that. Calls that may remove the object are followed by a check of a handle taken beforehand.
constexpr uint32_t kHitSound = 0x20001055u;
constexpr uint32_t kStand = 0xA7DD6548u, kFlyTurn = 0xF190AFCBu, kFly2 = 0x9EB97942u;
constexpr uint32_t kEscapeWalk = 0x60CE6CD2u, kEscapeRun = 0x9F64860Du;
constexpr uint32_t kShotModel = 0xA000FD20u, kBlastSprite = 0xA000FD08u;
constexpr uint32_t kStill = 0x40;

// Armour 0 and 1 get one ambient sound, 2 and above the other.
o_e_bigboy* fE_e_bigboy__666init(o_e_bigboy* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.6f);
  self->flyVariant = 0;
  GLekindAmbientStart(self, armour < 2 ? 0x2000061Au : 0x2000061Fu);
  return self;
}

void fC_e_bigboy_touchedShot(o_e_bigboy* self, TXslObject* shot) { GLekindTouchedShot(self, shot, false, 0); }

// Chooses a new loop only once the running animation has ended, so calling it repeatedly does not
// restart anything.
void fB_e_bigboy_doFly(o_e_bigboy* self) {
  GLekindAmbientFollow(self);
  if (!GLekindAnimationEnded(self)) return;
  // Set ahead of the kFlyTurn test, so gravity is off after a turn as well, even though no new
  // loop is chosen then.
  self->flags |= kBaseenemyNoGravity;
  self->w45 = 0.2f;
  if (GLekindPlaying(self, kFlyTurn)) return;
  // While flyVariant is 0, one roll in five switches to kFly2. After that the first test fails
  // without a roll, so kFly2 repeats until standing or an attack resets flyVariant.
  if (self->flyVariant != 1 && !GLbaseenemyChance(5)) {
    GLekindPlay(self, "fliegen");
    return;
  }
  GLekindPlay(self, kFly2);
  self->flyVariant = 1;
}

float fB_e_bigboy_getShootWeaponSpeed(o_e_bigboy*) { return 0; }

// Guards the hit and dying animations: either would replace the one that runs during the descent.
bool sinking(const o_e_bigboy* self) { return GLenemyInState(self, "versinken"); }

void fB_e_bigboy_playStandingAnimation(o_e_bigboy* self) {
  self->flyVariant = 0;
  GLekindPlay(self, kStand);
}
void fB_e_bigboy_playIdleAnimation(o_e_bigboy* self) {
  GLekindPlay(self, GLbaseenemyChance(2) ? GLcrc32("rumgucken") : GLcrc32("idle_2"));
}
// The argument is ignored. Half the calls give "fliegen", a quarter each the walk and the run.
void fC_e_bigboy_playEscapeAnimation(o_e_bigboy* self, int) {
  if (GLbaseenemyChance(2)) {
    GLekindPlay(self, "fliegen");
    return;
  }
  GLekindPlay(self, GLbaseenemyChance(2) ? kEscapeWalk : kEscapeRun);
}
void fD_e_bigboy_playHitAnimation(o_e_bigboy* self, r_vector& direction, float) {
  if (sinking(self)) return;
  GLenemySpeech(self, 7);
  // The ids are ordered by the side GLekindSide returns, in the same order as the dying list
  // below; the two lists must stay aligned.
  GLekindPlay(self,
              GLekindBySide(GLekindSide(self, direction), {0x41CB5BE5u, 0xBBC46686u, 0x46A69FFCu, GLcrc32("hit_v_l")}));
}
// It does not fall: it sinks to the ground first.
void fD_e_bigboy_playDyingAnimation(o_e_bigboy* self, r_vector& direction, float) {
  // A second killing blow during the descent must not start it again.
  if (sinking(self)) return;
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {GLcrc32("death_v_v"), GLcrc32("death_v_h"),
                                                                 GLcrc32("death_v_r"), GLcrc32("death_v_l")}));
  // Dropped before the state change, so "versinken" begins without this bit; the other flags are
  // kept.
  self->flags &= ~kStill;
  GLenemySetState(self, "versinken");
}
void fB_e_bigboy_playNearAttackAnimation(o_e_bigboy* self) {
  self->flyVariant = 0;
  self->kickGate = 0;
  static constexpr uint32_t kNear[4] = {0x049153EFu, 0x9D980255u, 0xEA9F32C3u, 0x26CB7EE5u};
  // Five equally likely attacks: 0 to 3 index kNear, 4 plays the chain of three below. A random 7
  // gives 7 % 5 = 2 and plays the third entry.
  const unsigned pick = GLrandom() % 5;
  if (pick < 4) {
    GLekindPlay(self, kNear[pick]);
    return;
  }
  SLlocalvec<int32_t> list;
  for (uint32_t id : {0x049FFBA9u, 0xF4A8D93Cu, 0x064BC1A1u}) list.push() = int32_t(id);
  // The count passed must match the number of ids pushed above.
  SL_call(self, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(list), 3);
}
void fB_e_bigboy_playFarAttackAnimation(o_e_bigboy* self) {
  if (GLekindFinal(self, {"dead", "dying", "versinken"})) return;
  self->flyVariant = 0;
  // Two times in three it just keeps flying: a random 4 leaves 1 and flies, a random 6 leaves 0
  // and shoots.
  GLekindPlay(self, GLrandom() % 3 != 0 ? GLcrc32("fliegen") : GLcrc32("schuss"));
}

void fB_e_bigboy_createShotNear(o_e_bigboy* self) { GLekindNearShot(self, true); }
void fB_e_bigboy_createShotFar(o_e_bigboy* self) {
  const uint32_t me = SL_handle(self);
  // The handle is checked again before each gun, since firing the first may cost the shooter its
  // life. Aim is computed per gun, while the light is made for gun 0 alone.
  for (int point = 0; point < 2 && SL_resolve(me); ++point) {
    TXekindAim aim = GLekindAim(self, point);
    if (point == 0) GLekindLight("bigboy_shot_light", aim.position, self);
    GLekindShot("shot_bigboy", aim, self, int(kShotModel));
  }
}

void fB_e_bigboy_destroyEnemy(o_e_bigboy* self) {
  const uint32_t me = SL_handle(self);
  SL_call(self, slot_baseenemy_dropStuff);
  if (!SL_resolve(me)) return;
  GLekindCrumble(self, 0xA000C701u, 6);
  GLekindCrumble(self, 0xA000C708u, 6);
  // Moved after the two sets of pieces and before the blast, so the pieces start from the old
  // position and the explosion from the shifted one.
  self->position.y += 0.4f;
  GLekindExplosion(self, kBlastSprite);
  GLekindAmbientStop(self);
  if (SL_resolve(me)) GLenemySetState(self, "death");
}

void fE_e_bigboy_inflictDamage(o_e_bigboy* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge);
  // A hit on a body in these states still sounds and sparks but takes no health. "versinken" is
  // not listed, so a sinking one does take damage and stops at the later test.
  if (GLekindFinal(self, {"dying", "death"})) return;
  const uint32_t me = SL_handle(self);
  // Runs the base class's version on this object; an ordinary slot call would come back here and
  // recurse.
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || GLekindFinal(self, {"dead", "lookdead", "death", "versinken"})) return;
  if (GLbaseenemyChance(5)) GLekindGore(self, 0xA000E320u, 1 + int(GLrandom() % 2), 2);
  // Dying starts strictly between -2000 and 0: health -5 starts it, 0 and -2000 do not. The handle
  // is checked once more because the gore was spawned in between.
  if (SL_resolve(me) && self->health < 0 && self->health > -2000) GLekindStartDying(self, attacker, damage);
}

// The hum ends with its life.
void s_e_bigboy_death(o_e_bigboy* self) {
  GLekindAmbientStop(self);
  s_baseenemy_death(self);
}
// The sound is stopped here as well as in "death", because destroyEnemy can go straight to "death"
// without passing through "dying".
void s_e_bigboy_dying(o_e_bigboy* self) {
  GLekindAmbientStop(self);
  s_baseenemy_dying(self);
}

}  // namespace
}  // namespace sl_e_bigboy

void SLregisterBigboy() {
  using namespace sl_e_bigboy;
  // Makes repeated registration harmless; the base class must exist before this one is derived
  // from it.
  if (GLslcppClassFind(GLcrc32("e_bigboy"))) return;
  SLregisterBaseenemy();
  // Both state entries replace the first function and keep the base's second one. The slot count
  // equals the base's, as no new slot is added.
  SLclass<o_e_bigboy, o_baseenemy>("e_bigboy", 3)
      .init<&fE_e_bigboy__666init>()
      .method<&fC_e_bigboy_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_bigboy_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e_bigboy_doFly>(slot_baseenemy_doFly)
      .method<&fB_e_bigboy_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .method<&fB_e_bigboy_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_e_bigboy_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_bigboy_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_bigboy_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_bigboy_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_bigboy_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_bigboy_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_bigboy_playFarAttackAnimation>(slot_baseenemy_playFarAttackAnimation)
      .method<&fB_e_bigboy_createShotNear>(slot_baseenemy_createShotNear)
      .method<&fB_e_bigboy_createShotFar>(slot_baseenemy_createShotFar)
      .state<&s_e_bigboy_dying, &s1_baseenemy_dying>("dying")
      .state<&s_e_bigboy_death, &s1_baseenemy_death>("death")
      .slots(kBaseenemySlots)
      .add();
}
