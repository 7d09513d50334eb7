// The hunter's three objects: the legs' construction, pickups and end; the upper body's weapon choice, holstering
// and drawing; the weapon object that carries the weapon's model.
#include "game/scripts/enemies/sl_e_hunter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/xcrc32.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_items.h"
#include "game/physics/trace.h"
#include "model/xspr3_anim.h"
#include "natives/xsl_natives.h"

namespace {

using Legs = o_e_hunter;
using Oben = o_e_hunter_oben;
using Waffe = o_e_hunter_waffe;

// Upper body and weapon are created out here because their own position is not where they appear:
// they hang on the legs through the objects entry of their carrier.
constexpr float kHunterFarAway[3] = {1000000.0f, 1000000.0f, 100000.0f};
// Seconds between two weapon choices. Its negative also serves as the starting value of
// lastIdleTime, which makes the first choice due immediately.
constexpr float kHunterChoiceEvery = 5.0f;
constexpr float kHunterDegToRad = 0.017453292f;

// One row per weapon. The weapon number is not itself an ownership bit, since 12 is no power of
// two; GLhunterWeaponBit does that translation.
struct TXhunterWeaponRow {
  int weapon;
  uint32_t model;
  uint32_t holster, draw;
};
// Weapons 2, 4, 8 and 12 share their holster and draw sequences and differ here only in the model.
constexpr TXhunterWeaponRow kHunterWeapons[] = {
    {1, 0xA000FC11u, 0x474BC09Bu, 0xC019DC59u},  {2, 0xA000FC0Fu, 0x3AFC16A2u, 0x9A2039E5u},
    {4, 0xA000FC10u, 0x3AFC16A2u, 0x9A2039E5u},  {8, 0xA000FC13u, 0x3AFC16A2u, 0x9A2039E5u},
    {12, 0xA000FC12u, 0x3AFC16A2u, 0x9A2039E5u}, {16, 0xA000FC15u, 0x5347B93Cu, 0x612792B6u},
    {32, 0xA000FC14u, 0x9486057Du, 0x1B68664Fu},
};
// Null for empty hands (0) or an unknown number, so callers must test the result before reading a
// sequence or model.
const TXhunterWeaponRow* hunterRow(int weapon) {
  for (const TXhunterWeaponRow& r : kHunterWeapons)
    if (r.weapon == weapon) return &r;
  return nullptr;
}

r_vector hunterFarAway() { return {kHunterFarAway[0], kHunterFarAway[1], kHunterFarAway[2]}; }

// The class is checked before the cast, so an empty reference or an object of another class comes
// back as null. legsOf does the same in the opposite direction.
Oben* obenOf(const Legs* legs) {
  TXslObject* o = legs ? legs->oben.get() : nullptr;
  return o && GLslcppObjectIsA(o, "e_hunter_oben") ? static_cast<Oben*>(o) : nullptr;
}
Legs* legsOf(const Oben* oben) {
  TXslObject* o = oben ? oben->owner.get() : nullptr;
  return o && GLslcppObjectIsA(o, "e_hunter") ? static_cast<Legs*>(o) : nullptr;
}

// A sequence of the object's model started; false when the model lacks it (the caller goes on as if it ended).
// A model missing from the banks plays nothing.
bool hunterPlay(o_baseanim* self, uint32_t id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  // On failure the ended flag stays as it was. A state that waits for the end of a sequence must
  // therefore set the flag itself when this returns false, or it could wait forever.
  if (!GLenemyHasFigure(self->model) || !GLspr3GetSequence(unsigned(self->model), id, start, end, flags)) return false;
  // Cleared before the new sequence starts, so that the end of the previous one is not mistaken
  // for the end of this one.
  self->flags &= ~kBaseSequenceEnded;
  return SL_call(self, slot_baseanim_setAnim, id) != 0;
}
// The upper body remembers what it plays.
bool hunterPlay(Oben* self, uint32_t id) {
  // Recorded before it is known whether the model has the sequence, so currentAnim is the last one
  // asked for, not necessarily one that played.
  self->currentAnim = int32_t(id);
  return hunterPlay(static_cast<o_baseanim*>(self), id);
}
bool hunterPlayEnded(const o_baseanim* self) { return (self->flags & kBaseSequenceEnded) != 0; }

// Does nothing to an empty reference, so the several places that take the weapon away may run one
// after another.
void hunterRemove(SLref<>& ref) {
  if (TXslObject* o = ref.get()) SL_die(o);
  ref = nullptr;
}

// ---------------------------------------------------------------- weapon choice

bool owns(const Oben* self, int weapon) { return (self->ownedWeapons & GLhunterWeaponBit(weapon)) != 0; }
bool anyLauncherAmmo(const Oben* self) {
  for (int k = 0; k < 4; ++k)
    if (self->launcherAmmo[k] > 0) return true;
  return false;
}

// The counter the weapon in hand fires from (null for the repulsor and for nothing in hand).
int32_t* ammoOf(Oben* o) {
  // Weapons 1 and 4 draw on one counter and weapons 2 and 8 on another. Firing one weapon of a
  // pair therefore empties the other.
  switch (o->weapon) {
    case 1:
    case 4:
      return &o->ammoA;
    case 2:
    case 8:
      return &o->ammoB;
    case 12:
      return &o->ammoC;
    case 16:
      // launcherKind counts from 1 and the array from 0, so kind 3 uses launcherAmmo[2]. The
      // starting value 0 gives null, which callers read as nothing to fire.
      return o->launcherKind >= 1 && o->launcherKind <= 4 ? &o->launcherAmmo[o->launcherKind - 1] : nullptr;
    default:
      return nullptr;
  }
}

int fB_e_hunter_oben_waffeWeit(Oben* self) {
  // With the launcher in hand this also picks the projectile: kinds are tried in the order 2, 3,
  // 1, 4 and the first with ammunition is stored in launcherKind.
  if (self->weapon == 16) {
    for (const int kind : {2, 3, 1, 4})
      if (self->launcherAmmo[kind - 1] > 0) {
        self->launcherKind = kind;
        return 16;
      }
    // The flag makes think holster the weapon and send the trigger, and the legs look for
    // ammunition. It is cleared when an item is taken into the upper body.
    self->upperFlags |= kHunterNoFarAmmo;
    return 0;
  }
  // The launcher goes before weapon 12. Its kind is not chosen here; that happens on a later call,
  // once the launcher is in hand.
  if (owns(self, 16) && anyLauncherAmmo(self)) return 16;
  if (owns(self, 12) && self->ammoC > 0) return 12;
  return 0;
}

int fB_e_hunter_oben_waffeMittel(Oben* self) {
  struct Step {
    int weapon;
    int32_t Oben::*ammo;
  };
  // The array order is the order of preference: 2, 4, 8, 1. The search stops at the weapon in
  // hand, so nothing further down the list replaces it. Holding 8 with ammoB empty, weapon 1 is
  // not tried even if ammoA is full; the far weapons are asked instead.
  for (const Step s : {Step{2, &Oben::ammoB}, Step{4, &Oben::ammoA}, Step{8, &Oben::ammoB}, Step{1, &Oben::ammoA}}) {
    if (owns(self, s.weapon) && self->*s.ammo > 0) return s.weapon;
    if (self->weapon == s.weapon) break;
  }
  return fB_e_hunter_oben_waffeWeit(self);
}

int fB_e_hunter_oben_waffeNah(Oben* self) {
  // Up close weapon 32 beats everything and needs no ammunition, so no counter is looked at.
  if (self->weapon == 32 || owns(self, 32)) return 32;
  if (const int w = fB_e_hunter_oben_waffeMittel(self)) return w;
  return fB_e_hunter_oben_waffeWeit(self);
}

// Whether a change of weapon can give anything: not with one of the plain weapons carried alone, and the
// launcher alone only with two projectile kinds to choose from.
int fB_e_hunter_oben_testWeapon(Oben* self) {
  // Comparing the whole mask with a single bit is true only when that weapon is the sole one
  // owned.
  for (const int w : {1, 2, 4, 8, 12})
    if (self->ownedWeapons == GLhunterWeaponBit(w)) return 0;
  // Counts the projectile kinds with ammunition. With kinds 1 and 3 loaded the result is 1; with
  // kind 3 alone there is nothing to switch to and it is 0.
  if (self->ownedWeapons == 16) {
    int kinds = 0;
    for (int k = 0; k < 4; ++k) kinds += self->launcherAmmo[k] > 0 ? 1 : 0;
    return kinds >= 2 ? 1 : 0;
  }
  return 1;
}

void enterState(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }

int fB_e_hunter_oben_check_waffe(Oben* self) {
  Legs* legs = legsOf(self);
  if (!legs || !GLenemyTargetLives(legs)) return 0;
  const CXvec3 d = GLenemyPos(legs->target.get()) - legs->position;
  // Squared distance, compared with squared limits: 900 is 30 units and 25 is 5 units. A target 12
  // units away gives 144 and so a middle weapon.
  const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  int chosen = d2 > 900   ? SL_call(self, slot_e_hunter_oben_waffeWeit)
               : d2 >= 25 ? SL_call(self, slot_e_hunter_oben_waffeMittel)
                          : SL_call(self, slot_e_hunter_oben_waffeNah);
  // If the range has no usable weapon the others are tried from far to near, and the first answer
  // stops the loop. With weapon 32 in hand this is skipped.
  if (!chosen && self->weapon != 32)
    for (const auto slot : {slot_e_hunter_oben_waffeWeit, slot_e_hunter_oben_waffeMittel, slot_e_hunter_oben_waffeNah})
      if ((chosen = SL_call(self, slot))) break;
  // Nothing usable at any range tried: the legs get a trigger and the weapon in hand stays.
  if (!chosen) {
    SL_call(legs, slot_basetrigger_doTrigger, static_cast<TXslObject*>(legs), int(kTrigGetWeapon));
    return 0;
  }
  // nextWeapon has to be set before the state, because the change_weapon states read it once the
  // old weapon is away. Until then `weapon` still names the old one, and the caller learns of the
  // change from the returned number.
  if (chosen != self->weapon) {
    self->nextWeapon = chosen;
    enterState(self, "change_weapon");
  }
  return chosen;
}

void fB_e_hunter_oben_waffeVerstecken(Oben* self) {
  // Weapon 32 is not put away; the call then has no effect.
  if (self->weapon != 32) enterState(self, "hidden_weapon");
}

// ---------------------------------------------------------------- the upper body

void fB_e_hunter_oben_erstelleWaffe(Oben* self) {
  // The old object goes first, so at most one weapon hangs on the body. The reference `waffe` and
  // objects[0] name the same object and must be cleared and set together.
  hunterRemove(self->waffe);
  self->objects[0] = nullptr;
  const uint32_t model = GLhunterWeaponModel(self->weapon);
  // Weapon number 0 or an unknown one has no model, which leaves the hand empty.
  if (!model) return;
  r_vector far = hunterFarAway();
  TXslObject* w = SL_new<Waffe, r_vector&, int, TXslObject*>(far, int(model), static_cast<TXslObject*>(self));
  self->waffe = w;
  self->objects[0] = w;
}

float fB_e_hunter_oben_getShootWeaponSpeed(Oben* self) {
  // These speeds feed the aiming in the weapon's getTargetAngle. Weapons not listed hand it 0.
  switch (self->weapon) {
    case 1:
    case 12:
      return 35;
    case 16:
      return 25;
    default:
      return 0;
  }
}

Oben* fE_e_hunter_oben__666init(Oben* self, r_vector& origin, int model, TXslObject* legs) {
  fE_baseanim__666init(self, model, origin, 0);
  fB_objlistremove(SL_handle(self));  // placed by the legs it hangs on: no grid entry of its own
  self->owner = legs;
  self->launcherKind = 0;
  // At time 0 the test in think reads 0 - (-5) >= 5, so the first thinking step already chooses a
  // weapon.
  self->lastIdleTime = -kHunterChoiceEvery;
  return self;
}
void fB_e_hunter_oben__666exit(Oben* self) {
  // The weapon is owned by the upper body and must be removed with it; otherwise it would be left
  // with no one to follow.
  hunterRemove(self->waffe);
  self->objects[0] = nullptr;
  self->owner = nullptr;
}

const Waffe* waffeOf(const Oben* self) {
  TXslObject* w = self->waffe.get();
  return w && GLslcppObjectIsA(w, "e_hunter_waffe") ? static_cast<const Waffe*>(w) : nullptr;
}

// Called each step while active: turn first, then holster, reload, choose again, shoot, kick or walk.
void fB_e_hunter_oben_think(Oben* self) {
  Legs* legs = legsOf(self);
  // While the legs jump, the upper body neither turns nor attacks; the legs' doWalk clears the bit
  // when the jump has ended.
  if (!legs || (self->action & kHunterActionJumping)) return;
  // Everything below waits until the upper body has turned as far as it can toward the target.
  if (!SL_call(self, slot_e_hunter_oben_turnTowardsTarget)) return;
  // Set when the launcher in hand ran dry. The weapon is put away and the legs are triggered with
  // their target; no attack is considered in this step.
  if (self->upperFlags & kHunterNoFarAmmo) {
    SL_call(self, slot_e_hunter_oben_waffeVerstecken);
    SL_call(legs, slot_basetrigger_doTrigger, legs->target.get(), 34);
    return;
  }
  if (self->weapon && GLenemyWaterDepth(legs->position) > 1.2f) {
    SL_call(self, slot_e_hunter_oben_waffeVerstecken);
    return;
  }
  const float now = GLbaseenemyNow();
  // Between two sequences of a chain the ended flag is set too, so the queue must also be empty
  // before an action counts as finished.
  const bool ended = hunterPlayEnded(self) && self->followAnims.size() == 0;
  // A reload runs to its end. Only then is the action cleared and the rest of the thinking
  // allowed.
  if (self->action == kHunterActionReloading) {
    if (!ended) return;
    self->action = 0;
  }
  const Waffe* w = waffeOf(self);
  // The launcher reloads after a single shot, 2 s past nextShotTime; its pause is 0, so that is 2
  // s after the shot. Other weapons reload once shotCount passes 10, so at 11.
  const bool reload =
      self->weapon == 16 ? self->shotCount >= 1 && w && now - w->nextShotTime >= 2.0f : self->shotCount > 10;
  if (reload && self->weapon && self->weapon != 32) {
    SL_call(self, slot_e_hunter_oben_WaffeNachladen);
    return;
  }
  // A running kick or burst is not interrupted: until it has ended, no new weapon or attack is
  // chosen.
  if (self->action == kHunterActionNear || self->action == kHunterActionShooting) {
    if (ended) self->action = 0;
    return;
  }
  if (now - self->lastIdleTime >= kHunterChoiceEvery) {
    self->lastIdleTime = now;
    const int before = self->weapon;
    // A different number means that a change has begun or that nothing usable was found; either
    // way no attack follows in this step.
    if (SL_call(self, slot_e_hunter_oben_check_waffe) != before) return;
  }
  int32_t* ammo = ammoOf(self);
  // ammoOf gives null for weapon 32 and for empty hands, so those go past the far attack to the
  // kick below.
  if (SL_call(self, slot_e_hunter_oben_canShootPlayer) && ammo && *ammo > 0) {
    SL_call(self, slot_e_hunter_oben_playFarAttackAnimation);
    return;
  }
  // The shot above may cut short an idle sequence, but kick and idle wait for its end, so the idle
  // sequence is not restarted every step.
  if (!ended) return;
  if (SL_call(self, slot_e_hunter_oben_canKickPlayer))
    SL_call(self, slot_e_hunter_oben_playNearAttackAnimation);
  else
    hunterPlay(self, 0x158C1254u);
}

void s1_e_hunter_oben_start(Oben* self) { enterState(self, "deactivated"); }

void s1_e_hunter_oben_deactivated(Oben* self) {
  Legs* legs = legsOf(self);
  // The legs own the upper body. Every state checks for them and removes the upper body once they
  // are gone.
  if (!legs) {
    SL_die(self);
    return;
  }
  // It sleeps until the legs have a living target; nothing here leads back to sleep when that
  // target dies.
  if (GLenemyTargetLives(legs)) enterState(self, "activate");
}

void s1_e_hunter_oben_activate(Oben* self) {
  if (!legsOf(self)) {
    SL_die(self);
    return;
  }
  // The legs write these bits into `action`. Dying is tested before lying, so a body with both
  // goes to dying.
  if (self->action & (kHunterActionDying | 0x200 | kHunterActionDyingAnim)) return enterState(self, "dying");
  if (self->action & kHunterActionLying) return enterState(self, "lookdead");
  SL_call(self, slot_e_hunter_oben_think);
}

void s_e_hunter_oben_change_weapon(Oben* self) {
  // Replacing the action also ends any shooting: the weapon fires only while the action is exactly
  // kHunterActionShooting.
  self->action = kHunterActionChanging;
  const TXhunterWeaponRow* row = hunterRow(self->weapon);
  // Empty hands have no row and some models may lack the sequence. Marking it as ended lets the
  // next step go on instead of waiting for an end that would not come.
  if (!row || !hunterPlay(self, row->holster)) self->flags |= kBaseSequenceEnded;
}
void s1_e_hunter_oben_change_weapon(Oben* self) {
  if (!hunterPlayEnded(self)) return;
  // Only now, with the holster sequence over, does the new number take effect; the model follows
  // in change_weapon2.
  self->weapon = self->nextWeapon;
  // Weapon 32 gets a negative far distance, which canShootPlayer reads as no far attack. Any other
  // weapon shoots at targets 2 units away or farther.
  if (Legs* legs = legsOf(self)) legs->farDist = self->weapon == 32 ? -1.0f : 2.0f;
  hunterRemove(self->waffe);
  self->objects[0] = nullptr;
  enterState(self, "change_weapon2");
}

void s_e_hunter_oben_change_weapon2(Oben* self) {
  // The new weapon is created before the draw sequence starts, so it is already in the hand while
  // being drawn.
  SL_call(self, slot_e_hunter_oben_erstelleWaffe);
  const TXhunterWeaponRow* row = hunterRow(self->weapon);
  if (!row || !hunterPlay(self, row->draw)) self->flags |= kBaseSequenceEnded;
}
void s1_e_hunter_oben_change_weapon2(Oben* self) {
  if (!hunterPlayEnded(self)) return;
  // Clears kHunterActionChanging; from here think may start attacks again.
  self->action = 0;
  enterState(self, "activate");
}

void s_e_hunter_oben_hidden_weapon(Oben* self) {
  const TXhunterWeaponRow* row = hunterRow(self->weapon);
  // The row must be looked up before the weapon number is set to 0, or the holster sequence could
  // not be found.
  if (row) hunterPlay(self, row->holster);
  self->weapon = 0;
  self->nextWeapon = 0;
  if (Legs* legs = legsOf(self)) {
    // With empty hands only the kick is left: the far distance is switched off and the near
    // distance set to 2 units.
    legs->farDist = -1;
    legs->nearDist = 2.0f;
  }
  hunterRemove(self->waffe);
  self->objects[0] = nullptr;
}
void s1_e_hunter_oben_hidden_weapon(Oben* self) {
  // This step does not leave the state. A way out is the legs' own think, which calls the upper
  // body's think and may start a weapon change there.
  if (!legsOf(self)) SL_die(self);
}

// Dying and lying follow the legs until they say otherwise.
void s1_e_hunter_oben_dying(Oben* self) {
  if (!legsOf(self)) SL_die(self);
}
void s1_e_hunter_oben_lookdead(Oben* self) {
  Legs* legs = legsOf(self);
  if (!legs) return SL_die(self);
  // Back to activate as soon as the legs write an action without the lying bit, as their standing
  // sequence does with 0.
  if (!(self->action & kHunterActionLying)) enterState(self, "activate");
}

// ---------------------------------------------------------------- sight, turning, attacks

void fD_e_hunter_oben_debug(Oben*, int level, TXslString& text) { GLenemyDebug(level, SL_strview(&text).c_str()); }

// Seen unless both cones fail, then only over a free line from the legs' eye.
int fC_e_hunter_oben_canSeeBase(Oben* self, TXslObject* object) {
  Legs* legs = legsOf(self);
  if (!legs || !object) return 0;
  CXvec3 d = GLenemyPos(object) - legs->position;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A target exactly at the legs' position has length 0; the division is skipped and the zero
  // vector goes into the cone tests.
  if (len > 0) d = d * (1.0f / len);
  const CXvec3 view = GLenemyForward(legs->angles.x, legs->angles.y);
  // The horizontal and the vertical test each compare a part of the product of view and direction
  // with its own limit. Passing one of them is enough to reach the line test.
  if (view.x * d.x + view.z * d.z < legs->viewConeH && view.y * d.y < legs->viewConeV) return 0;
  const CXvec3 eye = GLenemyEye(legs->position);
  // The whole line is lifted to eye height: it ends as far above the target's origin as the eye is
  // above the legs' origin. A result of 1 means it got to its end.
  return GLenemyLevelLine(eye, eye + (GLenemyPos(object) - legs->position)) >= 1.0f ? 1 : 0;
}

TXslObject* fB_e_hunter_oben_canSeePlayerOrDrone(Oben* self) {
  // The order of the list gives the player precedence over the drone.
  for (TXslObject* o : {GLenemyPlayer(), GLenemyDrone()})
    if (o && SL_call(self, SLslot<int(TXslObject*)>{kHoCanSeeBase}, o)) return o;
  return nullptr;
}

// The yaw the upper body turns to, relative to the legs: toward the target, at most 80 degrees aside.
int fB_e_hunter_oben_turnTowardsTarget(Oben* self) {
  Legs* legs = legsOf(self);
  // Without legs or a living target it answers 1, so think is not held up by a turn that cannot be
  // made.
  if (!legs || !GLenemyTargetLives(legs)) return 1;
  // The legs' yaw is subtracted because the upper body's angle is relative to them: a heading of
  // 100 with the legs at 40 gives a goal of 60.
  const float goal = GLenemyWrap180(GLenemyHeading(legs->position, GLenemyPos(legs->target.get())) - legs->angles.y);
  const float clamped = goal > 80 ? 80 : goal < -80 ? -80 : goal;
  // A target beyond the limit cannot be faced. For a goal of 120 the body turns toward 80, and
  // once past 78 it reports 1 so that thinking goes on while the legs do the rest.
  if ((goal > 80 && self->angles.y > 78) || (goal < -80 && self->angles.y < -78)) return 1;
  // 180 degrees a second, so the full swing from -80 to 80 takes just under 0.9 s.
  const float step = 180.0f * SL_curdeltatime;
  self->angles.y = GLenemyTurnTowards(self->angles.y, clamped, step);
  return std::fabs(GLenemyWrap180(self->angles.y - clamped)) < 0.5f ? 1 : 0;
}

bool hunterFacesTarget(const Oben* self, const Legs* legs, float limit) {
  // The real viewing direction is the legs' yaw plus the upper body's: legs at 90 and body at -30
  // look along 60.
  return GLenemyFaces(legs->angles.x, legs->angles.y + self->angles.y, legs->position, GLenemyPos(legs->target.get()),
                      limit);
}
float targetDistance(const Legs* legs) {
  const CXvec3 d = GLenemyPos(legs->target.get()) - legs->position;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

int fB_e_hunter_oben_canKickPlayer(Oben* self) {
  Legs* legs = legsOf(self);
  // A negative near distance means there is no near attack. Upper body and legs share this field.
  if (!legs || legs->nearDist < 0 || !GLenemyTargetLives(legs)) return 0;
  return targetDistance(legs) <= legs->nearDist && hunterFacesTarget(self, legs, kEnemyFacing) ? 1 : 0;
}

int fB_e_hunter_oben_canShootPlayer(Oben* self) {
  Legs* legs = legsOf(self);
  if (!legs || legs->farDist < 0 || !GLenemyTargetLives(legs)) return 0;
  // Here farDist is a lower limit: a target closer than that is left to the kick.
  if (targetDistance(legs) < legs->farDist || !hunterFacesTarget(self, legs, kEnemyFacing)) return 0;
  const CXvec3 eye = GLenemyEye(legs->position);
  // Unlike canSeeBase, this line runs from the eye to the target's own position, without lifting
  // its far end.
  return GLenemyLevelLine(eye, GLenemyPos(legs->target.get())) >= 1.0f ? 1 : 0;
}

int fC_e_hunter_oben_setAnim(Oben* self, uint32_t id) { return hunterPlay(self, id) ? 1 : 0; }

// A chain of sequences: the first now, the others as each ends.
void fC_e_hunter_oben_setAnimSequence(Oben* self, SLvec<int32_t>& ids) {
  // The old chain is dropped even when the new list is empty; otherwise its leftovers would play
  // after the new first sequence.
  self->followAnims.clear();
  for (int i = 1; i < ids.size(); ++i) self->followAnims.push() = ids[i];
  if (ids.size() > 0) hunterPlay(self, uint32_t(ids[0]));
}
int fB_e_hunter_oben_doFollowAnimation(Oben* self) {
  if (!hunterPlayEnded(self) || self->followAnims.size() == 0) return 0;
  const uint32_t next = uint32_t(self->followAnims[0]);
  // Removed before it is played. If the model lacks it, the ended flag is still set and the next
  // call moves on to the one after, so a missing sequence cannot block the chain.
  self->followAnims.remove(0);
  hunterPlay(self, next);
  return 1;
}
int fC_e_hunter_oben_isInAnim(Oben* self, int id) { return self->currentAnim == id ? 1 : 0; }

void fB_e_hunter_oben_playWegsteckenAnim(Oben* self) {
  if (const TXhunterWeaponRow* row = hunterRow(self->weapon)) hunterPlay(self, row->holster);
}
void fB_e_hunter_oben_playZiehenAnim(Oben* self) {
  if (const TXhunterWeaponRow* row = hunterRow(self->weapon)) hunterPlay(self, row->draw);
}

uint32_t hunterPick(std::initializer_list<uint32_t> ids) {
  // The list must not be empty. With four ids, a random 0.6 gives 2.4 and so the third one; the
  // clamp catches a random value of exactly 1, which would point past the end.
  const int n = int(ids.size());
  int i = int(GLbaseenemyRand01() * float(n));
  if (i >= n) i = n - 1;
  return *(ids.begin() + i);
}

void fB_e_hunter_oben_playNearAttackAnimation(Oben* self) {
  // The action is more than a note: the weapon's start state looks for it to charge weapon 32.
  self->action = kHunterActionNear;
  hunterPlay(self, self->weapon == 32 ? hunterPick({0x09728512u, 0x907BD4A8u, 0xE77CE43Eu, 0x7918719Du})
                                      : hunterPick({0x049153EFu, 0x9D980255u}));
}
void fB_e_hunter_oben_playFarAttackAnimation(Oben* self) {
  // Must be set when the burst begins: the weapon object creates shots only while it reads this
  // action.
  self->action = kHunterActionShooting;
  // In about four of five cases a chain of three sequences plays, otherwise a single one. Either
  // way think sees the end only when the chain is empty as well.
  if (GLbaseenemyRand01() < 0.8f) {
    SLlocalvec<int32_t> chain;
    for (const uint32_t id : {0x3E3B7BAFu, 0x246BE4E7u, 0xD688FC7Au}) chain.push() = int32_t(id);
    fC_e_hunter_oben_setAnimSequence(self, chain);
  } else {
    hunterPlay(self, 0x5E6D15F1u);
  }
}

// The near attack hits the target directly with the legs' near damage.
void fB_e_hunter_oben_createShotNear(Oben* self) {
  Legs* legs = legsOf(self);
  // The target may have died since the attack began; then the blow goes nowhere.
  if (!legs || !GLenemyTargetLives(legs)) return;
  const float damage = float(SL_call(legs, slot_base_getWeaponDamage, 0));
  SL_call(legs->target.get(), slot_base_inflictDamage, static_cast<TXslObject*>(legs), damage, -1);
}

void fB_e_hunter_oben_WaffeNachladen(Oben* self) {
  // Resetting the count is what lets the launcher fire again, because erzeugeSchuss refuses it
  // while shotCount is above 0.
  self->shotCount = 0;
  self->action = kHunterActionReloading;
  struct Reload {
    int weapon;
    uint32_t id;
  };
  // Weapon 4 has no entry, so nothing plays for it; its reload is over as soon as think finds the
  // current sequence ended.
  for (const Reload r : {Reload{1, 0x4D6CC064u}, Reload{2, 0x42420343u}, Reload{8, 0x4E02F8C2u},
                         Reload{12, 0x6C4B272Du}, Reload{16, 0x3A5EF080u}})
    if (r.weapon == self->weapon) hunterPlay(self, r.id);
}

// ---------------------------------------------------------------- the weapon object

Oben* obenOfWaffe(const Waffe* self) {
  // Checks the class before the cast. A null result tells the weapon's states that their carrier
  // is gone and that they must remove themselves.
  TXslObject* o = self->owner.get();
  return o && GLslcppObjectIsA(o, "e_hunter_oben") ? static_cast<Oben*>(o) : nullptr;
}

constexpr uint32_t kWaffeIdle = 0x0DD97DEBu, kWaffeReload = 0x12168F99u, kWaffeCharge = 0x3B98D6ECu,
                   kWaffeStrike = 0xF6C05108u;

void fD_e_hunter_waffe_debug(Waffe*, int level, TXslString& text) { GLenemyDebug(level, SL_strview(&text).c_str()); }

// The muzzle: point 1 of the weapon's figure as it hangs on the upper body on the legs (turned with both); the legs'
// eye when the weapon is not drawn there or its figure lacks the point.
void fC_e_hunter_waffe_getShotPosition(Waffe* self, r_vector& out) {
  const Oben* o = obenOfWaffe(self);
  const Legs* legs = o ? legsOf(o) : nullptr;
  CXvec3 muzzle{0, 0, 0};
  // The merged figure of legs, upper body and weapon is needed because the weapon's own position
  // is the far-away spot where it was created.
  if (legs && GLtraceMergedCheckPoint(legs, self, 1, muzzle)) {
    out = GLenemyR(muzzle);
    return;
  }
  out = GLenemyR(GLenemyEye(legs ? legs->position : self->position));
}

void fD_e_hunter_waffe_getTargetAngle(Waffe* self, r_vector& from, r_vector& angles) {
  Oben* o = obenOfWaffe(self);
  Legs* legs = o ? legsOf(o) : nullptr;
  // Without a living target `angles` is left untouched, so the caller has to give it a starting
  // value.
  if (!legs || !GLenemyTargetLives(legs)) return;
  const float speed = SL_call(o, slot_e_hunter_oben_getShootWeaponSpeed);
  // The base enemy's aiming already takes the point one unit above the target's origin: raised here as well, the
  // bolts flew over the player's head.
  const TXenemyAim aim = GLenemyAimAt(static_cast<const o_base*>(legs->target.get()), from, speed, legs->aimError);
  angles = GLenemyR(GLenemyAimAngles(aim, legs->shotsFired, &GLbaseenemyRand01));
}

// The throw's pitch in degrees, 0 when the target is too near, too far or not ahead.
float fB_e_hunter_waffe_canThrowAtPlayer(Waffe* self) {
  Oben* o = obenOfWaffe(self);
  Legs* legs = o ? legsOf(o) : nullptr;
  if (!legs || !GLenemyTargetLives(legs)) return 0;
  const CXvec3 from = legs->position, to = GLenemyPos(legs->target.get());
  const CXvec3 d = to - from;
  const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  // Throws are limited to 5 to 30 units (squared 25 to 900), with the target in front of the
  // turned upper body.
  if (d2 < 25 || d2 > 900 || !hunterFacesTarget(o, legs, kEnemyFacingThrow)) return 0;
  CXvec3 aimPoint = (from + to) * 0.5f;
  aimPoint.y += 0.5f * d.y - d2 * (1.0f / 34.0f);  // y grows downward: the arc's top above the midpoint
  const CXvec3 a = aimPoint - from;
  // ld cannot be 0 here, since anything closer than 5 units has already returned.
  const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), ld = std::sqrt(d2);
  // Rounding can push the cosine slightly past 1, for which acos has no result, hence the clamp.
  const float c = la > 0 ? std::clamp((a.x * d.x + a.y * d.y + a.z * d.z) / (la * ld), -1.0f, 1.0f) : 1.0f;
  float pitch = 0.5f * std::acos(c) * 57.29578f;
  // The angle is cut down in two bands. A level target 17 units away has its aim point 8.5 ahead
  // and 289 / 34 = 8.5 up, which is 45 degrees; half of it, 22.5, falls in the second band and
  // becomes about 0.83. From 35 upward it stays as it is.
  if (pitch < 15)
    pitch /= 9;
  else if (pitch < 35)
    pitch /= 27;
  // Stored because the grenade is created later, in createShotFar, which reads it from here.
  self->throwPitch = pitch;
  return pitch;
}

// At a shot mark of the firing sequence: the shot of the weapon in hand from the muzzle toward the target.
void fB_e_hunter_waffe_createShotFar(Waffe* self) {
  Oben* o = obenOfWaffe(self);
  Legs* legs = o ? legsOf(o) : nullptr;
  // Shot marks can be reached after the upper body has moved on to something else; without the
  // shooting bit they create nothing.
  if (!legs || !(o->action & kHunterActionShooting) || !GLenemyTargetLives(legs)) return;
  r_vector at{0, 0, 0}, angles{0, 0, 0};
  // The muzzle has to be known first, because the aiming starts from that point.
  SL_call(self, SLslot<void(r_vector&)>{kHwGetShotPosition}, at);
  SL_call(self, SLslot<void(r_vector&, r_vector&)>{kHwGetTargetAngle}, at, angles);
  // Keeps the shot within 60 degrees up or down, however steep the line to the target is.
  angles.x = std::clamp(angles.x, -60.0f, 60.0f);
  // The pause starts with the shot itself. erzeugeSchuss waits for this time, and think measures
  // the launcher's reload from it.
  self->nextShotTime = GLbaseenemyNow() + GLhunterWeaponPause(o->weapon);
  // Shots are created in the name of the legs, which are the enemy itself, and not of the weapon
  // or the upper body.
  TXslObject* owner = static_cast<o_base*>(legs);
  switch (o->weapon) {
    case 1:
      SL_newByName<r_vector&, r_vector&, TXslObject*, int>("shot_bishop_gelb", at, angles, owner, int(0xA000FC54u));
      break;
    case 2:
    case 8:
      SL_newByName<r_vector&, r_vector&, TXslObject*, int>("hunter_part_shot", at, angles, owner, int(0xA000FD20u));
      break;
    case 4:
      SL_newByName<r_vector&, r_vector&, TXslObject*, int>("shot_crawler", at, angles, owner, int(0xA000FC1Au));
      break;
    case 12:
      SL_newByName<r_vector&, r_vector&, TXslObject*, float, float>("shot_hunter_laser", at, angles, owner, 17.0f,
                                                                    3.0f);
      break;
    case 16: {
      if (o->launcherKind == 1) {
        // Thrown up by the pitch and round by the legs' yaw.
        const float p = self->throwPitch * kHunterDegToRad, y = legs->angles.y * kHunterDegToRad;
        // Speed 15, with y negative because up is negative. At a pitch of 30 and a yaw of 0 this
        // gives 0, -7.5 and about 13.
        r_vector v{15.0f * std::cos(p) * std::sin(y), -15.0f * std::sin(p), 15.0f * std::cos(p) * std::cos(y)};
        SL_newByName<r_vector&, r_vector&, TXslObject*>("shot_grenade", at, v, owner);
      } else if (o->launcherKind == 2 || o->launcherKind == 3) {
        // The rocket also gets the target's position at the moment of firing, in addition to the
        // launch angles.
        r_vector goal = GLenemyR(GLenemyPos(legs->target.get()));
        SL_newByName<r_vector&, r_vector&, TXslObject*, r_vector&>("shot_golem_rakete", at, angles, owner, goal);
        SL_newByName<r_vector&, TXslObject*>("golem_shot_light2", at, owner);
      }
      break;
    }
    default:
      break;
  }
}

int fC_e_hunter_waffe_setAnim(Waffe* self, uint32_t id) { return hunterPlay(self, id) ? 1 : 0; }

int fB_e_hunter_waffe_genugAmmo(Waffe* self) {
  Oben* o = obenOfWaffe(self);
  int32_t* ammo = o ? ammoOf(o) : nullptr;
  // Tests and takes in one call: a positive answer has already used up one round, so ask once per
  // shot only.
  if (!ammo || *ammo <= 0) return 0;
  --*ammo;
  return 1;
}

// Fires when it may: not before the pause is over, only with ammunition, the launcher only once a reload and
// only with a throw to make.
int fB_e_hunter_waffe_erzeugeSchuss(Waffe* self) {
  Oben* o = obenOfWaffe(self);
  if (!o) return 0;
  // Still in the pause: the weapon idles, and no ammunition or count is touched.
  if (GLbaseenemyNow() < self->nextShotTime) {
    hunterPlay(self, kWaffeIdle);
    return 0;
  }
  // The throw test also stores the pitch the grenade will use. It is asked for every projectile
  // kind of the launcher, so a target closer than 5 units stops them all.
  if (o->weapon == 16 && (o->shotCount > 0 || SL_call(self, slot_e_hunter_waffe_canThrowAtPlayer) <= 0)) return 0;
  // Comes last of the tests because it uses up a round; any refusal above costs nothing.
  if (!SL_call(self, slot_e_hunter_waffe_genugAmmo)) return 0;
  ++o->shotCount;
  // Normally this only starts the firing sequence, and the shots come from its marks in animate.
  // If the sequence cannot be started there are no marks to wait for.
  if (!hunterPlay(self, o->weapon == 2 ? 0x34A608CDu : 0xAC918D1Au))
    SL_call(self, slot_e_hunter_waffe_createShotFar);  // a figure without firing marks fires at once
  return 1;
}

// While the upper body shoots, each shot mark the weapon's sequence passes in this step fires one shot.
void fD_e_hunter_waffe_animate(Waffe* self, float from, float to) {
  const Oben* o = obenOfWaffe(self);
  // Exact comparison: if any other action bit is set, marks passed by the sequence stay silent.
  if (!o || o->action != kHunterActionShooting || !GLenemyHasFigure(self->model)) return;
  const int n = GLspr3CountShots(unsigned(self->model), from, to);
  const uint32_t me = SL_handle(self);
  // A slow step can pass two marks and then fires two shots. The handle is tested before each,
  // because creating a shot runs other code that may remove the weapon.
  for (int i = 0; i < n && SL_resolve(me); ++i) SL_call(self, slot_e_hunter_waffe_createShotFar);
}

void fB_e_hunter_waffe_waffeNachladen(Waffe* self) {
  const Oben* o = obenOfWaffe(self);
  // Weapons 4 and 12 have no reload movement of their own on the weapon's side.
  if (o && o->action == kHunterActionReloading && o->weapon != 4 && o->weapon != 12) hunterPlay(self, kWaffeReload);
}

Waffe* fE_e_hunter_waffe__666init(Waffe* self, r_vector& origin, int model, TXslObject* oben) {
  fE_baseanim__666init(self, model, origin, 0);
  // As with the upper body, the weapon gets no entry of its own in the object list; its carrier
  // holds it.
  fB_objlistremove(SL_handle(self));
  self->owner = oben;
  // The start state waits for an ended sequence, and nothing has been played yet. Without this
  // flag the weapon could stay idle forever.
  self->flags |= kBaseSequenceEnded;
  return self;
}
void fB_e_hunter_waffe__666exit(Waffe* self) { self->owner = nullptr; }

void s1_e_hunter_waffe_start(Waffe* self) {
  Oben* o = obenOfWaffe(self);
  if (!o) return SL_die(self);
  // One thing at a time: a firing or idle sequence runs out before the weapon decides again.
  if (!hunterPlayEnded(self)) return;
  // While the shooting bit is set, each ended sequence leads to one new attempt to fire;
  // erzeugeSchuss decides about pause and ammunition.
  if (o->action & kHunterActionShooting) {
    SL_call(self, slot_e_hunter_waffe_erzeugeSchuss);
    SL_call(self, slot_e_hunter_waffe_waffeNachladen);
    return;
  }
  // Weapon 32 is not fired but charged, when the upper body begins its near attack.
  if (o->weapon == 32 && (o->action & kHunterActionNear)) return enterState(self, "repulsor_aufladen");
  SL_call(self, slot_e_hunter_waffe_waffeNachladen);
  hunterPlay(self, kWaffeIdle);
}

// The repulsor charges for a second, then strikes.
void s_e_hunter_waffe_repulsor_aufladen(Waffe* self) {
  // nextShotTime serves here as the end of the charge: starting at 50 s, the strike comes at 51 s.
  self->nextShotTime = GLbaseenemyNow() + 1.0f;
  hunterPlay(self, kWaffeCharge);
}
void s1_e_hunter_waffe_repulsor_aufladen(Waffe* self) {
  if (!obenOfWaffe(self)) return SL_die(self);
  if (GLbaseenemyNow() >= self->nextShotTime) enterState(self, "repulsor_treffer");
}
void s_e_hunter_waffe_repulsor_treffer(Waffe* self) {
  // If the figure lacks the strike, the flag lets the next step return to start rather than wait
  // for an end.
  if (!hunterPlay(self, kWaffeStrike)) self->flags |= kBaseSequenceEnded;
}
void s1_e_hunter_waffe_repulsor_treffer(Waffe* self) {
  if (!obenOfWaffe(self)) return SL_die(self);
  if (hunterPlayEnded(self)) enterState(self, "start");
}

// ---------------------------------------------------------------- the legs

Legs* fE_e_hunter__666init(Legs* self, r_vector& position, int model, int armour) {
  fD_baseenemy__666init(self, position, model);
  self->armourClass = armour;
  // Negative means the attack does not exist. The upper body fills in far and near distance when
  // it changes or hides its weapon.
  self->farDist = self->throwDist = self->nearDist = -1;
  self->health = 100;
  // Three bits, all set: 1 allows plasma balls, 2 weapons and 4 ammunition, as touchedObject tests
  // them.
  self->pickupFlags = 7;
  r_vector far = hunterFarAway();
  TXslObject* oben =
      SL_new<Oben, r_vector&, int, TXslObject*>(far, model - 1, static_cast<TXslObject*>(static_cast<o_base*>(self)));
  self->oben = oben;
  self->objects[0] = oben;
  return self;
}
void fB_e_hunter__666exit(Legs* self) {
  if (Oben* oben = obenOf(self)) {
    // The tie is cut before the upper body is told to die. Its weapon is removed here already; the
    // upper body's own exit then finds an empty reference and skips it.
    oben->owner = nullptr;
    hunterRemove(oben->waffe);
    oben->objects[0] = nullptr;
    SL_die(oben);
  }
  self->oben = nullptr;
  self->objects[0] = nullptr;
}

bool hunterLying(const Legs* self) {
  // These states count as down: touchedObject takes nothing in them, and inflictDamage starts no
  // second dying.
  for (const char* s : {"dying", "lookdead", "dead", "death", "versinken"})
    if (GLenemyInState(self, s)) return true;
  return false;
}

// The amount an ammunition item gives: its own count for its kind, at least one.
int itemAmount(const o_item* item) {
  int n = 0;
  switch (item->typ) {
    case 12:
    case 13:
      n = item->ez_menge;
      break;
    case 14:
    case 15:
      n = int(item->trillium_menge);
      break;
    case 16:
    case 17:
      n = item->partikel_menge;
      break;
    default:
      n = item->anzahl;
      break;
  }
  // Zero or a negative count still gives 1, so an item that is taken is not worthless.
  return n > 0 ? n : 1;
}

// What an ammunition or weapon item gives the upper body; false for a kind the hunter does not take.
bool takeIntoUpperBody(Oben* oben, const o_item* item) {
  const int kind = item->typ;
  const int amount = itemAmount(item);
  // Kinds map by range. 31 to 37 index the weapon numbers from 0; 45 to 47 fill launcherAmmo[0] to
  // [2] and 41 fills [3]. Ammunition is added to what is there.
  if (kind == 12 || kind == 13)
    oben->ammoB += amount;
  else if (kind == 14 || kind == 15)
    oben->ammoA += amount;
  else if (kind == 16 || kind == 17)
    oben->ammoC += amount;
  else if (kind >= 31 && kind <= 37)
    oben->ownedWeapons |= GLhunterWeaponBit(kHunterWeaponNumbers[kind - 31]);
  else if (kind == 41)
    oben->launcherAmmo[3] += amount;
  else if (kind >= 45 && kind <= 47)
    oben->launcherAmmo[kind - 45] += amount;
  else
    return false;
  // Clears kHunterNoFarAmmo, so think stops holstering and weapons are chosen again. It happens
  // for every item taken, even one that does not fit the launcher.
  oben->upperFlags = 0;
  return true;
}

void fC_e_hunter_touchedObject(Legs* self, TXslObject* other) {
  if (!other || self->health <= 0 || hunterLying(self)) return;
  if (GLslcppObjectIsA(other, "item")) {
    auto* item = static_cast<o_item*>(other);
    // An item stays around for a while after it was taken; without this test it could be collected
    // twice.
    if (item->genommen || GLenemyInState(item, "death")) return;
    if (GLslcppObjectIsA(other, "x_plasma_ball")) {
      if (!(self->pickupFlags & 1)) return;
      const int value = static_cast<o_x_plasma_ball*>(other)->a_plasma_menge;
      // A positive amount is added to health at once, with no upper limit here. Otherwise the
      // item's kind goes into the list of collected goodies.
      if (value > 0)
        self->health += float(value);
      else
        self->goodies.push() = item->typ;
    } else {
      const bool ammo = GLslcppObjectIsA(other, "x_ammo");
      const bool weapon = GLslcppObjectIsA(other, "iweapon");
      // The item must be of a kind whose bit is set in pickupFlags. An item that is refused, here
      // or by the upper body, stays untaken for others.
      if (!(ammo && (self->pickupFlags & 4)) && !(weapon && (self->pickupFlags & 2))) return;
      Oben* oben = obenOf(self);
      if (!oben || !takeIntoUpperBody(oben, item)) return;
    }
    // Marked before its state changes, so that a second touch finds it already taken.
    item->genommen = 1;
    enterState(item, "death");
    return;
  }
  if (other == GLenemyPlayer() || other == GLenemyDrone()) {
    SL_call(self, slot_baseenemy_changeMood, other, self->moodOnTouch);
    // Read after changeMood, which may have made the mood negative, that is hostile. A living
    // target is kept; whoever touches it becomes the target only if there is none.
    if (self->mood < 0 && !GLenemyTargetLives(self)) self->target = other;
  }
}

// ---- the legs' sequences: each tells the upper body what the legs do through its `action`

void setAction(Legs* self, int32_t action) {
  // The whole value is replaced, so writing 0 also ends shooting, reloading or lying in the upper
  // body.
  if (Oben* oben = obenOf(self)) oben->action = action;
}
bool legsInWater(const Legs* self, float depth) { return GLenemyWaterDepth(self->position) >= depth; }
int weaponInHand(const Legs* self) {
  const Oben* oben = obenOf(self);
  return oben ? oben->weapon : 0;
}

void fB_e_hunter_playStandingAnimation(Legs* self) {
  setAction(self, 0);
  // From 0.3 deep there is one sequence for every weapon, started without a stand-up. On land it
  // goes through standupAndPlay, which plays a pending stand-up first.
  if (legsInWater(self, 0.3f))
    GLekindPlay(self, 0x70DCC231u);
  else
    SL_call(self, slot_e_hunter_standupAndPlay, int(weaponInHand(self) == 32 ? 0xAFA3C774u : 0xC89AD6D7u));
}
void fB_e_hunter_playIdleAnimation(Legs* self) {
  setAction(self, 0);
  GLekindPlay(self, legsInWater(self, 0.3f) ? 0x70DCC231u : 0x02965117u);
}
void fC_e_hunter_playEscapeAnimation(Legs* self, int) {
  setAction(self, 0);
  if (legsInWater(self, 0.3f)) {
    GLekindPlay(self, 0x70DCC231u);
    return;
  }
  GLekindPlay(self, 0x158C1254u);
  // On land the escape also sends trigger 34 with the hunter itself as its object; in water the
  // function has returned before that.
  SL_call(self, slot_basetrigger_doTrigger, static_cast<TXslObject*>(self), 34);
}
void fD_e_hunter_playHitAnimation(Legs* self, r_vector& direction, float) {
  // Replaces whatever the upper body was doing; a burst in progress stops firing because the
  // action is no longer shooting.
  setAction(self, kHunterActionHit);
  const TXekindSide side = GLekindSide(self, direction);
  if (legsInWater(self, 0.3f))
    GLekindPlay(self, GLekindBySide(side, {0x01A82F73u, 0xE1788F4Cu, 0x514C8EB0u, 0xB573390Cu}));
  else
    GLekindPlay(self, GLekindBySide(side, {0x1B541D2Du, 0xF237B818u, 0x6C532DBBu, 0x825D4C97u}));
}
// Deep in water it sinks; a missing fall holds the pose it has.
void fD_e_hunter_playDyingAnimation(Legs* self, r_vector& direction, float) {
  setAction(self, kHunterActionDyingAnim);
  const TXekindSide side = GLekindSide(self, direction);
  // From 1.3 deep the body goes straight to versinken. Between 0.3 and 1.3 it falls as on land,
  // although hits there use the water sequences.
  if (legsInWater(self, 1.3f)) {
    GLekindPlay(self, GLekindBySide(side, {0xD19ABC7Bu, 0x40A71788u, 0xF0931674u, 0xBB7883ADu}));
    enterState(self, "versinken");
    return;
  }
  const uint32_t fall = GLekindBySide(side, {0xC6E4F417u, 0xB1E3C481u, 0x2F875122u, 0x588061B4u});
  float start = 0, end = 0;
  unsigned flags = 0;
  // Looked up first, because standupAndPlay gives no answer about a missing sequence. Without the
  // fall, the ended flag lets whatever waits for it go on.
  if (GLenemyHasFigure(self->model) && GLspr3GetSequence(unsigned(self->model), fall, start, end, flags))
    SL_call(self, slot_e_hunter_standupAndPlay, int(fall));
  else
    self->flags |= kBaseHoldAtEnd | kBaseSequenceEnded;
}
void fB_e_hunter_playNearAttackAnimation(Legs* self) {
  setAction(self, kHunterActionNear);
  if (weaponInHand(self) == 32) {
    GLekindPlay(self, hunterPick({0x09728512u, 0x907BD4A8u, 0xE77CE43Eu, 0x7918719Du, 0xE5E4CD0Eu}));
    return;
  }
  // A random value of exactly 1 would give 3; the remainder turns that into pair 0. The two
  // sequences of a pair play one after the other.
  const int pair = int(GLbaseenemyRand01() * 3.0f) % 3;
  constexpr uint32_t kPairs[3][2] = {
      {0xEA9F32C3u, 0x66E2FEABu}, {0x049153EFu, 0x50335FDAu}, {0x9D980255u, 0xC93A0E60u}};
  SLlocalvec<int32_t> chain;
  chain.push() = int32_t(kPairs[pair][0]);
  chain.push() = int32_t(kPairs[pair][1]);
  SL_call(self, slot_baseenemy_setAnimSequence, chain, 0);
}
void fB_e_hunter_playStandupAnimation(Legs* self) {
  setAction(self, 0);
  GLekindPlay(self, 0xEA5A434Eu);
}
void fB_e_hunter_playKilltargetAnimation(Legs* self) {
  setAction(self, 0);
  GLekindPlay(self, hunterPick({0x6E3AF0F2u, 0xF733A148u}));
}

// Lying still it watches its target; the upper body lies with it until the legs stand up.
void s_e_hunter_lookdead(Legs* self) {
  // The upper body's activate step reads this bit and goes to its own lookdead, so both halves lie
  // down together.
  setAction(self, kHunterActionLying);
  s_baseenemy_lookdead(self);
}
// Getting up, a stand-up is pending: the next sequence of the legs plays it first.
void s1_e_hunter_lookdead(Legs* self) {
  s1_baseenemy_lookdead(self);
  // The base step decides when to get up. If it has just done so, stance 1 leaves a note that
  // standupAndPlay uses up; doWalk stands still until then.
  if (GLenemyInState(self, "standing")) self->stance = 1;
}

float fB_e_hunter_getShootWeaponSpeed(Legs*) { return 17; }

// The near attack hits the target directly with the legs' near damage.
void fB_e_hunter_createShotNear(Legs* self) {
  if (!GLenemyTargetLives(self)) return;
  const float damage = float(SL_call(self, slot_base_getWeaponDamage, 0));
  SL_call(self->target.get(), slot_base_inflictDamage, static_cast<TXslObject*>(self), damage, -1);
}

// Its own upper body's and weapon's shots do not hurt it.
void fC_e_hunter_touchedShot(Legs* self, TXslObject* shot) {
  if (!shot) return;
  const TXslObject* owner =
      GLslcppObjectIsA(shot, "baseshot") ? static_cast<const o_baseshot*>(shot)->owner.get() : nullptr;
  const Oben* oben = obenOf(self);
  // Shots whose owner is the upper body or its weapon are ignored. A shot of another class has no
  // known owner and takes the normal way.
  if (owner && oben && (owner == oben || owner == oben->waffe.get())) return;
  GLekindTouchedShot(self, shot, false, 0);
}

// Every hit sounds and sparks; unless it is going down already it turns on the one who hit it.
void fE_e_hunter_inflictDamage(Legs* self, TXslObject* attacker, float damage, int part) {
  const uint32_t me = SL_handle(self);
  GLekindSound(self, 0x20001056u);
  GLekindSpark(self, kEkindSparkLarge);
  if (GLbaseenemyChance(5)) GLekindGore(self, 0xA000E320u, 1, 3);
  // Sound, spark and gore come before this test, so a body that is already down still shows the
  // hit but takes no damage.
  if (!SL_resolve(me) || GLekindFinal(self, {"dying", "death", "dead", "versinken"})) return;
  // Sent before the damage is dealt and with the current target, which may be empty. The trigger
  // runs other code, hence the handle test after it.
  SL_call(self, slot_basetrigger_doTrigger, self->target.get(), 34);
  if (!SL_resolve(me)) return;
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  // Exactly 0 does not start dying here. The last test is needed because the base damage may
  // already have put it in one of the down states.
  if (!SL_resolve(me) || self->health >= 0 || hunterLying(self)) return;
  // Written before dying starts, so the upper body's next step leaves its attacks and goes to
  // dying.
  setAction(self, kHunterActionDying);
  GLekindStartDying(self, attacker, damage);
}

// It drops what it collected, breaks apart and goes.
void fB_e_hunter_destroyEnemy(Legs* self) {
  const uint32_t me = SL_handle(self);
  SL_call(self, slot_baseenemy_dropStuff);
  // Dropping runs other code that may remove the hunter; position and state must not be touched in
  // that case.
  if (!SL_resolve(me)) return;
  SL_call(self, slot_base_getobj3, int(GLcrc32("dematerializeEnemy")));
  self->position.y -= 0.5f;  // y grows downward
  if (GLenemyReducedGore())
    GLekindExplosion(self, 0xA000FD08u);
  else
    GLekindGore(self, 0xA0002600u, 7, 3);
  if (SL_resolve(me)) enterState(self, "death");
}

// Replaces the base enemy's far shot with nothing: shots come from the weapon object, so the legs
// must not add their own.
void fB_e_hunter_createShotFar(Legs*) {}

// ---- the legs' own walk, think and attack: they move, dodge and kick; the upper body does the shooting

bool hunterTargetLives(const Legs* self) { return GLenemyTargetLives(self); }
bool hunterTargetWithin(const Legs* self, float dist) {
  // A negative distance means no such attack, so nothing is within it. Without this test the
  // square of -1 would pass as a distance of 1.
  if (dist < 0 || !hunterTargetLives(self)) return false;
  const CXvec3 d = GLenemyPos(self->target.get()) - self->position;
  return d.x * d.x + d.y * d.y + d.z * d.z <= dist * dist;
}
bool hunterIsFlyer(const Legs* self) { return self->contentMask == 2; }

// A jump when there is room ahead and the figure has one: it flies by its root motion and the upper body holds still.
bool hunterJump(Legs* self) {
  // Room ahead is tested before a sequence starts, and the flags follow only when it really plays.
  // A refused jump leaves everything as it was.
  if (!SL_call(self, slot_baseenemy_canJump)) return false;
  if (!GLekindPlay(self, kHunterJumps[GLbaseenemyChance(2) ? 0 : 1])) return false;
  // Gravity would pull the hunter out of the arc of the sequence. doWalk switches it on again
  // after the jump has ended.
  self->flags |= kBaseenemyNoGravity;
  setAction(self, kHunterActionJumping);
  return true;
}

// The stand-up first when one is pending (it got up from lying), then the sequence.
void fC_e_hunter_standupAndPlay(Legs* self, int sequence) {
  self->animQueue.clear();
  if (self->stance <= 0) {
    GLekindPlay(self, uint32_t(sequence));
    return;
  }
  // Used up before the chain starts, so one rise from lying gives one stand-up.
  self->stance = 0;
  SLlocalvec<int32_t> chain;
  chain.push() = int32_t(kHunterStandup);
  chain.push() = sequence;
  SL_call(self, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(chain), 2);
}

// Runs unarmed, trots armed (the repulsor its own way), walks when the figure has neither; now and then a jump.
// Its steps sound as every walker's do.
void fC_e_hunter_doWalk(Legs* self, int) {
  // With a stand-up pending no walk may begin, as it would replace the rise.
  if (self->stance != 0) return;
  GLbaseenemyWadingSplash(self);
  // Called every step, but a new walk cycle begins only when the last one is over; the footstep
  // after it therefore sounds once a cycle.
  if (!GLekindAnimationEnded(self)) return;
  GLbaseenemyFootstep(self);
  self->w45 = 1.0f;
  self->flags &= ~kBaseenemyNoGravity;
  if (Oben* oben = obenOf(self)) oben->action &= ~kHunterActionJumping;  // a jump that was playing has ended
  if (GLbaseenemyChance(15) && hunterJump(self)) return;
  const int weapon = weaponInHand(self);
  // GLekindPlay answers false for a sequence the figure lacks, and each line then falls to the
  // next: run, trot, walk.
  if (!weapon && GLekindPlay(self, kHunterRun)) return;
  if (GLekindPlay(self, weapon == 32 ? kHunterTrotRepulsor : kHunterTrot)) return;
  GLekindPlay(self, weapon == 32 ? kHunterWalkRepulsor : kHunterWalk);
}

// Turns the legs toward the goodie they are after at 180 degrees a second; 1 once facing it.
int fB_e_hunter_turnTowardsTarget_goodie(Legs* self) {
  const float heading = GLenemyHeading(self->position, self->goodieGoal);
  self->angles.y = GLenemyTurnTowards(self->angles.y, heading, SL_curdeltatime * 180.0f);
  return std::fabs(GLenemyWrap180(self->angles.y - heading)) < 0.01f ? 1 : 0;
}

// Straight to a goodie for as long as the way there should take; stuck for a second, it jumps and wanders.
void s_e_hunter_directwalk_goodie(Legs* self) {
  const CXvec3 d = self->goodieGoal - self->position;
  // Allows 0.2 s per unit and at least 1 s: 20 units give 4 s, 3 units give 1 s.
  self->goodieDeadline = GLbaseenemyNow() + std::max(1.0f, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.2f);
  self->lastPosition = self->position;
  self->stateTime = 0;
}
void hunterWander(Legs* self, float seconds) {
  // The timer is set before the state is entered; the wander state itself is inherited from the
  // base enemy.
  self->moving = 0;
  self->stateTimer = seconds;
  enterState(self, "wander");
}
void s1_e_hunter_directwalk_goodie(Legs* self) {
  // Time is up, whether or not the goodie was reached. Wandering for a second is the fallback, and
  // the think right after it may choose something better.
  if (GLbaseenemyNow() >= self->goodieDeadline) {
    hunterWander(self, 1);
    SL_call(self, slot_baseenemy_think);
    return;
  }
  SL_call(self, slot_e_hunter_turnTowardsTarget_goodie);
  // Progress is checked once a second against the last marked place. Less than 1 unit counts as
  // stuck: it jumps if the water is at most 0.3 deep, then wanders for 1 to 3 s.
  if (self->stateTime >= 1) {
    const CXvec3 d = self->position - self->lastPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1) {
      if (self->wassertiefe <= 0.3f) hunterJump(self);
      hunterWander(self, 2 * GLbaseenemyRand01() + 1);
      return;
    }
    // A new mark for the next second, so that only recent movement counts and not the whole way so
    // far.
    self->lastPosition = self->position;
    self->stateTime = 0;
  }
  self->moving = 1;
  if (hunterIsFlyer(self))
    SL_call(self, slot_baseenemy_doFly);
  else
    SL_call(self, slot_baseenemy_doMove, 0);
}

