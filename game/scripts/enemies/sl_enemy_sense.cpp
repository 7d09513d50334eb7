// How a base enemy notices the player and the drone, chooses its target, calls others for help, dodges the
// player's line of fire, changes its mood, picks up items and is turned against its own for a while.
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/world/sl_entity_helpers.h"

namespace sl_enemy_sense {
namespace {

constexpr int kMaxFound = 100;
// Bits of perceptionFlags. checkNextTarget sets one when that sense has run its triggers and then
// skips that sense.
constexpr int32_t kSawPlayer = 1, kSeenByPlayer = 2, kHeardPlayer = 4;
constexpr uint32_t kItemClass = 0x1F1B251Eu;
constexpr uint32_t kHealthItems = 0x3BAEA708u, kWeaponItems = 0x5BB3D00Du, kAmmoItems = 0x223BD723u;

// The product of two vectors is their dot product, so this is the squared distance. Callers square
// their limit too and save the root.
float dist2(const CXvec3& a, const CXvec3& b) {
  const CXvec3 d = a - b;
  return d * d;
}

// Besides answering, this leaves the squared distance in targetDistSq, which isPlayerClose reads
// straight after the call. A null object returns before the write, so the old distance stays.
int fC_baseenemy_isBaseClose(o_baseenemy* self, TXslObject* object) {
  if (!object) return 0;
  self->targetDistSq = dist2(GLenemyPos(object), self->position);
  return self->targetDistSq < self->activateDist * self->activateDist;
}

// Measures the drone first and the player second, because both calls write the same targetDistSq
// and the player's value has to be the one left in it.
int fB_baseenemy_isPlayerClose(o_baseenemy* self) {
  TXslObject* player = GLenemyPlayer();
  TXslObject* drone = GLenemyDrone();
  int close = 0;
  float droneDist = 0;
  if (drone) {
    close = SL_call(self, slot_baseenemy_isBaseClose, drone);
    // Copied now, since the player's check below overwrites targetDistSq.
    droneDist = self->targetDistSq;
  }
  // The call stands left of || so that it also runs when the drone is already close. The other way
  // round it would be skipped and targetDistSq would keep the drone's distance.
  if (player) close = SL_call(self, slot_baseenemy_isBaseClose, player) || close;
  // Without a drone, droneDistSq takes whatever targetDistSq holds, normally the player's
  // distance.
  self->droneDistSq = drone ? droneDist : self->targetDistSq;
  return close;
}

// Three tests in rising cost: within activateDist, inside the view cone, then a free level line
// from the eye to the object's position.
int fC_baseenemy_canSeeBase(o_baseenemy* self, TXslObject* object) {
  if (!object) return 0;
  const CXvec3 at = GLenemyPos(object);
  CXvec3 d = at - self->position;
  const float length = std::sqrt(d * d);
  if (length > self->activateDist) return 0;
  // Guards the division when both stand on nearly the same spot; d then stays a tiny vector and
  // both cone products come out near 0.
  if (std::fabs(d.x) >= 0.001f || std::fabs(d.y) >= 0.001f || std::fabs(d.z) >= 0.001f) d /= length;
  const CXvec3 f = GLenemyForward(self->angles.x, self->angles.y);
  // The dot product of view axis and direction is split into a ground part and a height part, each
  // with its own limit. Looking along (0, 0, 1) at a direction of (0.6, 0, 0.8) gives 0.8 for the
  // ground part, which passes a viewConeH of 0.5.
  const bool horizontalFails = f.x * d.x + f.z * d.z < self->viewConeH;
  const bool verticalFails = f.y * d.y < self->viewConeV;
  // Passing one of the two limits is enough; the object is out of view only when both fail.
  if (horizontalFails && verticalFails) return 0;
  return GLenemyLevelLine(GLenemyEye(self->position), at) >= 1;
}

// The drone gets a look before the player only when the chance draw passes. Otherwise the player
// comes first and the drone is the fallback.
TXslObject* fB_baseenemy_canSeePlayerOrDrone(o_baseenemy* self) {
  TXslObject* drone = GLenemyDrone();
  if (drone && GLbaseenemyChance(2) && SL_call(self, slot_baseenemy_canSeeBase, drone)) return drone;
  if (TXslObject* player = GLenemyPlayer(); player && SL_call(self, slot_baseenemy_canSeeBase, player)) {
    GLenemySpeech(self, 1);
    GLenemyAngry(self, player);
    return player;
  }
  if (drone && SL_call(self, slot_baseenemy_canSeeBase, drone)) {
    GLenemyAngry(self, drone);
    return drone;
  }
  return nullptr;
}

// Hearing works only while there is no target and hearDist is above 0. It tests the player alone
// and returns no drone; a player at exactly hearDist is still heard.
TXslObject* fB_baseenemy_canHearPlayerOrDrone(o_baseenemy* self) {
  if (self->target.get() || self->hearDist <= 0) return nullptr;
  TXslObject* player = GLenemyPlayer();
  if (!player) return nullptr;
  return dist2(GLenemyPos(player), self->position) <= self->hearDist * self->hearDist ? player : nullptr;
}

int fB_baseenemy_canBeSeenByPlayer(o_baseenemy* self) {
  if (!(self->flags & kBaseVisible)) return 0;
  TXslObject* player = GLenemyPlayer();
  if (!player) return 0;
  const CXvec3 p = GLenemyPos(player);
  CXvec3 d = p - self->position;
  const float length = std::sqrt(d * d);
  if (length > 0) d /= length;
  // d runs from the enemy to the player, against the player's view, so being in view means a
  // negative product. A player with yaw 0 looks along (0, 0, 1); an enemy 5 ahead gives d = (0, 0,
  // -1) and -1, which is seen. The limit -0.5 is 60 degrees to either side, and the player's pitch
  // is taken as 0.
  if (GLenemyForward(0, static_cast<o_base*>(player)->angles.y) * d > -0.5f) return 0;
  if (GLenemyLevelLine(GLenemyEye(self->position), p) < 1) return 0;
  GLenemySpeech(self, 1);
  if (!(self->spawnFlags & 1)) self->target = player;
  return 1;
}

// Takes the front entry off the queue. A result of 1 says that an entry was taken, not that its
// reference still leads to an object.
int fB_baseenemy_setNextPrimaryTarget(o_baseenemy* self) {
  if (self->primaryTargets.size() == 0) return 0;
  self->target = self->primaryTargets[0].get();
  self->primaryTargets.remove(0);
  return 1;
}

// Tries the senses in a fixed order: seen by the player, seeing, hearing. While primary targets
// are queued, a sense that succeeds only takes the next one and leaves its bit clear, so its
// triggers wait until the queue is empty.
void fB_baseenemy_checkNextTarget(o_baseenemy* self) {
  // Once the player has seen this enemy, the other two senses are not tried here either.
  if (self->perceptionFlags & kSeenByPlayer) return;
  if (SL_call(self, slot_baseenemy_canBeSeenByPlayer)) {
    // A queued target replaces the player that canBeSeenByPlayer may just have stored in target.
    if (SL_call(self, slot_baseenemy_setNextPrimaryTarget)) return;
    TXslObject* player = GLenemyPlayer();
    self->perceptionFlags |= kSeenByPlayer;
    self->target = player;
    fC_execTrigger(player, self->seenByPlayerTargets, self);
    return;
  }
  if (!(self->perceptionFlags & kSawPlayer)) {
    if (TXslObject* seen = SL_call(self, slot_baseenemy_canSeePlayerOrDrone)) {
      if (SL_call(self, slot_baseenemy_setNextPrimaryTarget)) return;
      self->perceptionFlags |= kSawPlayer;
      fC_execTrigger(seen, self->sawPlayerTargets, self);
      return;
    }
  }
  if (!(self->perceptionFlags & kHeardPlayer)) {
    if (TXslObject* heard = SL_call(self, slot_baseenemy_canHearPlayerOrDrone)) {
      if (SL_call(self, slot_baseenemy_setNextPrimaryTarget)) return;
      GLenemySpeech(self, 10);
      self->perceptionFlags |= kHeardPlayer;
      fC_execTrigger(heard, self->heardTargets, self);
    }
  }
}

// Fires only on a change of side. From 2 by -3 to -1 runs the hostile triggers; from 2 to exactly
// 0 runs none, and a later step from 0 to -1 then does.
void fD_baseenemy_changeMood(o_baseenemy* self, TXslObject* by, float delta) {
  const float old = self->mood;
  self->mood += delta;
  if (old >= 0 && self->mood < 0) fC_execTrigger(by, self->hostileTargets, self);
  if (old <= 0 && self->mood > 0) fC_execTrigger(by, self->peacefulTargets, self);
}

void fB_baseenemy_callHelp(o_baseenemy* self) {
  TXslObject* found[kMaxFound];
  const CXvec3 half{self->callDist, self->callDist, self->callDist};
  const int n = GLenemyObjectsInBox(self->position - half, self->position + half, found, kMaxFound);
  // The calls below run the triggers of other enemies, which may remove the caller. The handle is
  // resolved before each pass so that self is not touched after it has gone.
  const uint32_t caller = SL_handle(self);
  for (int i = 0; i < n; ++i) {
    if (!SL_resolve(caller)) return;
    TXslObject* o = found[i];
    // Only enemies of the same or a lower helpRank are called.
    if (!GLslcppObjectIsA(o, "baseenemy") || static_cast<o_baseenemy*>(o)->helpRank > self->helpRank) continue;
    SL_call(o, slot_baseenemy_calledBy, static_cast<TXslObject*>(self));
  }
}

bool isPlayerOrDrone(const TXslObject* o) {
  return o && (GLslcppObjectIsA(o, "player_beine") || GLslcppObjectIsA(o, "drohne_defs"));
}

void fC_baseenemy_calledBy(o_baseenemy* self, TXslObject* caller) {
  // An enemy already fighting a living player or drone ignores the call.
  if (GLenemyTargetLives(self) && isPlayerOrDrone(self->target.get())) return;
  if (!caller) return;
  r_vector at = GLenemyR(GLenemyPos(caller));
  // Without a path to the caller nothing changes: no target, no triggers, no walking.
  if (!SL_call(self, slot_baseenemy_navFindPath, at, 1)) return;
  if (GLslcppObjectIsA(caller, "baseenemy")) {
    TXslObject* theirs = static_cast<o_baseenemy*>(caller)->target.get();
    // The caller may be fighting this very enemy, which must not end up targeting itself.
    if (theirs != self) self->target = theirs;
  }
  fC_execTrigger(caller, self->activateTargets, self);
  fC_execTrigger(caller, self->calledTargets, self);
  self->attackMode = 4;
  self->flags &= ~0x40u;
  self->nextThinkTime = GLbaseenemyNow() + 8;
  GLenemySetState(self, "walking");
}

// Tells whether self lies on the object's line of aim: at most 10 away and within about 10 degrees
// of its forward axis (cosine 0.985). At distance 0 the product is 0, so the answer is no.
int fC_baseenemy_inFrontOf(o_baseenemy* self, TXslObject* object) {
  if (!object) return 0;
  const o_base* b = static_cast<o_base*>(object);
  CXvec3 d = self->position - b->position;
  const float length = std::sqrt(d * d);
  if (length > 10) return 0;
  if (length > 0) d /= length;
  return GLenemyForward(b->angles.x, b->angles.y) * d > 0.985f;
}

int fB_baseenemy_canBeHitByPlayerOrDrone(o_baseenemy* self) {
  if (TXslObject* drone = GLenemyDrone(); drone && SL_call(self, slot_baseenemy_inFrontOf, drone)) return 1;
  TXslObject* player = GLenemyPlayer();
  return player && SL_call(self, slot_baseenemy_inFrontOf, player);
}

int fB_baseenemy_getOutOfShotLine(o_baseenemy* self) {
  if (!SL_call(self, slot_baseenemy_canBeHitByPlayerOrDrone)) return 0;
  const float w = self->angles.y * 0.017453292f;
  // Two units to the enemy's right, square to its heading: yaw 0 faces +z and gives (2, 0, 0). The
  // left is the same vector negated.
  r_vector right{2 * std::cos(w), 0, -2 * std::sin(w)};
  r_vector left{-right.x, 0, -right.z};
  const float r = SL_call(self, slot_baseenemy_canWalkBy, right);
  const float l = SL_call(self, slot_baseenemy_canWalkBy, left);
  if (r == 0 && l == 0) return 0;
  // A side with 0 is ruled out. Between two open sides the draw blurs the comparison by up to 0.1
  // either way: with r = 1 and l = 0.95, a draw of 0.9 sets the limit to 0.92 and picks left,
  // while 0.5 sets it to 1 and picks right.
  if (l != 0 && (r == 0 || l >= r + 0.1f - 0.2f * GLbaseenemyRand01()))
    SL_call(self, slot_baseenemy_playEscapeAnimation, 0);
  else
    SL_call(self, slot_baseenemy_playEscapeAnimation, 1);
  return 1;
}

// pickupMask decides what this enemy may take: 1 health, 2 weapons, 4 ammunition. An item it may
// not take is left alone.
void takeItem(o_baseenemy* self, TXslObject* item) {
  const bool health = GLslcppObjectIsA(item, kHealthItems) && (self->pickupMask & 1);
  const bool ammo = GLslcppObjectIsA(item, kAmmoItems) && (self->pickupMask & 4);
  const bool weapon = GLslcppObjectIsA(item, kWeaponItems) && (self->pickupMask & 2);
  if (!health && !ammo && !weapon) return;
  // The amount is read through a cast that only fits health items, so other items count as 0 and
  // go into goodies by their type.
  const int amount = health ? static_cast<o_x_plasma_ball*>(item)->a_plasma_menge : 0;
  if (amount > 0) {
    self->health += float(amount);
  } else if (const int type = SL_call(item, slot_item_getItemType); type != 0) {
    self->goodies.push() = type;
  }
  // Also reached when the type was 0 and nothing was stored. The state marks the item as used up,
  // and touchedObject ignores objects in it.
  GLenemySetState(item, "death");
}

void fC_baseenemy_touchedObject(o_baseenemy* self, TXslObject* object) {
  if (!object || self->health <= 0 || GLenemyInState(self, "lookdead") || GLenemyInState(object, "death")) return;
  if (GLslcppObjectIsA(object, kItemClass)) return takeItem(self, object);
  if (!isPlayerOrDrone(object)) return;
  // The mood changes first, so the touch that turns it negative already makes the toucher the
  // target, unless a living target exists.
  SL_call(self, slot_baseenemy_changeMood, object, self->moodOnTouch);
  if (self->mood < 0 && !GLenemyTargetLives(self)) {
    GLenemyAngry(self, object);
    self->target = object;
  }
}

// The drone's reprogramming: the first other enemy within 15 becomes the target for `duration`; target, mood and
// friendly fire come back when the time is up, whatever the mood was.
void fC_baseenemy_umprogrammieren(o_baseenemy* self, float duration) {
  // A second call during the effect must not save the temporary target and friendlyFire over the
  // real ones.
  if (self->reprogrammed) return;
  self->reprogrammed = 1;
  self->reprogramDuration = duration;
  self->reprogramSavedMood = self->mood;
  self->savedTarget = self->target.get();
  self->reprogramSavedFriendlyFire = self->friendlyFire;
  self->friendlyFire = 0;
  TXslObject* found[kMaxFound];
  const int n =
      GLenemyObjectsInBox(self->position - CXvec3{15, 0, 15}, self->position + CXvec3{15, 0, 15}, found, kMaxFound);
  // Takes the first match in the order of the list, not the nearest. With no other enemy there,
  // the old target stays.
  for (int i = 0; i < n; ++i)
    if (found[i] != self && GLslcppObjectIsA(found[i], "baseenemy")) {
      self->target = found[i];
      break;
    }
  self->reprogramStart = GLbaseenemyNow();
}

void fB_baseenemy_ende_umprogrammieren(o_baseenemy* self) {
  // The time must be exceeded, not just reached: started at 100 for 10, the effect still holds at
  // 110.
  if (!self->reprogrammed || GLbaseenemyNow() - self->reprogramStart <= self->reprogramDuration) return;
  self->reprogrammed = 0;
  TXslObject* saved = self->savedTarget.get();
  self->target = saved != self ? saved : nullptr;
  self->savedTarget = nullptr;
  self->mood = self->reprogramSavedMood;
  self->reprogramSavedMood = 0;
  self->friendlyFire = self->reprogramSavedFriendlyFire;
}

}  // namespace
}  // namespace sl_enemy_sense

