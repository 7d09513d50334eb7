// `e_swarm` and `e_stubo`: humming flyers. Killed in the air they fall until they hit something, then blow up
// and leave nothing behind. The swarm fires one beam, the stubo guided rockets from either side or both.
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"

namespace sl_e_swarm {
namespace {

// Drives two flying classes with one set of functions on the base enemy; `isStubo` picks the
// sequences and effects where they differ, and only the setup and the far shot are separate. Death
// runs through a chain: damage leads to `GLekindStartDying`, the dying animation enters
// `versinken`, the loss of the falling flag there enters `explo`, and that state calls
// `destroyEnemy`, which ends the object. The far attack works in two steps, since the stubo's shot
// reads from the playing sequence which rockets to fire. The ambient hum starts in the setup,
// follows in `doFly` and stops in `destroyEnemy`.
constexpr uint32_t kHitSound = 0x20001056u;
constexpr uint32_t kHover = 0xA7DD6548u, kNear1 = 0x049153EFu, kNear2 = 0x9D980255u;
constexpr uint32_t kBothRockets = 0x0FF1A96Cu, kSinking = 0xB223DC33u;
constexpr uint32_t kWound = 0xA0002604u, kBlastSprite = 0xA000FE5Au, kStuboPieces = 0xA000E0B6u;
constexpr uint32_t kStill = 0x40, kFalling = 0x40000;

// The template hands back the derived pointer, so each setup function can return its own type. The
// hum is attached after `GLekindInit` has set the object up.
template <class K>
K* kindInit(K* self, r_vector& position, int model, int armour, float speedFactor, uint32_t hum) {
  GLekindInit(self, position, model, armour, speedFactor);
  GLekindAmbientStart(self, hum);
  return self;
}
o_e_swarm* fE_e_swarm__666init(o_e_swarm* self, r_vector& position, int model, int armour) {
  return kindInit(self, position, model, armour, 0.2f, 0x20000680u);
}
o_e_stubo* fE_e_stubo__666init(o_e_stubo* self, r_vector& position, int model, int armour) {
  return kindInit(self, position, model, armour, 0.4f, 0x2000067Au);
}

// The test goes by class name and takes the base type, which lets one function serve both classes.
bool isStubo(const o_baseenemy* self) { return GLslcppObjectIsA(self, "e_stubo"); }

void fC_flyer_touchedShot(o_baseenemy* self, TXslObject* shot) { GLekindTouchedShot(self, shot, true, kEkindBlood); }

float fB_flyer_getShootWeaponSpeed(o_baseenemy*) { return 0; }

void fB_flyer_playStandingAnimation(o_baseenemy* self) {
  if (isStubo(self))
    GLekindPlay(self, "stehen");
  else
    GLekindPlay(self, kHover);
}
void fC_flyer_playEscapeAnimation(o_baseenemy* self, int) {
  if (!isStubo(self)) {
    GLekindPlay(self, kHover);
    return;
  }
  SLlocalvec<int32_t> list;
  // The ids are stored as signed numbers with their bits unchanged. A random opening sequence
  // comes first and `fliegen` second.
  list.push() = int32_t(GLbaseenemyChance(2) ? 0x665E6745u : 0x9C515A26u);
  list.push() = int32_t(GLcrc32("fliegen"));
  SL_call(self, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(list), 2);
}
void fB_flyer_playIdleAnimation(o_baseenemy* self) { GLekindPlay(self, "rumgucken"); }
void fD_flyer_playHitAnimation(o_baseenemy* self, r_vector& direction, float) {
  // A hit during the fall must not replace the sinking sequence.
  if (GLenemyInState(self, "versinken")) return;
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {0x41CB5BE5u, 0xBBC46686u, 0x46A69FFCu, 0xBCA9A29Fu}));
}
void fD_flyer_playDyingAnimation(o_baseenemy* self, r_vector& direction, float) {
  // This lets the fall begin once: a second call would restart the sequence and enter the state
  // again.
  if (GLenemyInState(self, "versinken")) return;
  GLekindPlay(self, GLekindBySide(GLekindSide(self, direction), {0x2CEAC057u, 0xD6E5FD34u, 0x2B87044Eu, 0xD188392Du}));
  self->flags &= ~kStill;
  GLenemySetState(self, "versinken");
}
void fB_flyer_playNearAttackAnimation(o_baseenemy* self) {
  // The swarm leaves `kickGate` as it is; the reset belongs to the stubo alone.
  if (isStubo(self)) self->kickGate = 0;
  GLekindPlay(self, GLbaseenemyChance(2) ? kNear1 : kNear2);
}
void fB_flyer_playFarAttackAnimation(o_baseenemy* self) {
  // An attack sequence started during the fall or after death would push out the one that belongs
  // to that state.
  if (GLekindFinal(self, {"dead", "dying", "versinken"})) return;
  if (!isStubo(self)) {
    GLekindPlay(self, "schuss");
    return;
  }
  static constexpr uint32_t kShots[3] = {GLcrc32("schuss_rechts"), GLcrc32("schuss_links"), kBothRockets};
  // The choice made here also decides the shot, because `fB_e_stubo_createShotFar` looks at the
  // sequence that is playing. A new sequence in this list needs a matching test there, or it fires
  // nothing.
  GLekindPlay(self, kShots[GLrandom() % 3]);
}

