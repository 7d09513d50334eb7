// The captain boss `e_boss_captn_ok` and its vehicle `e_boss_captn`: a base enemy that stands in deep water on a
// rocking vehicle, which carries its turret and drives it toward the player while a far attack asks for it.
#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_e_boss.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/natives/sl_func.h"

namespace boss_captn {

using C = o_e_boss_captn_ok;
using V = o_e_boss_captn;

// Couples a base enemy with a carried vehicle that moves it. Making the captain makes the vehicle,
// whose constructor makes the turret and gives it its values and its owner. Captain and vehicle
// talk through the captain's record: a far attack raises kDirectMove, the vehicle's start state
// sees the bit and changes to directMove, and that state writes the captain's scripted velocity
// until the player is near enough, then clears the bit. The vehicle also rocks the captain's
// height and removes itself once it finds no captain. The captain's shot hooks choose what to fire
// by the sequence that is playing.
constexpr uint32_t kHitSound = 0x20001055u, kWound = 0xA000E320u, kBlastSprite = 0xA000FD08u;
constexpr uint32_t kBlastSound = 0x20001006u, kCrumble = 0xA000C904u, kShotModel = 0xA000FD21u;
constexpr uint32_t kStand = 0xC89AD6D7u, kEscape = 0x489DE148u, kIdle1 = 0x9D88AFEBu, kIdle2 = 0x95EEBC97u;
constexpr uint32_t kNear1 = 0x049153EFu, kNear2 = 0x9D980255u;
constexpr uint32_t kFarRocket1 = 0xE99DDFAEu, kFarRocket2 = 0xD875C533u;
constexpr uint32_t kFarSeq1 = 0xF1504D7Du, kFarSeq2 = 0x69AD2B5Au, kFarSeq3 = 0xCEA43BDEu;
constexpr uint32_t kWalk = 0xD05AA376u;
constexpr uint32_t kDieFront = 0x2CEAC057u, kDieOther = 0xD09A9B6Eu;
// kVehicleFlags contains both bits named before it: 0x112 is 0x100, 0x10 and 0x2.
constexpr uint32_t kNoGravity = 2, kScriptedVelocity = 0x100, kVehicleFlags = 0x112;
constexpr int32_t kDirectMove = 0x40000000;  // the far attack's request for the vehicle
// kDriveMinDist2 is a squared distance, about 22.1 units when the root is taken.
constexpr float kDeep = 0.5f, kRock = 0.4f, kRockRate = 0.04f, kDriveSpeed = 2, kDriveMinDist2 = 490;

// The effect is looked up by name on each call and left out when no such function is found.
void ring(C* self) {
  if (auto* f = SL_getfunction<void(TXslObject*)>(std::string_view("macheWasserKringelEnemy2"))) f(self);
}
void play(C* self, uint32_t sequence) {
  GLekindPlay(self, sequence);
  ring(self);
}

// Null stands both for a reference that no longer resolves and for an object of another class, so
// callers need one test before they use the captain.
C* captainOf(const V* v) {
  TXslObject* c = v->captain.get();
  return c && GLslcppObjectIsA(c, "e_boss_captn_ok") ? static_cast<C*>(c) : nullptr;
}

// ---------------------------------------------------------------- the captain

C* fE_e_boss_captn_ok__666init(C* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.6f);
  // Gravity stays on at first; the start state takes it away once it has measured deep water.
  self->flags = (self->flags | kScriptedVelocity) & ~kNoGravity;
  r_vector at{kBossCarriedAt[0], kBossCarriedAt[1], kBossCarriedAt[2]};
  // Passing self lets the vehicle's constructor, which runs inside this call, hand the captain on
  // as the turret's owner.
  TXslObject* vehicle = SL_newByName<int, r_vector&, TXslObject*>(
      "e_boss_captn", GLbossCarriedModel(kCaptnVehicleModel), at, static_cast<TXslObject*>(self));
  // The vehicle has to be in place 0: GLcaptnMountPoint and the turret's sight read objects[0],
  // not the vehicle reference.
  self->objects[0] = vehicle;
  self->vehicle = vehicle;
  return self;
}

