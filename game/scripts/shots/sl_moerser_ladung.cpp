// The launcher's charges. Bounce charges keep 60 % of their speed at each contact and act where they land: the
// grenade blows up 0.8 s later, the mine once a person comes within 4, the hologram charge leaves a decoy, the drop
// shield raises a dome that shields the player's side for 20 s, and the block force field freezes every enemy
// within 100 for 20 s. The reprogramming grenade flies straight and turns the enemy it hits.
#include "game/scripts/shots/sl_moerser_ladung.h"

#include <algorithm>
#include <span>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/shots/sl_hologramm.h"
#include "game/scripts/world/sl_blockkraftfeld.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"

namespace sl_moerser_ladung {
namespace {

// Apart from "death", these are names of states registered at the end of the file, and the
// spelling must match there.
constexpr uint32_t kFlyCrc = GLcrc32("fly");
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kExplodeCrc = GLcrc32("explode");
constexpr uint32_t kWaitCrc = GLcrc32("wait_before_explode");
constexpr uint32_t kWait4Crc = GLcrc32("wait4explode");
constexpr uint32_t kExpandCrc = GLcrc32("expand");
constexpr uint32_t kOverCrc = GLcrc32("over");
constexpr uint32_t kBlockiereCrc = GLcrc32("blockiere");
// These repeat the two shot bits that GLmoerserBounceInit sets and must keep the same values, or
// lieStill and popUp would clear the wrong ones.
constexpr uint32_t kBounceFlags = 0x1, kMediumFlag = 0x2;

[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

// Changes state and ends the step at once. Impact methods use plain SL_stateset instead, because
// the level contact that called them still has to mark the shot as landed.
void toState(TXslObject* self, uint32_t crc) {
  SL_stateset(self, crc);
  SL_exit();
}

r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }

// Moves a value by at most `step` and stops exactly on the target: 9.95 with a step of 0.1 towards
// 10 gives 10, not 10.05. Code that compares with the target for equality depends on this.
float toward(float from, float to, float step) {
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}

// The world's sound queue; nothing without a world.
void queueSound(uint32_t sample, int volume, const CXvec3& at) {
  TXslObject* world = fA_getworldobject();
  if (!world || !GLslcppObjectIsA(world, "world")) return;
  r_vector p = rv(at);
  call_fF_world_insertSound(int(sample), volume, p, 0);
}

// For sounds asked for again and again while a state lasts. The test is by sample, not by object,
// so a second charge adds no second copy while the first still plays.
void queueUnlessPlaying(uint32_t sample, int volume, const CXvec3& at) {
  if (!fB_soundisplaying(sample)) queueSound(sample, volume, at);
}

// Lets the search write handles straight into the array of references, which needs SLref to be
// exactly one handle wide. At most N objects come back. The result is how many entries to read,
// and callers still check each one for null.
template <int N>
int findNear(SLarr<SLref<>, N>& into, const CXvec3& at, float radius) {
  r_vector centre = rv(at);
  return fE_objlistfindradius(centre, radius, std::span<uint32_t>(&into.e[0].h, size_t(N)), N);
}

// A slot can be called just when the class's table reaches it: a table of 30 covers indexes 0 to
// 29. Used before calling slots that some classes of a family may lack.
bool hasSlot(const TXslObject* o, int slot) {
  const TXslClass* c = GLslcppObjectClass(o);
  return c && int(c->slots.size()) > slot;
}

void blast(o_moerser_bounce_shot* self, uint32_t sprite) {
  GLnewExplosion(self->position, sprite, kMoerserBlastSound, self->blastDamage, self->blastDamage * (1.0f / 3.0f),
                 self->owner.get());
  die(self);
}

void chargeInit(o_moerser_bounce_shot* self, r_vector& position, r_vector& angles, r_vector& direction,
                TXslObject* owner, TXslObject* target, float damage, float blastDamage, float speed) {
  // The shared init stores the bare direction as velocity, so the scaled one must be written after
  // it: direction (0, 0, 1) at speed 20 gives (0, 0, 20).
  GLmoerserBounceInit(self, position, direction, owner, target, int(kChargeModel));
  self->damage = damage;
  self->blastDamage = blastDamage;
  self->angles = {angles.x, angles.y, angles.z};
  self->velocity = CXvec3{direction.x, direction.y, direction.z} * speed;
}

// ---------------------------------------------------------------- shared flight and landing

void fB_charge_halbiereSpeed(o_moerser_bounce_shot* self) {
  // Takes the place of the silent slowing of the base class. Level, object and entity contacts all
  // come through this slot, so each of them is heard.
  self->velocity *= kBounceKeep;
  queueSound(kChargeBounceSound, 0, self->position);
}

// Grenade and drop shield: the flight animation loops inside "start" until they land.
void s1_charge_spin(o_moerser_bounce_shot* self) {
  // The init starts the animation at 1/3, so one round lasts 0.3 s. There is no "fly" state for
  // these two charges.
  self->animTime += SL_curdeltatime;
  if (self->animTime >= 0.6333f) self->animTime = 1.0f / 3.0f;
}

// Mine, hologram and block force field: the launch animation, then the loop in "fly".
void s1_charge_start(o_moerser_bounce_shot* self) {
  // From 1/3 this takes about 0.3 s at normal speed, against the rocket's fourfold one.
  self->animTime += SL_curdeltatime;
  if (self->animTime >= 0.6333f) toState(self, kFlyCrc);
}

void s1_charge_fly(o_moerser_bounce_shot* self) {
  self->animTime += SL_curdeltatime;
  // Goes back to the start of the flight part, not to the launch part that "start" has already
  // played.
  if (self->animTime >= 1.0f) self->animTime = 0.6667f;
}

// Called as the impact step, right after the level contact set "death"; the state given here
// replaces it and so keeps the charge in the world. Clearing velocity and both motion bits makes
// it stay where it landed.
void lieStill(o_moerser_bounce_shot* self, uint32_t state) {
  SL_stateset(self, state);
  self->velocity = {0, 0, 0};
  self->flags &= ~(kBounceFlags | kMediumFlag);
}

// ---------------------------------------------------------------- grenade

void fB_granate_mache_aufprall(o_moerser_granate* self) { lieStill(self, kWaitCrc); }

void s1_granate_wait(o_moerser_granate* self) {
  // The fuse runs from the landing, since stateTime counts the time in this state.
  if (self->stateTime > kGrenadeFuse) toState(self, kExplodeCrc);
}

void s1_granate_explode(o_moerser_granate* self) { blast(self, kGrenadeBlastSprite); }

// The charges' inits share one list of ten parameters, so they can be made in the same way. The
// last is unused here; the reprogramming grenade takes its range from it.
o_moerser_granate* fJ_moerser_granate__666init(o_moerser_granate* self, r_vector& position, r_vector& angles,
                                               r_vector& direction, TXslObject* owner, TXslObject* target, float damage,
                                               float blastDamage, float speed, float) {
  chargeInit(self, position, angles, direction, owner, target, damage, blastDamage, speed);
  GLmoerserCountShot(&o_quelm_counter::firedGranaten);
  return self;
}

// ---------------------------------------------------------------- mine

void fB_mine_mache_aufprall(o_moerser_mine* self) { lieStill(self, kWait4Crc); }

void s1_mine_wait4explode(o_moerser_mine* self) {
  // The search runs once per kMineLook instead of at each step. Setting stateTime back starts the
  // next interval, so it no longer tells how long the mine has been lying.
  if (self->stateTime < kMineLook) return;
  self->stateTime = 0;
  // Up is negative y, so the search is centred 1.5 above the mine.
  const CXvec3 above{self->position.x, self->position.y - 1.5f, self->position.z};
  const int n = findNear(self->victims, above, kMineRadius);
  // The first person found ends the step through toState. The owner is not compared, so the class
  // alone decides who sets the mine off.
  for (int i = 0; i < n; ++i)
    if (TXslObject* o = self->victims[i].get(); o && GLslcppObjectIsA(o, "person")) toState(self, kExplodeCrc);
}

void s1_mine_explode(o_moerser_mine* self) { blast(self, kMineBlastSprite); }

o_moerser_mine* fJ_moerser_mine__666init(o_moerser_mine* self, r_vector& position, r_vector& angles,
                                         r_vector& direction, TXslObject* owner, TXslObject* target, float damage,
                                         float blastDamage, float speed, float) {
  chargeInit(self, position, angles, direction, owner, target, damage, blastDamage, speed);
  GLmoerserCountShot(&o_quelm_counter::firedMinen);
  return self;
}

// ---------------------------------------------------------------- hologram charge

void fB_hologramm_createHologramm(o_moerser_hologramm* self) {
  // The owner may be gone by the time the charge lands, or may not be a player; then no decoy
  // appears.
  TXslObject* owner = self->owner.get();
  if (!owner || !GLslcppObjectIsA(owner, "player")) return;
  r_vector at = rv(self->position);
  SL_new<o_quelm_holo, TXslObject*, r_vector&>(owner, at);
}

// Sets no state of its own, so the "death" from the level contact stands and the charge is removed
// at its next step, after the decoy has been made.
void fB_hologramm_mache_aufprall(o_moerser_hologramm* self) { SL_call(self, slot_moerser_hologramm_createHologramm); }

o_moerser_hologramm* fJ_moerser_hologramm__666init(o_moerser_hologramm* self, r_vector& position, r_vector& angles,
                                                   r_vector& direction, TXslObject* owner, TXslObject* target,
                                                   float damage, float blastDamage, float speed, float) {
  chargeInit(self, position, angles, direction, owner, target, damage, blastDamage, speed);
  return self;
}

// ---------------------------------------------------------------- drop shield

void fB_dropshield_halbiereSpeed(o_moerser_dropshield* self) {
  // Once settled, a contact must neither slow the shield nor make a sound, as it is already rising
  // or open.
  if (!self->settled) fB_charge_halbiereSpeed(self);
}

// It pops up from where it lay: upward, gravity kept.
template <class T>
void popUp(T* self) {
  // Replaces the "death" set by the level contact and returns normally, so that the contact can
  // still mark the shot as landed.
  SL_stateset(self, kWaitCrc);
  self->velocity = {0, -8.0f, 0};
  // s1_dropshield_wait measures its height from this point, so it must be stored before the charge
  // moves off.
  self->landingPoint = self->position;
  self->flags &= ~kBounceFlags;
}

void fB_dropshield_mache_aufprall(o_moerser_dropshield* self) { popUp(self); }

// On once it has risen 1.2 above where it lay and falls again; measured against the landing point, so the
// timing does not depend on where the level lies.
void s1_dropshield_wait(o_moerser_dropshield* self) {
  self->settled = 1;
  // Positive y speed is downward. Having landed at y = 10, the shield opens at 8.5 (1.5 up) while
  // falling at 3 or faster; on the way up the speed is negative and the test fails.
  if (!(self->landingPoint.y - self->position.y >= 1.2f && self->velocity.y >= 3.0f)) return;
  self->velocity = {0, 0, 0};
  // The height must start above zero: in "expand" it grows by a share of itself, and from 0 it
  // would stay 0.
  self->scale.y = 0.2f;
  toState(self, kExplodeCrc);
}

// One full turn a second, whatever the frame rate.
void spin(o_moerser_dropshield* self) { self->angles.y += 360.0f * SL_curdeltatime; }

void s1_dropshield_explode(o_moerser_dropshield* self) {
  self->model = int(kDomeModel);
  // The growth rate is the width plus 20, so it is quick from the start: at width 1 and a step of
  // 0.02 s it adds 0.42.
  self->scale.x += (self->scale.x + 20.0f) * SL_curdeltatime;
  spin(self);
  const bool spread = self->scale.x > 6.0f;
  if (spread) self->scale.x = 6.0f;
  self->scale.z = self->scale.x;
  // The state change ends the step, so the clamped width has to be copied to z before it.
  if (spread) toState(self, kExpandCrc);
}

void s1_dropshield_expand(o_moerser_dropshield* self) {
  const float dt = SL_curdeltatime;
  // Growth in proportion to the height: 0.2 becomes 0.24 in a step of 0.02 s. From 0.2 to the full
  // 6 it takes roughly a third of a second.
  self->scale.y = toward(self->scale.y, 6.0f, 10.0f * self->scale.y * dt);
  spin(self);
  // The life of the dome needs its own clock, because stateTime is set back at each refresh below.
  self->shieldTime += dt;
  // Tested before the refresh, so the step that ends the dome gives no more protection.
  if (self->shieldTime > kShieldTime) toState(self, kOverCrc);
  if (self->stateTime > kShieldRefresh) {
    SL_call(self, slot_moerser_dropshield_schutzwirkung_ausfuehren);
    self->stateTime = 0;
  }
}

void fB_dropshield_schutzwirkung_ausfuehren(o_moerser_dropshield* self) {
  queueUnlessPlaying(kDomeSound, 0, self->position);
  // The list is gathered anew at each refresh, so someone who walks in is covered from the next
  // one on, and someone who has left is no longer called.
  const int n = findNear(self->nearObjects, self->position, kShieldRadius);
  for (int i = 0; i < n; ++i) {
    TXslObject* o = self->nearObjects[i].get();
    // Entries can be empty, and "person" is just the first sieve: of those, the player, hostages
    // and drones are helped and the rest pass through untouched.
    if (!o || !GLslcppObjectIsA(o, "person")) continue;
    if (GLslcppObjectIsA(o, "player")) {
      SL_call(o, slot_player_beine_schutschildzwirkung_aufbauen);
    } else if (GLslcppObjectIsA(o, "hostage")) {
      // Not every hostage class need have this slot, so the table is checked before the call.
      if (hasSlot(o, slot_hostage_schutschildzwirkung_aufbauen.index))
        SL_call(o, slot_hostage_schutschildzwirkung_aufbauen);
    } else if (GLslcppObjectIsA(o, "drohne")) {
      SL_call(o, slot_drohne_schutschildzwirkung_aufbauen);
    }
  }
}

// The height shrinks by a fraction of itself each step, which never reaches zero at ordinary frame times: the
// dome ends once it is flat to the eye.
void s1_dropshield_over(o_moerser_dropshield* self) {
  spin(self);
  // With a step of 0.02 s a fifth of the height goes: 6, 4.8, 3.84 and so on. Zero is reached just
  // when a step lasts 0.1 s or more, which is why the end is tested against a small height.
  self->scale.y = toward(self->scale.y, 0.0f, 10.0f * self->scale.y * SL_curdeltatime);
  if (self->scale.y < kDomeGoneHeight) die(self);
}

o_moerser_dropshield* fJ_moerser_dropshield__666init(o_moerser_dropshield* self, r_vector& position, r_vector& angles,
                                                     r_vector& direction, TXslObject* owner, TXslObject* target,
                                                     float damage, float blastDamage, float speed, float) {
  chargeInit(self, position, angles, direction, owner, target, damage, blastDamage, speed);
  return self;
}

// ---------------------------------------------------------------- block force field

void fB_blockkraftfeld_halbiereSpeed(o_moerser_blockkraftfeld* self) {
  // Follows the same rule as the drop shield: once the wait state has begun, contacts are ignored.
  if (!self->settled) fB_charge_halbiereSpeed(self);
}

void fB_blockkraftfeld_mache_aufprall(o_moerser_blockkraftfeld* self) {
  // Hides the charge, and also sets the x scale to 0, from where the wait state counts up.
  self->scale = {0, 0, 0};
  r_vector at = rv(self->position);
  // The visible field is an object of its own, made at the landing place and turned to the yaw
  // stored at launch. The charge stays on as its owner and does the freezing.
  auto* field = SL_new<o_blockkraftfeld, r_vector&, TXslObject*>(at, self);
  field->besitzer = self;
  field->angles.y = self->launchYaw;
  self->fieldObject = field;
  // Comes last and replaces "death" with the wait state. The upward speed it gives is cancelled at
  // the first step there.
  popUp(self);
}

void s1_blockkraftfeld_wait(o_moerser_blockkraftfeld* self) {
  self->settled = 1;
  // Needed at each step here, since popUp left the second motion bit set and the charge has to
  // hover in place.
  self->velocity = {0, 0, 0};
  queueUnlessPlaying(kBlockSound, -1000, self->position);
  // The x scale times the build-up; the charge stays invisible as its other components are 0.
  self->scale.x = toward(self->scale.x, 10.0f, 5.0f * SL_curdeltatime);
  // The exact comparison is sound because toward returns the target itself on arrival. From 0 at 5
  // a second, the build-up takes 2 s.
  if (self->scale.x == 10.0f) toState(self, kBlockiereCrc);
}

void s1_blockkraftfeld_blockiere(o_moerser_blockkraftfeld* self) {
  self->velocity = {0, 0, 0};
  queueUnlessPlaying(kBlockSound, -200, self->position);
  // Runs at each step, so an enemy who enters the area later is frozen as well.
  SL_call(self, slot_moerser_blockkraftfeld_bereich_einfrieren);
  if (self->stateTime > self->blockTime) {
    // Thaws before die, which does not return. The exit method thaws once more, but finds the list
    // empty by then.
    SL_call(self, slot_moerser_blockkraftfeld_auftauen);
    self->finished = 1;
    die(self);
  }
}

void s1_blockkraftfeld_xxx(o_moerser_blockkraftfeld*) {}

// Only bit 0 of the enemy's header flags: other bits set there survive the freeze.
void fB_blockkraftfeld_bereich_einfrieren(o_moerser_blockkraftfeld* self) {
  const int n = findNear(self->nearObjects, self->position, kBlockRadius);
  for (int i = 0; i < n; ++i) {
    TXslObject* o = self->nearObjects[i].get();
    // Enemies already frozen are left out. This keeps the list free of duplicates, and where two
    // fields overlap it leaves an enemy to the field that froze it first. When that one thaws it,
    // the other can take it at its next step.
    if (!o || !GLslcppObjectIsA(o, "baseenemy") || (o->flags & kFrozenBit)) continue;
    o->flags |= kFrozenBit;
    // Remembers who was frozen by this charge, so that the thaw touches nobody else.
    self->frozen.push() = o;
  }
}

// Works from the front until the list is empty. Enemies that are gone by now are skipped but their
// entries still removed, so the loop ends and a second call does nothing.
void fB_blockkraftfeld_auftauen(o_moerser_blockkraftfeld* self) {
  while (self->frozen.size() > 0) {
    if (TXslObject* o = self->frozen[0].get()) o->flags &= ~kFrozenBit;
    self->frozen.remove(0);
  }
}

// Also on an early end (level end, world load): no enemy stays frozen for good.
void fB_blockkraftfeld__666exit(o_moerser_blockkraftfeld* self) {
  fB_blockkraftfeld_auftauen(self);
  self->fieldObject = nullptr;
}

o_moerser_blockkraftfeld* fJ_moerser_blockkraftfeld__666init(o_moerser_blockkraftfeld* self, r_vector& position,
                                                             r_vector& angles, r_vector& direction, TXslObject* owner,
                                                             TXslObject* target, float damage, float blastDamage,
                                                             float speed, float) {
  chargeInit(self, position, angles, direction, owner, target, damage, blastDamage, speed);
  self->blockTime = kBlockTime;
  // Taken at launch because the field is made at landing, when the owner may have turned or gone.
  // Without an owner of class "base" the yaw is not written here.
  if (owner && GLslcppObjectIsA(owner, "base")) self->launchYaw = static_cast<o_base*>(owner)->angles.y;
  return self;
}

// ---------------------------------------------------------------- reprogramming grenade

void fB_reprog_nothing(o_moerser_reprog_granate*) {}

// Replaces the rocket's "fly", which the inherited "start" leads into. It leaves a particle per
// step through the slot instead of smoke.
void s1_reprog_fly(o_moerser_reprog_granate* self) {
  SL_call(self, slot_moerser_partikelFlugbahn);
  self->animTime += SL_curdeltatime;
  if (self->animTime >= 1.0f) self->animTime = 0.6667f;
  // kReprogFlight ends the flight, without a blast; this state does not read the `flightTime` that
  // the init fills from `range`.
  if (self->stateTime > kReprogFlight) die(self);
}

void fC_reprog_touchedObject(o_moerser_reprog_granate* self, TXslObject* other) {
  // The impact method of this class is empty, so "death" stands and there is no explosion on a
  // hit. The shot is finished even when `other` is null.
  SL_stateset(self, kDeathCrc);
  SL_call(self, slot_quelm_rocket_mache_aufprall);
  if (!other) return;
  // "enemy" is tested first, and one without the slot gets nothing, as the second branch is then
  // not tried. A "baseenemy" is turned for kReprogSeconds instead.
  if (GLslcppObjectIsA(other, "enemy")) {
    if (hasSlot(other, slot_enemy_startReprogSelf.index)) SL_call(other, slot_enemy_startReprogSelf);
  } else if (GLslcppObjectIsA(other, "baseenemy")) {
    SL_call(other, slot_baseenemy_umprogrammieren, kReprogSeconds);
  }
}

o_moerser_reprog_granate* fJ_moerser_reprog_granate__666init(o_moerser_reprog_granate* self, r_vector& position,
                                                             r_vector& angles, r_vector& direction, TXslObject* owner,
                                                             TXslObject* target, float damage, float blastDamage,
                                                             float speed, float range) {
  // The rocket's init must run first, because the lines below correct what it sets.
  fG_moerser_rocket__666init(self, position, direction, owner, target, int(kReprogModel), range);
  self->damage = damage;
  self->blastDamage = blastDamage;
  // Clearing the bit that the rocket's init has just set is what makes this grenade fly straight.
  self->flags &= ~kMediumFlag;
  self->angles = {angles.x, angles.y, angles.z};
  // The rocket's init stored the bare direction, which becomes the real velocity here.
  self->velocity *= speed;
  return self;
}

// Starts the registration shared by the bounce charges, with the audible slowing in place. The
// drop shield and the block force field register their own method on the same slot afterwards.
template <class C>
SLclass<C, o_moerser_bounce_shot> charge(const char* name) {
  SLclass<C, o_moerser_bounce_shot> c(name, 6);
  c.template method<&fB_charge_halbiereSpeed>(slot_moerser_bounce_halbiereSpeed);
  return c;
}

}  // namespace
}  // namespace sl_moerser_ladung