void fB_flyer_doFly(o_baseenemy* self) {
  // Everything below waits for the running sequence to end, so gravity, the hum's position and the
  // flying sequence are refreshed once per pass of the animation and not on each call.
  if (!GLekindAnimationEnded(self)) return;
  self->flags |= kBaseenemyNoGravity;
  self->w45 = 0.2f;
  GLekindAmbientFollow(self);
  GLekindPlay(self, "fliegen");
}

void fB_flyer_createShotNear(o_baseenemy* self) { GLekindNearShot(self, true); }

void fB_e_swarm_createShotFar(o_e_swarm* self) {
  // One aim serves the light and the shot, so both start from the same point.
  TXekindAim aim = GLekindAim(self, 0);
  GLekindLight("bigboy_shot_light", aim.position, self);
  GLekindShot("shot_bigboy", aim, self, int(0xA000FD20u));
}
// The rockets by the sequence started: left from point 0, right from point 1, or both.
void fB_e_stubo_createShotFar(o_e_stubo* self) {
  // Both sides are read before anything is fired, so the first rocket cannot change the choice of
  // the second. `kBothRockets` makes both true.
  const bool left = GLekindPlaying(self, GLcrc32("schuss_links")) || GLekindPlaying(self, kBothRockets);
  const bool right = GLekindPlaying(self, GLcrc32("schuss_rechts")) || GLekindPlaying(self, kBothRockets);
  const uint32_t me = SL_handle(self);
  if (left) {
    TXekindAim aim = GLekindAim(self, 0);
    GLekindRocket(self, aim);
  }
  // Firing the left rocket may have ended the shooter, so the handle is resolved before the right
  // one is aimed.
  if (right && SL_resolve(me)) {
    TXekindAim aim = GLekindAim(self, 1);
    GLekindRocket(self, aim);
  }
}

// Blown up: goodies, pieces, a blast; no corpse stays.
void fB_flyer_destroyEnemy(o_baseenemy* self) {
  // Dropping the goodies and the explosion can both end the object, so the handle is checked after
  // each of them.
  const uint32_t me = SL_handle(self);
  SL_call(self, slot_baseenemy_dropStuff);
  if (!SL_resolve(me)) return;
  if (!GLenemyReducedGore()) GLekindGore(self, kWound, 3, 0);
  if (isStubo(self)) {
    GLekindCrumble(self, kStuboPieces, 1);
    GLekindCrumble(self, kStuboPieces, 1);
  }
  // The explosion takes its place from `self`, so the position is raised first; the pieces above
  // still come from the old height.
  self->position.y += 0.4f;
  GLekindExplosion(self, kBlastSprite);
  // The hum is stopped while the object is still there to be named.
  GLekindAmbientStop(self);
  if (SL_resolve(me)) SL_die(self);
}