void fB_e_boss_captn_ok__666exit(C* self) { self->vehicle = nullptr; }

// Deeper than 0.5 it takes no gravity and sleeps as every enemy does; shallower it keeps measuring.
void s1_e_boss_captn_ok_start(C* self) {
  GLbaseenemyResolveTargets(self);
  self->wassertiefe = GLenemyWaterDepth(self->position);
  self->waterDepth = self->wassertiefe;  // the depth its rings read
  // A depth of exactly 0.5 counts as shallow, as it does in deepSleeps and at the end of the
  // drive.
  if (self->wassertiefe <= kDeep) return;
  self->flags |= kNoGravity;
  GLenemySetState(self, "deactivated");
}

int fB_e_boss_captn_ok_turnTowardsTarget(C* self) {
  // Without a living target it reports the turn as done, so a caller waiting for it is not held
  // up.
  if (!GLenemyTargetLives(self)) return 1;
  const float heading = GLenemyHeading(self->position, GLenemyPos(self->target.get()));
  self->angles.y = GLenemyTurnTowards(self->angles.y, heading, 40 * SL_curdeltatime);
  // The wrap keeps the seam of the circle harmless: 359.995 against 0 is a difference of 0.005,
  // not of nearly 360, and counts as facing.
  return std::fabs(GLenemyWrap180(self->angles.y - heading)) < 0.01f;
}

float fB_e_boss_captn_ok_getShootWeaponSpeed(C*) { return 10; }

void fB_e_boss_captn_ok_playStandingAnimation(C* self) { play(self, kStand); }
void fC_e_boss_captn_ok_playEscapeAnimation(C* self, int) { play(self, GLbaseenemyChance(5) ? kEscape : kStand); }
void fB_e_boss_captn_ok_playIdleAnimation(C* self) { play(self, GLrandom() % 2 == 0 ? kIdle1 : kIdle2); }
void fD_e_boss_captn_ok_playHitAnimation(C* self, r_vector& direction, float) {
  GLenemySpeech(self, 7);
  play(self, GLekindBySide(GLekindSide(self, direction), {0x41CB5BE5u, 0xBBC46686u, 0x46A69FFCu, 0xBCA9A29Fu}));
}
void fD_e_boss_captn_ok_playDyingAnimation(C* self, r_vector& direction, float) {
  play(self, GLekindSide(self, direction) == TXekindSide::Front ? kDieFront : kDieOther);
}
void fB_e_boss_captn_ok_playNearAttackAnimation(C* self) { play(self, GLrandom() % 2 == 0 ? kNear1 : kNear2); }
void fB_e_boss_captn_ok_playFarAttackAnimation(C* self) {
  // Raised whichever sequence is picked below. The bit outlasts the attack: the vehicle clears it
  // when the drive has come near enough.
  self->perceptionFlags |= kDirectMove;
  const unsigned pick = GLrandom() % 3;
  if (pick == 0) return play(self, kFarRocket1);
  if (pick == 1) return play(self, kFarRocket2);
  // The remaining third of the cases queues three sequences in a row. Of these only kFarSeq2 has a
  // branch in createShotFar, so the other two fire nothing.
  SLlocalvec<int32_t> list;
  for (uint32_t id : {kFarSeq1, kFarSeq2, kFarSeq3}) list.push() = int32_t(id);
  SL_call(self, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(list), 3);
  ring(self);
}

void fC_e_boss_captn_ok_doWalk(C* self, int) {
  ring(self);
  // The walk starts only after the running clip has ended, so a hit or attack in progress is not
  // cut off.
  if (GLekindAnimationEnded(self)) GLekindPlay(self, kWalk);
}
void fB_e_boss_captn_ok_doSwim(C* self) {
  // Its own swim keeps no depth the way the base's does: probed here for the rings.
  self->waterDepth = GLenemyWaterDepth(self->position);
  ring(self);
  r_vector at = GLenemyR(self->position);
  int content = 0;
  // A refusal is only logged; the walk sequence below is started all the same.
  if (!SL_call(self, slot_baseenemy_legalContent, at, content))
    GLbaseenemyDebug(self, "e_boss_captn_ok: doSwim: no legal content here");
  if (!GLekindAnimationEnded(self)) return;
  self->w45 = 0.8f;
  GLekindPlay(self, kWalk);
}

