// `e_bonzai`: a runner carrying its own charge. It blows up at its second or third near attack, and at once when
// killed; what it carried is dropped before it goes.
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"

namespace sl_e_bonzai {
namespace {

// Overrides a base enemy so that both its near attack and its death can end in one and the same
// blast. explodeCount, zeroed at construction, counts the near attacks; the attack's animation
// hook either sets off the blast and enters state death, or plays the clip during which
// createShotNear gives the ordinary hit. Damage takes the other route: the base's handling first,
// then the drop, the blast and the removal.
constexpr uint32_t kHitSound = 0x20001055u, kAmbient = 0x20000614u;
constexpr uint32_t kIdle = 0xDC24B515u, kNearAttack = 0x049153EFu;
constexpr uint32_t kBlastSprite = 0xA000FD08u;
constexpr int kBlastSound = 0x20001006;

o_e_bonzai* fE_e_bonzai__666init(o_e_bonzai* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.2f);
  self->explodeCount = 0;
  GLekindAmbientStart(self, kAmbient);
  return self;
}

// The charge: a wide blast owned by whoever placed the bonzai.
void blowUp(o_e_bonzai* self) {
  // The constructor takes the position by reference, so it needs a local of the script's vector
  // type.
  r_vector at = GLenemyR(self->position);
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, int(kBlastSprite), kBlastSound, 50.0f,
                                                               15.0f, self->parent.get());
}

void fE_e_bonzai_inflictDamage(o_e_bonzai* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  if (GLenemyInState(self, "death")) return;
  // The base's damage and the drop can end with this object gone, so its handle is taken now and
  // resolved before self is used after them.
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  // Only health below 0 goes on to the blast; at exactly 0 it lives on.
  if (!SL_resolve(me) || GLenemyInState(self, "death") || self->health >= 0) return;
  // Killed: it goes at once, so what it carried must be on the floor first.
  SL_call(self, slot_baseenemy_dropStuff);
  if (!SL_resolve(me)) return;
  blowUp(self);
  GLekindAmbientStop(self);
  if (SL_resolve(me)) SL_die(self);
}

void fC_e_bonzai_doWalk(o_e_bonzai* self, int facing) {
  GLekindAmbientFollow(self);
  SL_callAs<o_baseenemy>(self, slot_baseenemy_doWalk, facing);
}

float fB_e_bonzai_getShootWeaponSpeed(o_e_bonzai*) { return 0; }

void fB_e_bonzai_playStandingAnimation(o_e_bonzai* self) { GLekindPlay(self, "stehen"); }
void fB_e_bonzai_playIdleAnimation(o_e_bonzai* self) { GLekindPlay(self, kIdle); }
void fC_e_bonzai_playEscapeAnimation(o_e_bonzai* self, int) { GLekindPlay(self, "gehen"); }
void fD_e_bonzai_playHitAnimation(o_e_bonzai* self, r_vector& direction, float) {
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {GLcrc32("death_v_v"), GLcrc32("death_v_h"),
                                                                 GLcrc32("death_v_r"), GLcrc32("death_v_l")}));
}
void fD_e_bonzai_playDyingAnimation(o_e_bonzai*, r_vector&, float) {}

void fB_e_bonzai_playNearAttackAnimation(o_e_bonzai* self) {
  ++self->explodeCount;
  // The limit is 1 or 2 at random. First attack: 1 exceeds neither, so it plays the clip. Second:
  // 2 exceeds 1 but not 2, an even chance. Third: 3 exceeds both, so it goes for certain.
  if (self->explodeCount > int(GLrandom() % 2) + 1) {
    blowUp(self);
    // inflictDamage turns back in this state, so later hits start no second blast.
    GLenemySetState(self, "death");
    return;
  }
  GLekindPlay(self, kNearAttack);
}

void fB_e_bonzai_createShotNear(o_e_bonzai* self) {
  if (GLekindPlaying(self, kNearAttack)) GLekindNearShot(self, false);
}

}  // namespace
}  // namespace sl_e_bonzai

void SLregisterBonzai() {
  using namespace sl_e_bonzai;
  // A repeated call ends here, and the base class is registered before the class built on it.
  if (GLslcppClassFind(GLcrc32("e_bonzai"))) return;
  SLregisterBaseenemy();
  SLclass<o_e_bonzai, o_baseenemy>("e_bonzai", 3)
      .init<&fE_e_bonzai__666init>()
      .method<&fE_e_bonzai_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_e_bonzai_doWalk>(slot_baseenemy_doWalk)
      .method<&fB_e_bonzai_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_e_bonzai_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_bonzai_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_bonzai_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_bonzai_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_bonzai_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_bonzai_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_bonzai_createShotNear>(slot_baseenemy_createShotNear)
      .slots(kBaseenemySlots)
      .add();
}