void fE_flyer_inflictDamage(o_baseenemy* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge);
  // `explo` is among these states, so the blast cannot hurt its own source and start the chain
  // over.
  if (GLekindFinal(self, {"dying", "explo", "death"})) return;
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  // Hits during the fall still lower the health through the base call but go no further.
  if (!SL_resolve(me) || GLekindFinal(self, {"versinken", "dead", "lookdead", "death"})) return;
  // A health of 5 hit for 20 ends at -15 and starts the dying; exactly 0 does not, nor does -2000
  // or less.
  if (self->health < 0 && self->health > -2000) GLekindStartDying(self, attacker, damage);
}

// Falling while nothing is below it; the first touch of the ground blows it up.
void s_flyer_versinken(o_baseenemy* self) { self->flags &= ~kBaseenemyNoGravity; }
// As long as the falling flag is set, the sinking sequence is repeated whenever it ends. The first
// step without the flag goes to `explo`, which also holds for a flyer killed right on the ground.
void s1_flyer_versinken(o_baseenemy* self) {
  if (self->flags & kFalling) {
    if (GLekindAnimationEnded(self)) GLekindPlay(self, kSinking);
    return;
  }
  GLenemySetState(self, "explo");
}
// The destruction sits in the entry function, so it runs once; the empty step function below
// repeats nothing.
void s_flyer_explo(o_baseenemy* self) { SL_call(self, slot_baseenemy_destroyEnemy); }
void s1_flyer_explo(o_baseenemy*) {}

// The setup and the far shot are template arguments because the class builder takes its functions
// at compile time. `K` has to derive from `o_baseenemy`, as the shared functions work on that
// type.
template <class K, auto Init, auto Far>
void registerFlyer(const char* name) {
  // The guard stands per class, so one flyer already present does not keep the other from being
  // added.
  if (GLslcppClassFind(GLcrc32(name))) return;
  SLclass<K, o_baseenemy>(name, 3)
      .template init<Init>()
      .template method<&fC_flyer_touchedShot>(slot_base_touchedShot)
      .template method<&fE_flyer_inflictDamage>(slot_base_inflictDamage)
      .template method<&fB_flyer_doFly>(slot_baseenemy_doFly)
      .template method<&fB_flyer_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .template method<&fB_flyer_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .template method<&fB_flyer_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .template method<&fB_flyer_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .template method<&fD_flyer_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .template method<&fD_flyer_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .template method<&fC_flyer_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .template method<&fB_flyer_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .template method<&fB_flyer_playFarAttackAnimation>(slot_baseenemy_playFarAttackAnimation)
      .template method<&fB_flyer_createShotNear>(slot_baseenemy_createShotNear)
      .template method<Far>(slot_baseenemy_createShotFar)
      .template state<&s_flyer_versinken, &s1_flyer_versinken>("versinken")
      .template state<&s_flyer_explo, &s1_flyer_explo>("explo")
      .slots(kBaseenemySlots + 1)
      .add();
}

}  // namespace
}  // namespace sl_e_swarm

void SLregisterSwarmStubo() {
  using namespace sl_e_swarm;
  // Both flyers name the base enemy as their parent, so it has to be registered before them.
  SLregisterBaseenemy();
  registerFlyer<o_e_swarm, &fE_e_swarm__666init, &fB_e_swarm_createShotFar>("e_swarm");
  registerFlyer<o_e_stubo, &fE_e_stubo__666init, &fB_e_stubo_createShotFar>("e_stubo");
}