void fB_e_boss_captn_ok_createShotNear(C* self) {
  if (GLekindPlaying(self, kNear1) || GLekindPlaying(self, kNear2)) GLekindNearShot(self, false);
}
void fB_e_boss_captn_ok_createShotFar(C* self) {
  // The sequence that is playing decides the shot, so one call serves both kinds of far attack and
  // does nothing during any other clip.
  if (GLekindPlaying(self, kFarSeq2)) {
    TXekindAim aim = GLekindAim(self, 0);
    GLekindLight("bigboy_shot_light", aim.position, self);
    GLekindShot("shot_bigboy", aim, self, int(kShotModel));
  } else if (GLekindPlaying(self, kFarRocket1) || GLekindPlaying(self, kFarRocket2)) {
    TXekindAim aim = GLekindAim(self, 0);
    GLekindRocket(self, aim);
    GLekindLight("golem_shot_light2", aim.position, self);
  }
}

void fC_e_boss_captn_ok_touchedShot(C* self, TXslObject* shot) { GLekindTouchedShot(self, shot, true, kEkindBlood); }

// Sound, spark and the chance of gore come before the state check, so a dying captain still shows
// its hits although they no longer reach the base's damage.
void fE_e_boss_captn_ok_inflictDamage(C* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkLarge);
  const uint32_t me = SL_handle(self);
  if (GLbaseenemyChance(5)) GLekindGore(self, kWound, 1 + int(GLrandom() % 2), 2);
  if (!SL_resolve(me)) return;
  if (GLenemyInState(self, "dying") || GLenemyInState(self, "death")) {
    GLbaseenemyDebug(self, "e_boss_captn_ok: already dying");
    return;
  }
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  // The base's damage may have removed the captain or brought it to a final state already;
  // starting the dying again would restart what is over.
  if (!SL_resolve(me) || GLekindFinal(self, {"dead", "death"})) return;
  // The window is open at both ends: -30 starts the dying, while 0 and -2000 do not.
  if (self->health < 0 && self->health > -2000) GLekindStartDying(self, attacker, damage);
}

// The crumble, then a blast 0.4 above it; the captain goes on its next step.
void bossBlast(o_baseenemy* self, uint32_t crumble, int pieces) {
  GLbaseenemyDebug(self, "destroyEnemy");
  const uint32_t me = SL_handle(self);
  GLekindCrumble(self, crumble, pieces);
  if (!SL_resolve(me)) return;
  // As in the rocking, a smaller y is higher: a body at y 2 gets its blast at 1.6.
  r_vector at = GLenemyR(self->position - CXvec3{0, 0.4f, 0});
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, int(kBlastSprite), int(kBlastSound),
                                                               20.0f, 5.0f, self->parent.get());
  if (SL_resolve(me)) GLenemySetState(self, "death");
}
void fB_e_boss_captn_ok_destroyEnemy(C* self) { bossBlast(self, kCrumble, 8); }

// ---------------------------------------------------------------- the vehicle

void fB_e_boss_captn_initAfterLoad(V*) {}  // carried: never in the grid

V* fE_e_boss_captn__666init(V* self, int model, r_vector& position, TXslObject* captain) {
  GLbaseInit(self, model, position, 0);
  self->captain = captain;
  r_vector at{kBossCarriedAt[0], kBossCarriedAt[1], kBossCarriedAt[2]};
  TXslObject* turret = SL_newByName<r_vector&, int>("e_boss_captn_turret", at, GLbossCarriedModel(kCaptnTurretModel));
  self->objects[0] = turret;
  self->turret = turret;
  // Both references must be set by now. init_turret reads the turret from one and copies the other
  // into the turret's owner; with a null owner the turret would remove itself at its first state
  // step.
  SL_call(self, slot_e_boss_captn_init_turret);
  self->flags |= kVehicleFlags;
  return self;
}

