// `baseenemy`: start values, the animation queue, the orders enemies take by trigger, the think loop and the
// living states.
#include "game/scripts/enemies/sl_baseenemy.h"

#include <cmath>
#include <type_traits>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/shots/sl_wassersplash.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "level/xnav.h"
#include "model/xspr3_anim.h"
#include "sound/xsound_a3d.h"

namespace sl_baseenemy {
namespace {

constexpr uint32_t kBaseNoGravityFlag = 0x8000;  // base flag bit 15, cleared at init
// Holds kAsleepFlag and one more bit. GLbaseenemyActivate clears just the asleep bit, so the other
// one (0x02) outlives the waking there.
constexpr uint32_t kDormantFlags = 0x42;
constexpr uint32_t kAsleepFlag = 0x40;
constexpr int32_t kObjectEngineWord = 11;
constexpr int32_t kFlyer = 2;

bool inState(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
void setState(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }
bool isFlyer(const o_baseenemy* self) { return self->contentMask == kFlyer; }
// A dead target stays referenced, so this is stricter than asking for `target.get()`: with no
// target or a dead one it is false.
bool targetLives(const o_baseenemy* self) { return self->target.get() && !fB_isDEAD(self->target.get()); }
// Follows the reference unchecked, so the caller must have made sure that a target is set.
r_vector targetPosition(o_baseenemy* self) {
  const CXvec3 p = static_cast<o_base*>(self->target.get())->position;
  return {p.x, p.y, p.z};
}
// attackMode 4 marks a walk that does not lead to the target; walks to a target or player use 5.
// Pushing nextThinkTime ahead lets the walk run for that long before `walking` thinks again.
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
// Turns by the shorter way and lands exactly on the goal once it is within one step. From 350 to
// 10 the raw difference is -340, which wraps to 20, so a step of 5 gives 355. An exact half turn
// counts as +180. The result is not wrapped back into 0..360.
float turnTowards(float angle, float goal, float step) {
  float d = std::fmod(goal - angle, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  if (std::fabs(d) <= step) return goal;
  return angle + (d > 0 ? step : -step);
}

// ---------------------------------------------------------------- init, exit, names

void fB_baseenemy__666exit(o_baseenemy* self) {
  // Comes before the references are dropped: an enemy that leaves while angry has to give up its
  // place among the player's attackers.
  GLenemyCalm(self);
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

// An enemy without a name of its own lends the parent's method its definition id for the length of
// the call. The zero is put back afterwards, so the record still shows that it has no own name.
void fC_baseenemy_getname(o_baseenemy* self, TXslString& out) {
  const int32_t own = self->name_id;
  if (!own) self->name_id = self->definitionId;
  fC_person_getname(self, out);
  self->name_id = own;
}

// Developer output: the game log and, while allowed, the status log (nothing reads it back).
void fD_baseenemy_debug(o_baseenemy*, int level, TXslString& text) { GLenemyDebug(level, SL_strview(&text).c_str()); }

void fC_baseenemy_doPlaySound(o_baseenemy* self, int sound) {
  GLsoundPlay(unsigned(sound), self->position, CXvec3{0, 0, 0}, 5.0f, 150.0f, 0, 0, false);
}

int fB_baseenemy_get_status(o_baseenemy* self) { return self->status; }

// ---------------------------------------------------------------- neutral answers

int fB_baseenemy_zero(o_baseenemy*) { return 0; }
// Serves both weapon speed slots, so a kind that overrides neither shoots and throws at 20.
float fB_baseenemy_twenty(o_baseenemy*) { return 20; }
// As the base answer for doRepeatAnimation it means "not repeated", so doFollowAnimation goes on
// to the queue.
int fC_baseenemy_zeroI(o_baseenemy*, int) { return 0; }

// An empty body of a slot's signature: nothing done, a zero answer.
template <class R, class... A>
struct Nothing {
  // Each slot signature gets its own instance, so the stored function matches the slot's call.
  // `R{}` is 0 for numbers and null for pointers, which the states read as "cannot" or "not
  // found".
  static R fn(o_baseenemy*, A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};
// R and A are deduced from the slot constant, so the empty body cannot differ from the slot's
// declared signature.
template <class R, class... A>
void placeholder(SLbaseenemyClass& c, SLslot<R(A...)> slot) {
  c.method<&Nothing<R, A...>::fn>(slot);
}

// ---------------------------------------------------------------- animations

int fC_baseenemy_setAnim(o_baseenemy* self, uint32_t id) {
  // Calls the o_baseanim version directly; a plain call through the slot would come back here.
  // currentAnim changes only if the sequence was accepted, so after a refusal it still names the
  // earlier one, and callers use the 0 to try another id.
  if (!SL_callAs<o_baseanim>(self, slot_baseanim_setAnim, id)) return 0;
  self->currentAnim = int32_t(id);
  return 1;
}

// Plays the first id at once and appends the rest for doFollowAnimation: ids a, b, c start a and
// queue b, c. Entries already waiting are kept and play before the new ones. `count` must not
// exceed the size of `ids`.
void fD_baseenemy_setAnimSequence(o_baseenemy* self, SLvec<int32_t>& ids, int count) {
  if (count <= 0) return;
  SL_call(self, slot_baseanim_setAnim, uint32_t(ids[0]));
  for (int i = 1; i < count; ++i) self->animQueue.push() = ids[i];
}

// Compares the current frame (record word 18) with the sequence's range, both ends included.
// currentAnim is not consulted, so two sequences that share frames can both answer yes. A sequence
// the model lacks gives 0.
int fC_baseenemy_isInAnim(o_baseenemy* self, int id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  if (!GLspr3GetSequence(unsigned(self->model), uint32_t(id), start, end, flags)) return 0;
  const float now = GLwordFloat(self, 18);
  return now >= start && now <= end;
}

bool loops(const o_baseenemy* self) { return !(self->flags & kBaseHoldAtEnd); }

// Called once an animation has ended. A repeat wins over the queue, and 0 tells the caller that
// nothing follows, upon which `standing` plays its stand animation and `playanim` goes back to
// `standing`.
int fB_baseenemy_doFollowAnimation(o_baseenemy* self) {
  if (loops(self) && SL_call(self, slot_baseenemy_doRepeatAnimation, int(self->currentAnim))) return 1;
  if (self->animQueue.size() == 0) return 0;
  // Copied out before the removal, which shifts the queue.
  const int32_t next = self->animQueue[0];
  self->animQueue.remove(0);
  SL_call(self, slot_baseanim_setAnim, uint32_t(next));
  return 1;
}

// The pending stand-up is the kind word: positive starts it, negative waits for its end.
int fB_baseenemy_doStandup(o_baseenemy* self) {
  // With stance 3 the first call starts the animation, stores -3 and answers 1; later calls answer
  // 1 until the animation has ended, then stance becomes 0 and the answer 0. While it is 1,
  // `walking` and `wander` do nothing else. The sign flips after the call, so the animation method
  // still sees the positive kind.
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
  // Models name their stand sequence differently; the second id is tried when the first is
  // refused.
  if (!SL_call(self, slot_baseanim_setAnim, GLcrc32("stehen"))) SL_call(self, slot_baseanim_setAnim, 0xA7DD6548u);
}

// ---------------------------------------------------------------- think

void fB_baseenemy_think(o_baseenemy* self) {
  const float now = GLbaseenemyNow();
  // The chance is drawn first, so the search for a way out of the line of fire runs in about one
  // think of ten.
  if (GLbaseenemyChance(10) && SL_call(self, slot_baseenemy_getOutOfShotLine)) {
    setState(self, "playanim");
    return;
  }
  // The player it was angry at is dead, or it turned on someone else: one attacker less for him.
  if (TXslObject* angry = self->angryAt.get();
      angry && (fB_isDEAD(angry) || (self->target.get() && self->target.get() != angry)))
    GLenemyCalm(self);
  // A missing or dead target is replaced before anything is decided, and `lives` is worked out
  // afterwards because checkNextTarget may have changed the target.
  if (!targetLives(self)) SL_call(self, slot_baseenemy_checkNextTarget);
  const bool lives = targetLives(self);
  // Negative mood means hostile. An enemy still on a path breaks it off to weigh an attack in
  // about one think of five; otherwise it keeps walking. Both ways return, so the following and
  // wandering below are for enemies that are not hostile or have no living target.
  if (self->mood < 0 && lives) {
    if (self->path.size() == 0 || GLbaseenemyChance(5)) SL_call(self, slot_baseenemy_thinkAttack);
    return;
  }
  if (lives && self->path.size() > 0) {
    // With one or two path points left, a straight walk replaces the path. The points are cleared
    // so that the old route is not picked up again later.
    if (self->path.size() < 3 && SL_call(self, slot_baseenemy_startDirectWalk)) {
      self->path.clear();
      return;
    }
    r_vector at = targetPosition(self);
    if (GLbaseenemyWalkOnTo(self, at, now)) return;
  }
  // About one think in twenty sends an idle enemy wandering for 3 to 5 seconds, with the next
  // think at most a second away.
  if (inState(self, "standing") && GLbaseenemyChance(20)) {
    setState(self, "wander");
    self->stateTimer = 2 * GLbaseenemyRand01() + 3;
    self->nextThinkTime = now + GLbaseenemyRand01();
  }
}

// The states on the way to death. thinkAttack can still be called in them, and a new attack would
// pull the enemy out of its dying.
bool cannotAttack(const o_baseenemy* self) {
  for (const char* s : {"dying", "death", "death_walking", "death_wander", "dead"})
    if (inState(self, s)) return true;
  return false;
}

// Compares squares, which spares the root. False without a target, but a dead target is still
// measured.
bool targetWithin(o_baseenemy* self, float dist) {
  if (!self->target.get()) return false;
  const r_vector t = targetPosition(self);
  const float dx = t.x - self->position.x, dy = t.y - self->position.y, dz = t.z - self->position.z;
  return dx * dx + dy * dy + dz * dz <= dist * dist;
}

// The modes are 1 for a shot, 2 for a near attack and 3 for a throw. walkingAttack reads this
// range as an attack already chosen.
void startAttack(o_baseenemy* self, int mode, SLslot<void()> animation) {
  self->attackMode = mode;
  if (mode == 2) self->kickGate = 0;  // the first kick test after a near attack fails and re-arms
  setState(self, "playanim");
  SL_call(self, animation);
}

// Tries the choices in a fixed order and takes the first that works: dodge, back off, near attack,
// throw, shot, approach, wander. If none applies the state and nextThinkTime stay as they are, so
// the next tick may think again.
void fB_baseenemy_thinkAttack(o_baseenemy* self) {
  if (cannotAttack(self)) return;
  const float now = GLbaseenemyNow();
  self->attackMode = 0;
  // An enemy that is not walking has to face its target first. While the turn is unfinished this
  // think ends here with attackMode 0.
  if (!inState(self, "walking") && !SL_call(self, slot_baseenemy_turnTowardsTarget)) return;
  if (GLbaseenemyChance(3) && SL_call(self, slot_baseenemy_getOutOfShotLine)) {
    setState(self, "playanim");
    return;
  }
  // Backing off: about one time in fifteen an enemy closer than nearDist looks for a path that
  // keeps a distance, provided it can shoot or throw (a negative distance means it lacks that
  // attack). The longer reach counts: farDist 12 and throwDist -1 ask for 12.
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
  // An enemy that cannot shoot (farDist below 0) tests a throw in each think that gets here, one
  // that can in about one of ten. An elevation of 0 means that no throw reaches the target.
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
  // Moves closer unless the target is already within nearDist; with a negative nearDist it moves
  // closer at whatever distance. A straight walk is tried first while the remaining path is short,
  // then a path to the target, thought over again after 2 seconds.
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
  // Last resort: about one time in twenty it wanders for 1 to 3 seconds instead of standing there
  // without a plan.
  if (GLbaseenemyChance(20)) {
    self->nextThinkTime = now + GLbaseenemyRand01();
    self->stateTimer = 2 * GLbaseenemyRand01() + 1;
    setState(self, "wander");
  }
}

// ---------------------------------------------------------------- orders by trigger

void takeActivator(o_baseenemy* self, TXslObject* activator) {
  // A living target is kept. The enemy itself is refused as activator, since its own trigger lists
  // run with it as the activator and it would otherwise hunt itself.
  if (!targetLives(self) && activator != self) self->target = activator;
}

// Turns a trigger mode into an order. An order whose path search fails leaves the state alone, so
// the enemy goes on with what it was doing; unknown modes are ignored.
void fD_baseenemy_doTrigger(o_baseenemy* self, TXslObject* activator, int mode) {
  const float now = GLbaseenemyNow();
  switch (mode) {
    case 0:
    case 37:
      GLbaseenemyActivate(self);
      break;
    case 21:
      takeActivator(self, activator);
      // Asks for the change that leads to exactly -100: a mood of 30 gives -130, a mood of -40
      // gives -60.
      SL_call(self, slot_baseenemy_changeMood, activator, -100 - self->mood);
      break;
    case 22:
    case 24: {
      // Mode 22 keeps shooting distance, mode 24 throwing distance. A negative distance means the
      // enemy lacks that attack, and the order is dropped before the activator can become the
      // target.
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
      // Modes 26 and 27 pick entry 0 or 1 of the level's two navigation points. An entry is -1
      // while it is unset or its name is not found.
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
      // Sends the enemy to the nearest player's present position without making him the target.
      // `player` stays null if there is none, and the order is dropped.
      TXslObject* player = nullptr;
      r_vector at{self->position.x, self->position.y, self->position.z};
      fD_findNearestPlayer(at, GLrunningLevel(), player);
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
      // `standing` does not think before nextThinkTime, so the halt holds for 2 seconds.
      self->nextThinkTime = now + 2;
      setState(self, "standing");
      break;
    case 34:
    case 35:
    case 36:
      // Modes 34 to 36 become goodie kinds 0 to 2.
      if (SL_call(self, slot_baseenemy_navFindPathGoodie, mode - 34)) walkFor(self, 5);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- states

void s1_baseenemy_start(o_baseenemy* self) {
  // Names are looked up here and not when the level's values are read, as the objects they mean
  // may not have existed then. A flyer goes dormant at once; others stay in `start`, with gravity
  // on, until they have hit something.
  GLbaseenemyResolveTargets(self);
  if (isFlyer(self) || (self->flags & kBaseenemyCollided)) setState(self, "deactivated");
}

void s_baseenemy_deactivated(o_baseenemy* self) {
  // The tick waits for stateTime to pass 4, so starting at 2 leaves about two seconds before the
  // first look for a player.
  self->stateTime = 2.0f;
  self->flags |= kDormantFlags;
  GLwordFloat(self, 18) = GLwordFloat(self, 19) = GLwordFloat(self, 20) = 1.0f / 3;
  self->kickGate = 20;
}

void playDormantIdle(o_baseenemy* self) {
  if (!animationEnded(self)) return;
  // Eight times out of nine it just stands; the ninth time it plays the first look-around sequence
  // that its model has, or nothing new if it has none.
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
    // A target found while dormant wakes the enemy by way of its own trigger, mode 37. If that did
    // not change the state, the usual checks below still run.
    SL_call(self, slot_basetrigger_trigger, static_cast<TXslObject*>(self), 37);
    if (!inState(self, "deactivated")) return;
  }
  if (self->stateTime <= 4) return;
  // Closeness wakes the enemy whatever its spawnFlags say; these matter only for being seen.
  if (SL_call(self, slot_baseenemy_isPlayerClose)) {
    GLbaseenemyActivate(self);
    return;
  }
  // Thins out the sight test for distant enemies: at 30 units or more (900 is the square) two
  // draws in three put it off. stateTime restarts between 0 and 2, which means another 2 to 4
  // seconds of waiting.
  if (GLrandom() % 3 != 0 && self->targetDistSq >= 900) {
    self->stateTime = 2 * GLbaseenemyRand01();
    return;
  }
  // Being seen wakes the enemy unless spawnFlags bit 0 is set. With that bit it stays dormant and
  // only idles, and bit 1 stops the idling too.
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
    // The next idle animation is due when stateTime passes 4, so a draw of 1 waits about three
    // seconds and a draw above 4 plays the next one without a pause.
    self->stateTime = 6 * GLbaseenemyRand01();
  }
  if (GLbaseenemyNow() > self->nextThinkTime) SL_call(self, slot_baseenemy_think);
}

void s_baseenemy_walking(o_baseenemy* self) {
  // The point checkProgress measures from; a stale one would hide that the enemy is stuck.
  self->lastPosition = self->position;
  landUnlessSwimming(self);
  self->moving = 0;
  SL_call(self, slot_baseenemy_ende_umprogrammieren);
}
// The attack a walking enemy breaks off for; true when it did.
bool walkingAttack(o_baseenemy* self) {
  // An attack is already chosen; a second one would restart its animation.
  if (self->attackMode >= 1 && self->attackMode <= 3) return false;
  if (SL_call(self, slot_baseenemy_canKickPlayer)) {
    startAttack(self, 2, slot_baseenemy_playNearAttackAnimation);
    return true;
  }
  // Half of the ticks skip the ranged attacks, which also spares them the sight test and the turn.
  if (!GLbaseenemyChance(2) || (self->farDist < 0 && self->throwDist < 0)) return false;
  if (!SL_call(self, slot_baseenemy_canShootPlayer) || !SL_call(self, slot_baseenemy_turnTowardsTarget)) return false;
  // Together with the draw above this makes a throw rare for an enemy that can also shoot: one
  // half times one tenth, so about one tick in twenty that gets here.
  if (GLbaseenemyChance(2) && (GLbaseenemyChance(10) || self->farDist < 0)) {
    const float elevation = SL_call(self, slot_baseenemy_canThrowAtPlayer);
    if (elevation != 0) {
      self->attackMode = 3;
      setState(self, "playanim");
      SL_call(self, slot_baseenemy_playThrowAttackAnimation, elevation);
      self->throwAngle = elevation;
      return true;
    }
  }
  // Tested again after the turn. The answer is true even if no shot starts, and the caller then
  // takes no step in this tick.
  if (SL_call(self, slot_baseenemy_canShootPlayer)) startAttack(self, 1, slot_baseenemy_playFarAttackAnimation);
  return true;
}

constexpr uint32_t kJumpSequence = 0x5DBCAEEFu;
// The doTrigger mode that looks for a path back.
constexpr int kTrigEscape = 28;

// After `moved` the walk goes on, after `stuck` the caller must choose a new state. After
// `escaping` the state is already set and the caller must return without touching it.
enum class Progress { moved, stuck, escaping };

// The stuck check of a walk: less than 1 unit since the last check turns the enemy about a step and either jumps
// or (no jump possible) asks itself for an escape path and re-enters `walking`.
Progress checkProgress(o_baseenemy* self) {
  const CXvec3 d = self->position - self->lastPosition;
  // Moving 0.8 along x and 0.7 along z gives 0.64 + 0.49 = 1.13 and counts as progress. Clearing
  // stateTime starts the next interval, so the callers check again only after their half second or
  // so.
  if (d.x * d.x + d.y * d.y + d.z * d.z >= 1) {
    self->lastPosition = self->position;
    self->stateTime = 0;
    return Progress::moved;
  }
  // The goal lies 180 to 270 degrees ahead, so the shorter way is usually backwards. From yaw 0
  // with a goal of 225 the difference is -135, and a tick of 0.05 seconds (18 degrees) leaves the
  // yaw at -18.
  const float heading = self->angles.y + 180 + 90 * GLbaseenemyRand01();
  self->angles.y = turnTowards(self->angles.y, heading, SL_curdeltatime * 360);
  if (self->wassertiefe < 0.3f && !(self->spawnFlags & 4)) {
    if (!SL_call(self, slot_baseenemy_canJump) || !hasSequence(self, kJumpSequence)) {
      // Runs the order through the enemy's own trigger with its target, possibly null, as the
      // activator. The lines after it enter `walking` for 10 seconds whether or not a path was
      // found.
      SL_call(self, slot_basetrigger_doTrigger, self->target.get(), kTrigEscape);
      self->attackMode = 4;
      self->nextThinkTime = GLbaseenemyNow() + 10;
      setState(self, "walking");
      return Progress::escaping;
    }
    self->flags |= kBaseenemyNoGravity;
  }
  return Progress::stuck;
}

void s1_baseenemy_walking(o_baseenemy* self) {
  if (SL_call(self, slot_baseenemy_doStandup)) return;
  if (walkingAttack(self)) return;
  r_vector at{self->position.x, self->position.y, self->position.z};
  int content = 0;
  // Standing in something the enemy may not enter costs it 1 damage in each tick, with nobody as
  // the attacker.
  if (!SL_call(self, slot_baseenemy_legalContent, at, content))
    SL_call(self, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1.0f, -1);
  self->moving = 1;
  // With no path left to follow, it heads straight for the target instead.
  if (!SL_call(self, slot_baseenemy_navWalk)) {
    setState(self, "directwalk");
    return;
  }
  // About one tick in ten tries to leave the path for a straight walk, so a long detour ends soon
  // after the way to the target is free.
  if (GLbaseenemyChance(10) && targetLives(self) && SL_call(self, slot_baseenemy_startDirectWalk)) return;
  if (self->stateTime > 0.5f) {
    const Progress p = checkProgress(self);
    if (p == Progress::escaping) return;
    if (p == Progress::stuck) {
      self->stateTimer = 2 * GLbaseenemyRand01() + 1;
      setState(self, "wander");
      return;
    }
  }
  if (GLbaseenemyNow() > self->nextThinkTime) SL_call(self, slot_baseenemy_think);
}

void s_baseenemy_directwalk(o_baseenemy* self) {
  self->stateTimer = 0;
  if (self->target.get()) {
    const r_vector t = targetPosition(self);
    const float dx = t.x - self->position.x, dy = t.y - self->position.y, dz = t.z - self->position.z;
    // Allows one second for each 5 units, at least one: 20 units give 4 seconds, 3 units still
    // give 1. Without a target the timer stays 0 and the first tick moves on to `wander`.
    self->stateTimer = std::max(1.0f, std::sqrt(dx * dx + dy * dy + dz * dz) / 5);
  }
  // One second beyond the end of this walk, so a walk of 4 seconds sets it 5 seconds ahead.
  self->nextDirectWalkTime = GLbaseenemyNow() + self->stateTimer + 1;
  self->lastPosition = self->position;
  landUnlessSwimming(self);
  SL_call(self, slot_baseenemy_ende_umprogrammieren);
}
void s1_baseenemy_directwalk(o_baseenemy* self) {
  self->stateTimer -= SL_curdeltatime;
  // The walk goes on while the target lives, time is left and the way is free. Otherwise it falls
  // through to the end, where the enemy wanders for a second.
  if (targetLives(self) && self->stateTimer > 0) {
    SL_call(self, slot_baseenemy_turnTowardsTarget);
    if (SL_call(self, slot_baseenemy_canWalk)) {
      if (self->stateTime > 0.6f) {
        const Progress p = checkProgress(self);
        if (p == Progress::escaping) return;
        if (p == Progress::stuck) {
          self->stateTimer = 1;
          setState(self, "wander");
          // Thinks at once, so an attack or a new path can replace the `wander` just set.
          SL_call(self, slot_baseenemy_think);
          return;
        }
      }
      self->moving = 1;
      if (isFlyer(self))
        SL_call(self, slot_baseenemy_doFly);
      else
        SL_call(self, slot_baseenemy_doMove, 0);
      return;
    }
  }
  self->moving = 0;
  self->stateTimer = 1;
  setState(self, "wander");
  SL_call(self, slot_baseenemy_think);
}

void newWanderDirection(o_baseenemy* self) {
  // Pitch is drawn from -40 to 40 degrees and used by flyers only; yaw covers the full circle.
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
  // Goes to `walking` even without a path; navWalk then fails there and leads on to `directwalk`.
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
    // Cleared whenever a step was possible, so stateTime measures how long the way has been
    // blocked. After a second of that a new direction is drawn.
    self->stateTime = 0;
  } else if (self->stateTime > 1) {
    newWanderDirection(self);
    self->stateTime = 0;
  }
  // At most 180 degrees a second, so the body swings round to a new direction over several ticks.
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
  // An animation may lift a walker off the ground for its first half second; after that, or when
  // it ends sooner, gravity returns unless the enemy is swimming.
  if (self->stateTime > 0.5f) landUnlessSwimming(self);
  // Queued animations play out first. Then the enemy thinks in the same tick, so the next action
  // follows without a pause in `standing`.
  if (animationEnded(self) && !SL_call(self, slot_baseenemy_doFollowAnimation)) {
    landUnlessSwimming(self);
    setState(self, "standing");
    SL_call(self, slot_baseenemy_think);
  }
}

// The 1 to 3 seconds are counted down in `death_wander`, which sets no timer of its own; the state
// between them passes on in its first tick.
void s_baseenemy_death_walking(o_baseenemy* self) { self->stateTimer = 2 * GLbaseenemyRand01() + 1; }
void s1_baseenemy_death_walking(o_baseenemy* self) { setState(self, "death_wander"); }

void s_baseenemy_death_wander(o_baseenemy* self) { newWanderDirection(self); }

// The headless run's blood: one emitter held at the neck's stump, turned as the body is.
void bleedAtStump(o_baseenemy* self) {
  if (const o_options* o = GLoptionsObject(); o && o->non_index_version) return;
  TXslObject* e = self->bloodEmitter.get();
  // Made on first need and kept in a reference. If the emitter is gone, the next tick makes
  // another; if none can be made, the run goes on without blood.
  if (!e) {
    e = fB_createParticle(int(GLcrc32("kopf_ab")));
    if (!e || !GLslcppObjectIsA(e, "particle")) return;
    self->bloodEmitter = e;
  }
  r_vector stump{0, 0, 0};
  SL_call(self, SLslot<void(r_vector&, int)>{kBeGetStumpfPosition}, stump, 10);
  static_cast<o_particle*>(e)->position = {stump.x, stump.y, stump.z};
  static_cast<o_particle*>(e)->angles = self->angles;
}

void s1_baseenemy_death_wander(o_baseenemy* self) {
  bleedAtStump(self);
  self->stateTimer -= SL_curdeltatime;
  if (self->stateTimer <= 0) {
    // The dying animation needs a point; without a target it gets the enemy's own position.
    r_vector at =
        self->target.get() ? targetPosition(self) : r_vector{self->position.x, self->position.y, self->position.z};
    SL_call(self, slot_baseenemy_playDyingAnimation, at, 5.0f);
    setState(self, "dying");
    return;
  }
  if (self->flags & kBaseenemyCollided) newWanderDirection(self);
  if (SL_call(self, slot_baseenemy_canWalk)) {
    if (isFlyer(self))
      SL_call(self, slot_baseenemy_doFly);
    else
      SL_call(self, slot_baseenemy_doMove, 0);
  }
  const float step = SL_curdeltatime * 180;
  self->angles.y = turnTowards(self->angles.y, self->wanderYaw, step);
  if (isFlyer(self)) self->angles.x = turnTowards(self->angles.x, self->wanderPitch, step);
}

void s1_baseenemy_nothing(o_baseenemy*) {}

// A list's word in the record (the queue names lists so, as a saved record would).
int32_t listWord(const o_baseenemy* self, const TXtrigList& list) {
  // The distance in whole words: a list 364 bytes into the record is word 91. Unlike a pointer it
  // stays valid when the record lies elsewhere, and it can also name lists that a derived kind
  // adds.
  return int32_t(reinterpret_cast<const int32_t*>(&list) - reinterpret_cast<const int32_t*>(self));
}

// Goes by health alone, so an enemy counts as dead as soon as it reaches 0, before a dying state
// has begun.
bool baseenemyDead(const TXslObject* o) { return static_cast<const o_baseenemy*>(o)->health <= 0; }

}  // namespace
}  // namespace sl_baseenemy

float GLbaseenemyNow() { return GLfuncLevelTime(); }
// Both ends can occur: a remainder of 0 gives 0 and 32767 gives exactly 1.
float GLbaseenemyRand01() { return float(GLrandom() % 32768) / 32767.0f; }
// True about once in n calls; n must not be 0, and 1 makes it true each time.
bool GLbaseenemyChance(int n) { return GLrandom() % n == 0; }

void GLbaseenemyActivate(o_baseenemy* self) {
  using namespace sl_baseenemy;
  // Waking works from the three waiting states only, so repeated triggers do not interrupt an
  // enemy that is already busy.
  if (!inState(self, "start") && !inState(self, "deactivated") && !inState(self, "z_wait")) return;
  if (self->perceptionFlags & kBaseenemyPerceptionActivated) return;
  GLbaseenemyResolveTargets(self);
  // Set before the activation list runs: an entry of that list that triggers this enemy again
  // finds the flag and stops here. The targets are resolved first, or the list could still be
  // empty.
  self->perceptionFlags |= kBaseenemyPerceptionActivated;
  if (isFlyer(self)) self->flags |= kBaseenemyNoGravity;
  self->flags &= ~kAsleepFlag;
  setState(self, "standing");
  fC_execTrigger(self, self->activateTargets, self);
}

o_baseenemy* fD_baseenemy__666init(o_baseenemy* self, r_vector& position, int model) {
  using namespace sl_baseenemy;
  fE_person__666init(self, model, position, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  // Negative means "has no such attack", so an enemy can neither shoot, throw nor keep a near
  // distance until it is given values.
  self->farDist = self->throwDist = self->nearDist = -1;
  self->percentValue = 1;
  self->shotsFired = 1;
  self->pathCostFactor = 1;
  self->flags &= ~kBaseNoGravityFlag;
  // Not the flyer's value, so an enemy starts as a walker.
  self->contentMask = 1;
  self->activateDist = kBaseenemyActivateDist;
  self->health = kBaseenemyStartHealth;
  self->navTargetPoint[0] = self->navTargetPoint[1] = -1;
  self->keys = kObjectEngineWord;
  self->armourClass = 1;
  return self;
}

void GLbaseenemyQueueTargets(o_baseenemy* self, TXtrigList& list, std::string_view text) {
  using namespace sl_baseenemy;
  if (text.empty()) return;
  // The modes are checked now, as a reader of the string would; only the names wait.
  for (std::string_view rest = text; !rest.empty();) {
    // Takes the pieces between slashes from the back and checks what follows the last dot in each.
    // In `a.x/b` the piece `b` has no mode and passes, then `x` is looked up; an unknown one ends
    // the program with a message.
    const size_t slash = rest.rfind('/');
    std::string_view piece = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
    if (const size_t dot = piece.rfind('.'); dot != std::string_view::npos) {
      const std::string_view keyword = piece.substr(dot + 1);
      if (GLtriggerModeOf(keyword) < 0) SL_fatal("Trigger-Modus %.*s unbekannt", int(keyword.size()), keyword.data());
    }
  }
  // The view need not end in a zero, which the id table's call needs. The record then keeps just
  // the checksum, and GLbaseenemyResolveTargets gets the text back by it.
  const std::string copy(text);
  r_pendingTargets& p = self->pendingTargets.push();
  p.listWord = listWord(self, list);
  p.textCrc = GLslIdGetCRC32(GLslIdAdd(copy.c_str()));
}

void GLbaseenemyDropQueuedTargets(o_baseenemy* self, const TXtrigList& list) {
  using namespace sl_baseenemy;
  const int32_t word = listWord(self, list);
  // Runs backwards, so a removal shifts only entries that have been looked at.
  for (int i = self->pendingTargets.size() - 1; i >= 0; --i)
    if (self->pendingTargets[i].listWord == word) self->pendingTargets.remove(i);
}

void GLbaseenemySetNavTarget(o_baseenemy* self, int slot, uint32_t nameCrc) {
  const int i = SL_index(slot, 2);
  self->navTargetPoint[i] = GLnavFind(nameCrc);
  // A point that is not found yet keeps its name for the retry in GLbaseenemyResolveTargets; a
  // found one clears an older waiting name.
  self->pendingNavPoints[i] = self->navTargetPoint[i] < 0 ? nameCrc : 0;
}

// Called from several states in each tick, so it has to be cheap and harmless to repeat: what it
// has handled is cleared, and with nothing waiting it returns early.
void GLbaseenemyResolveTargets(o_baseenemy* self) {
  for (int i = 0; i < 2; ++i)
    if (const uint32_t name = self->pendingNavPoints[i]) {
      self->navTargetPoint[i] = GLnavFind(name);
      // Cleared even if the lookup failed again, so each name gets one retry and the point then
      // stays unset.
      self->pendingNavPoints[i] = 0;
    }
  const int n = self->pendingTargets.size();
  if (n == 0) return;
  for (int i = 0; i < n; ++i) {
    const r_pendingTargets p = self->pendingTargets[i];
    const char* text = GLslIdGetFromCRC32(p.textCrc);
    // A kind's own lists lie beyond the base record: the bound is the object's class.
    if (!text || p.listWord <= 0 || p.listWord >= int32_t(GLslcppObjectClass(self)->size)) continue;
    SLstr<254> copy;
    copy = std::string_view(text);
    // The parser fills a list of its own, and the entries are then appended one by one, so targets
    // already in the enemy's list are kept.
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
  // Without this the next call would append the same targets a second time.
  self->pendingTargets.clear();
}

void SLregisterBaseenemy() {
  using namespace sl_baseenemy;
  // Lets derived kinds ask for this registration without harm if it has already been done.
  if (GLslcppClassFind(GLcrc32("baseenemy"))) return;
  SLregisterPerson();
  using S = o_baseenemy;
  SLclass<S, o_person> c("baseenemy", 3);
  c.init<&fD_baseenemy__666init>()
      .exit<&fB_baseenemy__666exit>()
      .method<&fC_baseenemy_getname>(slot_base_getname)
      .method<&fD_baseenemy_doTrigger>(slot_basetrigger_doTrigger)
      .method<&fC_baseenemy_setAnim>(slot_baseanim_setAnim)
      .method<&fB_baseenemy_get_status>(slot_person_get_status)
      .method<&fD_baseenemy_debug>(slot_baseenemy_debug);
  // Every slot in order; the navigation, perception and fighting operations replace the empty ones below.
  placeholder(c, slot_baseenemy_checkCreateWaterSplashEnemy);
  c.method<&fC_baseenemy_doPlaySound>(slot_baseenemy_doPlaySound);
  placeholder(c, slot_baseenemy_findNavPoint);
  placeholder(c, slot_baseenemy_findNavPointInDirection);
  placeholder(c, slot_baseenemy_navSearchRad);
  placeholder(c, slot_baseenemy_navFindPathByMask);
  placeholder(c, slot_baseenemy_navFindPathDestId);
  placeholder(c, slot_baseenemy_navFindPath);
  placeholder(c, slot_baseenemy_navFindPathBack);
  placeholder(c, slot_baseenemy_navFindPathHide);
  placeholder(c, slot_baseenemy_navFindPathGoodie);
  placeholder(c, slot_baseenemy_navFindPathMinDist);
  placeholder(c, slot_baseenemy_doWalk);
  placeholder(c, slot_baseenemy_walkToPos);
  placeholder(c, slot_baseenemy_doSwim);
  placeholder(c, slot_baseenemy_swimToPos);
  placeholder(c, slot_baseenemy_doFly);
  placeholder(c, slot_baseenemy_flyToPos);
  placeholder(c, slot_baseenemy_doMove);
  placeholder(c, slot_baseenemy_moveToPos);
  placeholder(c, slot_baseenemy_navWalk);
  placeholder(c, slot_baseenemy_legalContent);
  placeholder(c, slot_baseenemy_canWalkBy);
  placeholder(c, slot_baseenemy_canJumpBy);
  placeholder(c, slot_baseenemy_canWalk);
  placeholder(c, slot_baseenemy_canJump);
  placeholder(c, slot_baseenemy_turnTowardsTarget);
  placeholder(c, slot_baseenemy_destroyEnemy);
  placeholder(c, slot_baseenemy_dropStuff);
  placeholder(c, slot_baseenemy_callHelp);
  placeholder(c, slot_baseenemy_getOutOfShotLine);
  c.method<&fB_baseenemy_twenty>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_baseenemy_twenty>(slot_baseenemy_getThrowWeaponSpeed);
  placeholder(c, slot_baseenemy_canShootPlayer);
  placeholder(c, slot_baseenemy_canThrowAtPlayer);
  placeholder(c, slot_baseenemy_canKickPlayer);
  placeholder(c, slot_baseenemy_canBeSeenByPlayer);
  placeholder(c, slot_baseenemy_canSeeBase);
  placeholder(c, slot_baseenemy_canSeePlayerOrDrone);
  placeholder(c, slot_baseenemy_canHearPlayerOrDrone);
  placeholder(c, slot_baseenemy_setNextPrimaryTarget);
  placeholder(c, slot_baseenemy_checkNextTarget);
  placeholder(c, slot_baseenemy_getTargetAngle);
  placeholder(c, slot_baseenemy_getTargetAngleX);
  placeholder(c, slot_baseenemy_isBaseClose);
  placeholder(c, slot_baseenemy_isPlayerClose);
  placeholder(c, slot_baseenemy_changeMood);
  placeholder(c, slot_baseenemy_calledBy);
  placeholder(c, slot_baseenemy_inFrontOf);
  placeholder(c, slot_baseenemy_canBeHitByPlayerOrDrone);
  c.method<&fB_baseenemy_thinkAttack>(slot_baseenemy_thinkAttack).method<&fB_baseenemy_think>(slot_baseenemy_think);
  placeholder(c, slot_baseenemy_umprogrammieren);
  placeholder(c, slot_baseenemy_ende_umprogrammieren);
  c.method<&fB_baseenemy_zero>(slot_baseenemy_check_shoot)
      .method<&fD_baseenemy_setAnimSequence>(slot_baseenemy_setAnimSequence)
      .method<&fC_baseenemy_isInAnim>(slot_baseenemy_isInAnim)
      .method<&fB_baseenemy_playStandingAnimation>(slot_baseenemy_playStandingAnimation);
  placeholder(c, slot_baseenemy_playIdleAnimation);
  placeholder(c, slot_baseenemy_playHitAnimation);
  placeholder(c, slot_baseenemy_playDyingAnimation);
  placeholder(c, slot_baseenemy_playEscapeAnimation);
  placeholder(c, slot_baseenemy_playNearAttackAnimation);
  placeholder(c, slot_baseenemy_playFarAttackAnimation);
  placeholder(c, slot_baseenemy_playThrowAttackAnimation);
  placeholder(c, slot_baseenemy_playStandupAnimation);
  placeholder(c, slot_baseenemy_playKilltargetAnimation);
  placeholder(c, slot_baseenemy_createShotNear);
  placeholder(c, slot_baseenemy_createShotFar);
  placeholder(c, slot_baseenemy_createShotThrow);
  c.method<&fC_baseenemy_zeroI>(slot_baseenemy_doRepeatAnimation)
      .method<&fB_baseenemy_doStandup>(slot_baseenemy_doStandup)
      .method<&fB_baseenemy_doFollowAnimation>(slot_baseenemy_doFollowAnimation);
  placeholder(c, slot_baseenemy_startDirectWalk);
  placeholder(c, slot_baseenemy_getStumpfPosition);
  placeholder(c, slot_baseenemy_goreeffects_verletzung);
  // These three must follow the placeholders: the later entry for a slot wins, so the other order
  // would leave the enemy with empty operations.
  GLbaseenemyAddNavigation(c);
  GLbaseenemyAddPerception(c);
  GLbaseenemyAddFighting(c);
  c.state<nullptr, &s1_baseenemy_start>("start")
      .state<&s_baseenemy_deactivated, &s1_baseenemy_deactivated>("deactivated")
      .state<&s_baseenemy_standing, &s1_baseenemy_standing>("standing")
      .state<&s_baseenemy_walking, &s1_baseenemy_walking>("walking")
      .state<&s_baseenemy_death_walking, &s1_baseenemy_death_walking>("death_walking")
      .state<&s_baseenemy_death_wander, &s1_baseenemy_death_wander>("death_wander")
      .state<&s_baseenemy_directwalk, &s1_baseenemy_directwalk>("directwalk")
      .state<&s_baseenemy_wander, &s1_baseenemy_wander>("wander")
      .state<&s_baseenemy_dying, &s1_baseenemy_dying>("dying")
      .state<&s_baseenemy_lookdead, &s1_baseenemy_lookdead>("lookdead")
      .state<&s_baseenemy_dead, &s1_baseenemy_dead>("dead")
      .state<&s_baseenemy_death, &s1_baseenemy_death>("death")
      .state<&s_baseenemy_versinken, &s1_baseenemy_versinken>("versinken")
      .state<&s_baseenemy_playanim, &s1_baseenemy_playanim>("playanim")
      .state<nullptr, &s1_baseenemy_nothing>("nothing")
      .fields(&S::goodies, &S::primaryTargets, &S::activateTargets, &S::dyingTargets, &S::heardTargets,
              &S::unusedTargets, &S::sawPlayerTargets, &S::seenByPlayerTargets, &S::calledTargets, &S::thresholdTargets,
              &S::navTargetTargets, &S::peacefulTargets, &S::hostileTargets, &S::path, &S::savedTarget, &S::target,
              &S::animQueue, &S::trackedObject, &S::bloodEmitter, &S::foundObjects, &S::pendingTargets, &S::angryAt)
      .slots(kBaseenemySlots)
      .add();
  // Makes fB_isDEAD, which targetLives relies on, judge enemies by their health.
  GLisDeadAddRule("baseenemy", &baseenemyDead);
  SLregisterEnemySplashes<o_baseenemy>();
}

bool GLbaseenemyWalkOnTo(o_baseenemy* self, r_vector& at, float now) {
  using namespace sl_baseenemy;
  // The navigation point that stands for the target's position, looked for within the enemy's own
  // search radius.
  const int point = SL_call(self, slot_baseenemy_findNavPoint, at, float(SL_call(self, slot_baseenemy_navSearchRad)));
  // The path already ends at that point, so it is kept for another 1 to 2 seconds and no new
  // search is made. Reading the last entry needs a path that is not empty, which the think method
  // checks before calling.
  if (point == self->path[self->path.size() - 1].point) {
    setState(self, "walking");
    self->nextThinkTime = now + GLbaseenemyRand01() + 1;
    return true;
  }
  // The target has moved to another point. If no path leads there, false sends the caller on to
  // its chance of wandering.
  if (!SL_call(self, slot_baseenemy_navFindPath, at, 1)) return false;
  self->attackMode = 5;
  self->nextThinkTime = now + 2;
  setState(self, "walking");
  return true;
}
