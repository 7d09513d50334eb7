// The turrets: `base_turret` (its record, the loader of its level values, sight, turning, the shooting test, the
// fire-rhythm, damage and destruction, states) and the three kinds with one, two and three barrels.
#include "game/scripts/enemies/sl_base_turret.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/natives/sl_func.h"
#include "game/physics/trace.h"
#include "model/xspr3_anim.h"
#include "sound/xsound_a3d.h"

namespace sl_base_turret {
namespace {

using T = o_base_turret;

// A turret lives in a small set of states. The loader function fills its record from level values,
// the start state applies the mount, and the deactivated state looks around now and then until it
// sees the player or the drone. Standing then thinks: it picks a target, turns the two joints,
// tests the shot and starts a firing sequence, whose shot marks make the animate method create the
// shots. The base class leaves the sequence and the shot empty, and the three kinds fill them in
// from one table. Damage can break off the cannon, which ends the shooting, or destroy the whole
// turret.
constexpr float kTurretDegToRad = 0.017453f;  // the joints' own factor
constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
// Radians. The pitch comes from atan2 and stays within about 3.14 either way, so in practice the
// lower limit is the one that cuts.
constexpr float kPitchMin = -0.844f, kPitchMax = 3.882f;
constexpr uint32_t kMotionBlocked = 0x20000;
constexpr uint32_t kFixedFlags = 0x42;
constexpr uint32_t kCannonPartBit = 0x10;
constexpr int kDebrisPiece = int(0xA0002300u);

float now() { return GLfuncLevelTime(); }
bool targetLives(const T* self) { return self->target.get() && !fB_isDEAD(self->target.get()); }
CXvec3 targetPos(const T* self) { return GLenemyPos(self->target.get()); }
bool inState(const TXslObject* o, const char* s) { return o->stateCrc == GLcrc32(s); }
void setState(TXslObject* o, const char* s) { SL_stateset(o, GLcrc32(s)); }
// Both ends can occur, since the remainder runs from 0 to 32767.
float rand01() { return float(GLrandom() % 32768) / 32767.0f; }

// Rotations by degrees about one axis.
CXvec3 aboutX(const CXvec3& v, float deg) {
  // At 90 degrees forward {0, 0, 1} becomes {0, -1, 0}.
  const float a = deg * kDegToRad, c = std::cos(a), s = std::sin(a);
  return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}
// At 90 degrees forward {0, 0, 1} becomes {1, 0, 0}, so a positive head angle turns toward +x.
CXvec3 aboutY(const CXvec3& v, float deg) {
  const float a = deg * kDegToRad, c = std::cos(a), s = std::sin(a);
  return {c * v.x + s * v.z, v.y, c * v.z - s * v.x};
}
CXvec3 aboutZ(const CXvec3& v, float deg) {
  const float a = deg * kDegToRad, c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}
// A direction in the head's frame taken to the world: the mount's rotations z, x, y.
CXvec3 mountToWorld(const T* self, const CXvec3& v) {
  return aboutY(aboutX(aboutZ(v, self->angles.z), self->angles.x), self->angles.y);
}

// Joint 0 is the head's yaw and joint 1 the gun's pitch, both in radians, in the order the kinds'
// init pushes them.
float& joint(T* self, int i) { return self->vars[SL_index(i, self->vars.size())].value; }

// A point of the figure in the world: its check point at the animation time with the joints' angles, else (no
// figure or no such point) the person's eye point, turned by the mount. A ceiling or wall turret looks and fires from
// below or beside its mount, not from inside the ceiling or wall it hangs on.
CXvec3 figurePoint(const T* self, unsigned point) {
  CXvec3 offset = self->augen;
  // Word 18 is the current animation time; setAnim keeps the sequence's start in word 19 and its
  // end in word 20.
  const float time = GLwordFloat(const_cast<T*>(self), 18);
  if (GLenemyHasFigure(self->model) && GLspr3DoesCheckExist(unsigned(self->model), time, point)) {
    CXmatTransform3 t;
    t.init(CXmat4::_I, nullptr);
    // The joints are passed along, so a muzzle moves with the head and gun. The transform is the
    // identity because the mount is applied afterwards, to the fallback offset as well.
    GLspr3CalcCheck(unsigned(self->model), time, t, 1, &point, &offset, int(self->vars.size()),
                    reinterpret_cast<const TXspr3Var*>(self->vars.data()));
  }
  return self->position + mountToWorld(self, offset);
}

// The eye: check point 0, the first muzzle.
CXvec3 eyePoint(const T* self) { return figurePoint(self, 0); }

// ---------------------------------------------------------------- construction

T* fE_base_turret__666init(T* self, r_vector& origin, int model) {
  fE_person__666init(self, model, origin, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  CXvec3 min{0, 0, 0}, max{0, 0, 0};
  if (GLenemyHasFigure(model)) GLspr3GetSize(unsigned(model), 0, min, max);
  // Half the height below the middle is the figure's lowest y: from -1 to 3 this is 1 - 2 = -1.
  // Without a figure it is 0.
  self->augen = {0, (min.y + max.y) * 0.5f - (max.y - min.y) * 0.5f, 0};
  self->farDist = 1.0f;
  self->percentValue = 1.0f;
  // canSeeBase compares these with products of at most 1, so the turret sees nobody until the
  // loader function has put cosines here.
  self->viewHorCos = 40.0f;
  self->viewVertCos = 50.0f;
  self->activateDist = 30.0f;
  self->armourClass = 1;
  self->health = 100;
  self->weaponSpeed = 35;
  self->weaponDamage = 10;
  self->rotateSpeed = 0.3f;
  self->flags &= ~0x8000u;
  return self;
}

T* fE_turret_kind__666init(T* self, r_vector& origin, int model) {
  fE_base_turret__666init(self, origin, model);
  self->burstLeft = self->burstCount;
  self->weaponSpeed = 35;
  // Whatever the person's init left is dropped, because sight, turning and the start state address
  // the joints by index: head 0, gun 1.
  self->vars.clear();
  self->vars.push() = {int32_t(kTurretHeadJoint), 0.0f};
  self->vars.push() = {int32_t(kTurretGunJoint), 0.0f};
  return self;
}

void fB_base_turret__666exit(T* self) {
  self->target = nullptr;
  self->primaryTargets.clear();
}

void fD_base_turret_debug(T*, int level, TXslString& text) { GLenemyDebug(level, SL_strview(&text).c_str()); }

int fC_base_turret_getWeaponDamage(T* self, int kind) { return kind >= 0 && kind <= 2 ? self->weaponDamage : 0; }
float fB_base_turret_getShootWeaponSpeed(T*) { return 35.0f; }
// The speed comes from the level here, and the aiming asks for it through the slot, so a kind
// leads its target by its own shot speed.
float fB_turret_kind_getShootWeaponSpeed(T* self) { return float(self->weaponSpeed); }

int fC_base_turret_setAnim(T* self, uint32_t id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  // A missing figure or sequence leaves the running sequence and currentAnim as they were.
  if (!GLenemyHasFigure(self->model) || !GLspr3GetSequence(unsigned(self->model), id, start, end, flags)) return 0;
  GLwordFloat(self, 19) = start;
  GLwordFloat(self, 20) = end;
  GLwordFloat(self, 18) = start;
  // A flag left over from the last sequence would make the playanim state leave at once.
  self->flags &= ~kBaseSequenceEnded;
  if (flags & 1)
    self->flags &= ~kBaseHoldAtEnd;
  else
    self->flags |= kBaseHoldAtEnd;
  // muzzlesOf reads this later to tell which barrels the sequence fires.
  self->currentAnim = int32_t(id);
  return 1;
}

// ---------------------------------------------------------------- sight and targets

int fC_base_turret_canSeeBase(T* self, TXslObject* object) {
  if (!object) return 0;
  const CXvec3 eye = eyePoint(self);
  CXvec3 d = GLenemyPos(object) - eye;
  const float length = std::sqrt(d * d);
  // An object practically at the eye is not normalised, which keeps the division away from lengths
  // near 0.
  if ((std::fabs(d.x) >= 0.001f || std::fabs(d.y) >= 0.001f || std::fabs(d.z) >= 0.001f) && length > 0) d /= length;
  const float head = self->vars.size() > 0 ? self->vars[0].value : 0.0f;
  // The head's yaw is in radians and aboutY takes degrees. The gun's pitch is left out, so the
  // field of view follows the head alone.
  const CXvec3 f = mountToWorld(self, aboutY({0, 0, 1}, head * 57.29578f));
  // The share is not normalised again, so height counts too: with forward {0, 0, 1} a direction
  // {0, 0.8, 0.6} gives 0.6, which passes a limit of -0.5 but not one of 0.7.
  if (d.x * f.x + d.z * f.z < self->viewHorCos) return 0;
  if (d.y * f.y + d.z * f.z < self->viewVertCos) return 0;
  return GLenemyLevelLine(eye, GLenemyPos(object)) >= 1.0f;
}

// The player is tried before the drone, so he wins when both are in sight. A hit also sets the
// target; a miss leaves it alone.
TXslObject* fB_base_turret_canSeePlayerOrDrone(T* self) {
  if (TXslObject* p = GLenemyPlayer(); p && SL_call(self, slot_base_turret_canSeeBase, p)) {
    self->target = p;
    return p;
  }
  if (TXslObject* d = GLenemyDrone(); d && SL_call(self, slot_base_turret_canSeeBase, d)) {
    self->target = d;
    return d;
  }
  return nullptr;
}

// Takes the front entry off the queue, so each primary target is handed out once.
int fB_base_turret_setNextPrimaryTarget(T* self) {
  if (self->primaryTargets.size() == 0) return 0;
  self->target = self->primaryTargets[0].get();
  self->primaryTargets.remove(0);
  return 1;
}

void fB_base_turret_checkNextTarget(T* self) {
  if (self->target.get() || (self->turretFlags & 1)) return;
  TXslObject* seen = SL_call(self, slot_base_turret_canSeePlayerOrDrone);
  if (!seen) return;
  const uint32_t me = SL_handle(self);
  // The sight test has already made the seen object the target. A queued primary target now
  // replaces it, but a seen player takes the place back further down; a seen drone does not. With
  // an empty queue the sight triggers run instead.
  if (!SL_call(self, slot_base_turret_setNextPrimaryTarget)) {
    // Set before the triggers run, so a trigger that leads back here finds the flag and does
    // nothing. The flag also makes this a one-time event.
    self->turretFlags |= 1;
    fC_execTrigger(seen, self->sightTargets, self);
    return;
  }
  // The slot call may have ended the turret, so the handle is resolved before the record is
  // touched again.
  if (SL_resolve(me) && GLslcppObjectIsA(seen, "player")) self->target = seen;
}

// ---------------------------------------------------------------- turning and shooting

// The direction to the target with the mount undone, for the yaw and pitch goals of the joints.
void jointGoals(T* self, const CXvec3& to, float& yaw, float& pitch) {
  CXvec3 d = to;
  const int m = self->mount;
  // The ceiling's half turn is its own inverse, so the same rotation takes the direction back.
  if (m == 1) d = aboutX(d, self->angles.x);
  // These mounts turn 180 about z and then 90 or 270 about x. That pair applied twice gives the
  // identity, so the mount's own order also undoes it.
  if (m == 2 || m == 3) d = aboutX(aboutZ(d, self->angles.z), self->angles.x);
  // A quarter turn is not its own inverse: applied again it leaves x and y negated. The sign
  // changes for side mounts below make up for this, so dropping either half would mirror the aim.
  if (m == 4 || m == 5) d = aboutZ(d, self->angles.z);
  const bool side = m == 4 || m == 5;
  if (m < 0 || m > 5)
    yaw = 0;
  else
    yaw = std::atan2(side ? -d.x : d.x, d.z) * 57.29578f;
  // Turning the yaw out puts the target into the plane of y and z, where its height alone gives
  // the pitch. On the floor {10, 0, 10} gives a yaw of 45 degrees, about 0.785; {0, 10, 5} gives a
  // pitch of -63 degrees, about -1.107, cut to -0.844.
  const CXvec3 r = aboutY(d, side ? yaw : -yaw);
  pitch = side ? std::atan2(r.y, r.z) * 57.29578f : std::atan2(-r.y, r.z) * 57.29578f;
  yaw *= kTurretDegToRad;
  pitch = std::clamp(pitch * kTurretDegToRad, kPitchMin, kPitchMax);
}

// One joint toward its goal the shorter way round by at most `step`; true once there.
bool turnJoint(float& angle, float goal, float step) {
  // The remainder lies within half a turn either way: from 3.0 to -3.0 the plain difference is -6,
  // the remainder about 0.283, so the joint goes up across pi. It also copes with angles that have
  // grown past a full turn.
  float diff = std::remainder(goal - angle, 2 * std::numbers::pi_v<float>);
  if (std::fabs(diff) <= step) {
    angle = goal;
    return true;
  }
  angle += diff > 0 ? step : -step;
  return false;
}

int fB_base_turret_turnTowardsTarget(T* self) {
  // No live target counts as aligned; callers have to test the target themselves.
  if (!targetLives(self)) return 1;
  float yaw = 0, pitch = 0;
  jointGoals(self, targetPos(self) - self->position, yaw, pitch);
  const float step = self->rotateSpeed * SL_curdeltatime;
  // Two separate statements, so that both joints turn in the same step; joining the calls with &&
  // would hold the gun still until the head is there.
  const bool a = turnJoint(joint(self, 0), yaw, step);
  const bool b = turnJoint(joint(self, 1), pitch, step);
  return a && b;
}

CXvec3 gunDirection(const T* self) {
  const float head = self->vars.size() > 0 ? self->vars[0].value : 0.0f;
  CXvec3 f = aboutY({0, 0, 1}, head * 57.29578f);
  const int m = self->mount;
  if (m == 1) f = aboutX(f, self->angles.x);
  if (m == 2 || m == 3) f = aboutX(aboutZ(f, self->angles.z), self->angles.x);
  if (m == 4 || m == 5) f = aboutZ(f, self->angles.z);
  return f;
}

int fB_base_turret_canShootPlayer(T* self) {
  // A negative farDist marks a turret whose cannon is gone.
  if (self->farDist < 0 || !targetLives(self)) return 0;
  TXslObject* t = self->target.get();
  if (GLslcppObjectIsA(t, "person") && static_cast<o_person*>(t)->wassertiefe > 0.6f) return 0;
  const CXvec3 d = targetPos(self) - self->position;
  const float length = std::sqrt(d * d);
  // farDist works as a minimum: at 2, a target 1.5 away is not shot at.
  if (length < self->farDist) return 0;
  if (length > 0 && gunDirection(self) * (d / length) < kEnemyFacing) return 0;
  tsl_base* hit = nullptr;
  unsigned part = 0;
  // The trace runs parallel to the line to the target but 1.8 lower. Another enemy in the way
  // forbids the shot; walls and other objects do not.
  const CXvec3 from = self->position + CXvec3{0, -1.8f, 0};
  const float fraction = f_traceline_objects(from, d, self, &hit, &part);
  if (fraction < 1.0f && hit && GLslcppObjectIsA(hit, "baseenemy")) return 0;
  return 1;
}

void fD_base_turret_getTargetAngle(T* self, r_vector& from, r_vector& out) {
  // Without a live target the angles are zero, so a shot created then flies along the world's zero
  // angles.
  if (!targetLives(self)) {
    out = {0, 0, 0};
    return;
  }
  out = GLturretAimAngles(self, static_cast<o_base*>(self->target.get()), from,
                          float(SL_call(self, slot_base_turret_getShootWeaponSpeed)));
}

float fC_base_turret_getTargetAngleX(T* self, r_vector& from) {
  r_vector out{0, 0, 0};
  SL_call(self, slot_base_turret_getTargetAngle, from, out);
  return out.x;
}

void fB_base_turret_Attack(T* self) {
  if (inState(self, "death")) return;
  // While the joints still turn, firing stays 0, and animate creates no shots.
  if (!SL_call(self, slot_base_turret_turnTowardsTarget)) {
    self->firing = 0;
    return;
  }
  // The order matters: GLturretMayFire uses up a shot of the burst or restarts the interval when
  // it agrees, so it may be asked only once everything else allows the shot.
  if (!SL_call(self, slot_base_turret_canShootPlayer) || !GLturretMayFire(self, now())) {
    self->firing = 0;
    return;
  }
  self->firing = 1;
  setState(self, "playanim");
  SL_call(self, slot_base_turret_playFarAttackAnimation);
}

void fD_base_turret_animate(T* self, float from, float to) {
  if (self->firing < 1) return;
  // Counts the shot marks passed between the two animation times, so a long frame that covers two
  // marks fires twice.
  const int n = GLenemyHasFigure(self->model) ? GLspr3CountShots(unsigned(self->model), from, to) : 0;
  if (self->firing != 1) return;
  const uint32_t me = SL_handle(self);
  // Creating a shot runs other scripts, so the turret is resolved again before each further one.
  for (int i = 0; i < n && SL_resolve(me); ++i) SL_call(self, slot_base_turret_createShotFar);
}

void fB_base_turret_nothing(T*) {}

void fB_base_turret_think(T* self) {
  // The second test is made afresh, so a target found here is attacked in the same step.
  if (!targetLives(self)) SL_call(self, slot_base_turret_checkNextTarget);
  if (targetLives(self)) SL_call(self, slot_base_turret_Attack);
}

// ---------------------------------------------------------------- damage and destruction

void fE_base_turret_inflictDamage(T* self, TXslObject* attacker, float damage, int) {
  if (attacker && !self->target.get()) self->target = attacker;
  self->health -= damage;
  // Destruction comes below -40, not at 0: with 100 health, 140 damage leaves exactly -40 and the
  // turret stands. turretDead uses the same limit, and the two must agree.
  if (self->health < -40) {
    self->health = -6000;
    SL_call(self, slot_base_turret_destroyEnemy);
  }
}

void fB_base_turret_destroyEnemy(T* self) {
  SL_call(self, slot_base_getobj3, int(GLcrc32("dematerializeEnemy")));
  setState(self, "death");
}

// Where the pieces of a broken part fly from: the origin of the figure's first part of mesh group `part` as drawn now
// (the head's and gun's joints turned); the turret's origin for a figure without such a part.
void fD_base_turret_getStumpfPosition(T* self, r_vector& out, int part) {
  CXvec3 at = self->position;
  GLtraceMeshGroupOrigin(self, part, at);
  out = GLenemyR(at);
}

void fE_base_turret_goreeffects_verletzung(T* self, int model, int count, int part) {
  if (count < 1) return;
  r_vector at{0, 0, 0};
  SL_call(self, slot_base_turret_getStumpfPosition, at, part);
  GLturretDebris(self, model, count, at);
}

}  // namespace
}  // namespace sl_base_turret

void GLturretDebris(o_base_turret* self, int model, int count, r_vector& at) {
  using namespace sl_base_turret;
  // One angle for the whole call, 51.5 degrees for four pieces; it turns the random directions
  // about y.
  const float w = 206.0f / float(count) * kDegToRad, c = std::cos(w), s = std::sin(w);
  for (int i = 0; i < count; ++i) {
    // The pieces are consecutive models, so model + count - 1 must still belong to the set.
    TXslObject* piece = SL_newByName<int, r_vector&>("broeselshot2", model + i, at);
    if (!piece || !GLslcppObjectIsA(piece, "baseshot")) continue;
    auto* b = static_cast<o_baseshot*>(piece);
    b->angles = self->angles;
    GLwordVec(b, 27) = {0.3f, 0.3f, 0.3f};
    // Sideways -4 to 4, and from 0 to 10 downward.
    const float x = 8 * rand01() - 4, y = -10 * rand01(), z = 8 * rand01() - 4;
    GLshotVelocity(b) = {c * x + s * z, y, c * z - s * x};
  }
}

bool GLturretTurnJoint(float& angle, float goal, float step) {
  using namespace sl_base_turret;
  return turnJoint(angle, goal, step);
}

namespace sl_base_turret {
namespace {

// ---------------------------------------------------------------- the kinds

struct TXturretKind {
  const char* className;
  int barrels;
  uint32_t shotModel;
  uint32_t cannonDebris;
  int cannonCount;
  uint32_t debris;
};
// registerKind<N> indexes this table, and kindOf finds the entry again by class name. The count in
// the middle is for the common debris pieces; the two debris models belong to the kind.
constexpr TXturretKind kKinds[] = {
    {"e_turret1", 1, 0xA000FC1Fu, 0xA000E105u, 2, 0xA000E102u},
    {"e_turret2", 2, 0xA000FC22u, 0xA000E115u, 3, 0xA000E112u},
    {"e_turret3", 3, 0xA000FC23u, 0xA000E125u, 4, 0xA000E122u},
};
const TXturretKind& kindOf(const T* self) {
  for (const TXturretKind& k : kKinds)
    if (GLslcppObjectIsA(self, k.className)) return k;
  // An object of none of the three classes is treated as the first kind.
  return kKinds[0];
}

const uint32_t kAll = GLcrc32("schuss_alle"), kLeft = GLcrc32("schuss_links"), kRight = GLcrc32("schuss_rechts"),
               kMiddle = GLcrc32("schuss_mitte"), kOne = GLcrc32("schuss");

void fB_turret_kind_playFarAttackAnimation(T* self) {
  const int barrels = kindOf(self).barrels;
  uint32_t id = kOne;
  if (barrels == 2) {
    const uint32_t choice[] = {kAll, kLeft, kRight};
    // All barrels, or either single one, with about the same chance.
    id = choice[GLrandom() % 3];
  } else if (barrels == 3) {
    const uint32_t choice[] = {kAll, kLeft, kMiddle, kRight};
    id = choice[GLrandom() % 4];
  }
  SL_call(self, slot_baseanim_setAnim, id);
}

// The muzzles the started sequence fires, in order.
int muzzlesOf(const T* self, int out[3]) {
  const int barrels = kindOf(self).barrels;
  const uint32_t id = uint32_t(self->currentAnim);
  if (barrels == 1) return id == kOne ? (out[0] = 0, 1) : 0;
  if (id == kAll) {
    for (int i = 0; i < barrels; ++i) out[i] = i;
    return barrels;
  }
  if (id == kLeft) return out[0] = 0, 1;
  // The right barrel is the last one: muzzle 1 of two, muzzle 2 of three.
  if (id == kRight) return out[0] = barrels - 1, 1;
  if (id == kMiddle && barrels == 3) return out[0] = 1, 1;
  return 0;
}

void fB_turret_kind_createShotFar(T* self) {
  int muzzles[3];
  const int n = muzzlesOf(self, muzzles);
  const TXturretKind& k = kindOf(self);
  const uint32_t me = SL_handle(self);
  for (int i = 0; i < n && SL_resolve(me); ++i) {
    r_vector at = GLenemyR(figurePoint(self, unsigned(muzzles[i])));
    r_vector angles{0, 0, 0};
    // Aimed anew from each muzzle, so the paths of a salvo meet at the target instead of running
    // side by side.
    SL_call(self, slot_base_turret_getTargetAngle, at, angles);
    SL_newByName<r_vector&, r_vector&, TXslObject*, int>("shot_bishop_gelb", at, angles, static_cast<TXslObject*>(self),
                                                         int(k.shotModel));
  }
}

void fC_turret_kind_touchedShot(T* self, TXslObject* shot) {
  if (!shot || !GLslcppObjectIsA(shot, "baseshot")) return;
  // Other shots do 0 damage but still go through inflictDamage, where their owner can become the
  // target of a turret that has none.
  const float damage =
      GLslcppObjectIsA(shot, "quelm_shot") ? float(SL_call(shot, slot_quelm_shot_get_damage, self->armourClass)) : 0.0f;
  SL_call(self, slot_base_inflictDamage, static_cast<o_baseshot*>(shot)->owner.get(), damage, 0);
}

void fE_turret_kind_inflictDamage(T* self, TXslObject* attacker, float damage, int kind) {
  if (inState(self, "death")) return;
  // The base method can destroy the turret, so the handle is checked before the cannon's hits are
  // counted.
  const uint32_t me = SL_handle(self);
  fE_base_turret_inflictDamage(self, attacker, damage, kind);
  if (!SL_resolve(me) || kind != 4 || self->cannonHits < 0) return;
  // Three hits of kind 4 are only counted; the fourth breaks the cannon off.
  if (++self->cannonHits <= 3) return;
  const TXturretKind& k = kindOf(self);
  SL_call(self, slot_base_turret_goreeffects_verletzung, int(k.cannonDebris), 1, 4);
  SL_call(self, slot_base_turret_goreeffects_verletzung, kDebrisPiece, k.cannonCount, 4);
  GLsoundPlay(0x2000100Bu, self->position, CXvec3{0, 0, 0}, 5.0f, 150.0f, 0, 0, false);
  // Negative means gone: later hits return early above, and destroyEnemy picks its pieces by it.
  self->cannonHits = -100;
  self->w40 |= int32_t(kCannonPartBit);  // the drawing's hide mask: group 4, the cannon, is gone
  // Stops canShootPlayer and makes doTrigger ignore order 22, while the head still turns after its
  // target.
  self->farDist = -1;
}

void fB_turret_kind_destroyEnemy(T* self) {
  self->position.y += 0.3f;
  r_vector at = GLenemyR(self->position);
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, int(0xA000FD08u), 0x20001006, 30.0f,
                                                               15.0f, nullptr);
  const TXturretKind& k = kindOf(self);
  const bool cannonOff = self->cannonHits < 0;
  r_vector angles = GLenemyR(self->angles);
  // The effects register it as (model, position, angles, pieces); asked for by another signature it is not found.
  if (auto* dematerialize =
          SL_getfunction<void(int, r_vector&, r_vector&, int)>(std::string_view("dematerializeObject")))
    dematerialize(cannonOff ? kDebrisPiece : int(k.debris), at, angles, cannonOff ? k.cannonCount : 4);
  setState(self, "death");
}

// ---------------------------------------------------------------- orders and states

void fD_base_turret_doTrigger(T* self, TXslObject* activator, int mode) {
  if (mode == 0 || mode == 37) {
    // Orders 0 and 37 wake a waiting turret and are ignored once it stands or fires.
    if (!inState(self, "start") && !inState(self, "deactivated")) return;
    setState(self, "standing");
    if (self->turretFlags & 2) return;
    // Marked before the triggers run, so the activation targets fire once, however often the
    // turret falls back to deactivated and wakes again.
    self->turretFlags |= 2;
    fC_execTrigger(nullptr, self->activationTargets, self);
    return;
  }
  if (mode == 22 && self->farDist >= 0) {
    // A live target is kept; otherwise the activator takes its place. If that gives no live target
    // either, the state stays as it is.
    if (!targetLives(self)) self->target = activator;
    if (targetLives(self)) setState(self, "deactivated");
  }
}

void s_base_turret_start(T* self) {
  if (self->mount != 0)
    self->flags |= kFixedFlags;
  else
    self->flags &= ~2u;
}
void s1_base_turret_start(T* self) {
  if (self->vars.size() > 0) self->vars[0].value = self->angle * kTurretDegToRad;
  struct Mount {
    CXvec3 angles, shift;
  };
  // Indexed by mount: floor, ceiling, then the four walls. Mount 1 turns the figure upside down
  // and moves it 2 down. jointGoals relies on exactly these angles, so a changed entry needs a
  // matching change there.
  static constexpr Mount kMounts[] = {{{0, 0, 0}, {0, 0, 0}},     {{180, 0, 0}, {0, -2, 0}}, {{90, 0, 180}, {0, 0, -1}},
                                      {{270, 0, 180}, {0, 0, 1}}, {{0, 0, 90}, {-1, 0, 0}},  {{0, 0, 270}, {1, 0, 0}}};
  if (self->mount >= 0 && self->mount <= 5) {
    self->angles = kMounts[self->mount].angles;
    self->position += kMounts[self->mount].shift;
    if (self->mount != 0) self->flags |= 0x40;
  }
  // Leaving at once also keeps the shift above from being added again in the next step.
  setState(self, "deactivated");
}

// Starting at 2 leaves half of the wait of 4 before the first look.
void s_base_turret_deactivated(T* self) { self->stateTime = 2.0f; }
void s1_base_turret_deactivated(T* self) {
  if (self->stateTime <= 4) return;
  if (self->mount == 0 && (self->flags & kMotionBlocked)) self->flags |= kFixedFlags;
  if (SL_call(self, slot_base_turret_canSeePlayerOrDrone)) {
    // The turret gives itself the waking order, so sight and an outside trigger take the same
    // path, activation targets included.
    SL_call(self, slot_basetrigger_doTrigger, static_cast<TXslObject*>(self), 37);
    return;
  }
  // Random, so that turrets which started together do not go on looking in the same frame.
  self->stateTime = rand01();
}

// Pulling start and time to the end leaves the figure on its last frame.
void holdEndedSequence(T* self) {
  if (!(self->flags & kBaseSequenceEnded)) return;
  GLwordFloat(self, 19) = GLwordFloat(self, 20);
  GLwordFloat(self, 18) = GLwordFloat(self, 20);
}
void s1_base_turret_standing(T* self) {
  holdEndedSequence(self);
  SL_call(self, slot_base_turret_think);
  // After think may have chosen playanim; with a live target that choice is left alone.
  if (!targetLives(self)) setState(self, "deactivated");
}
void s_base_turret_standing(T* self) { s1_base_turret_standing(self); }

void s1_base_turret_playanim(T* self) {
  if (!(self->flags & kBaseSequenceEnded)) return;
  // Standing is set before think, because think may start the next attack and choose playanim
  // again; the other way round that choice would be overwritten.
  setState(self, "standing");
  SL_call(self, slot_base_turret_think);
}
void s_base_turret_playanim(T* self) { s1_base_turret_playanim(self); }

void s1_base_turret_death(T* self) { SL_die(self); }

// One record type per kind, so that each class has its own.
template <int N>
struct o_e_turret : o_base_turret {};

template <int N>
void registerKind() {
  SLclass<o_e_turret<N>, T> c(kKinds[N].className, 3);
  c.template init<&fE_turret_kind__666init>()
      .template method<&fB_turret_kind_getShootWeaponSpeed>(slot_base_turret_getShootWeaponSpeed)
      .template method<&fC_turret_kind_touchedShot>(slot_base_touchedShot)
      .template method<&fE_turret_kind_inflictDamage>(slot_base_inflictDamage)
      .template method<&fB_turret_kind_destroyEnemy>(slot_base_turret_destroyEnemy)
      .template method<&fB_turret_kind_playFarAttackAnimation>(slot_base_turret_playFarAttackAnimation)
      .template method<&fB_turret_kind_createShotFar>(slot_base_turret_createShotFar)
      .add();
}

bool turretDead(const TXslObject* o) { return static_cast<const T*>(o)->health < -40; }

using SLturretClass = SLclass<T, o_person>;

}  // namespace
}  // namespace sl_base_turret