// Goodies first (ammunition when the far weapon is dry, health when hurt, weapons mostly), then a dodge; hostile,
// the upper body and the legs' attack think; a follower keeps to its path; standing, it may wander.
void fB_e_hunter_think(Legs* self) {
  const float now = GLbaseenemyNow();
  const Oben* oben = obenOf(self);
  const auto goodie = [&](int kind) { return SL_call(self, slot_baseenemy_navFindPathGoodie, kind) != 0; };
  // The tests stop at the first path found, so the order is the order of need. Asking for a path
  // also sets it up, which is why no further kind is asked after a success.
  if ((oben && (oben->upperFlags & kHunterNoFarAmmo) && goodie(2)) || (self->health < 50 && goodie(0)) ||
      (!GLbaseenemyChance(5) && goodie(1))) {
    self->attackMode = 4;
    enterState(self, "directwalk_goodie");
    return;
  }
  if (GLbaseenemyChance(10) && SL_call(self, slot_baseenemy_getOutOfShotLine)) {
    enterState(self, "playanim");
    return;
  }
  // The player it was angry at is dead, or it turned on someone else: one attacker less for him.
  if (TXslObject* angry = self->angryAt.get();
      angry && (fB_isDEAD(angry) || (self->target.get() && self->target.get() != angry)))
    GLenemyCalm(self);
  // A negative mood means hostile.
  if (self->mood < 0) {
    if (!hunterTargetLives(self)) {
      SL_call(self, slot_baseenemy_checkNextTarget);
      return;
    }
    // On a path it mostly keeps walking and attacks only by chance; without a path it thinks about
    // attacking each time.
    if (self->path.size() == 0 || GLbaseenemyChance(10)) {
      const uint32_t me = SL_handle(self);
      // The upper body goes first. What it does may remove the hunter, so the handle is tested
      // before the legs' own attack is considered.
      if (Oben* o = obenOf(self)) SL_call(o, slot_e_hunter_oben_think);
      if (SL_resolve(me)) SL_call(self, slot_baseenemy_thinkAttack);
    }
    return;
  }
  if (hunterTargetLives(self) && self->path.size() > 0) {
    // With one or two points left it tries to walk straight to the target. If that works, the
    // first point is dropped.
    if (self->path.size() < 3 && SL_call(self, slot_baseenemy_startDirectWalk)) {
      self->path.remove(0);
      return;
    }
    r_vector at = GLenemyR(GLenemyPos(self->target.get()));
    if (GLbaseenemyWalkOnTo(self, at, now)) return;
  }
  if (GLenemyInState(self, "standing") && GLbaseenemyChance(20)) {
    // Wanders for 3 to 5 s.
    hunterWander(self, 2 * GLbaseenemyRand01() + 3);
    self->nextThinkTime = now + GLbaseenemyRand01();
  }
}

