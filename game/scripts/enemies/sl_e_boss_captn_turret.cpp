// `e_boss_captn_turret`: the two-barrelled turret on the captain's vehicle. It is the turret of the levels run over
// a mount: every sight, turn and shot is measured from the vehicle's mount point and turned by the captain's
// angles, and the target it reads and writes is the captain's. It has no level values and no mount positions.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_e_boss.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/natives/sl_func.h"
#include "game/physics/trace.h"
#include "model/xspr3_anim.h"
#include "sound/xsound_a3d.h"

namespace captn_turret {

using T = o_e_boss_captn_turret;

// Runs a turret that takes its place, frame and target from its owner. Its state steps copy the
// mount point into its position, and sight, aim and muzzles are measured from there. Deactivated
// looks for a target and triggers the turret itself; standing calls think, which finds a target or
// attacks; an attack enters playanim, and the shot frames of its sequence reach createShotFar
// through animate. The joints vars[0] and vars[1], head and gun in radians, link the turning to
// the view direction and the muzzles. A state step that finds no owner removes the turret.
constexpr float kJointFactor = 0.017453f;  // degrees to the joints' radians
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
constexpr uint32_t kShotModel = 0xA000FC22u;
constexpr uint32_t kCannonDebris = 0xA000E115u, kDebris = 0xA000E112u, kDebrisPiece = 0xA0002300u;
constexpr uint32_t kCannonSound = 0x2000100Bu, kBlastSprite = 0xA000FD08u, kBlastSound = 0x20001006u;
constexpr uint32_t kCannonPartBit = 0x10;
constexpr int kCannonCount = 3;
constexpr uint32_t kMountKind = 2, kMountKey = 1;  // the vehicle's mount marker

const uint32_t kAll = GLcrc32("schuss_alle"), kLeft = GLcrc32("schuss_links"), kRight = GLcrc32("schuss_rechts");

// Dividing by 32767 makes both ends reachable: 0 gives 0 and 32767 gives 1.
float rand01() { return float(GLrandom() % 32768) / 32767.0f; }
bool inState(const TXslObject* o, const char* s) { return o->stateCrc == GLcrc32(s); }
void setState(TXslObject* o, const char* s) { SL_stateset(o, GLcrc32(s)); }

// A positive angle takes (0, 0, 1) toward (0, -1, 0), which agrees with the pitch taken as
// atan2(-y, z) in turnTowardsTarget.
CXvec3 aboutX(const CXvec3& v, float deg) {
  const float a = deg * kDegToRad, c = std::cos(a), s = std::sin(a);
  return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}
// A positive angle turns +z toward +x: (0, 0, 1) by 90 degrees gives (1, 0, 0). Headings taken as
// atan2(x, z) rely on this direction.
CXvec3 aboutY(const CXvec3& v, float deg) {
  const float a = deg * kDegToRad, c = std::cos(a), s = std::sin(a);
  return {c * v.x + s * v.z, v.y, c * v.z - s * v.x};
}
CXvec3 aboutZ(const CXvec3& v, float deg) {
  const float a = deg * kDegToRad, c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// The owner as the enemy whose target the turret shares; null when gone.
o_baseenemy* ownerOf(const T* self) {
  TXslObject* o = self->owner.get();
  return o && GLslcppObjectIsA(o, "baseenemy") ? static_cast<o_baseenemy*>(o) : nullptr;
}
// This reads the captain's target, not the turret's own target field, so a change made by either
// is seen by the other at once.
TXslObject* targetOf(const T* self) {
  const o_baseenemy* o = ownerOf(self);
  return o ? o->target.get() : nullptr;
}
bool targetLives(const T* self) {
  TXslObject* t = targetOf(self);
  return t && !fB_isDEAD(t);
}
// Writing a target here retargets the captain too. Without an owner the call has no effect.
void setTarget(T* self, TXslObject* target) {
  if (o_baseenemy* o = ownerOf(self)) o->target = target;
}
// With the owner gone the last position followed stands in for the mount.
CXvec3 mountOf(const T* self) {
  const o_baseenemy* o = ownerOf(self);
  return o ? GLcaptnMountPoint(o) : self->position;
}
CXvec3 ownerAngles(const T* self) {
  const o_baseenemy* o = ownerOf(self);
  return o ? o->angles : CXvec3{0, 0, 0};
}
// The owner has its vehicle (its first carried object).
bool hasVehicle(const T* self) {
  const o_baseenemy* o = ownerOf(self);
  return o && o->objects[0].get();
}
// A missing owner counts as falling, and testing that first keeps the state checks off a null
// pointer.
bool ownerFalling(const T* self) {
  o_baseenemy* o = ownerOf(self);
  return !o || inState(o, "dying") || inState(o, "dead") || inState(o, "death") || fB_isDEAD(o);
}

float& joint(T* self, int i) { return self->vars[SL_index(i, self->vars.size())].value; }
float headAngle(const T* self) { return self->vars.size() > 0 ? self->vars[0].value : 0.0f; }

// A direction of the head's frame in the world: the head's yaw, then the owner's angles z, x, y.
CXvec3 headToWorld(const T* self, const CXvec3& v) {
  const CXvec3 a = ownerAngles(self);
  return aboutY(aboutX(aboutZ(aboutY(v, headAngle(self) * kRadToDeg), a.z), a.x), a.y);
}

// Keeps the turret where it is seen: on the mount (it has no grid entry to move).
void followMount(T* self) {
  if (ownerOf(self)) self->position = mountOf(self);
}

// ---------------------------------------------------------------- construction

T* fE_e_boss_captn_turret__666init(T* self, r_vector& origin, int model) {
  fE_person__666init(self, model, origin, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  CXvec3 min{0, 0, 0}, max{0, 0, 0};
  if (model != 0) GLspr3GetSize(unsigned(model), 0, min, max);
  // The sum comes down to min.y: bounds of -2 and 0 give -1 - 1 = -2. With model 0 both bounds
  // stay zero and so does the eye.
  self->augen = {0, (min.y + max.y) * 0.5f - (max.y - min.y) * 0.5f, 0};
  self->farDist = 1.0f;
  self->percentValue = 1.0f;
  // These two sight limits only hold until GLcaptnTurretSetValues replaces them. canSeeBase
  // compares them with parts of a product of unit vectors, which cannot reach 40 or 50, so with
  // them nothing is seen.
  self->viewHorCos = 40.0f;
  self->viewVertCos = 50.0f;
  self->activateDist = 30.0f;
  self->armourClass = 1;
  self->health = 100;
  self->weaponDamage = 10;
  self->rotateSpeed = 0.3f;
  self->burstLeft = self->burstCount;
  self->weaponSpeed = 35;
  // The list is emptied so that the head lands at index 0 and the gun at index 1; turning, view
  // direction and the start state address the joints by these places.
  self->vars.clear();
  self->vars.push() = {int32_t(kTurretHeadJoint), 0.0f};
  self->vars.push() = {int32_t(kTurretGunJoint), 0.0f};
  self->flags = (self->flags | 0x52u) & ~0x8000u;
  return self;
}

void fB_e_boss_captn_turret__666exit(T* self) {
  self->owner = nullptr;
  self->target = nullptr;
  self->primaryTargets.clear();
}

int fC_e_boss_captn_turret_getWeaponDamage(T* self, int kind) {
  return kind >= 0 && kind <= 2 ? self->weaponDamage : 0;
}
float fB_e_boss_captn_turret_getShootWeaponSpeed(T* self) { return float(self->weaponSpeed); }

int fC_e_boss_captn_turret_setAnim(T* self, uint32_t id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  // An id the model lacks returns 0 with the running sequence untouched.
  if (!GLspr3GetSequence(unsigned(self->model), id, start, end, flags)) return 0;
  GLwordFloat(self, 19) = start;
  GLwordFloat(self, 20) = end;
  // Word 18 is the time within the sequence that muzzle reads; words 19 and 20 hold its bounds.
  GLwordFloat(self, 18) = start;
  // A flag left over from the previous sequence would make playanim believe the new one had
  // already ended.
  self->flags &= ~kBaseSequenceEnded;
  if (flags & 1)
    self->flags &= ~kBaseHoldAtEnd;
  else
    self->flags |= kBaseHoldAtEnd;
  self->currentAnim = int32_t(id);
  return 1;
}

// ---------------------------------------------------------------- sight and targets

int fC_e_boss_captn_turret_canSeeBase(T* self, TXslObject* object) {
  if (!object || !hasVehicle(self)) return 0;
  const CXvec3 eye = mountOf(self);
  CXvec3 d = GLenemyPos(object) - eye;
  const float length = std::sqrt(d * d);
  // An object exactly on the mount keeps a zero direction instead of a division by 0; its product
  // of 0 then fails the vehicle's horizontal limit of 0.5.
  if (length > 0) d /= length;
  const CXvec3 f = headToWorld(self, {0, 0, 1});
  // Each test takes two of the three terms of the product with the view direction. Looking along
  // (0, 0, 1), a direction of (0.6, 0, 0.8) gives 0.8 in both and passes the vehicle's limits of
  // 0.5 and 0; (1, 0, 0) gives 0 and fails the first.
  if (d.x * f.x + d.z * f.z < self->viewHorCos) return 0;
  if (d.y * f.y + d.z * f.z < self->viewVertCos) return 0;
  return GLenemyLevelLine(eye, GLenemyPos(object)) >= 1.0f;
}

TXslObject* fB_e_boss_captn_turret_canSeePlayerOrDrone(T* self) {
  // The player is tried first and so wins when both are in view. A hit also stores the object as
  // the shared target, which checkNextTarget builds on.
  for (TXslObject* who : {GLenemyPlayer(), GLenemyDrone()}) {
    if (who && SL_call(self, slot_e_boss_captn_turret_canSeeBase, who)) {
      setTarget(self, who);
      return who;
    }
  }
  return nullptr;
}

int fB_e_boss_captn_turret_setNextPrimaryTarget(T* self) {
  // A current target is required, not replaced from nothing: checkNextTarget gets here right after
  // the sight test has stored one. The entry is taken off the list, so it serves once.
  if (!targetOf(self) || self->primaryTargets.size() == 0) return 0;
  setTarget(self, self->primaryTargets[0].get());
  self->primaryTargets.remove(0);
  return 1;
}

void fB_e_boss_captn_turret_checkNextTarget(T* self) {
  if (targetOf(self) || (self->turretFlags & 1)) return;
  TXslObject* seen = SL_call(self, slot_e_boss_captn_turret_canSeePlayerOrDrone);
  if (!seen) return;
  const uint32_t me = SL_handle(self);
  // With an empty list the sight targets are triggered instead, and bit 0 then closes this method
  // at its first line, so they are not triggered again while it is set.
  if (!SL_call(self, slot_e_boss_captn_turret_setNextPrimaryTarget)) {
    self->turretFlags |= 1;
    fC_execTrigger(seen, self->sightTargets, self);
    return;
  }
  // If it was the player that was seen, the player replaces the listed target just taken; after a
  // sighting of the drone the listed one stays.
  if (SL_resolve(me) && GLslcppObjectIsA(seen, "player")) setTarget(self, seen);
}

// ---------------------------------------------------------------- turning and shooting

int fB_e_boss_captn_turret_turnTowardsTarget(T* self) {
  // Nothing to turn to counts as turned, as with the captain.
  if (!ownerOf(self) || !targetLives(self)) return 1;
  const CXvec3 d = GLenemyPos(targetOf(self)) - mountOf(self);
  const float heading = std::atan2(d.x, d.z) * kRadToDeg;
  // The head joint is relative to the owner, so the owner's yaw comes off: a heading of 90 with
  // the captain at 30 leaves 60 degrees, 1.047 in the joint's radians.
  const float yaw = (heading - ownerAngles(self).y) * kJointFactor;
  // Turning by the negative heading puts the target straight ahead, so r.z is its level distance.
  // A target 3 away with y at -3 gives atan2(3, 3), 45 degrees or 0.785, before the clamp to the
  // gun's range.
  const CXvec3 r = aboutY(d, -heading);
  const float pitch = std::clamp(std::atan2(-r.y, r.z) * kRadToDeg * kJointFactor, kTurretPitchMin, kTurretPitchMax);
  const float step = self->rotateSpeed * SL_curdeltatime;
  // Both joints are turned before the results are joined. With the calls written inside the
  // condition, the gun would stand still until the head had finished.
  const bool a = GLturretTurnJoint(joint(self, 0), yaw, step);
  const bool b = GLturretTurnJoint(joint(self, 1), pitch, step);
  return a && b;
}

int fB_e_boss_captn_turret_canShootPlayer(T* self) {
  // A negative farDist marks the turret whose cannon was shot off in inflictDamage.
  if (self->farDist < 0 || !targetLives(self)) return 0;
  const CXvec3 from = mountOf(self);
  const CXvec3 d = GLenemyPos(targetOf(self)) - from;
  const float length = std::sqrt(d * d);
  // farDist is the nearest distance it fires at, not the furthest: with the vehicle's value of 1,
  // a target 0.5 away is refused and one 40 away is let through.
  if (length < self->farDist) return 0;
  if (length > 0 && headToWorld(self, {0, 0, 1}) * (d / length) < kEnemyFacing) return 0;
  // The clearance runs from the mount to the target, past the captain that carries the turret.
  tsl_base* hit = nullptr;
  unsigned part = 0;
  const float fraction = f_traceline_objects(from, d, ownerOf(self), &hit, &part);
  // Only another base enemy in the way holds the fire. A hit on the target itself, or on an object
  // of another kind, leaves the shot allowed.
  if (fraction < 1.0f && hit && hit != targetOf(self) && GLslcppObjectIsA(hit, "baseenemy")) return 0;
  return 1;
}

void fD_e_boss_captn_turret_getTargetAngle(T* self, r_vector& from, r_vector& out) {
  // The result is written on this path too, so callers get zero angles instead of what they passed
  // in.
  if (!targetLives(self)) {
    out = {0, 0, 0};
    return;
  }
  out = GLturretAimAngles(self, static_cast<o_base*>(targetOf(self)), from,
                          float(SL_call(self, slot_e_boss_captn_turret_getShootWeaponSpeed)));
}

float fC_e_boss_captn_turret_getTargetAngleX(T* self, r_vector& from) {
  r_vector out{0, 0, 0};
  SL_call(self, slot_e_boss_captn_turret_getTargetAngle, from, out);
  return out.x;
}

void fB_e_boss_captn_turret_Attack(T* self) {
  if (inState(self, "death")) return;
  // The order carries the work: the turn moves the joints on every call, and the firing rate is
  // asked about only once the turret is aimed and its line is free.
  if (!SL_call(self, slot_e_boss_captn_turret_turnTowardsTarget) ||
      !SL_call(self, slot_e_boss_captn_turret_canShootPlayer) || !GLturretMayFire(self, GLfuncLevelTime())) {
    self->firing = 0;
    return;
  }
  // animate lets shot frames through only while this is 1, so it is set before the sequence
  // starts; a refused attack sets it back to 0.
  self->firing = 1;
  setState(self, "playanim");
  SL_call(self, slot_e_boss_captn_turret_playFarAttackAnimation);
}

void fB_e_boss_captn_turret_think(T* self) {
  // The target is tested twice on purpose of order: one found by the first line is attacked in the
  // same call.
  if (!targetLives(self)) SL_call(self, slot_e_boss_captn_turret_checkNextTarget);
  if (targetLives(self)) SL_call(self, slot_e_boss_captn_turret_Attack);
}

void fD_e_boss_captn_turret_animate(T* self, float from, float to) {
  if (self->firing != 1) return;
  // Shots are counted over the stretch of time just played, so a long frame that passes two marks
  // fires twice. The handle is resolved before each, since a shot can end with the turret gone.
  const int n = GLspr3CountShots(unsigned(self->model), from, to);
  const uint32_t me = SL_handle(self);
  for (int i = 0; i < n && SL_resolve(me); ++i) SL_call(self, slot_e_boss_captn_turret_createShotFar);
}

void fB_e_boss_captn_turret_playFarAttackAnimation(T* self) {
  const uint32_t choice[] = {kAll, kLeft, kRight};
  SL_call(self, slot_baseanim_setAnim, choice[GLrandom() % 3]);
}

// A muzzle: check point `point` of the turret at its animation time and joints, turned by the owner's yaw, on
// the mount.
CXvec3 muzzle(const T* self, unsigned point) {
  CXmatTransform3 t;
  t.init(CXmat4::_I, nullptr);
  CXvec3 offset{0, 0, 0};
  // The joint list is handed over in place, so its entries must keep the layout of TXspr3Var.
  GLspr3CalcCheck(unsigned(self->model), GLwordFloat(const_cast<T*>(self), 18), t, 1, &point, &offset,
                  int(self->vars.size()), reinterpret_cast<const TXspr3Var*>(self->vars.data()));
  return mountOf(self) + aboutY(offset, ownerAngles(self).y);
}

void fB_e_boss_captn_turret_createShotFar(T* self) {
  const uint32_t id = uint32_t(self->currentAnim);
  unsigned points[2];
  int n = 0;
  // The sequence picks the barrels: kAll fills points 0 and 1 for two shots, kLeft only 0, kRight
  // only 1. Any other sequence leaves n at 0 and fires nothing.
  if (id == kAll || id == kLeft) points[n++] = 0;
  if (id == kAll || id == kRight) points[n++] = 1;
  const uint32_t me = SL_handle(self);
  for (int i = 0; i < n && SL_resolve(me); ++i) {
    // Each barrel is aimed from its own muzzle, so the angles are worked out anew inside the loop.
    r_vector at = GLenemyR(muzzle(self, points[i]));
    r_vector angles{0, 0, 0};
    SL_call(self, slot_e_boss_captn_turret_getTargetAngle, at, angles);
    SL_newByName<r_vector&, r_vector&, TXslObject*, int>("shot_bishop_gelb", at, angles, static_cast<TXslObject*>(self),
                                                         int(kShotModel));
  }
}

// ---------------------------------------------------------------- damage and destruction

void fC_e_boss_captn_turret_touchedShot(T* self, TXslObject* shot) {
  if (!shot || !GLslcppObjectIsA(shot, "baseshot")) return;
  // Only a quelm_shot can tell its damage for an armour class. Other shots count as 0 but still go
  // on to inflictDamage, where their owner can become the target.
  const float damage =
      GLslcppObjectIsA(shot, "quelm_shot") ? float(SL_call(shot, slot_quelm_shot_get_damage, self->armourClass)) : 0.0f;
  SL_call(self, slot_base_inflictDamage, static_cast<o_baseshot*>(shot)->owner.get(), damage, 0);
}

void fE_e_boss_captn_turret_inflictDamage(T* self, TXslObject* attacker, float damage, int kind) {
  if (inState(self, "death")) return;
  // Being hit gives the captain a target as well, but does not replace one it already has.
  if (attacker && !targetOf(self)) setTarget(self, attacker);
  self->health -= damage;
  // It holds out below zero: from 100, four hits of 35 leave -40, which still stands, and the
  // fifth destroys it.
  if (self->health < -40) {
    self->health = -6000;
    SL_call(self, slot_e_boss_captn_turret_destroyEnemy);
    return;
  }
  // The counter moves only for part 4 and only while it is not negative, because the tests stop at
  // the first that holds. Counting from 0, three hits return here and the fourth takes the cannon
  // off.
  if (kind != 4 || self->cannonHits < 0 || ++self->cannonHits <= 3) return;
  const uint32_t me = SL_handle(self);
  SL_call(self, slot_e_boss_captn_turret_goreeffects_verletzung, int(kCannonDebris), 1, 4);
  if (SL_resolve(me))
    SL_call(self, slot_e_boss_captn_turret_goreeffects_verletzung, int(kDebrisPiece), kCannonCount, 4);
  if (!SL_resolve(me)) return;
  GLsoundPlay(kCannonSound, self->position, CXvec3{0, 0, 0}, 5.0f, 150.0f, 0, 0, false);
  // A negative count closes the counter above and tells destroyEnemy that the cannon is already
  // gone.
  self->cannonHits = -100;
  self->w40 |= int32_t(kCannonPartBit);  // the drawing's hide mask: group 4, the cannon, is gone
  // From here canShootPlayer refuses, and doTrigger passes over mode 22.
  self->farDist = -1;
}

void fB_e_boss_captn_turret_destroyEnemy(T* self) {
  // Blast and debris are placed from the turret's position, so it is brought to the mount first.
  followMount(self);
  self->position.y += 0.3f;
  r_vector at = GLenemyR(self->position);
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, int(kBlastSprite), int(kBlastSound),
                                                               30.0f, 15.0f, nullptr);
  // Without its cannon the turret breaks into 3 of the single pieces, otherwise into 4 of the full
  // debris.
  const bool cannonOff = self->cannonHits < 0;
  r_vector angles = GLenemyR(self->angles);
  if (auto* crumble = SL_getfunction<void(int, r_vector&, r_vector&, int)>(std::string_view("dematerializeObject")))
    crumble(int(cannonOff ? kDebrisPiece : kDebris), at, angles, cannonOff ? 3 : 4);
  SL_die(self);
}

void fD_e_boss_captn_turret_getStumpfPosition(T* self, r_vector& out, int) { out = GLenemyR(mountOf(self)); }

void fE_e_boss_captn_turret_goreeffects_verletzung(T* self, int model, int count, int part) {
  if (count < 1) return;
  r_vector at{0, 0, 0};
  SL_call(self, slot_e_boss_captn_turret_getStumpfPosition, at, part);
  GLturretDebris(self, model, count, at);
}

// ---------------------------------------------------------------- orders and states

void fD_e_boss_captn_turret_doTrigger(T* self, TXslObject* activator, int mode) {
  // Both modes wake the turret, and only from start or deactivated; 37 is the one its own lookout
  // sends. Bit 1 of turretFlags keeps the activation targets from being triggered again when it
  // falls asleep and wakes later.
  if (mode == 0 || mode == 37) {
    if (!inState(self, "start") && !inState(self, "deactivated")) return;
    setState(self, "standing");
    if (self->turretFlags & 2) return;
    self->turretFlags |= 2;
    fC_execTrigger(nullptr, self->activationTargets, self);
    return;
  }
  if (mode == 22 && self->farDist >= 0) {
    // The activator is taken only when no living target exists. The turret then goes to
    // deactivated, where its own sight has to confirm a target before it stands.
    if (!targetLives(self)) setTarget(self, activator);
    if (targetLives(self)) setState(self, "deactivated");
  }
}

// Without its owner the turret goes at once; true when it went.
bool orphaned(T* self) {
  if (ownerOf(self)) return false;
  SL_die(self);
  return true;
}

void s1_e_boss_captn_turret_start(T* self) {
  if (orphaned(self)) return;
  if (self->mount != 0)
    self->flags |= 0x42;
  else
    self->flags &= ~2u;
  // The starting angle is in degrees and the joint in radians: 90 becomes about 1.571.
  if (self->vars.size() > 0) self->vars[0].value = self->angle * kJointFactor;
  self->angles = {0, 0, 0};
  followMount(self);
  setState(self, "deactivated");
}

// Entering at 2 against the limit of 3 leaves 1 to run before the first look. A look that finds
// nothing restarts between 0 and 1, so later ones wait between 2 and 3, and turrets do not all
// look at once.
void s_e_boss_captn_turret_deactivated(T* self) { self->stateTime = 2.0f; }
void s1_e_boss_captn_turret_deactivated(T* self) {
  if (orphaned(self)) return;
  followMount(self);
  if (self->stateTime <= 3) return;
  if (SL_call(self, slot_e_boss_captn_turret_canSeePlayerOrDrone)) {
    // Waking goes through the trigger slot, so it takes the same path as an order from outside,
    // activation targets included.
    SL_call(self, slot_basetrigger_doTrigger, static_cast<TXslObject*>(self), 37);
    return;
  }
  self->stateTime = rand01();
}

void s1_e_boss_captn_turret_standing(T* self) {
  if (orphaned(self)) return;
  followMount(self);
  // A captain that is dying or dead silences the turret before it can think again.
  if (ownerFalling(self)) {
    setState(self, "deactivated");
    return;
  }
  if (self->flags & kBaseSequenceEnded) {
    // Start and current time are both set to the end, which pins the finished sequence to its last
    // frame.
    GLwordFloat(self, 19) = GLwordFloat(self, 20);
    GLwordFloat(self, 18) = GLwordFloat(self, 20);
  }
  const uint32_t me = SL_handle(self);
  SL_call(self, slot_e_boss_captn_turret_think);
  // Thinking may have removed the turret or found a new target, so both are checked before it goes
  // back to looking out.
  if (SL_resolve(me) && !targetLives(self)) setState(self, "deactivated");
}
// Entering the state runs a full step, so the first thought does not wait for the next one.
void s_e_boss_captn_turret_standing(T* self) { s1_e_boss_captn_turret_standing(self); }

void s1_e_boss_captn_turret_playanim(T* self) {
  if (orphaned(self)) return;
  followMount(self);
  // While the sequence runs the turret only follows its mount; it neither turns nor picks a target
  // until the end, then thinks at once.
  if (!(self->flags & kBaseSequenceEnded)) return;
  setState(self, "standing");
  SL_call(self, slot_e_boss_captn_turret_think);
}
void s_e_boss_captn_turret_playanim(T* self) { s1_e_boss_captn_turret_playanim(self); }

void s1_e_boss_captn_turret_death(T* self) { SL_die(self); }

// This uses the same limit as inflictDamage, and the two must change together: between 0 and -40
// the turret still counts as alive.
bool captnTurretDead(const TXslObject* o) { return static_cast<const T*>(o)->health < -40; }

}  // namespace captn_turret

CXvec3 GLcaptnMountPoint(const TXslObject* ownerObject) {
  // The fallbacks go in steps: no usable owner gives the world's origin, and an owner without a
  // carried object that has a model gives its own position.
  if (!ownerObject || !GLslcppObjectIsA(ownerObject, "base")) return {0, 0, 0};
  const auto* owner = static_cast<const o_base*>(ownerObject);
  const TXslObject* carried = owner->objects[0].get();
  if (!carried || !GLslcppObjectIsA(carried, "base") || static_cast<const o_base*>(carried)->model == 0)
    return owner->position;
  const auto* vehicle = static_cast<const o_base*>(carried);
  CXmat4 m = CXmat4::_I;
  GLspr3GetMatrix(unsigned(vehicle->model), GLwordFloat(const_cast<o_base*>(vehicle), 18), m,
                  int(captn_turret::kMountKind), int(captn_turret::kMountKey));
  // Applying the matrix to the zero vector leaves just its translation, which is the marker's
  // offset in the vehicle's model.
  const CXvec3 offset = m * CXvec3{0, 0, 0};
  const CXvec3 a = owner->angles;
  // The offset is turned and placed by the owner, not by the vehicle's own position, since the
  // vehicle is made far off at kBossCarriedAt.
  return owner->position + captn_turret::aboutY(captn_turret::aboutX(captn_turret::aboutZ(offset, a.z), a.x), a.y);
}

int32_t GLbossCarriedModel(uint32_t id) {
  if (GLbitGetType(id, 0, nullptr, nullptr)) return int32_t(id);
  // The set lives across calls, so each missing id is logged once however many bosses ask for it.
  // The 0 returned is what the turret's constructor tests before it reads a model's size.
  static std::set<uint32_t> logged;
  if (logged.insert(id).second) D_safelog("boss: Modell #%08x fehlt\n", id);
  return 0;
}

TXcaptnTurretValues GLcaptnTurretDefaults() {
  // The values are matched by position, so they must keep the order of the struct's members. The
  // third, 0.5, is the horizontal sight limit, the cosine of 60 degrees; the 0, 1, 0 after the
  // health mean no interval, bursts of one and no pause.
  return {1.0f, 1.0f, 0.5f, 0.0f, 30.0f, 1, 100.0f, 0, 1, 0, 0.0f, 0.0f, 10, 10, 0.4f};
}

void GLcaptnTurretSetValues(o_e_boss_captn_turret* t, const TXcaptnTurretValues& v) {
  t->farDist = v.farDist;
  t->percentValue = v.percentValue;
  t->viewHorCos = v.viewHorCos;
  t->viewVertCos = v.viewVertCos;
  t->activateDist = v.activateDist;
  t->armourClass = v.armourClass;
  t->health = v.health;
  t->shotInterval = v.shotInterval;
  t->burstCount = v.burstCount;
  t->burstPause = v.burstPause;
  t->aimError = v.aimError;
  t->angle = v.angle;
  t->weaponSpeed = v.weaponSpeed;
  t->weaponDamage = v.weaponDamage;
  t->rotateSpeed = v.rotateSpeed;
}

void SLregisterCaptnTurret() {
  using namespace captn_turret;
  // The early return also guards the rule added at the end, which would otherwise be added again
  // with each call.
  if (GLslcppClassFind(GLcrc32("e_boss_captn_turret"))) return;
  SLregisterPerson();
  SLclass<T, o_person>("e_boss_captn_turret", 3)
      .init<&fE_e_boss_captn_turret__666init>()
      .exit<&fB_e_boss_captn_turret__666exit>()
      .method<&fC_e_boss_captn_turret_getWeaponDamage>(slot_base_getWeaponDamage)
      .method<&fD_e_boss_captn_turret_animate>(slot_base_animate)
      .method<&fE_e_boss_captn_turret_inflictDamage>(slot_base_inflictDamage)
      .method<&fD_e_boss_captn_turret_doTrigger>(slot_basetrigger_doTrigger)
      .method<&fC_e_boss_captn_turret_setAnim>(slot_baseanim_setAnim)
      .method<&fC_e_boss_captn_turret_touchedShot>(slot_base_touchedShot)
      // Its own slots, in order.
      .method<&fB_e_boss_captn_turret_turnTowardsTarget>(slot_e_boss_captn_turret_turnTowardsTarget)
      .method<&fB_e_boss_captn_turret_canShootPlayer>(slot_e_boss_captn_turret_canShootPlayer)
      .method<&fC_e_boss_captn_turret_canSeeBase>(slot_e_boss_captn_turret_canSeeBase)
      .method<&fB_e_boss_captn_turret_canSeePlayerOrDrone>(slot_e_boss_captn_turret_canSeePlayerOrDrone)
      .method<&fB_e_boss_captn_turret_setNextPrimaryTarget>(slot_e_boss_captn_turret_setNextPrimaryTarget)
      .method<&fB_e_boss_captn_turret_checkNextTarget>(slot_e_boss_captn_turret_checkNextTarget)
      .method<&fD_e_boss_captn_turret_getTargetAngle>(slot_e_boss_captn_turret_getTargetAngle)
      .method<&fC_e_boss_captn_turret_getTargetAngleX>(slot_e_boss_captn_turret_getTargetAngleX)
      .method<&fB_e_boss_captn_turret_Attack>(slot_e_boss_captn_turret_Attack)
      .method<&fB_e_boss_captn_turret_think>(slot_e_boss_captn_turret_think)
      .method<&fD_e_boss_captn_turret_getStumpfPosition>(slot_e_boss_captn_turret_getStumpfPosition)
      .method<&fE_e_boss_captn_turret_goreeffects_verletzung>(slot_e_boss_captn_turret_goreeffects_verletzung)
      .method<&fB_e_boss_captn_turret_getShootWeaponSpeed>(slot_e_boss_captn_turret_getShootWeaponSpeed)
      .method<&fB_e_boss_captn_turret_playFarAttackAnimation>(slot_e_boss_captn_turret_playFarAttackAnimation)
      .method<&fB_e_boss_captn_turret_createShotFar>(slot_e_boss_captn_turret_createShotFar)
      .method<&fB_e_boss_captn_turret_destroyEnemy>(slot_e_boss_captn_turret_destroyEnemy)
      .state<&s1_e_boss_captn_turret_start, &s1_e_boss_captn_turret_start>("start")
      .state<&s_e_boss_captn_turret_deactivated, &s1_e_boss_captn_turret_deactivated>("deactivated")
      .state<&s_e_boss_captn_turret_standing, &s1_e_boss_captn_turret_standing>("standing")
      .state<&s_e_boss_captn_turret_playanim, &s1_e_boss_captn_turret_playanim>("playanim")
      .state<nullptr, &s1_e_boss_captn_turret_death>("death")
      .fields(&T::target, &T::primaryTargets, &T::spare1, &T::activationTargets, &T::sightTargets, &T::spare2,
              &T::owner)
      .slots(kCaptnTurretSlots)
      .add();
  GLisDeadAddRule("e_boss_captn_turret", &captnTurretDead);
}
