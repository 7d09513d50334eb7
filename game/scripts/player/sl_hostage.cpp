// `hostage`, `e_geisel` and `hostage_beam`: a hostage idles in its pose until the player or the drone comes near or
// it is triggered, then follows its rescuer, turns on whoever hurts it while it follows, and leaves through the
// beam, firing its targets (normally the hostage counter) on the way.
#include "game/scripts/player/sl_hostage.h"

#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/natives/sl_func.h"
#include "model/xspr3_anim.h"
#include "sound/xsound_a3d.h"

namespace {

using H = o_hostage;

// With both rescuers in sight the drone wins below 21 and the player is considered only after it;
// alone, either must be nearer than 20. A drone at 20.5 is therefore chosen when the player is
// also visible, but not when it is the only one seen.
constexpr float kDroneFirst = 21, kRescuerReach = 20;
// Both ends belong to the walking range. The upper end lies beyond the distances at which a
// rescuer is picked, so one chosen at 19 may draw ahead to 25 before the hostage gives up.
constexpr float kWalkFrom = 6, kWalkUpTo = 25;
// Compared with the health left after the hit, not with the damage: from 20, a hit of 90 leaves
// -70 and plays the dying sequence, while 91 leaves -71 and crumbles the body.
constexpr float kCrumbleBelow = -70;
constexpr float kNeighbourhood = 10;
constexpr float kReactAfter = 3;
constexpr float kStuckCheck = 0.4f, kStuckDistance = 1;
constexpr float kRemarkSeconds = 2;  // how long a remark counts as playing where the sound device cannot tell
constexpr int kTrigActivate = 37;
constexpr int32_t kFollowBlocked = 0x10;  // entity flag: never walks after a rescuer or wanders
constexpr int32_t kSeenNoReaction = 1;    // entity flag: being seen alone does not wake it
constexpr int32_t kFallen = 0x400;        // perception bit: the dying sequence has started
// Kept apart from kFallen because a crumbling hostage fires these targets without ever starting
// the dying sequence.
constexpr int32_t kDyingFired = 0x800;    // perception bit: the dying targets went
constexpr uint32_t kRemarks[3] = {0x20001406u, 0x20001407u, 0x20001409u};
constexpr uint32_t kComplaints[3] = {0x2000140Fu, 0x2000140Bu, 0x2000140Cu};
constexpr uint32_t kCrouchHit = 0xD9D9F6ECu;  // also the crouching hostage's standing up
constexpr uint32_t kHitFront = 0x09FB693Cu, kHitBack = 0x09263070u, kHitRight = 0xB912318Cu, kHitLeft = 0x5318364Bu;
constexpr uint32_t kDieFront = 0xE0616DD0u, kDieBack = 0xFC80A113u, kDieRight = 0x4CB4A0EFu, kDieLeft = 0xFA4D021Cu;
constexpr uint32_t kDieLoose[2] = {0xE66E8B6Bu, 0xC831981Du};

float now() { return GLbaseenemyNow(); }
bool in(const TXslObject* o, const char* state) { return GLenemyInState(o, state); }
void go(TXslObject* o, const char* state) { GLenemySetState(o, state); }
uint32_t crc(const char* name) { return GLcrc32(name); }
bool ended(const H* self) { return self->flags & kBaseSequenceEnded; }
float dist(const CXvec3& a, const CXvec3& b) {
  const CXvec3 d = a - b;
  return std::sqrt(d * d);
}
bool hasSequence(const H* self, uint32_t id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  return GLspr3GetSequence(unsigned(self->model), id, start, end, flags);
}
// Plays a sequence; a model without it counts the sequence as played at once, so the states that wait go on.
void play(H* self, uint32_t id) {
  if (hasSequence(self, id) && SL_call(self, slot_baseanim_setAnim, id)) return;
  self->flags |= kBaseSequenceEnded;
}
// The sequence held on its first frame.
void pose(H* self, uint32_t id) {
  play(self, id);
  GLwordFloat(self, 18) = GLwordFloat(self, 20) = GLwordFloat(self, 19);
}
// Beaming out counts as dying here, which keeps a second beam and the hit sequences away from a
// hostage that is leaving. "death" and "Death" are separate states, so both spellings are needed.
bool dyingOrDead(const H* self) {
  for (const char* s : {"dying", "dead", "death", "Death", "lookdead", "beamen"})
    if (in(self, s)) return true;
  return false;
}
bool isDrone(const TXslObject* o) { return o && GLslcppObjectIsA(o, "drohne_defs"); }
bool isPlayer(const TXslObject* o) { return o && GLslcppObjectIsA(o, "player_beine"); }

// The last remark still plays (as the sound device says, or within its time where there is none).
bool remarkPlaying(const H* self) {
  // Zero means that nothing has been said yet.
  if (!self->letztes_sample) return false;
  if (GLsoundAvailable()) return GLsoundIsPlaying(unsigned(self->letztes_sample));
  return now() < self->remarkUntil;
}
// Plays without asking whether an earlier remark is still running, so callers test remarkPlaying
// first. The end time is stored even when a sound device exists, but only read when there is none.
void remark(H* self, uint32_t sample) {
  self->letztes_sample = int32_t(sample);
  self->remarkUntil = now() + kRemarkSeconds;
  GLsoundPlay(sample, self->position, CXvec3{0, 0, 0}, 5.0f, 150.0f, 0, 0, false);
}

// Both crumbling and dying come through here. The bit is set before the targets run, so a target
// that hurts the hostage again cannot fire them a second time.
void fireDyingTargets(H* self, TXslObject* attacker) {
  if (self->perceptionFlags & kDyingFired) return;
  self->perceptionFlags |= kDyingFired;
  fC_execTrigger(attacker, self->dyingTargets, self);
}

// ---------------------------------------------------------------- init

H* fE_hostage__666init(H* self, r_vector& origin, int model, r_vector& colour) {
  // The base constructor runs first so that the values set below are the ones that remain.
  fD_baseenemy__666init(self, origin, model);
  self->lastShotFrame = -1;
  self->health = kHostageStartHealth;
  (void)colour;  // the level passes a zero vector: the model keeps its own colours
  // The random delay is waited out in "start", so hostages placed together do not all begin their
  // poses in the same frame.
  self->nextThinkTime = now() + 2 * GLbaseenemyRand01();
  return self;
}

// ---------------------------------------------------------------- rescuer

void fB_hostage_checkNextRescurer(H* self) {
  // Measures distance from the hostage's position but sight from its eye height, then picks at
  // most one rescuer. Finding nobody clears the old one.
  r_vector at = GLenemyR(self->position);
  r_vector eye = GLenemyR(GLenemyEye(self->position));
  TXslObject *drone = nullptr, *player = nullptr;
  const float droneDist = fD_findNearestDrohne(at, GLrunningLevel(), drone);
  const float playerDist = fD_findNearestPlayer(at, GLrunningLevel(), player);
  const bool droneSeen = drone && fD_isNearestObjectVisibleByTraceline(eye, self, drone);
  const bool playerSeen = player && fD_isNearestObjectVisibleByTraceline(eye, self, player);
  TXslObject* chosen = nullptr;
  if (droneSeen && playerSeen)
    chosen = droneDist < kDroneFirst ? drone : playerDist < kRescuerReach ? player : nullptr;
  else if (droneSeen)
    chosen = droneDist < kRescuerReach ? drone : nullptr;
  else if (playerSeen)
    chosen = playerDist < kRescuerReach ? player : nullptr;
  self->retter = chosen;
  // checkWalk reads the rescuer just stored, so the order matters. With no rescuer it answers 0
  // and the state stays as it was; the flag blocks the walk but not the choice of rescuer.
  if (SL_call(self, slot_hostage_checkWalk) && !(self->spawnFlags & kFollowBlocked)) go(self, "z_walk");
}

// Decides both whether to start following and whether to go on, so the hostage halts when closer
// than 6 as well as when left more than 25 behind.
int fB_hostage_checkWalk(H* self) {
  TXslObject* r = self->retter.get();
  if (!r) return 0;
  const float d = dist(GLenemyPos(r), self->position);
  return d >= kWalkFrom && d <= kWalkUpTo ? 1 : 0;
}

void s_hostage_z_walk(H* self) { play(self, crc("gehen")); }
// Follows in a straight line towards the rescuer, without the path that "walking" uses. Every
// frame tests the distance again and falls back to "standing" once it is out of range.
void s1_hostage_z_walk(H* self) {
  SL_call(self, slot_hostage_checkSchutzSchild);
  if (!SL_call(self, slot_hostage_checkWalk)) {
    go(self, "standing");
    return;
  }
  if (ended(self)) play(self, crc("gehen"));
  // The rescuer can be used without a null test because checkWalk has just answered 1, which it
  // does only for a live reference.
  r_vector at = GLenemyR(GLenemyPos(self->retter.get()));
  SL_call(self, slot_base_movetopoint, at, SL_curdeltatime);
  // The heading is taken after the move, from the new position. The turn is limited to 180 degrees
  // a second, which is 6 degrees in a frame of 1/30 s.
  self->angles.y =
      GLenemyTurnTowards(self->angles.y, GLenemyHeading(self->position, GLenemyV(at)), SL_curdeltatime * 180);
}

// ---------------------------------------------------------------- remarks, shield, neighbours

void fB_hostage_playsample(H* self) {
  // A remark still playing is never cut short by a new one; the request is simply dropped.
  if (remarkPlaying(self)) return;
  remark(self, kRemarks[GLrandom() % 3]);
}

// Sets the time afresh instead of adding to it: three calls in one frame still give 0.25 s, so
// lasting protection needs repeated calls.
void fB_hostage_schutzschild(H* self) {
  self->schutzfeld = 1;
  self->schutzfeld_zeit = kHostageShieldSeconds;
}

// The time only runs down when this is called, which the waiting and both walking states do each
// frame and think does as well. A new state in which the shield should expire must call it too.
void fB_hostage_checkSchutzSchild(H* self) {
  if (!self->schutzfeld) return;
  self->schutzfeld_zeit -= SL_curdeltatime;
  if (self->schutzfeld_zeit < 0) self->schutzfeld = 0;
}

// Sets the first fitting enemy nearby on this hostage and answers 1, or 0 if there is none. Later
// enemies in the list keep their targets.
int fB_hostage_find_enemy_im_umkreis_(H* self) {
  const CXvec3 r{kNeighbourhood, kNeighbourhood, kNeighbourhood};
  TXslObject* found[kHostageScratch] = {};
  const int n = GLenemyObjectsInBox(self->position - r, self->position + r, found, kHostageScratch);
  // All 40 entries are rewritten, so no reference from an earlier, longer search stays behind.
  for (int i = 0; i < kHostageScratch; ++i) self->umgebung[i] = i < n ? found[i] : nullptr;
  for (int i = 0; i < n; ++i) {
    TXslObject* o = found[i];
    // A hostage is itself a base enemy, so without the last test hostages would be set on each
    // other.
    if (!o || o == self || !GLslcppObjectIsA(o, "baseenemy") || GLslcppObjectIsA(o, "hostage")) continue;
    // The search covers a box, whose corners lie farther away than 10. An enemy offset by 8 on two
    // axes is inside the box but about 11.3 away, and is passed over.
    if (dist(GLenemyPos(o), self->position) > kNeighbourhood) continue;
    static_cast<o_baseenemy*>(o)->target = self;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- damage

void fC_hostage_touchedShot(H* self, TXslObject* shot) {
  if (in(self, "beamen") || !shot || !GLslcppObjectIsA(shot, "quelm_shot")) return;
  // The call with 1 only decides whether the shot counts; the damage dealt comes from the second
  // call, with 0.
  if (!SL_call(shot, slot_quelm_shot_get_damage, 1)) return;
  TXslObject* owner = static_cast<o_baseshot*>(shot)->owner.get();
  SL_call(self, slot_base_inflictDamage, owner, float(SL_call(shot, slot_quelm_shot_get_damage, 0)), 0);
}

// Replaces the body with the crumbling effect and goes straight to "Death", skipping the dying
// sequence. The dying targets get no attacker here, even when a hit caused it.
void fB_hostage_zerbroesele(H* self) {
  r_vector at = GLenemyR(self->position), still{0, 0, 0}, turn = GLenemyR(self->angles);
  fE_dematerializeEnemy(self->model, at, still, turn);
  self->status = 4;
  fireDyingTargets(self, nullptr);
  go(self, "Death");
}

// Works in two parts: a following hostage first turns on its attacker, then the damage is judged.
// The reaction therefore also happens for hits that cost no health, such as those from the drone
// or under the shield.
void fE_hostage_inflictDamage(H* self, TXslObject* attacker, float amount, int) {
  // NaN would pass the later "amount <= 0" test and turn the health into NaN, after which no
  // comparison with it would hold.
  if (!std::isfinite(amount) || in(self, "dying") || in(self, "death") || in(self, "Death")) return;
  // The trigger and the dying call below can run other scripts that may remove the hostage. The
  // handle lets the code find out before it touches self again.
  const uint32_t me = SL_handle(self);
  if (self->folgt) {
    // An attacker becomes the target only if there is none yet, and damage dealt to itself never
    // makes the hostage its own target.
    if (!self->target.get() && attacker && attacker != self) self->target = attacker;
    if (self->health > 0) {
      // A negative mood is what lets think strike at a target within reach.
      self->mood = -1000;
      SL_call(self, slot_basetrigger_trigger, static_cast<TXslObject*>(self), kTrigActivate);
      if (!SL_resolve(me)) return;
      go(self, "walking");
    }
  }
  if (in(self, "beamen") || self->schutzfeld || amount <= 0 || isDrone(attacker)) return;
  if (self->health > 0 && isPlayer(attacker) && !remarkPlaying(self)) remark(self, kComplaints[GLrandom() % 3]);
  // Tests the health from before this hit, so it concerns a body already at 0 or below. The hit
  // that first brings the health down is handled further on.
  if (self->health <= 0 && self->zerbroeseln) {
    SL_call(self, slot_hostage_zerbroesele);
    return;
  }
  // From 20, a hit of 5 leaves 15 and plays a hit sequence, one of 25 leaves -5 and starts the
  // dying, and one of 95 leaves -75 and crumbles.
  self->health -= amount;
  const CXvec3 from = attacker ? GLenemyPos(attacker) : self->position;
  r_vector at = GLenemyR(from);
  if (self->health > 0) {
    if (!dyingOrDead(self)) SL_call(self, slot_baseenemy_playHitAnimation, at, amount);
    return;
  }
  if (self->health < kCrumbleBelow) {
    SL_call(self, slot_hostage_zerbroesele);
    return;
  }
  SL_call(self, slot_baseenemy_playDyingAnimation, at, amount);
  if (SL_resolve(me)) fireDyingTargets(self, attacker);
}

// The direction of `from` in the hostage's own frame picks one of four sequences.
uint32_t byDirection(const H* self, const r_vector& from, const uint32_t (&ids)[4]) {
  const CXvec3 d = GLenemyHitDirection(self->position, self->angles.y, GLenemyV(from));
  if (d.z > 0.7f) return ids[0];
  if (d.z < -0.7f) return ids[1];
  return d.x > 0 ? ids[2] : ids[3];
}

void fD_hostage_playHitAnimation(H* self, r_vector& from, float) {
  // Crouching has a single hit sequence, whatever the direction.
  if (self->sitzt) {
    play(self, kCrouchHit);
    return;
  }
  play(self, byDirection(self, from, {kHitFront, kHitBack, kHitRight, kHitLeft}));
}

void fD_hostage_playDyingAnimation(H* self, r_vector& from, float amount) {
  // Damage of 10 or more always falls by direction. Weaker hits do so half the time and otherwise
  // use one of the two loose sequences.
  if (amount >= 10 || GLrandom() % 2 == 0)
    play(self, byDirection(self, from, {kDieFront, kDieBack, kDieRight, kDieLeft}));
  else
    play(self, kDieLoose[GLrandom() % 2]);
  self->flags |= kBaseHoldAtEnd;
  // From here on trig refuses to wake the hostage, whatever state it is in.
  self->perceptionFlags |= kFallen;
  go(self, "dying");
}

void fB_hostage_playStandingAnimation(H* self) { play(self, crc("stehen")); }
void fB_hostage_playIdleAnimation(H* self) { play(self, GLrandom() % 2 ? crc("idle1") : crc("idle2")); }
void fC_hostage_playEscapeAnimation(H* self, int) { play(self, crc("gehen")); }
void fB_hostage_playNearAttackAnimation(H* self) { play(self, GLrandom() % 2 ? crc("schlagen") : crc("treten")); }

// ---------------------------------------------------------------- think and sight

TXslObject* firstPlayerOrHisDrone() {
  TXslObject* player = GLenemyPlayer();
  TXslObject* drone = GLenemyDrone();
  return drone ? drone : player;
}

// Tries its choices in order and stops at the first that takes over: strike, dodge, keep the
// present path, find a new one, follow or wander. Each of them sets a state, so a new choice must
// return as well.
void fB_hostage_think(H* self) {
  const float t = now();
  if (!self->target.get()) self->target = firstPlayerOrHisDrone();
  if (self->folgt && self->mood < 0 && SL_call(self, slot_baseenemy_canKickPlayer)) {
    // Ends the anger, so one injury gives one strike; the next hit on a following hostage sets the
    // mood back to -1000.
    self->mood = 2;
    go(self, "playanim");
    SL_call(self, slot_baseenemy_playNearAttackAnimation);
    return;
  }
  // The roll comes first, so the search for a way out of the line of fire runs only when it
  // succeeds.
  if (GLbaseenemyChance(10) && SL_call(self, slot_baseenemy_getOutOfShotLine)) {
    go(self, "playanim");
    return;
  }
  if (GLbaseenemyChance(8)) SL_call(self, slot_hostage_find_enemy_im_umkreis_);
  // Placed before the target test so that the shield also runs down for a hostage without a living
  // target.
  SL_call(self, slot_hostage_checkSchutzSchild);
  TXslObject* target = self->target.get();
  if (!target || fB_isDEAD(target)) return;
  r_vector at = GLenemyR(GLenemyPos(target));
  if (self->path.size() > 0) {
    const int near = SL_call(self, slot_baseenemy_findNavPoint, at, float(SL_call(self, slot_baseenemy_navSearchRad)));
    // If the path already ends at the navigation point nearest the target, it is kept and only the
    // next think is put off, by 1 to 2 s. This saves a new path search.
    if (near == self->path[self->path.size() - 1].point) {
      go(self, "walking");
      self->nextThinkTime = t + 1 + GLbaseenemyRand01();
      return;
    }
  }
  if (!SL_call(self, slot_baseenemy_navFindPath, at, 1)) {
    // Without a path, only a standing hostage that is not blocked may move, and only when the roll
    // succeeds.
    if ((self->spawnFlags & kFollowBlocked) || !in(self, "standing") || !GLbaseenemyChance(20)) return;
    GLgameWriteLog(crc("debug"), "think: random wander");
    // Must come before the wandering: it may have switched to "z_walk", which the change to
    // "wander" below would undo.
    SL_call(self, slot_hostage_checkNextRescurer);
    if (in(self, "z_walk")) return;
    self->stateTimer = 3 + 2 * GLbaseenemyRand01();
    self->nextThinkTime = t + GLbaseenemyRand01();
    go(self, "wander");
    return;
  }
  self->mood = 5;
  self->nextThinkTime = t + 2;
  go(self, "walking");
}

// Asks for the drone first and for the player only if the drone is absent or unseen. The target
// and the remark come with any sighting, but walking starts only if a path is found.
TXslObject* fB_hostage_canSeePlayerOrDrone(H* self) {
  TXslObject* seen = nullptr;
  if (TXslObject* drone = GLenemyDrone(); drone && SL_call(self, slot_baseenemy_canSeeBase, drone))
    seen = drone;
  else if (TXslObject* player = GLenemyPlayer(); player && SL_call(self, slot_baseenemy_canSeeBase, player))
    seen = player;
  if (!seen) return nullptr;
  self->target = seen;
  r_vector at = GLenemyR(GLenemyPos(seen));
  if (SL_call(self, slot_baseenemy_navFindPath, at, 1)) {
    self->mood = 5;
    self->nextThinkTime = now() + 2;
    go(self, "walking");
  }
  SL_call(self, slot_hostage_playsample);
  return seen;
}

// ---------------------------------------------------------------- idle poses and waking

void playPose(H* self) {
  // Also run again from "z_wait" for crouching hostages, so the random choices are made anew each
  // time. Pose 0 and any unlisted number simply stand.
  switch (self->pose) {
    case 1:
    case 2: {
      static constexpr const char* kChoices[5] = {"reden1", "reden2", "idle1", "idle2", "rumgucken"};
      play(self, crc(kChoices[GLrandom() % 5]));
      break;
    }
    case 3:
      play(self, crc("pose3"));
      break;
    case 4:
      play(self, GLrandom() % 12 == 0 ? crc("hocken2") : crc("hocken"));
      // Only this pose marks the hostage as crouching; trig clears the mark when it stands up.
      self->sitzt = 1;
      break;
    case 5:
      // 31 of 35 rolls stand still, and the remaining 4 are shared between the two idle sequences.
      play(self, GLrandom() % 35 < 31 ? crc("stehen") : crc(GLrandom() % 2 ? "idle1" : "idle2"));
      break;
    default:
      play(self, crc("stehen"));
      break;
  }
}

// Holds the hostage until its random delay is over. "z_wait" sets a new delay and returns here, so
// an idle hostage goes through its pose again from time to time.
void s1_hostage_start(H* self) {
  GLbaseenemyResolveTargets(self);
  if (now() < self->nextThinkTime) return;
  go(self, "beginn");
}

void s_hostage_beginn(H* self) { playPose(self); }
// Waits for the pose to finish. A model without the sequence does not hang here, since play marks
// it as ended at once.
void s1_hostage_beginn(H* self) {
  if (!ended(self)) return;
  if (self->folgt) {
    go(self, "standing");
    return;
  }
  go(self, "z_wait");
}

void s_hostage_z_wait(H* self) { self->stateTime = 0; }
// A hostage that has a target wakes without delay. Otherwise it takes no notice for the first 3 s,
// then tests nearness, being seen and finally its own senses.
void s1_hostage_z_wait(H* self) {
  SL_call(self, slot_hostage_checkSchutzSchild);
  if (self->target.get()) {
    SL_call(self, slot_hostage_trig);
    return;
  }
  // A crouching hostage keeps its crouch; the others keep their pose's cycle.
  if (ended(self) && self->sitzt) playPose(self);
  if (self->stateTime <= kReactAfter) return;
  if (SL_call(self, slot_baseenemy_isPlayerClose)) {
    SL_call(self, slot_hostage_trig);
    return;
  }
  if (SL_call(self, slot_baseenemy_canBeSeenByPlayer)) {
    // With the flag set, being seen only changes the idle sequence, and the return also skips the
    // sight and hearing tests below. Nearness still wakes it, as it was tested before.
    if (!(self->spawnFlags & kSeenNoReaction)) {
      SL_call(self, slot_hostage_trig);
      return;
    }
    if (ended(self) && !self->sitzt) play(self, GLrandom() % 9 ? crc("stehen") : crc("idle1"));
    return;
  }
  // Half the frames that get this far go back to "start", and half of the rest use the senses, so
  // sight and hearing are tried in about one of four.
  if (GLrandom() % 2 == 0) {
    self->nextThinkTime = now() + 2 * GLbaseenemyRand01();
    go(self, "start");
    return;
  }
  if (GLrandom() % 2 == 0 &&
      (SL_call(self, slot_baseenemy_canSeePlayerOrDrone) || SL_call(self, slot_baseenemy_canHearPlayerOrDrone)))
    SL_call(self, slot_hostage_trig);
}

// Waking a crouching hostage takes more than one call: the first plays the standing up, and a
// later one, once that has ended, activates it. Callers must therefore keep calling, as "z_wait"
// does while there is a target.
void fB_hostage_trig(H* self) {
  if (self->perceptionFlags & kFallen) return;
  if (self->sitzt) {
    if (!ended(self)) return;
    play(self, kCrouchHit);
    self->sitzt = 0;
    return;
  }
  if (!ended(self)) return;
  // Set before the trigger, so whatever the trigger starts already sees a following hostage.
  self->folgt = 1;
  SL_call(self, slot_basetrigger_trigger, static_cast<TXslObject*>(self), kTrigActivate);
}

// ---------------------------------------------------------------- walking

void s_hostage_walking(H* self) {
  // The starting point and time for the stuck test; entering the state again starts the
  // measurement anew.
  self->lastPosition = self->position;
  self->stateTime = 0;
  self->moving = 0;
}
void s1_hostage_walking(H* self) {
  SL_call(self, slot_hostage_checkSchutzSchild);
  // The empty path is tested before navWalk is asked to follow it, and again afterwards, because
  // the step may have used up the last point.
  if (self->path.size() == 0 || !SL_call(self, slot_baseenemy_navWalk)) {
    self->moving = 0;
    go(self, "standing");
    return;
  }
  self->moving = 1;
  if (self->path.size() == 0) {
    go(self, "standing");
    return;
  }
  if (self->stateTime > kStuckCheck) {
    // Every 0.4 s the hostage must have moved at least 1 unit, an average of 2.5 units a second.
    // Below that it turns by a random angle of up to 180 degrees either way and wanders for 1 to 2
    // s.
    if (dist(self->position, self->lastPosition) < kStuckDistance) {
      self->angles.y += 360 * GLbaseenemyRand01() - 180;
      self->stateTimer = 1 + GLbaseenemyRand01();
      go(self, "wander");
      return;
    }
    self->lastPosition = self->position;
    self->stateTime = 0;
  }
  // Comes last because think may change the state or the path that the lines above rely on.
  if (now() > self->nextThinkTime) SL_call(self, slot_baseenemy_think);
}

// ---------------------------------------------------------------- beaming out

// The effect and the health are set at the call, so whoever looks next (the drone's search) sees it leaving.
void fB_hostage_aktiviereBeamen(H* self) {
  // Repeated calls do nothing while a beam exists or the hostage is already leaving or dying, so
  // there is one beam and one firing of the targets.
  if (self->beam.get() || in(self, "beamen") || dyingOrDead(self)) return;
  r_vector at = GLenemyR(self->position);
  self->beam = SL_newByName<r_vector&>("hostage_beam", at);
  self->health = 0;
  go(self, "beamen");
}

void s_hostage_beamen(H* self) { pose(self, crc("stehen")); }
void s1_hostage_beamen(H* self) {
  TXslObject* b = self->beam.get();
  // Waits on the beam's own clock: the targets fire at 0.9667 s, while the beam shows for about
  // 1.7 s more. If the beam has vanished, the hostage goes on at once instead of waiting forever.
  if (b && static_cast<o_hostage_beam*>(b)->zeit < kHostageBeamFires) return;
  const uint32_t me = SL_handle(self);
  fC_execTrigger(self, self->ziele, self);
  // A target may have removed the hostage, so the state changes only if its handle still resolves.
  if (SL_resolve(me)) go(self, "Death");
}

void s1_hostage_Death(H* self) {
  // Only lets go of the beam, which runs on and removes itself when its own time is up.
  self->beam = nullptr;
  GLenemyCalm(self);
  SL_die(self);
}

// ---------------------------------------------------------------- the beam

o_hostage_beam* fB_hostage_beam__666init(o_hostage_beam* self, r_vector& at) {
  GLbaseInit(self, kHostageBeamModel, at, 0);
  r_spritevar& v = self->vars.push();
  v.var = 0;
  v.value = 1.0f;
  return self;
}
void s1_hostage_beam_start(o_hostage_beam* self) {
  // This sum is also the clock that the "beamen" state reads, so changing how it advances moves
  // the moment at which the targets fire.
  self->zeit += SL_curdeltatime;
  if (self->zeit > kHostageBeamSeconds) SL_die(self);
}

template <class S>
void addHostageBody(SLclass<S, o_baseenemy>& c) {
  c.template init<&fE_hostage__666init>()
      .template method<&fC_hostage_touchedShot>(slot_base_touchedShot)
      .template method<&fE_hostage_inflictDamage>(slot_base_inflictDamage)
      .template method<&fB_hostage_canSeePlayerOrDrone>(slot_baseenemy_canSeePlayerOrDrone)
      .template method<&fB_hostage_think>(slot_baseenemy_think)
      .template method<&fB_hostage_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .template method<&fB_hostage_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .template method<&fD_hostage_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .template method<&fD_hostage_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .template method<&fC_hostage_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .template method<&fB_hostage_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation);
}

}  // namespace

// Both ends are checked before the table is read, so -1 and 6 give -1, which the caller takes as
// "keep the model".
int GLhostageModelForTyp(int typ) {
  static constexpr uint32_t kByTyp[6] = {0xA000F019u, 0xA000F018u, 0xA000F015u, 0xA000F01Bu, 0xA000F016u, 0xA000F01Du};
  return typ >= 0 && typ <= 5 ? int(kByTyp[typ]) : -1;
}

void GLhostageModifyFromLevel(o_hostage* self, TXslObject* loader) {
  // A key the level does not set yields the fallback. An entity without "typ" therefore gets the
  // model of typ 0, and one without a pose key stands.
  const auto fixed = [&](uint32_t key, int fallback) {
    int v = fallback;
    return SL_call(loader, slot_level_getFixed, key, v) ? v : fallback;
  };
  const int model = GLhostageModelForTyp(fixed(crc("typ"), 0));
  if (model != -1) self->model = model;  // the figures share one size: the grid box stays
  self->pose = fixed(0x77BCC753u, 0);
  self->zerbroeseln = fixed(0xBB0714DDu, 0);
  SLstr<254> text;
  // An empty text is skipped, so it queues nothing.
  if (SL_call(loader, slot_level_getString, 0x02C2AAB0u, *text.s()) && text.length)
    GLbaseenemyQueueTargets(self, self->ziele, text.str());
}

void SLregisterHostage() {
  // Makes a second call harmless. The base enemy is registered next because the hostage class is
  // built on it.
  if (GLslcppClassFind(crc("hostage"))) return;
  SLregisterBaseenemy();
  SLclass<H, o_baseenemy> c("hostage", 3);
  addHostageBody(c);
  c.method<&fB_hostage_checkNextRescurer>(slot_hostage_checkNextRescurer)
      .method<&fB_hostage_playsample>(slot_hostage_playsample)
      .method<&fB_hostage_checkWalk>(slot_hostage_checkWalk)
      .method<&fB_hostage_aktiviereBeamen>(slot_hostage_aktiviereBeamen)
      .method<&fB_hostage_zerbroesele>(slot_hostage_zerbroesele)
      .method<&fB_hostage_schutzschild>(slot_hostage_schutzschild)
      .method<&fB_hostage_checkSchutzSchild>(slot_hostage_checkSchutzSchild)
      .method<&fB_hostage_find_enemy_im_umkreis_>(slot_hostage_find_enemy_im_umkreis_)
      .method<&fB_hostage_trig>(slot_hostage_trig)
      .state<nullptr, &s1_hostage_start>("start")
      .state<&s_hostage_walking, &s1_hostage_walking>("walking")
      .state<&s_hostage_beginn, &s1_hostage_beginn>("beginn")
      .state<&s_hostage_z_wait, &s1_hostage_z_wait>("z_wait")
      .state<&s_hostage_z_walk, &s1_hostage_z_walk>("z_walk")
      .state<&s_hostage_beamen, &s1_hostage_beamen>("beamen")
      .state<nullptr, &s1_hostage_Death>("Death")
      .fields(&H::retter, &H::beam, &H::ziele, &H::umgebung)
      .slots(kHostageMethods + 5)
      .add();

  // Needs only the constructor, since methods and states come from `hostage`; that class must be
  // added first.
  SLclass<o_e_geisel, H>("e_geisel", 3).init<&fE_hostage__666init>().add();

  SLclass<o_hostage_beam, o_base>("hostage_beam", 3)
      .init<&fB_hostage_beam__666init>()
      .state<nullptr, &s1_hostage_beam_start>("start")
      .add();
}