bool hunterCannotAttack(const Legs* self) {
  for (const char* s : {"dying", "death", "death_walking", "death_wander", "dead"})
    if (GLenemyInState(self, s)) return true;
  return false;
}

// Turn, dodge, keep its distance, kick, or close in; the legs never shoot.
void fB_e_hunter_thinkAttack(Legs* self) {
  if (hunterCannotAttack(self)) return;
  const float now = GLbaseenemyNow();
  self->attackMode = 0;
  // While walking the legs face their path, so they need not face the target first. Otherwise
  // nothing below happens until the turn is complete.
  if (!GLenemyInState(self, "walking") && !SL_call(self, slot_baseenemy_turnTowardsTarget)) return;
  if (GLbaseenemyChance(3) && SL_call(self, slot_baseenemy_getOutOfShotLine)) {
    enterState(self, "playanim");
    return;
  }
  // Too close: it looks for a way to a place at least the larger of far and throw distance away,
  // and walks it for 4 s before thinking again.
  if (GLbaseenemyChance(15) && hunterTargetWithin(self, self->nearDist) &&
      SL_call(self, slot_baseenemy_navFindPathMinDist, std::max(self->farDist, self->throwDist))) {
    self->attackMode = 4;
    self->nextThinkTime = now + 4;
    enterState(self, "walking");
    return;
  }
  // The kick is tested before closing in, so a target in reach is hit rather than walked up to.
  if (SL_call(self, slot_baseenemy_canKickPlayer)) {
    self->attackMode = 2;
    self->kickGate = 0;  // the first kick test after a near attack fails and re-arms
    enterState(self, "playanim");
    SL_call(self, slot_baseenemy_playNearAttackAnimation);
    return;
  }
  // Out of near reach: with fewer than five path points left a direct walk is tried, otherwise a
  // path is searched. It thinks again after 2 s, since the target may have moved.
  if (hunterTargetLives(self) && !hunterTargetWithin(self, self->nearDist)) {
    if (self->path.size() < 5 && SL_call(self, slot_baseenemy_startDirectWalk)) return;
    r_vector at = GLenemyR(GLenemyPos(self->target.get()));
    if (SL_call(self, slot_baseenemy_navFindPath, at, 1)) {
      self->attackMode = 5;
      self->nextThinkTime = now + 2;
      enterState(self, "walking");
      return;
    }
  }
  // Reached when nothing else was possible; a short wander of 1 to 3 s gets it away from a dead
  // spot.
  if (GLbaseenemyChance(20)) {
    self->nextThinkTime = now + GLbaseenemyRand01();
    hunterWander(self, 2 * GLbaseenemyRand01() + 1);
  }
}

}  // namespace