void SLregisterMoerserLadung() {
  using namespace sl_moerser_ladung;
  // The first class stands for the whole set, so a repeated call returns at once. The base classes
  // come next, since the charges are derived from them.
  if (GLslcppClassFind(GLcrc32("moerser_granate"))) return;
  SLregisterMoerserBase();
  SLregisterHologramm();
  charge<o_moerser_granate>("moerser_granate")
      .init<&fJ_moerser_granate__666init>()
      .method<&fB_granate_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .state<nullptr, &s1_charge_spin>("start")
      .state<nullptr, &s1_granate_wait>("wait_before_explode")
      .state<nullptr, &s1_granate_explode>("explode")
      .slots(22)
      .add();
  charge<o_moerser_mine>("moerser_mine")
      .init<&fJ_moerser_mine__666init>()
      .method<&fB_mine_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .state<nullptr, &s1_charge_start>("start")
      .state<nullptr, &s1_charge_fly>("fly")
      .state<nullptr, &s1_mine_wait4explode>("wait4explode")
      .state<nullptr, &s1_mine_explode>("explode")
      .fields(&o_moerser_mine::victims)
      .slots(22)
      .add();
  // Has no waiting or exploding state, because the decoy is made at the moment of landing.
  charge<o_moerser_hologramm>("moerser_hologramm")
      .init<&fJ_moerser_hologramm__666init>()
      .method<&fB_hologramm_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .method<&fB_hologramm_createHologramm>(slot_moerser_hologramm_createHologramm)
      .state<nullptr, &s1_charge_start>("start")
      .state<nullptr, &s1_charge_fly>("fly")
      .slots(21)
      .add();
  charge<o_moerser_dropshield>("moerser_dropshield")
      .init<&fJ_moerser_dropshield__666init>()
      .method<&fB_dropshield_halbiereSpeed>(slot_moerser_bounce_halbiereSpeed)
      .method<&fB_dropshield_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .method<&fB_dropshield_schutzwirkung_ausfuehren>(slot_moerser_dropshield_schutzwirkung_ausfuehren)
      .state<nullptr, &s1_charge_spin>("start")
      .state<nullptr, &s1_dropshield_wait>("wait_before_explode")
      .state<nullptr, &s1_dropshield_explode>("explode")
      .state<nullptr, &s1_dropshield_expand>("expand")
      .state<nullptr, &s1_dropshield_over>("over")
      .fields(&o_moerser_dropshield::nearObjects)
      .slots(25)
      .add();
  // The exit method is registered so that enemies are thawed however the charge ends.
  charge<o_moerser_blockkraftfeld>("moerser_blockkraftfeld")
      .init<&fJ_moerser_blockkraftfeld__666init>()
      .exit<&fB_blockkraftfeld__666exit>()
      .method<&fB_blockkraftfeld_halbiereSpeed>(slot_moerser_bounce_halbiereSpeed)
      .method<&fB_blockkraftfeld_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .method<&fB_blockkraftfeld_bereich_einfrieren>(slot_moerser_blockkraftfeld_bereich_einfrieren)
      .method<&fB_blockkraftfeld_auftauen>(slot_moerser_blockkraftfeld_auftauen)
      .state<nullptr, &s1_charge_start>("start")
      .state<nullptr, &s1_charge_fly>("fly")
      .state<nullptr, &s1_blockkraftfeld_wait>("wait_before_explode")
      .state<nullptr, &s1_blockkraftfeld_blockiere>("blockiere")
      .state<nullptr, &s1_blockkraftfeld_xxx>("xxx")
      .fields(&o_moerser_blockkraftfeld::fieldObject, &o_moerser_blockkraftfeld::nearObjects,
              &o_moerser_blockkraftfeld::frozen)
      .slots(25)
      .add();
  // Built on the rocket, not through the helper: it does not bounce. "start" stays the rocket's,
  // while flight, object touch and impact are replaced.
  SLclass<o_moerser_reprog_granate, o_moerser_rocket>("moerser_reprog_granate", 6)
      .init<&fJ_moerser_reprog_granate__666init>()
      .method<&fC_reprog_touchedObject>(slot_baseshot_touchedObject)
      .method<&fB_reprog_nothing>(slot_quelm_rocket_mache_aufprall)
      .state<nullptr, &s1_reprog_fly>("fly")
      .slots(kMoerserSlots)
      .add();
}