void fB_e_boss_captn__666exit(V* self) {
  self->captain = nullptr;
  self->turret = nullptr;
  self->objects[0] = nullptr;
}

void fB_e_boss_captn_init_turret(V* self) {
  TXslObject* t = self->turret.get();
  // Creation may have given nothing or an object of another class; then there is nothing to fill
  // in.
  if (!t || !GLslcppObjectIsA(t, "e_boss_captn_turret")) return;
  auto* turret = static_cast<o_e_boss_captn_turret*>(t);
  // This runs after the turret's constructor, so these values replace the ones set there, the
  // sight limits among them.
  GLcaptnTurretSetValues(turret, GLcaptnTurretDefaults());
  turret->owner = self->captain.get();
}

// Each call turns the rocking round and moves the captain a little toward its height +-0.4.
void fB_e_boss_captn_schaukel(V* self) {
  C* c = captainOf(self);
  if (!c) {
    SL_die(self);
    return;
  }
  self->rockUp = !self->rockUp;
  // The goal is measured from the present height, so it is 0.4 away each time and only the rate
  // limits the move. With a step of 0.05 s, a height of 2 goes to 1.998 on one call and back to 2
  // on the next.
  const float goal = c->position.y + (self->rockUp ? -kRock : kRock);
  c->position.y = GLenemyTurnTowards(c->position.y, goal, kRockRate * SL_curdeltatime);
}

// This only sets the bit. Gravity is given back in one place, at the end of the drive.
void deepSleeps(C* c) {
  if (c->wassertiefe > kDeep) c->flags |= kNoGravity;
}

void s1_e_boss_captn_start(V* self) {
  if (!captainOf(self)) {
    SL_die(self);
    return;
  }
  SL_call(self, slot_e_boss_captn_schaukel);
  // Looked up again because the rocking went through a slot and can have found the captain gone.
  C* c = captainOf(self);
  if (!c) return;
  if (c->perceptionFlags & kDirectMove) {
    SL_stateset(self, GLcrc32("directMove"));
    return;
  }
  deepSleeps(c);
}

// The rate along one axis toward its goal: `speed`, or less when a step of `dt` would pass the goal.
float driveRate(float at, float goal, float speed, float dt) {
  const float d = goal - at;
  if (std::fabs(d) <= speed * dt) return dt > 0 ? d / dt : 0;
  return d > 0 ? speed : -speed;
}

// A world velocity in a body's own frame: the motion pass turns scripted speeds by the body's pitch, then its yaw.
CXvec3 inBodyFrame(const CXvec3& world, const CXvec3& angles) {
  const float w = angles.y * 0.017453292f, p = angles.x * 0.017453292f;
  const float cw = std::cos(w), sw = std::sin(w), cp = std::cos(p), sp = std::sin(p);
  const CXvec3 pitched{cw * world.x - sw * world.z, world.y, sw * world.x + cw * world.z};
  return {pitched.x, cp * pitched.y + sp * pitched.z, cp * pitched.z - sp * pitched.y};
}

void stopDriving(V* self, C* c) {
  // The speeds belong to the captain, not the vehicle. Left as they were, they would go on moving
  // it while its scripted-speed flag is set.
  GLwordVec(c, 42) = {0, 0, 0};
  SL_stateset(self, GLcrc32("start"));
}