float GLhunterWeaponPause(int weapon) {
  switch (weapon) {
    case 1:
    case 8:
      return 1.0f;
    case 2:
    case 4:
      return 0.5f;
    case 12:
      return 1.3f;
    // The launcher gets no pause here: what holds it back is the single shot allowed before each
    // reload.
    default:
      return 0;
  }
}

uint32_t GLhunterWeaponModel(int weapon) {
  const TXhunterWeaponRow* row = hunterRow(weapon);
  return row ? row->model : 0;
}

void fE_addWeapon(int type, int value, int kind, TXslObject* hunter) {
  // Anything but a hunter is ignored, so a wrong or empty object does no harm.
  if (!hunter || !GLslcppObjectIsA(hunter, "e_hunter")) return;
  Oben* oben = obenOf(static_cast<Legs*>(hunter));
  if (!oben) return;
  oben->weaponKind = kind;
  struct Plain {
    int weapon;
    int32_t Oben::*ammo;
  };
  constexpr Plain kPlain[] = {
      {1, &Oben::ammoA}, {2, &Oben::ammoB}, {4, &Oben::ammoA}, {8, &Oben::ammoB}, {12, &Oben::ammoC}};
  // Takes away ownership only: the weapon in hand, its model and the ammunition stay as they are.
  if (type == 0) {
    oben->ownedWeapons = 0;
    return;
  }
  if (type >= 1 && type <= 5) {
    // Types 1 to 5 map to weapons 1, 2, 4, 8 and 12, so type 5 gives weapon 12 with ammoC.
    const Plain& p = kPlain[type - 1];
    oben->ownedWeapons |= GLhunterWeaponBit(p.weapon);
    // Set, not added, unlike a pickup. Because weapons 1 and 4 share ammoA, giving both leaves the
    // value of the later call.
    oben->*p.ammo = value;
    oben->weapon = p.weapon;
  } else if (type == 6) {
    oben->ownedWeapons |= 0x10;
    // A kind outside 1 to 4 still gives the launcher but stores no ammunition, which keeps the
    // index inside the array.
    if (kind >= 1 && kind <= 4) oben->launcherAmmo[kind - 1] = value;
    oben->weapon = 16;
  } else if (type == 7) {
    oben->ownedWeapons |= 0x20;
    oben->weapon = 32;
  } else {
    return;
  }
  // Kept equal to the weapon, so a change already under way does not bring back the earlier choice
  // when it ends. The model is then created from the new number, without a draw sequence.
  oben->nextWeapon = oben->weapon;
  SL_call(oben, slot_e_hunter_oben_erstelleWaffe);
}