void GLbaseenemyAddPerception(SLbaseenemyClass& c) {
  using namespace sl_enemy_sense;
  // The methods above call one another through these slots, not directly, so binding another
  // function to a slot also changes what its callers here run.
  c.method<&fC_baseenemy_touchedObject>(slot_base_touchedObject)
      .method<&fC_baseenemy_isBaseClose>(slot_baseenemy_isBaseClose)
      .method<&fB_baseenemy_isPlayerClose>(slot_baseenemy_isPlayerClose)
      .method<&fC_baseenemy_canSeeBase>(slot_baseenemy_canSeeBase)
      .method<&fB_baseenemy_canSeePlayerOrDrone>(slot_baseenemy_canSeePlayerOrDrone)
      .method<&fB_baseenemy_canHearPlayerOrDrone>(slot_baseenemy_canHearPlayerOrDrone)
      .method<&fB_baseenemy_canBeSeenByPlayer>(slot_baseenemy_canBeSeenByPlayer)
      .method<&fB_baseenemy_setNextPrimaryTarget>(slot_baseenemy_setNextPrimaryTarget)
      .method<&fB_baseenemy_checkNextTarget>(slot_baseenemy_checkNextTarget)
      .method<&fD_baseenemy_changeMood>(slot_baseenemy_changeMood)
      .method<&fB_baseenemy_callHelp>(slot_baseenemy_callHelp)
      .method<&fC_baseenemy_calledBy>(slot_baseenemy_calledBy)
      .method<&fC_baseenemy_inFrontOf>(slot_baseenemy_inFrontOf)
      .method<&fB_baseenemy_canBeHitByPlayerOrDrone>(slot_baseenemy_canBeHitByPlayerOrDrone)
      .method<&fB_baseenemy_getOutOfShotLine>(slot_baseenemy_getOutOfShotLine)
      .method<&fC_baseenemy_umprogrammieren>(slot_baseenemy_umprogrammieren)
      .method<&fB_baseenemy_ende_umprogrammieren>(slot_baseenemy_ende_umprogrammieren);
}