void s1_e_boss_captn_directMove(V* self) {
  C* c = captainOf(self);
  if (!c) {
    SL_die(self);
    return;
  }
  TXslObject* target = c->target.get();
  if (!target) {
    SL_stateset(self, GLcrc32("start"));
    return;
  }
  if (!(c->perceptionFlags & kDirectMove)) return stopDriving(self, c);
  SL_call(self, slot_e_boss_captn_schaukel);
  if (!captainOf(self)) return;
  deepSleeps(c);
  // Velocities are written only for the player. With another target the state goes on rocking the
  // captain without giving it new speeds.
  if (target != GLenemyPlayer()) return;
  const CXvec3 goal = GLenemyPos(target);
  const float dx = goal.x - c->position.x, dz = goal.z - c->position.z;
  // Compared as squares, height left out: dx 20 and dz 10 give 500, so it drives; dx 20 and dz 9
  // give 481, so it has arrived.
  if (dx * dx + dz * dz >= kDriveMinDist2) {
    // Two units a second on each axis, as the captain's scripted speeds: the motion pass moves its body by them
    // with its collisions (a position written here would be undone there: the body's box in the grid places it).
    // That pass runs the captain on its own clock (w41), so the speeds are given in it; any new sequence clears
    // the scripted-speed flag, so it is set again each frame.
    const float clock = c->w41 > 0 ? c->w41 : 1.0f;
    const CXvec3 rate{driveRate(c->position.x, goal.x, kDriveSpeed, SL_curdeltatime), 0,
                      driveRate(c->position.z, goal.z, kDriveSpeed, SL_curdeltatime)};
    // On a clock of 0.5 a rate of 2 is written as 4, which that slower clock brings back to 2 a
    // second. A clock of 0 or less was replaced by 1, so the division holds.
    GLwordVec(c, 42) = inBodyFrame(rate / clock, c->angles);
    c->flags |= kScriptedVelocity;
    return;
  }
  // The request goes first: with the bit still set, the start state would send the vehicle
  // straight back into the drive.
  c->perceptionFlags &= ~kDirectMove;
  if (c->wassertiefe <= kDeep) c->flags &= ~kNoGravity;
  stopDriving(self, c);
}

}  // namespace boss_captn

void SLregisterBossCaptn() {
  using namespace boss_captn;
  // The captain's class stands for the whole group. It is added last, after the turret and vehicle
  // classes that its construction makes by name.
  if (GLslcppClassFind(GLcrc32("e_boss_captn_ok"))) return;
  SLregisterBaseenemy();
  SLregisterEnemyKinds();
  SLregisterCaptnTurret();
  SLclass<V, o_base>("e_boss_captn", 3)
      .init<&fE_e_boss_captn__666init>()
      .exit<&fB_e_boss_captn__666exit>()
      .method<&fB_e_boss_captn_initAfterLoad>(slot_initAfterLoad)
      .method<&fB_e_boss_captn_init_turret>(slot_e_boss_captn_init_turret)
      .method<&fB_e_boss_captn_schaukel>(slot_e_boss_captn_schaukel)
      .state<&s1_e_boss_captn_start, &s1_e_boss_captn_start>("start")
      .state<nullptr, &s1_e_boss_captn_directMove>("directMove")
      .fields(&V::captain, &V::turret)
      .add();
  SLclass<C, o_baseenemy>("e_boss_captn_ok", 3)
      .init<&fE_e_boss_captn_ok__666init>()
      .exit<&fB_e_boss_captn_ok__666exit>()
      .method<&fC_e_boss_captn_ok_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_boss_captn_ok_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_e_boss_captn_ok_doWalk>(slot_baseenemy_doWalk)
      .method<&fB_e_boss_captn_ok_doSwim>(slot_baseenemy_doSwim)
      .method<&fB_e_boss_captn_ok_turnTowardsTarget>(slot_baseenemy_turnTowardsTarget)
      .method<&fB_e_boss_captn_ok_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .method<&fB_e_boss_captn_ok_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_e_boss_captn_ok_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_boss_captn_ok_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_boss_captn_ok_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_boss_captn_ok_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_boss_captn_ok_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_boss_captn_ok_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_boss_captn_ok_playFarAttackAnimation>(slot_baseenemy_playFarAttackAnimation)
      .method<&fB_e_boss_captn_ok_createShotNear>(slot_baseenemy_createShotNear)
      .method<&fB_e_boss_captn_ok_createShotFar>(slot_baseenemy_createShotFar)
      .state<&s1_e_boss_captn_ok_start, &s1_e_boss_captn_ok_start>("start")
      .fields(&C::vehicle)
      .slots(kBaseenemySlots)
      .add();
}