void SLregisterHunter() {
  if (GLslcppClassFind(GLcrc32("e_hunter"))) return;
  SLregisterBaseenemy();
  // Upper body and weapon are built on baseanim, so it has to exist before them; the test avoids
  // registering it twice.
  if (!GLslcppClassFind(GLcrc32("baseanim"))) SLregisterBaseanim();
  // Weapon and upper body are registered ahead of the legs, whose construction creates an upper
  // body straight away. createShotFar sits in two slots, so a call through the baseanim slot for
  // the current shot fires the same way.
  SLclass<Waffe, o_baseanim>("e_hunter_waffe", 3)
      .init<&fE_e_hunter_waffe__666init>()
      .exit<&fB_e_hunter_waffe__666exit>()
      .method<&fB_e_hunter_waffe_createShotFar>(slot_baseanim_createCurrentShot)
      .method<&fD_e_hunter_waffe_animate>(slot_base_animate)
      .method<&fD_e_hunter_waffe_debug>(SLslot<void(int, TXslString&)>{kHwDebug})
      .method<&fC_e_hunter_waffe_getShotPosition>(SLslot<void(r_vector&)>{kHwGetShotPosition})
      .method<&fD_e_hunter_waffe_getTargetAngle>(SLslot<void(r_vector&, r_vector&)>{kHwGetTargetAngle})
      .method<&fB_e_hunter_waffe_canThrowAtPlayer>(slot_e_hunter_waffe_canThrowAtPlayer)
      .method<&fB_e_hunter_waffe_createShotFar>(slot_e_hunter_waffe_createShotFar)
      .method<&fC_e_hunter_waffe_setAnim>(SLslot<int(uint32_t)>{kHwSetAnim})
      .method<&fB_e_hunter_waffe_genugAmmo>(slot_e_hunter_waffe_genugAmmo)
      .method<&fB_e_hunter_waffe_erzeugeSchuss>(slot_e_hunter_waffe_erzeugeSchuss)
      .method<&fB_e_hunter_waffe_waffeNachladen>(slot_e_hunter_waffe_waffeNachladen)
      .state<nullptr, &s1_e_hunter_waffe_start>("start")
      .state<&s_e_hunter_waffe_repulsor_aufladen, &s1_e_hunter_waffe_repulsor_aufladen>("repulsor_aufladen")
      .state<&s_e_hunter_waffe_repulsor_treffer, &s1_e_hunter_waffe_repulsor_treffer>("repulsor_treffer")
      .fields(&Waffe::owner)
      .slots(kHunterWaffeSlots + 2)
      .add();
  // States given nullptr have no entry step and only run each step. The names must match those
  // passed to enterState, which finds a state by the checksum of its name.
  SLclass<Oben, o_baseanim>("e_hunter_oben", 3)
      .init<&fE_e_hunter_oben__666init>()
      .exit<&fB_e_hunter_oben__666exit>()
      .method<&fB_e_hunter_oben_erstelleWaffe>(slot_e_hunter_oben_erstelleWaffe)
      .method<&fD_e_hunter_oben_debug>(SLslot<void(int, TXslString&)>{kHoDebug})
      .method<&fB_e_hunter_oben_getShootWeaponSpeed>(slot_e_hunter_oben_getShootWeaponSpeed)
      .method<&fC_e_hunter_oben_canSeeBase>(SLslot<int(TXslObject*)>{kHoCanSeeBase})
      .method<&fB_e_hunter_oben_canSeePlayerOrDrone>(SLslot<TXslObject*()>{kHoCanSeePlayerOrDrone})
      .method<&fB_e_hunter_oben_turnTowardsTarget>(slot_e_hunter_oben_turnTowardsTarget)
      .method<&fB_e_hunter_oben_canKickPlayer>(slot_e_hunter_oben_canKickPlayer)
      .method<&fB_e_hunter_oben_canShootPlayer>(slot_e_hunter_oben_canShootPlayer)
      .method<&fC_e_hunter_oben_setAnim>(SLslot<int(uint32_t)>{kHoSetAnim})
      .method<&fC_e_hunter_oben_setAnimSequence>(SLslot<void(SLvec<int32_t>&)>{kHoSetAnimSequence})
      .method<&fB_e_hunter_oben_doFollowAnimation>(SLslot<int()>{kHoDoFollowAnimation})
      .method<&fC_e_hunter_oben_isInAnim>(SLslot<int(int)>{kHoIsInAnim})
      .method<&fB_e_hunter_oben_playWegsteckenAnim>(SLslot<void()>{kHoPlayWegsteckenAnim})
      .method<&fB_e_hunter_oben_playZiehenAnim>(SLslot<void()>{kHoPlayZiehenAnim})
      .method<&fB_e_hunter_oben_playNearAttackAnimation>(slot_e_hunter_oben_playNearAttackAnimation)
      .method<&fB_e_hunter_oben_playFarAttackAnimation>(slot_e_hunter_oben_playFarAttackAnimation)
      .method<&fB_e_hunter_oben_createShotNear>(SLslot<void()>{kHoCreateShotNear})
      .method<&fB_e_hunter_oben_waffeWeit>(slot_e_hunter_oben_waffeWeit)
      .method<&fB_e_hunter_oben_waffeMittel>(slot_e_hunter_oben_waffeMittel)
      .method<&fB_e_hunter_oben_waffeNah>(slot_e_hunter_oben_waffeNah)
      .method<&fB_e_hunter_oben_testWeapon>(slot_e_hunter_oben_testWeapon)
      .method<&fB_e_hunter_oben_check_waffe>(slot_e_hunter_oben_check_waffe)
      .method<&fB_e_hunter_oben_WaffeNachladen>(slot_e_hunter_oben_WaffeNachladen)
      .method<&fB_e_hunter_oben_waffeVerstecken>(slot_e_hunter_oben_waffeVerstecken)
      .method<&fB_e_hunter_oben_think>(slot_e_hunter_oben_think)
      .state<nullptr, &s1_e_hunter_oben_start>("start")
      .state<nullptr, &s1_e_hunter_oben_deactivated>("deactivated")
      .state<nullptr, &s1_e_hunter_oben_activate>("activate")
      .state<&s_e_hunter_oben_change_weapon, &s1_e_hunter_oben_change_weapon>("change_weapon")
      .state<&s_e_hunter_oben_change_weapon2, &s1_e_hunter_oben_change_weapon2>("change_weapon2")
      .state<&s_e_hunter_oben_hidden_weapon, &s1_e_hunter_oben_hidden_weapon>("hidden_weapon")
      .state<nullptr, &s1_e_hunter_oben_dying>("dying")
      .state<nullptr, &s1_e_hunter_oben_lookdead>("lookdead")
      .fields(&Oben::owner, &Oben::followAnims, &Oben::waffe)
      .slots(kHunterObenSlots + 7)
      .add();
  // Only lookdead and directwalk_goodie have their own steps here. Other states the legs enter,
  // such as walking, wander and playanim, come from the base enemy.
  SLclass<Legs, o_baseenemy>("e_hunter", 3)
      .init<&fE_e_hunter__666init>()
      .exit<&fB_e_hunter__666exit>()
      .method<&fC_e_hunter_touchedObject>(slot_base_touchedObject)
      .method<&fB_e_hunter_createShotFar>(slot_baseenemy_createShotFar)
      .method<&fC_e_hunter_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_hunter_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e_hunter_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .method<&fB_e_hunter_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_e_hunter_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_hunter_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fC_e_hunter_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fD_e_hunter_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_hunter_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fB_e_hunter_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_hunter_playStandupAnimation>(slot_baseenemy_playStandupAnimation)
      .method<&fB_e_hunter_playKilltargetAnimation>(slot_baseenemy_playKilltargetAnimation)
      .method<&fB_e_hunter_createShotNear>(slot_baseenemy_createShotNear)
      .method<&fC_e_hunter_doWalk>(slot_baseenemy_doWalk)
      .method<&fB_e_hunter_think>(slot_baseenemy_think)
      .method<&fB_e_hunter_thinkAttack>(slot_baseenemy_thinkAttack)
      .method<&fC_e_hunter_standupAndPlay>(slot_e_hunter_standupAndPlay)
      .method<&fB_e_hunter_turnTowardsTarget_goodie>(slot_e_hunter_turnTowardsTarget_goodie)
      .state<&s_e_hunter_lookdead, &s1_e_hunter_lookdead>("lookdead")
      .state<&s_e_hunter_directwalk_goodie, &s1_e_hunter_directwalk_goodie>("directwalk_goodie")
      .fields(&Legs::oben)
      .slots(kHunterLegsSlots + 1)
      .add();
  SL_addfunction<&fE_addWeapon>();
}