r_vector GLturretAimAngles(o_base_turret* self, o_base* target, const r_vector& from, float speed) {
  using namespace sl_base_turret;
  TXenemyAim aim = GLenemyAimAt(target, from, speed, self->aimError);
  aim.yawShare = 1.0f;  // the whole error to the yaw, a quarter to the pitch
  // The record counts aimed shots as an integer while the aiming works on a float, so the count is
  // copied out and back around the call.
  self->shotsAimedF = float(self->shotsAimed);
  const CXvec3 a = GLenemyAimAngles(aim, self->shotsAimedF, &rand01);
  self->shotsAimed = int32_t(self->shotsAimedF);
  return {a.x, a.y, 0};
}

bool GLturretMayFire(o_base_turret* self, float time) {
  // An interval overrides the burst. With 2 and a last shot at 10.0, the answer is no at 11.5 and
  // yes at 12.0.
  if (self->shotInterval != 0) {
    if (time - self->lastShotTime < float(self->shotInterval)) return false;
    self->lastShotTime = time;
    return true;
  }
  if (self->burstCount == 0) return true;
  // Each yes takes one shot off the burst and restarts the pause: with 3 left, three calls agree,
  // and the fourth has to wait burstPause from the third.
  if (self->burstLeft > 0) {
    self->lastShotTime = time;
    --self->burstLeft;
    return true;
  }
  if (float(self->burstPause) > time - self->lastShotTime) return false;
  // This shot is not taken off the refilled burst: with a count of 3, three more may follow it.
  self->burstLeft = self->burstCount;
  self->lastShotTime = time;
  return true;
}

