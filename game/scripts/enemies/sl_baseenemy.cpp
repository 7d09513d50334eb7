// `baseenemy`: start values, the animation queue, the orders enemies take by trigger, the think loop and the
// living states. Navigation, perception and attacks answer neutrally here until their kinds fill them.
#include "game/scripts/enemies/sl_baseenemy.h"

#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "game/physics.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/shots/sl_wassersplash.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "model/xspr3_anim.h"
#include "sound/xsound_a3d.h"

namespace {

constexpr uint32_t kBaseNoGravityFlag = 0x8000;  // base flag bit 15, cleared at init
constexpr uint32_t kDormantFlags = 0x42;
constexpr uint32_t kAsleepFlag = 0x40;
constexpr int32_t kObjectEngineWord = 11;
constexpr int32_t kFlyer = 2;
constexpr int kTargetKindEnemy = 1;

bool inState(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
void setState(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }
bool isFlyer(const o_baseenemy* self) { return self->contentMask == kFlyer; }
bool targetLives(const o_baseenemy* self) { return self->target.get() && !fB_isDEAD(self->target.get()); }
r_vector targetPosition(o_baseenemy* self) {
  const CXvec3 p = static_cast<o_base*>(self->target.get())->position;
  return {p.x, p.y, p.z};
}
void walkFor(o_baseenemy* self, float seconds) {
  self->attackMode = 4;
  self->nextThinkTime = GLbaseenemyNow() + seconds;
  setState(self, "walking");
}
// Flying ends for a walker that is not a flyer and not 0.3 deep in water.
void landUnlessSwimming(o_baseenemy* self) {
  if (!isFlyer(self) && self->wassertiefe < 0.3f) self->flags &= ~kBaseenemyNoGravity;
}
bool animationEnded(const o_baseenemy* self) { return self->flags & kBaseSequenceEnded; }
bool hasSequence(const o_baseenemy* self, uint32_t key) {
  float start = 0, end = 0;
  unsigned flags = 0;
  return GLspr3GetSequence(unsigned(self->model), key, start, end, flags);
}
float turnTowards(float angle, float goal, float step) {
  float d = std::fmod(goal - angle, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  if (std::fabs(d) <= step) return goal;
  return angle + (d > 0 ? step : -step);
}

// ---------------------------------------------------------------- init, exit, names

void fB_baseenemy__666exit(o_baseenemy* self) {
  self->savedTarget = nullptr;
  self->target = nullptr;
  self->bloodEmitter = nullptr;
  self->trackedObject = nullptr;
  self->primaryTargets.clear();
  self->path.clear();
  self->animQueue.clear();
  self->goodies.clear();
  self->pendingTargets.clear();
}

void fC_baseenemy_getname(o_baseenemy* self, TXslString& out) {
  const int32_t own = self->name_id;
  if (!own) self->name_id = self->definitionId;
  fC_person_getname(self, out);
  self->name_id = own;
}

// Developer output only: nothing reads it back.
void fD_baseenemy_debug(o_baseenemy*, int, TXslString&) {}

void fC_baseenemy_doPlaySound(o_baseenemy* self, int sound) {
  GLsoundPlay(unsigned(sound), self->position, CXvec3{0, 0, 0}, 5.0f, 150.0f, 0, 0, false);
}

int fB_baseenemy_get_status(o_baseenemy* self) { return self->status; }

// ---------------------------------------------------------------- damage the player's shots reach

void fE_baseenemy_inflictDamage(o_baseenemy* self, TXslObject*, float amount, int) {
  if (!std::isfinite(amount) || amount <= 0 || self->health <= 0) return;
  self->health -= amount;
  if (self->health <= 0) self->status = 1;
}

void fC_baseenemy_touchedShot(o_baseenemy* self, TXslObject* shot) {
  const float damage = shot && GLslcppObjectIsA(shot, "quelm_shot")
                           ? float(SL_call(shot, slot_quelm_shot_get_damage, kTargetKindEnemy))
                           : 0.0f;
  TXslObject* owner =
      shot && GLslcppObjectIsA(shot, "baseshot") ? static_cast<o_baseshot*>(shot)->owner.get() : nullptr;
  SL_call(self, slot_base_inflictDamage, owner, damage, kTargetKindEnemy);
}

// ---------------------------------------------------------------- neutral answers of the later kinds

void fB_baseenemy_none(o_baseenemy*) {}
int fB_baseenemy_zero(o_baseenemy*) { return 0; }
float fB_baseenemy_twenty(o_baseenemy*) { return 20; }
float fB_baseenemy_zerof(o_baseenemy*) { return 0; }
void fC_baseenemy_noneI(o_baseenemy*, int) {}
void fC_baseenemy_noneF(o_baseenemy*, float) {}
int fC_baseenemy_zeroI(o_baseenemy*, int) { return 0; }
int fC_baseenemy_zeroF(o_baseenemy*, float) { return 0; }
int fD_baseenemy_noPoint(o_baseenemy*, r_vector&, float) { return -1; }
int fD_baseenemy_noPath(o_baseenemy*, r_vector&, int) { return 0; }
int fD_baseenemy_noPathId(o_baseenemy*, int, int) { return 0; }
int fG_baseenemy_noPathByMask(o_baseenemy*, int, int, int, int, int) { return 0; }
int fD_baseenemy_arrived(o_baseenemy*, r_vector&) { return 1; }
int fD_baseenemy_legalContent(o_baseenemy*, r_vector&, int& content) {
  content = 0;
  return 1;
}
float fC_baseenemy_noFraction(o_baseenemy*, r_vector&) { return 0; }
void fC_baseenemy_noneObj(o_baseenemy*, TXslObject*) {}
int fC_baseenemy_zeroObj(o_baseenemy*, TXslObject*) { return 0; }
void fD_baseenemy_noneVecF(o_baseenemy*, r_vector&, float) {}
void fD_baseenemy_stumpf(o_baseenemy* self, r_vector& out, int) {
  out = {self->position.x, self->position.y, self->position.z};
}
void fD_baseenemy_gore(o_baseenemy*, r_vector&, int) {}

// The living enemy's own start of a walk straight at its target is the navigation kind's; the base refuses.
int fB_baseenemy_startDirectWalk(o_baseenemy*) { return 0; }

// Everybody close: the player or the drone within `activateDist` is the perception kind's test.
int fB_baseenemy_isPlayerClose(o_baseenemy*) { return 0; }

// A target that is dead or gone leaves the reference; the perception kind picks the next.
void fB_baseenemy_checkNextTarget(o_baseenemy* self) {
  if (self->target.get() && fB_isDEAD(self->target.get())) self->target = nullptr;
}

void fD_baseenemy_changeMood(o_baseenemy* self, TXslObject*, float change) { self->mood += change; }

// Without a target there is nothing to turn to.
int fB_baseenemy_turnTowardsTarget(o_baseenemy* self) {
  if (!targetLives(self)) return 1;
  const r_vector t = targetPosition(self);
  const float heading = std::atan2(t.x - self->position.x, t.z - self->position.z) * 57.29578f;
  self->angles.y = turnTowards(self->angles.y, heading, SL_curdeltatime * 360.0f);
  return std::fabs(std::remainder(self->angles.y - heading, 360.0f)) < 0.01f;
}

// Reprogramming by the drone's weapon is the perception kind's; called by number from the drone.
void fC_baseenemy_umprogrammieren(o_baseenemy*, float) {}
void fB_baseenemy_ende_umprogrammieren(o_baseenemy*) {}

// ---------------------------------------------------------------- animations

int fC_baseenemy_setAnim(o_baseenemy* self, uint32_t id) {
  if (!SL_callAs<o_baseanim>(self, slot_baseanim_setAnim, id)) return 0;
  self->currentAnim = int32_t(id);
  return 1;
}

void fD_baseenemy_setAnimSequence(o_baseenemy* self, SLvec<int32_t>& ids, int count) {
  if (count <= 0) return;
  SL_call(self, slot_baseanim_setAnim, uint32_t(ids[0]));
  for (int i = 1; i < count; ++i) self->animQueue.push() = ids[i];
}

int fC_baseenemy_isInAnim(o_baseenemy* self, int id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  if (!GLspr3GetSequence(unsigned(self->model), uint32_t(id), start, end, flags)) return 0;
  const float now = GLwordFloat(self, 18);
  return now >= start && now <= end;
}

bool loops(const o_baseenemy* self) { return !(self->flags & kBaseHoldAtEnd); }

int fB_baseenemy_doFollowAnimation(o_baseenemy* self) {
  if (loops(self) && SL_call(self, slot_baseenemy_doRepeatAnimation, int(self->currentAnim))) return 1;
  if (self->animQueue.size() == 0) return 0;
  const int32_t next = self->animQueue[0];
  self->animQueue.remove(0);
  SL_call(self, slot_baseanim_setAnim, uint32_t(next));
  return 1;
}

// The pending stand-up is the kind word: positive starts it, negative waits for its end.
int fB_baseenemy_doStandup(o_baseenemy* self) {
  if (self->stance > 0) {
    SL_call(self, slot_baseenemy_playStandupAnimation);
    self->stance = -self->stance;
    return 1;
  }
  if (self->stance < 0) {
    if (!animationEnded(self)) return 1;
    self->stance = 0;
  }
  return 0;
}

void fB_baseenemy_playStandingAnimation(o_baseenemy* self) {
  if (!SL_call(self, slot_baseanim_setAnim, GLcrc32("stehen"))) SL_call(self, slot_baseanim_setAnim, 0xA7DD6548u);
}

// ---------------------------------------------------------------- think

void fB_baseenemy_think(o_baseenemy* self) {
  const float now = GLbaseenemyNow();
  if (GLbaseenemyChance(10) && SL_call(self, slot_baseenemy_getOutOfShotLine)) {
    setState(self, "playanim");
    return;
  }
  if (!targetLives(self)) SL_call(self, slot_baseenemy_checkNextTarget);
  const bool lives = targetLives(self);
  if (self->mood < 0 && lives) {
    if (self->path.size() == 0 || GLbaseenemyChance(5)) SL_call(self, slot_baseenemy_thinkAttack);
    return;
  }
  if (lives && self->path.size() > 0) {
    if (self->path.size() < 3 && SL_call(self, slot_baseenemy_startDirectWalk)) {
      self->path.clear();
      return;
    }
    r_vector at = targetPosition(self);
    const int point = SL_call(self, slot_baseenemy_findNavPoint, at, float(SL_call(self, slot_baseenemy_navSearchRad)));
    if (point == self->path[self->path.size() - 1].point) {
      setState(self, "walking");
      self->nextThinkTime = now + GLbaseenemyRand01() + 1;
      return;
    }
    if (SL_call(self, slot_baseenemy_navFindPath, at, 1)) {
      self->attackMode = 5;
      self->nextThinkTime = now + 2;
      setState(self, "walking");
      return;
    }
  }
  if (inState(self, "standing") && GLbaseenemyChance(20)) {
    setState(self, "wander");
    self->stateTimer = 2 * GLbaseenemyRand01() + 3;
    self->nextThinkTime = now + GLbaseenemyRand01();
  }
}

bool cannotAttack(const o_baseenemy* self) {
  for (const char* s : {"dying", "death", "death_walking", "death_wander", "dead"})
    if (inState(self, s)) return true;
  return false;
}

bool targetWithin(o_baseenemy* self, float dist) {
  if (!self->target.get()) return false;
  const r_vector t = targetPosition(self);
  const float dx = t.x - self->position.x, dy = t.y - self->position.y, dz = t.z - self->position.z;
  return dx * dx + dy * dy + dz * dz <= dist * dist;
}

void startAttack(o_baseenemy* self, int mode, SLslot<void()> animation) {
  self->attackMode = mode;
  setState(self, "playanim");
  SL_call(self, animation);
}

void fB_baseenemy_thinkAttack(o_baseenemy* self) {
  if (cannotAttack(self)) return;
  const float now = GLbaseenemyNow();
  self->attackMode = 0;
  if (!inState(self, "walking") && !SL_call(self, slot_baseenemy_turnTowardsTarget)) return;
  if (GLbaseenemyChance(3) && SL_call(self, slot_baseenemy_getOutOfShotLine)) {
    setState(self, "playanim");
    return;
  }
  if (GLbaseenemyChance(15) && targetWithin(self, self->nearDist) && (self->farDist >= 0 || self->throwDist >= 0)) {
    if (SL_call(self, slot_baseenemy_navFindPathMinDist, std::max(self->throwDist, self->farDist))) {
      self->attackMode = 4;
      self->nextThinkTime = now + 4;
      setState(self, "walking");
      return;
    }
  }
  if (SL_call(self, slot_baseenemy_canKickPlayer)) {
    startAttack(self, 2, slot_baseenemy_playNearAttackAnimation);
    return;
  }
  if (GLbaseenemyChance(10) || self->farDist < 0) {
    const float elevation = SL_call(self, slot_baseenemy_canThrowAtPlayer);
    if (elevation != 0) {
      self->attackMode = 3;
      setState(self, "playanim");
      SL_call(self, slot_baseenemy_playThrowAttackAnimation, elevation);
      self->throwAngle = elevation;
      return;
    }
  }
  if (SL_call(self, slot_baseenemy_canShootPlayer)) {
    startAttack(self, 1, slot_baseenemy_playFarAttackAnimation);
    return;
  }
  if (self->target.get() && (self->nearDist < 0 || !targetWithin(self, self->nearDist))) {
    if (targetLives(self) && self->path.size() < 5 && SL_call(self, slot_baseenemy_startDirectWalk)) return;
    r_vector at = targetPosition(self);
    if (SL_call(self, slot_baseenemy_navFindPath, at, 1)) {
      self->attackMode = 5;
      self->nextThinkTime = now + 2;
      setState(self, "walking");
      return;
    }
  }
  if (GLbaseenemyChance(20)) {
    self->nextThinkTime = now + GLbaseenemyRand01();
    self->stateTimer = 2 * GLbaseenemyRand01() + 1;
    setState(self, "wander");
  }
}

// ---------------------------------------------------------------- orders by trigger

void takeActivator(o_baseenemy* self, TXslObject* activator) {
  if (!targetLives(self) && activator != self) self->target = activator;
}

void fD_baseenemy_doTrigger(o_baseenemy* self, TXslObject* activator, int mode) {
  const float now = GLbaseenemyNow();
  switch (mode) {
    case 0:
    case 37:
      GLbaseenemyActivate(self);
      break;
    case 21:
      takeActivator(self, activator);
      SL_call(self, slot_baseenemy_changeMood, activator, -100 - self->mood);
      break;
    case 22:
    case 24: {
      const float dist = mode == 22 ? self->farDist : self->throwDist;
      if (dist < 0) break;
      takeActivator(self, activator);
      if (targetLives(self) && SL_call(self, slot_baseenemy_navFindPathMinDist, dist)) walkFor(self, 2);
      break;
    }
    case 23:
      if (self->nearDist < 0) break;
      takeActivator(self, activator);
      if (targetLives(self)) {
        r_vector at = targetPosition(self);
        if (SL_call(self, slot_baseenemy_navFindPath, at, 1)) {
          self->attackMode = 5;
          self->nextThinkTime = now + 4;
          setState(self, "walking");
        }
      }
      break;
    case 26:
    case 27: {
      const int point = self->navTargetPoint[mode - 26];
      if (point >= 0 && SL_call(self, slot_baseenemy_navFindPathDestId, point, 1)) walkFor(self, 10);
      break;
    }
    case 28:
      if (SL_call(self, slot_baseenemy_navFindPathBack)) walkFor(self, 10);
      break;
    case 29:
      if (SL_call(self, slot_baseenemy_navFindPathHide)) walkFor(self, 5);
      break;
    case 30:
      SL_call(self, slot_baseenemy_callHelp);
      break;
    case 31:
      self->stateTimer = 3;
      setState(self, "wander");
      break;
    case 32: {
      TXslObject* player = nullptr;
      r_vector at{self->position.x, self->position.y, self->position.z};
      fD_findNearestPlayer(at, nullptr, player);
      if (!player) break;
      at = {static_cast<o_base*>(player)->position.x, static_cast<o_base*>(player)->position.y,
            static_cast<o_base*>(player)->position.z};
      if (SL_call(self, slot_baseenemy_navFindPath, at, 1)) {
        self->attackMode = 5;
        self->nextThinkTime = now + 3;
        setState(self, "walking");
      }
      break;
    }
    case 33:
      self->attackMode = 0;
      self->nextThinkTime = now + 2;
      setState(self, "standing");
      break;
    case 34:
    case 35:
    case 36:
      if (SL_call(self, slot_baseenemy_navFindPathGoodie, mode - 34)) walkFor(self, 5);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- states

void s1_baseenemy_start(o_baseenemy* self) {
  GLbaseenemyResolveTargets(self);
  if (isFlyer(self) || (self->flags & kBaseenemyCollided)) setState(self, "deactivated");
}

void s_baseenemy_deactivated(o_baseenemy* self) {
  self->stateTime = 2.0f;
  self->flags |= kDormantFlags;
  GLwordFloat(self, 18) = GLwordFloat(self, 19) = GLwordFloat(self, 20) = 1.0f / 3;
  self->kickGate = 20;
}

void playDormantIdle(o_baseenemy* self) {
  if (!animationEnded(self)) return;
  if (GLrandom() % 9 != 0) {
    if (!SL_call(self, slot_baseanim_setAnim, GLcrc32("stehen"))) SL_call(self, slot_baseanim_setAnim, 0xA7DD6548u);
    return;
  }
  for (const uint32_t id : {GLcrc32("rumgucken"), GLcrc32("herumgucken"), 0x02965117u})
    if (hasSequence(self, id)) {
      SL_call(self, slot_baseanim_setAnim, id);
      return;
    }
}

void s1_baseenemy_deactivated(o_baseenemy* self) {
  GLbaseenemyResolveTargets(self);
  if (self->target.get()) {
    SL_call(self, slot_basetrigger_trigger, static_cast<TXslObject*>(self), 37);
    if (!inState(self, "deactivated")) return;
  }
  if (self->stateTime <= 4) return;
  if (SL_call(self, slot_baseenemy_isPlayerClose)) {
    GLbaseenemyActivate(self);
    return;
  }
  if (GLrandom() % 3 != 0 && self->targetDistSq >= 900) {
    self->stateTime = 2 * GLbaseenemyRand01();
    return;
  }
  if (!SL_call(self, slot_baseenemy_canBeSeenByPlayer)) return;
  if (!(self->spawnFlags & 1))
    GLbaseenemyActivate(self);
  else if (!(self->spawnFlags & 2))
    playDormantIdle(self);
}

void s_baseenemy_standing(o_baseenemy* self) {
  SL_call(self, slot_baseenemy_playStandingAnimation);
  self->stateTime = 2;
  SL_call(self, slot_baseenemy_ende_umprogrammieren);
}
void s1_baseenemy_standing(o_baseenemy* self) {
  GLbaseenemyResolveTargets(self);
  if (animationEnded(self) && !SL_call(self, slot_baseenemy_doFollowAnimation))
    SL_call(self, slot_baseenemy_playStandingAnimation);
  if (self->stateTime > 4) {
    SL_call(self, slot_baseenemy_playIdleAnimation);
    self->stateTime = 6 * GLbaseenemyRand01();
  }
  if (GLbaseenemyNow() > self->nextThinkTime) SL_call(self, slot_baseenemy_think);
}

void s_baseenemy_walking(o_baseenemy* self) {
  self->lastPosition = self->position;
  landUnlessSwimming(self);
  self->moving = 0;
  SL_call(self, slot_baseenemy_ende_umprogrammieren);
}
void s1_baseenemy_walking(o_baseenemy* self) {
  if (SL_call(self, slot_baseenemy_doStandup)) return;
  if (self->attackMode < 1 || self->attackMode > 3) {
    if (SL_call(self, slot_baseenemy_canKickPlayer)) {
      startAttack(self, 2, slot_baseenemy_playNearAttackAnimation);
      return;
    }
  }
  self->moving = 1;
  if (!SL_call(self, slot_baseenemy_navWalk)) {
    setState(self, "directwalk");
    return;
  }
  if (GLbaseenemyNow() > self->nextThinkTime) SL_call(self, slot_baseenemy_think);
}

void s_baseenemy_directwalk(o_baseenemy* self) {
  self->stateTimer = 0;
  if (self->target.get()) {
    const r_vector t = targetPosition(self);
    const float dx = t.x - self->position.x, dy = t.y - self->position.y, dz = t.z - self->position.z;
    self->stateTimer = std::max(1.0f, std::sqrt(dx * dx + dy * dy + dz * dz) / 5);
  }
  self->nextDirectWalkTime = GLbaseenemyNow() + self->stateTimer + 1;
  self->lastPosition = self->position;
  landUnlessSwimming(self);
  SL_call(self, slot_baseenemy_ende_umprogrammieren);
}
void s1_baseenemy_directwalk(o_baseenemy* self) {
  self->stateTimer -= SL_curdeltatime;
  if (targetLives(self) && self->stateTimer > 0 && SL_call(self, slot_baseenemy_canWalk)) {
    SL_call(self, slot_baseenemy_turnTowardsTarget);
    self->moving = 1;
    if (isFlyer(self))
      SL_call(self, slot_baseenemy_doFly);
    else
      SL_call(self, slot_baseenemy_doMove, 0);
    return;
  }
  self->moving = 0;
  self->stateTimer = 1;
  setState(self, "wander");
  SL_call(self, slot_baseenemy_think);
}

void newWanderDirection(o_baseenemy* self) {
  self->wanderPitch = 80 * GLbaseenemyRand01() - 40;
  self->wanderYaw = 360 * GLbaseenemyRand01();
}
void s_baseenemy_wander(o_baseenemy* self) {
  newWanderDirection(self);
  landUnlessSwimming(self);
  SL_call(self, slot_baseenemy_ende_umprogrammieren);
}
void s1_baseenemy_wander(o_baseenemy* self) {
  if (SL_call(self, slot_baseenemy_doStandup)) return;
  self->stateTimer -= SL_curdeltatime;
  if (self->stateTimer <= 0) {
    setState(self, "walking");
    return;
  }
  if (self->flags & kBaseenemyCollided) newWanderDirection(self);
  if (SL_call(self, slot_baseenemy_canWalk)) {
    if (isFlyer(self))
      SL_call(self, slot_baseenemy_doFly);
    else
      SL_call(self, slot_baseenemy_doMove, 0);
    self->stateTime = 0;
  } else if (self->stateTime > 1) {
    newWanderDirection(self);
    self->stateTime = 0;
  }
  const float step = SL_curdeltatime * 180;
  self->angles.y = turnTowards(self->angles.y, self->wanderYaw, step);
  if (isFlyer(self)) self->angles.x = turnTowards(self->angles.x, self->wanderPitch, step);
  if (GLbaseenemyNow() > self->nextThinkTime) SL_call(self, slot_baseenemy_think);
}

void s_baseenemy_playanim(o_baseenemy* self) {
  self->stateTime = 0;
  SL_call(self, slot_baseenemy_ende_umprogrammieren);
}
void s1_baseenemy_playanim(o_baseenemy* self) {
  if (self->stateTime > 0.5f) landUnlessSwimming(self);
  if (animationEnded(self) && !SL_call(self, slot_baseenemy_doFollowAnimation)) {
    landUnlessSwimming(self);
    setState(self, "standing");
    SL_call(self, slot_baseenemy_think);
  }
}

void s_baseenemy_death_walking(o_baseenemy* self) { self->stateTimer = 2 * GLbaseenemyRand01() + 1; }
void s1_baseenemy_death_walking(o_baseenemy* self) { setState(self, "death_wander"); }

void s_baseenemy_death_wander(o_baseenemy* self) { newWanderDirection(self); }
void s1_baseenemy_death_wander(o_baseenemy* self) {
  self->stateTimer -= SL_curdeltatime;
  if (self->stateTimer <= 0) {
    r_vector at =
        self->target.get() ? targetPosition(self) : r_vector{self->position.x, self->position.y, self->position.z};
    SL_call(self, slot_baseenemy_playDyingAnimation, at, 5.0f);
    setState(self, "dying");
    return;
  }
  if (SL_call(self, slot_baseenemy_canWalk)) SL_call(self, slot_baseenemy_doMove, 0);
  self->angles.y = turnTowards(self->angles.y, self->wanderYaw, SL_curdeltatime * 180);
}

// Dying to sinking belong to the death kind; they are parked states here.
void s1_baseenemy_dying(o_baseenemy*) {}
void s1_baseenemy_lookdead(o_baseenemy*) {}
void s1_baseenemy_dead(o_baseenemy*) {}
void s1_baseenemy_death(o_baseenemy*) {}
void s1_baseenemy_versinken(o_baseenemy*) {}
void s1_baseenemy_nothing(o_baseenemy*) {}

// A list's word in the record (the queue names lists so, as a saved record would).
int32_t listWord(const o_baseenemy* self, const TXtrigList& list) {
  return int32_t(reinterpret_cast<const int32_t*>(&list) - reinterpret_cast<const int32_t*>(self));
}

bool baseenemyDead(const TXslObject* o) { return static_cast<const o_baseenemy*>(o)->health <= 0; }

}  // namespace

float GLbaseenemyNow() { return GLfuncLevelTime(); }
float GLbaseenemyRand01() { return float(GLrandom() % 32768) / 32767.0f; }
bool GLbaseenemyChance(int n) { return GLrandom() % n == 0; }

void GLbaseenemyActivate(o_baseenemy* self) {
  if (!inState(self, "start") && !inState(self, "deactivated") && !inState(self, "z_wait")) return;
  if (self->perceptionFlags & kBaseenemyPerceptionActivated) return;
  GLbaseenemyResolveTargets(self);
  self->perceptionFlags |= kBaseenemyPerceptionActivated;
  if (isFlyer(self)) self->flags |= kBaseenemyNoGravity;
  self->flags &= ~kAsleepFlag;
  setState(self, "standing");
  fC_execTrigger(self, self->activateTargets, self);
}

o_baseenemy* fD_baseenemy__666init(o_baseenemy* self, r_vector& position, int model) {
  fE_person__666init(self, model, position, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->farDist = self->throwDist = self->nearDist = -1;
  self->percentValue = 1;
  self->shotsFired = 1;
  self->pathCostFactor = 1;
  self->flags &= ~kBaseNoGravityFlag;
  self->contentMask = 1;
  self->activateDist = kBaseenemyActivateDist;
  self->health = kBaseenemyStartHealth;
  self->navTargetPoint[0] = self->navTargetPoint[1] = -1;
  self->keys = kObjectEngineWord;
  self->armourClass = 1;
  return self;
}

void GLbaseenemyQueueTargets(o_baseenemy* self, TXtrigList& list, std::string_view text) {
  if (text.empty()) return;
  // The modes are checked now, as a reader of the string would; only the names wait.
  for (std::string_view rest = text; !rest.empty();) {
    const size_t slash = rest.rfind('/');
    std::string_view piece = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
    if (const size_t dot = piece.rfind('.'); dot != std::string_view::npos) {
      const std::string_view keyword = piece.substr(dot + 1);
      if (GLtriggerModeOf(keyword) < 0) SL_fatal("Trigger-Modus %.*s unbekannt", int(keyword.size()), keyword.data());
    }
  }
  const std::string copy(text);
  r_pendingTargets& p = self->pendingTargets.push();
  p.listWord = listWord(self, list);
  p.textCrc = GLslIdGetCRC32(GLslIdAdd(copy.c_str()));
}

void GLbaseenemyDropQueuedTargets(o_baseenemy* self, const TXtrigList& list) {
  const int32_t word = listWord(self, list);
  for (int i = self->pendingTargets.size() - 1; i >= 0; --i)
    if (self->pendingTargets[i].listWord == word) self->pendingTargets.remove(i);
}

void GLbaseenemyResolveTargets(o_baseenemy* self) {
  const int n = self->pendingTargets.size();
  if (n == 0) return;
  for (int i = 0; i < n; ++i) {
    const r_pendingTargets p = self->pendingTargets[i];
    const char* text = GLslIdGetFromCRC32(p.textCrc);
    if (!text || p.listWord <= 0 || size_t(p.listWord) >= sizeof(o_baseenemy) / 4) continue;
    SLstr<254> copy;
    copy = std::string_view(text);
    SLlocalvec<r_trigStruct> found;
    fD_getTargetByString(self, *copy.s(), found);
    // Each string's targets follow those of the strings queued before it.
    auto& list = *reinterpret_cast<TXtrigList*>(reinterpret_cast<int32_t*>(self) + p.listWord);
    for (int j = 0; j < found.size(); ++j) {
      r_trigStruct& to = list.push();
      to.target = found[j].target.get();
      to.mode = found[j].mode;
    }
  }
  self->pendingTargets.clear();
}

void SLregisterBaseenemy() {
  if (GLslcppClassFind(GLcrc32("baseenemy"))) return;
  SLregisterPerson();
  using S = o_baseenemy;
  SLclass<S, o_person> c("baseenemy", 3);
  c.init<&fD_baseenemy__666init>()
      .exit<&fB_baseenemy__666exit>()
      .method<&fE_baseenemy_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_baseenemy_touchedShot>(slot_base_touchedShot)
      .method<&fC_baseenemy_getname>(slot_base_getname)
      .method<&fD_baseenemy_doTrigger>(slot_basetrigger_doTrigger)
      .method<&fC_baseenemy_setAnim>(slot_baseanim_setAnim)
      .method<&fB_baseenemy_get_status>(slot_person_get_status)
      .method<&fD_baseenemy_debug>(slot_baseenemy_debug)
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeCheckCreateWaterSplashEnemy})
      .method<&fC_baseenemy_doPlaySound>(slot_baseenemy_doPlaySound)
      .method<&fD_baseenemy_noPoint>(slot_baseenemy_findNavPoint)
      .method<&fD_baseenemy_noPoint>(slot_baseenemy_findNavPointInDirection)
      .method<&fB_baseenemy_twenty>(slot_baseenemy_navSearchRad)
      .method<&fG_baseenemy_noPathByMask>(SLslot<int(int, int, int, int, int)>{kBeNavFindPathByMask})
      .method<&fD_baseenemy_noPathId>(slot_baseenemy_navFindPathDestId)
      .method<&fD_baseenemy_noPath>(slot_baseenemy_navFindPath)
      .method<&fB_baseenemy_zero>(slot_baseenemy_navFindPathBack)
      .method<&fB_baseenemy_zero>(slot_baseenemy_navFindPathHide)
      .method<&fC_baseenemy_zeroI>(slot_baseenemy_navFindPathGoodie)
      .method<&fC_baseenemy_zeroF>(slot_baseenemy_navFindPathMinDist)
      .method<&fC_baseenemy_noneI>(SLslot<void(int)>{kBeDoWalk})
      .method<&fD_baseenemy_arrived>(SLslot<int(r_vector&)>{kBeWalkToPos})
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeDoSwim})
      .method<&fD_baseenemy_arrived>(SLslot<int(r_vector&)>{kBeSwimToPos})
      .method<&fB_baseenemy_none>(slot_baseenemy_doFly)
      .method<&fD_baseenemy_arrived>(SLslot<int(r_vector&)>{kBeFlyToPos})
      .method<&fC_baseenemy_noneI>(slot_baseenemy_doMove)
      .method<&fD_baseenemy_arrived>(SLslot<int(r_vector&)>{kBeMoveToPos})
      .method<&fB_baseenemy_zero>(slot_baseenemy_navWalk)
      .method<&fD_baseenemy_legalContent>(slot_baseenemy_legalContent)
      .method<&fC_baseenemy_noFraction>(SLslot<float(r_vector&)>{kBeCanWalkBy})
      .method<&fC_baseenemy_noFraction>(SLslot<float(r_vector&)>{kBeCanJumpBy})
      .method<&fB_baseenemy_zero>(slot_baseenemy_canWalk)
      .method<&fB_baseenemy_zero>(slot_baseenemy_canJump)
      .method<&fB_baseenemy_turnTowardsTarget>(slot_baseenemy_turnTowardsTarget)
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeDestroyEnemy})
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeDropStuff})
      .method<&fB_baseenemy_none>(slot_baseenemy_callHelp)
      .method<&fB_baseenemy_zero>(slot_baseenemy_getOutOfShotLine)
      .method<&fB_baseenemy_twenty>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_baseenemy_twenty>(slot_baseenemy_getThrowWeaponSpeed)
      .method<&fB_baseenemy_zero>(slot_baseenemy_canShootPlayer)
      .method<&fB_baseenemy_zerof>(slot_baseenemy_canThrowAtPlayer)
      .method<&fB_baseenemy_zero>(slot_baseenemy_canKickPlayer)
      .method<&fB_baseenemy_zero>(slot_baseenemy_canBeSeenByPlayer)
      .method<&fC_baseenemy_zeroObj>(SLslot<int(TXslObject*)>{kBeCanSeeBase})
      .method<&fB_baseenemy_zero>(slot_baseenemy_canSeePlayerOrDrone)
      .method<&fB_baseenemy_zero>(SLslot<int()>{kBeCanHearPlayerOrDrone})
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeSetNextPrimaryTarget})
      .method<&fB_baseenemy_checkNextTarget>(slot_baseenemy_checkNextTarget)
      .method<&fB_baseenemy_zerof>(SLslot<float()>{kBeGetTargetAngle})
      .method<&fB_baseenemy_zerof>(SLslot<float()>{kBeGetTargetAngleX})
      .method<&fC_baseenemy_zeroObj>(SLslot<int(TXslObject*)>{kBeIsBaseClose})
      .method<&fB_baseenemy_isPlayerClose>(slot_baseenemy_isPlayerClose)
      .method<&fD_baseenemy_changeMood>(slot_baseenemy_changeMood)
      .method<&fC_baseenemy_noneObj>(SLslot<void(TXslObject*)>{kBeCalledBy})
      .method<&fC_baseenemy_zeroObj>(SLslot<int(TXslObject*)>{kBeInFrontOf})
      .method<&fB_baseenemy_zero>(SLslot<int()>{kBeCanBeHitByPlayerOrDrone})
      .method<&fB_baseenemy_thinkAttack>(slot_baseenemy_thinkAttack)
      .method<&fB_baseenemy_think>(slot_baseenemy_think)
      .method<&fC_baseenemy_umprogrammieren>(slot_baseenemy_umprogrammieren)
      .method<&fB_baseenemy_ende_umprogrammieren>(slot_baseenemy_ende_umprogrammieren)
      .method<&fB_baseenemy_zero>(SLslot<int()>{kBeCheckShoot})
      .method<&fD_baseenemy_setAnimSequence>(slot_baseenemy_setAnimSequence)
      .method<&fC_baseenemy_isInAnim>(slot_baseenemy_isInAnim)
      .method<&fB_baseenemy_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_baseenemy_none>(slot_baseenemy_playIdleAnimation)
      .method<&fB_baseenemy_none>(SLslot<void()>{kBePlayHitAnimation})
      .method<&fD_baseenemy_noneVecF>(slot_baseenemy_playDyingAnimation)
      .method<&fB_baseenemy_none>(SLslot<void()>{kBePlayEscapeAnimation})
      .method<&fB_baseenemy_none>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_baseenemy_none>(slot_baseenemy_playFarAttackAnimation)
      .method<&fC_baseenemy_noneF>(slot_baseenemy_playThrowAttackAnimation)
      .method<&fB_baseenemy_none>(slot_baseenemy_playStandupAnimation)
      .method<&fB_baseenemy_none>(SLslot<void()>{kBePlayKilltargetAnimation})
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeCreateShotNear})
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeCreateShotFar})
      .method<&fB_baseenemy_none>(SLslot<void()>{kBeCreateShotThrow})
      .method<&fC_baseenemy_zeroI>(slot_baseenemy_doRepeatAnimation)
      .method<&fB_baseenemy_doStandup>(slot_baseenemy_doStandup)
      .method<&fB_baseenemy_doFollowAnimation>(slot_baseenemy_doFollowAnimation)
      .method<&fB_baseenemy_startDirectWalk>(slot_baseenemy_startDirectWalk)
      .method<&fD_baseenemy_stumpf>(SLslot<void(r_vector&, int)>{kBeGetStumpfPosition})
      .method<&fD_baseenemy_gore>(SLslot<void(r_vector&, int)>{kBeGoreeffectsVerletzung})
      .state<nullptr, &s1_baseenemy_start>("start")
      .state<&s_baseenemy_deactivated, &s1_baseenemy_deactivated>("deactivated")
      .state<&s_baseenemy_standing, &s1_baseenemy_standing>("standing")
      .state<&s_baseenemy_walking, &s1_baseenemy_walking>("walking")
      .state<&s_baseenemy_death_walking, &s1_baseenemy_death_walking>("death_walking")
      .state<&s_baseenemy_death_wander, &s1_baseenemy_death_wander>("death_wander")
      .state<&s_baseenemy_directwalk, &s1_baseenemy_directwalk>("directwalk")
      .state<&s_baseenemy_wander, &s1_baseenemy_wander>("wander")
      .state<nullptr, &s1_baseenemy_dying>("dying")
      .state<nullptr, &s1_baseenemy_lookdead>("lookdead")
      .state<nullptr, &s1_baseenemy_dead>("dead")
      .state<nullptr, &s1_baseenemy_death>("death")
      .state<nullptr, &s1_baseenemy_versinken>("versinken")
      .state<&s_baseenemy_playanim, &s1_baseenemy_playanim>("playanim")
      .state<nullptr, &s1_baseenemy_nothing>("nothing")
      .fields(&S::goodies, &S::primaryTargets, &S::activateTargets, &S::dyingTargets, &S::heardTargets,
              &S::unusedTargets, &S::sawPlayerTargets, &S::seenByPlayerTargets, &S::calledTargets, &S::thresholdTargets,
              &S::navTargetTargets, &S::peacefulTargets, &S::hostileTargets, &S::path, &S::savedTarget, &S::target,
              &S::animQueue, &S::trackedObject, &S::bloodEmitter, &S::foundObjects, &S::pendingTargets)
      .slots(kBaseenemySlots)
      .add();
  GLisDeadAddRule("baseenemy", &baseenemyDead);
  SLregisterEnemySplashes<o_baseenemy>();
}