void fC_readBaseTurretValueFromLoader(TXslObject* turret, TXslObject* loader) {
  using namespace sl_base_turret;
  if (!turret || !loader || !GLslcppObjectIsA(turret, "base_turret")) return;
  auto* t = static_cast<T*>(turret);
  const auto read = [&](uint32_t key, int& v) { return SL_call(loader, slot_level_getFixed, key, v) != 0; };
  int v = 0;
  t->angle = read(0x00814509u, v) ? float(v) : 0.0f;
  t->mount = read(0x462CE4F5u, v) ? v : 0;
  t->health = read(0xCEDA2313u, v) ? float(v) : 100.0f;
  // Values read in this way keep what the record already holds when the level lacks the key; the
  // others fall back to a default. The division is an integer one: 80 gives 2, not 2.5.
  if (read(0x35BA6924u, v)) t->farDist = float(v / 32);
  if (read(0xB4DC92CAu, v)) t->shotInterval = v;
  if (read(0xF872A5BDu, v)) t->burstCount = v;
  if (read(0xF7FDD39Du, v)) t->burstPause = v;
  if (read(0xAB07966Cu, v)) t->aimError = float(v);
  t->weaponSpeed = read(0x2BDD4916u, v) ? v : 35;
  t->weaponDamage = read(0xB1E64DA3u, v) ? v : 10;
  t->armourClass = read(0xC048A984u, v) ? v : 1;
  t->viewHorCos = std::cos((read(0xB8F2BFE5u, v) ? float(v) : 120.0f) * kDegToRad);
  t->viewVertCos = std::cos((read(0xE8E31B9Au, v) ? float(v) : 90.0f) * kDegToRad);
  if (!read(0xE8E31B9Au, v)) t->viewVertCos = 0;  // exactly: the cosine of 90 degrees
  if (!read(0xB8F2BFE5u, v)) t->viewHorCos = -0.5f;
  t->percentValue = read(0xA72E2356u, v) ? float(v) * 0.01f : 1.0f;
  t->activateDist = read(0x88E3CC55u, v) ? float(v / 32) : 30.0f;
  // Given in tenths of a radian: 3 gives 0.3, the same as the default.
  t->rotateSpeed = read(0x14F07BE1u, v) ? float(v) * 0.1f : 0.3f;
}

void SLregisterBaseTurret() {
  using namespace sl_base_turret;
  if (GLslcppClassFind(GLcrc32("base_turret"))) return;
  // The parent class has to exist first; in the same way the three kinds are registered after
  // base_turret further down.
  SLregisterPerson();
  SLturretClass c("base_turret", 3);
  c.init<&fE_base_turret__666init>()
      .exit<&fB_base_turret__666exit>()
      .method<&fC_base_turret_getWeaponDamage>(slot_base_getWeaponDamage)
      .method<&fD_base_turret_animate>(slot_base_animate)
      .method<&fE_base_turret_inflictDamage>(slot_base_inflictDamage)
      .method<&fD_base_turret_doTrigger>(slot_basetrigger_doTrigger)
      .method<&fC_base_turret_setAnim>(slot_baseanim_setAnim)
      // Its own slots, in order.
      .method<&fD_base_turret_debug>(SLslot<void(int, TXslString&)>{kTuDebug})
      .method<&fB_base_turret_turnTowardsTarget>(slot_base_turret_turnTowardsTarget)
      .method<&fB_base_turret_destroyEnemy>(slot_base_turret_destroyEnemy)
      .method<&fB_base_turret_getShootWeaponSpeed>(slot_base_turret_getShootWeaponSpeed)
      .method<&fB_base_turret_canShootPlayer>(slot_base_turret_canShootPlayer)
      .method<&fC_base_turret_canSeeBase>(slot_base_turret_canSeeBase)
      .method<&fB_base_turret_canSeePlayerOrDrone>(slot_base_turret_canSeePlayerOrDrone)
      .method<&fB_base_turret_setNextPrimaryTarget>(slot_base_turret_setNextPrimaryTarget)
      .method<&fB_base_turret_checkNextTarget>(slot_base_turret_checkNextTarget)
      .method<&fD_base_turret_getTargetAngle>(slot_base_turret_getTargetAngle)
      .method<&fC_base_turret_getTargetAngleX>(slot_base_turret_getTargetAngleX)
      .method<&fB_base_turret_Attack>(slot_base_turret_Attack)
      .method<&fB_base_turret_nothing>(slot_base_turret_playFarAttackAnimation)
      .method<&fB_base_turret_nothing>(slot_base_turret_createShotFar)
      .method<&fB_base_turret_think>(slot_base_turret_think)
      .method<&fD_base_turret_getStumpfPosition>(slot_base_turret_getStumpfPosition)
      .method<&fE_base_turret_goreeffects_verletzung>(slot_base_turret_goreeffects_verletzung)
      .state<&s_base_turret_start, &s1_base_turret_start>("start")
      .state<&s_base_turret_deactivated, &s1_base_turret_deactivated>("deactivated")
      .state<&s_base_turret_standing, &s1_base_turret_standing>("standing")
      .state<&s_base_turret_playanim, &s1_base_turret_playanim>("playanim")
      .state<nullptr, &s1_base_turret_death>("death")
      .fields(&T::target, &T::primaryTargets, &T::spare1, &T::activationTargets, &T::sightTargets, &T::spare2)
      .slots(kBaseTurretSlots)
      .add();
  // Lets fB_isDEAD judge a turret by the limit of -40, so one at -10 still counts as alive.
  GLisDeadAddRule("base_turret", &turretDead);
  registerKind<0>();
  registerKind<1>();
  registerKind<2>();
  SL_addfunction<&fC_readBaseTurretValueFromLoader>();
}
