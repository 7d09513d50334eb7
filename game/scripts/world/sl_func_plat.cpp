// Platforms and their path positions: linking the path, choosing each segment, braking in time for stops, moving
// the brush through the engine's entity move (blocked moves are undone), calls, reversal and the return home.
#include "game/scripts/world/sl_func_plat.h"

#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_func_rules.h"
#include "game/scripts/world/sl_func_support.h"
#include "natives/xsl_natives.h"

namespace sl_func_plat {
namespace {

// These keys go where GLcrc32 results go elsewhere: GLfuncPropFloat, GLfuncEntityText and
// GLfuncParseTargets take a hash, not a name.
constexpr uint32_t kBranch1Key = 0xD6AD3F0Bu;
constexpr uint32_t kAutoReturnKey = 0x1F82145Fu;
constexpr uint32_t kTargetsKey = 0x17208748u;
constexpr uint32_t kTargets2Key = 0xBA0E7F93u;
constexpr uint32_t kPositionFlags = 0xC0000000u;  // silent refusal, not solid

// A platform passes as a position too, because func_plat is registered on top of func_plat_pos and
// rides as its own first node. Null and objects of other classes give null.
o_func_plat_pos* asPos(TXslObject* o) {
  return o && GLslcppObjectIsA(o, "func_plat_pos") ? static_cast<o_func_plat_pos*>(o) : nullptr;
}
bool isPlat(const TXslObject* o) { return o && GLslcppObjectIsA(o, "func_plat"); }

// Walks along position links end after as many steps as the level has entities: a path that loops without a
// platform (or without an end) must not hang the level. Logged once.
int walkLimit() { return fA_lev1entities() + 1; }
void walkLooped(const char* what) {
  // The flag is shared by the callers, so the first loop found also silences the message for other
  // paths.
  static bool logged = false;
  if (logged) return;
  logged = true;
  D_safelog("func_plat: %s: die Positionen bilden eine Schleife\n", what);
}

float distance(const r_vector& a, const r_vector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

// Follows the branch bit as it stands now, so triggers 8 and 9 change the path for later walks. If
// the chosen branch has no link the path ends here, even when the other branch has one.
o_func_plat_pos* nextOf(o_func_plat_pos* p) { return p->next[p->spawnflags & kPlatPosBranch ? 1 : 0]; }

void setTarget(o_func_plat* self, o_func_plat_pos* t) { self->nextSlave = t; }
bool backwards(const o_func_plat* self) { return (self->spawnflags & kPlatBackwards) != 0; }
void enter(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }
bool inState(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }

// ---------------------------------------------------------------- func_plat_pos

void readPosition(o_func_plat_pos* self, TXslObject* level) {
  // The value already in the field serves as the default, so a caller can preset accel, decel and
  // wait before the call, as the platform's init does.
  self->accel = GLfuncPropFloat(level, GLcrc32("accel"), self->accel);
  self->decel = GLfuncPropFloat(level, GLcrc32("decel"), self->decel);
  self->wait = GLfuncPropFloat(level, GLcrc32("wait"), self->wait);
  self->place = GLfuncEntityMid(self->index);
  self->pitch = float(GLfuncPropInt(level, GLcrc32("pitch"), 0));
  self->heading = float(GLfuncPropInt(level, GLcrc32("heading"), 0));
  self->bank = float(GLfuncPropInt(level, GLcrc32("bank"), 0));
  // Level units per second become world units: the default 300 gives 300 / 32 = 9.375.
  self->speed = GLfuncPropFloat(level, GLcrc32("speed"), 300) / 32;
}

o_func_plat_pos* fC_func_plat_pos__666init(o_func_plat_pos* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  readPosition(self, level);
  return self;
}

// Resolves one outgoing link by entity name. A missing text, an unknown name or an entity that is
// no position leaves the link as it was. The back link goes to the first position that names the
// target: if A and then B both name C, C's prev stays A, and riding backwards from C leads to A
// even after arriving from B.
void fD_func_plat_pos_seekNext(o_func_plat_pos* self, uint32_t key, int branch) {
  std::string name;
  if (!GLfuncEntityText(self->index, key, name)) return;
  if (name.size() > 32) name.resize(32);
  o_func_plat_pos* p = asPos(GLfuncEntityByName(name));
  if (!p) return;
  self->next[branch & 1] = p;
  if (!p->prev) p->prev = self;
}

// Platforms register no fixup of their own and run this one as well. That is why the flags at the
// end are set only for plain positions: a platform has to stay solid.
void fB_func_plat_pos_fixup(o_func_plat_pos* self) {
  // Arrivals and departures fire what the level names, so the target lists are read here too.
  GLfuncParseTargets(self, kTargetsKey, 1);
  GLfuncParseTargets(self, kTargets2Key, 2);
  SL_call(self, slot_func_plat_pos_seekNext, GLcrc32("target_position"), 0);
  SL_call(self, slot_func_plat_pos_seekNext, kBranch1Key, 1);
  if (!isPlat(self)) self->flags |= kPositionFlags;
}

// Searches forward along the chosen branches first, then along the back links, and returns the
// first platform met, or null. The position itself is not tested.
TXslObject* fB_func_plat_pos_seekPlatform(o_func_plat_pos* self) {
  const int limit = walkLimit();
  int n = 0;
  for (o_func_plat_pos* p = nextOf(self); p && n < limit; p = nextOf(p), ++n)
    if (isPlat(p)) return p;
  int m = 0;
  for (o_func_plat_pos* p = self->prev; p && m < limit; p = p->prev, ++m)
    if (isPlat(p)) return p;
  if (n >= limit || m >= limit) walkLooped("seekPlatform");
  return nullptr;
}

// Modes 4 to 11 are accepted without asking; the others follow the global entity's rules.
int fD_func_plat_pos_canTrigger(o_func_plat_pos* self, TXslObject* activator, int mode) {
  if (mode >= 4 && mode <= 11) return 1;
  return SL_callAs<o_global_entity>(self, slot_baseentity_canTrigger, activator, mode);
}

// Modes 0 to 3 call the platform to this position. The modes from 8 to 11 edit the position's own
// bits, and the rest falls to the global entity.
void fD_func_plat_pos_doTrigger(o_func_plat_pos* self, TXslObject* activator, int mode) {
  if (mode >= 0 && mode <= 3) {
    // The platform found is kept, so a branch switched later does not repeat the search. A search
    // that found nothing is tried again at the next trigger.
    if (!self->platform) self->platform = SL_call(self, slot_func_plat_pos_seekPlatform);
    TXslObject* plat = self->platform;
    // The platform is asked with mode 3 whichever of the four modes came in, and its refusal drops
    // the call silently.
    if (isPlat(plat) && SL_call(plat, slot_baseentity_canTrigger, activator, 3))
      SL_call(plat, slot_func_plat_call, static_cast<TXslObject*>(self));
    return;
  }
  // The even mode clears a bit and the odd one sets it: 8 and 9 for the branch, 10 and 11 for the
  // stop.
  switch (mode) {
    case 8:
      self->spawnflags &= ~int(kPlatPosBranch);
      return;
    case 9:
      self->spawnflags |= int(kPlatPosBranch);
      return;
    case 10:
      self->spawnflags &= ~int(kPlatPosStop);
      return;
    case 11:
      self->spawnflags |= int(kPlatPosStop);
      return;
    default:
      SL_callAs<o_global_entity>(self, slot_baseentity_doTrigger, activator, mode);
  }
}

// ---------------------------------------------------------------- func_plat

void fB_func_plat_updateSpeed(o_func_plat* self) {
  // A zero means "keep what the platform has". After a node with speed 9.375, one with speed 0 is
  // left at 9.375 as well.
  const o_func_plat_pos* c = self->current;
  if (!c) return;
  if (c->speed != 0) self->topSpeed = c->speed;
  if (c->accel != 0) self->accelTime = c->accel;
  if (c->decel != 0) self->decelTime = c->decel;
}

o_func_plat* fC_func_plat__666init(o_func_plat* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  // The platform's own node: a second, a second and two seconds unless the level says otherwise.
  self->accel = 1, self->decel = 1, self->wait = 2;
  readPosition(self, level);
  // Applies only when the property is absent; a zero written in the level stays zero. 0x24
  // includes kPlatPingPong (0x4) and leaves autorun off.
  if (!GLfuncHasProp(level, GLcrc32("spawnflags"))) self->spawnflags = 0x24;
  self->soundIdle = GLfuncSoundId(GLfuncPropInt(level, 0x53C86BCFu, 0), 0);
  self->soundStart = GLfuncSoundId(GLfuncPropInt(level, 0xF12306F1u, 1280), 0);
  self->soundMove = GLfuncSoundId(GLfuncPropInt(level, 0xEA343B3Fu, 1284), 0);
  self->soundStop = GLfuncSoundId(GLfuncPropInt(level, 0x74928FB0u, 1283), 0);
  self->autoReturn = GLfuncPropFloat(level, kAutoReturnKey, -1);
  // Current and target both start as the platform's own node, which adjustPos takes as standing
  // there. updateSpeed below reads current, so it has to be set first.
  self->current = self;
  setTarget(self, self);
  // The first ride's speed and times are its own node's: they are otherwise taken only from positions passed.
  fB_func_plat_updateSpeed(self);
  return self;
}

// Chooses the target after the current position and measures the segment. At a path end a
// ping-pong platform flips its direction bit, while others wrap to the opposite end. On a path A,
// B, C, standing at C and going forward, ping-pong gives B and wrapping gives A, reached straight
// from C. The fraction is left to the caller.
void fB_func_plat_seekNextPoint(o_func_plat* self) {
  o_func_plat_pos* cur = self->current;
  if (!cur) return;
  const bool pingPong = (self->spawnflags & kPlatPingPong) != 0;
  const int limit = walkLimit();
  o_func_plat_pos* t = nullptr;
  if (!backwards(self)) {
    t = nextOf(cur);
    if (!t && pingPong) {
      self->spawnflags |= int(kPlatBackwards);
      t = cur->prev ? cur->prev.get() : cur;
    } else if (!t) {
      int n = 0;
      for (t = cur; t->prev && n < limit; t = t->prev, ++n) {
      }
      if (n >= limit) walkLooped("seekNextPoint");
    }
  } else {
    t = cur->prev;
    if (!t && pingPong) {
      self->spawnflags &= ~int(kPlatBackwards);
      t = nextOf(cur);
      if (!t) t = cur;
    } else if (!t) {
      // The wrap in the backward direction follows the chosen branches to the far end.
      int n = 0;
      for (t = cur; nextOf(t) && n < limit; t = nextOf(t), ++n) {
      }
      if (n >= limit) walkLooped("seekNextPoint");
    }
  }
  // Every case above leaves a position in t. On a path of one position it is the current one, with
  // length 0, which doMove takes as nowhere to go.
  setTarget(self, t);
  self->segLength = distance(cur->place, t->place);
}

// While a call is pending, the called position is the sole stop and stop bits along the way are
// passed over. Otherwise the stop bit decides; under autorun it counts only with a waiting time
// there or after a stop request.
int fC_func_plat_isStop(o_func_plat* self, TXslObject* o) {
  if (self->calledTo) return o == self->calledTo.get();
  o_func_plat_pos* p = asPos(o);
  if (!p || !(p->spawnflags & kPlatPosStop)) return 0;
  if (self->spawnflags & kPlatAutorun) return p->wait != 0 || self->stopRequested != 0;
  return 1;
}

// Returns the distance to the next stop, from which doMove derives the speed. Without a call or
// autorun, a ping-pong platform gets 1e10, a distance too long to limit it.
float fB_func_plat_calcDestDist(o_func_plat* self) {
  if ((self->spawnflags & kPlatPingPong) && !(self->spawnflags & kPlatAutorun) && !self->calledTo) return 1e10f;
  float d = (1 - self->fraction) * self->segLength;
  // Walks ahead tentatively and puts everything back.
  o_func_plat_pos* const savedCurrent = self->current;
  o_func_plat_pos* const savedTarget = GLplatTarget(self);
  const float savedLength = self->segLength;
  // seekNextPoint may flip kPlatBackwards at a path end, so the flags have to be saved along with
  // the links. Otherwise merely looking ahead would turn the platform round.
  const int savedFlags = self->spawnflags;
  const int limit = walkLimit();
  for (int n = 0; n < limit; ++n) {
    o_func_plat_pos* reached = GLplatTarget(self);
    // Looking further than ten seconds of travel at the present speed is not needed: at 9.375
    // units per second the walk ends once d reaches 93.75.
    if (!reached || SL_call(self, slot_func_plat_isStop, static_cast<TXslObject*>(reached)) || d >= 10 * self->curSpeed)
      break;
    self->current = reached;
    SL_call(self, slot_func_plat_seekNextPoint);
    // Coming back to the starting position, or a seek that does not advance, means no stop lies
    // ahead on this round.
    if (GLplatTarget(self) == savedCurrent || GLplatTarget(self) == reached) break;
    d += self->segLength;
  }
  self->current = savedCurrent;
  setTarget(self, savedTarget);
  self->segLength = savedLength;
  self->spawnflags = savedFlags;
  return d;
}

// Advances speed, segment and fraction but does not touch the brush; adjustPos does that
// afterwards. One step may cross several positions. With 3 units to go at fraction 0.8 of a 10
// unit segment, 2 finish it and the last 1 reaches fraction 0.2 of a following 5 unit segment.
void fC_func_plat_doMove(o_func_plat* self, int brake) {
  const float dt = SL_curdeltatime;
  const float d = SL_call(self, slot_func_plat_calcDestDist);
  self->curSpeed =
      GLplatNextSpeed({self->curSpeed, self->topSpeed, self->accelTime, self->decelTime}, d, brake != 0, dt);
  float step = self->curSpeed * dt;
  // Written as a negation so that NaN also leaves here. The moving bit stays set, so the ride goes
  // on next time.
  if (!(step > 0)) return;
  const int limit = walkLimit();
  for (int n = 0;; ++n) {
    if (n >= limit) {
      walkLooped("doMove");
      break;
    }
    o_func_plat_pos* target = GLplatTarget(self);
    if (!target) break;
    // The position is reached at the start of the round after the segment was filled. When the
    // step ends exactly on it, arrival is handled in the next call.
    if (target == self->current.get() || self->fraction >= 1) {
      GLfuncFire(target, 1, nullptr);
      SL_call(self, slot_baseentity_clearTouched);
      // Current moves up before the stop test. At a stop the loop then ends with target equal to
      // current, which adjustPos reads as standing exactly there, and the rest of the step is
      // dropped.
      self->current = target;
      self->fraction = 0;
      if (SL_call(self, slot_func_plat_isStop, static_cast<TXslObject*>(target))) break;
      SL_call(self, slot_func_plat_seekNextPoint);
      SL_call(self, slot_func_plat_updateSpeed);
      // The seek found nowhere else to go, so the ride ends as at a stop and no departure is
      // fired.
      if (GLplatTarget(self) == self->current.get()) break;
      GLfuncFire(self->current, 2, nullptr);
    }
    // A zero-length segment is passed at once: the division happens only while the step ends inside it.
    const float rest = (1 - self->fraction) * self->segLength;
    if (step < rest) {
      self->fraction += step / self->segLength;
      return;
    }
    self->fraction = 1;
    step -= rest;
    if (!(step > 0)) return;
  }
  // Reached only by the breaks above, when the ride is over. The cleared moving bit is how the
  // moving state learns of it.
  self->calledTo = nullptr;
  self->curSpeed = 0;
  self->spawnflags &= ~int(kPlatMoving);
}

// Returns nonzero when the brush stands where the path wants it, and also when there is no segment
// to place it on. A place that is not finite counts as blocked.
int fB_func_plat_adjustPos(o_func_plat* self) {
  const o_func_plat_pos* c = self->current;
  const o_func_plat_pos* t = GLplatTarget(self);
  if (!c || !t) return 1;
  // Standing at a position, the brush is put exactly there: a stop reached inside a frame's step leaves the
  // interpolation short of it otherwise.
  const float f = c == t ? 0 : self->fraction;
  const auto lerp = [f](float a, float b) { return a + (b - a) * f; };
  // The brush's displacement from home is the interpolated place less the platform's own place.
  r_vector position{-self->pivot.x + lerp(c->place.x, t->place.x) - self->place.x,
                    -self->pivot.y + lerp(c->place.y, t->place.y) - self->place.y,
                    -self->pivot.z + lerp(c->place.z, t->place.z) - self->place.z};
  // Angles are blended as plain numbers without wrapping: from heading 350 to 10 the halfway value
  // is 180, not 0.
  r_vector angles{lerp(c->pitch, t->pitch), lerp(c->heading, t->heading), lerp(c->bank, t->bank)};
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return 0;
  return SL_call(self, slot_baseentity_moveEntity, position, angles, 0);
}

// Notes the segment, lets doMove advance it, then tries the brush. If the brush cannot go there,
// the noted segment and fraction are put back so the path state matches the brush again.
void fB_func_plat_tryMove(o_func_plat* self) {
  o_func_plat_pos* const current = self->current;
  o_func_plat_pos* const target = GLplatTarget(self);
  const float length = self->segLength, fraction = self->fraction;
  const bool wasBackwards = backwards(self);
  SL_call(self, slot_func_plat_doMove, 0);
  if (SL_call(self, slot_func_plat_adjustPos)) return;
  if (!wasBackwards && backwards(self)) {
    // It turned at a path end inside this step: the segment it stands on is the same one, seen from the other end.
    self->current = target;
    setTarget(self, current);
    // The same place measured from the other end: 0.9 of the way from A to B is 0.1 of the way
    // from B to A.
    self->fraction = 1 - fraction;
  } else {
    self->current = current;
    setTarget(self, target);
    self->fraction = fraction;
  }
  self->segLength = length;
}

// True when `p` lies behind the current position (along the back links).
bool behind(o_func_plat* self, const o_func_plat_pos* p) {
  // The walk starts with the current position itself, so the position just left counts as behind.
  const int limit = walkLimit();
  int n = 0;
  for (o_func_plat_pos* q = self->current; q && n < limit; q = q->prev, ++n)
    if (q == p) return true;
  return false;
}

void fC_func_plat_call(o_func_plat* self, TXslObject* o) {
  o_func_plat_pos* p = asPos(o);
  // Anything that is no position only clears a pending call. For a position this must be set
  // before the ride, since isStop looks at it first.
  self->calledTo = p;
  if (!p) return;
  const bool isBehind = behind(self, p);
  if (self->spawnflags & kPlatMoving) {
    // A moving platform already heading the right way just keeps going, with the called position
    // as its stop; otherwise it brakes and turns first.
    if (isBehind != backwards(self)) enter(self, "reverse");
    return;
  }
  if (p == self->current.get()) {
    self->calledTo = nullptr;
    return;
  }
  if (isBehind)
    self->spawnflags |= int(kPlatBackwards);
  else
    self->spawnflags &= ~int(kPlatBackwards);
  self->spawnflags |= int(kPlatMoving);
  enter(self, "moving");
}

// Modes 4 to 17 are accepted outright, while 0 to 3 and those from 18 up still ask the global
// entity.
int fD_func_plat_canTrigger(o_func_plat* self, TXslObject* activator, int mode) {
  if (mode >= 4 && mode <= 17) return 1;
  return SL_callAs<o_global_entity>(self, slot_baseentity_canTrigger, activator, mode);
}

void fD_func_plat_doTrigger(o_func_plat* self, TXslObject* activator, int mode) {
  const bool moving = (self->spawnflags & kPlatMoving) != 0;
  const auto flag = [self](uint32_t bit, bool on) {
    if (on)
      self->spawnflags |= int(bit);
    else
      self->spawnflags &= ~int(bit);
  };
  switch (mode) {
    case 0:
    case 2:
    case 3:
      // These modes toggle: a moving platform gets the stop mode 5, a standing one the start mode
      // 4.
      SL_call(self, slot_baseentity_doTrigger, activator, moving ? 5 : 4);
      return;
    case 1:
      if (moving || (self->spawnflags & kPlatAutorun) || inState(self, "stopped") || inState(self, "waittime") ||
          inState(self, "moving"))
        return;
      enter(self, "waittime");
      return;
    case 4:
      if (moving) return;
      // Departure is fired only when leaving a position; a platform halted between two has already
      // fired it.
      if (self->fraction == 0 && self->current) GLfuncFire(self->current, 2, nullptr);
      enter(self, "waittime");
      return;
    case 5:
      if (!moving) return;
      if (self->spawnflags & kPlatIntermediate) {
        self->curSpeed = 0;
        enter(self, "start");
      } else {
        // The request is noted for isStop, which lets an autorun platform halt at the next
        // position with the stop bit even if its waiting time is zero.
        self->stopRequested = 1;
      }
      return;
    case 12:
    case 13:
      flag(kPlatPingPong, mode == 13);
      return;
    case 14:
    case 15:
      flag(kPlatAutorun, mode == 15);
      return;
    case 16:
    case 17:
      flag(kPlatIntermediate, mode == 17);
      return;
    // 18 turns the platform in any case. 19 asks for forward and 20 for backward, so they act only
    // against the present direction.
    case 18:
      enter(self, "reverse");
      return;
    case 19:
      if (backwards(self)) enter(self, "reverse");
      return;
    case 20:
      if (!backwards(self)) enter(self, "reverse");
      return;
    default:
      // The platform is its own first position, so modes 8 to 11 change its own branch and stop
      // bits here.
      fD_func_plat_pos_doTrigger(self, activator, mode);
  }
}

void fC_func_plat_touchedObject(o_func_plat* self, TXslObject* other) {
  if (other && GLslcppObjectIsA(other, "enemy")) {
    SL_call(other, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1000.0f, -1);
  } else if (other && GLslcppObjectIsA(other, "item")) {
    // The item is gone after this, so the ordinary touch handling must be skipped. An enemy, by
    // contrast, goes on to it after the damage.
    SL_die(other);
    return;
  }
  SL_callAs<o_baseentity>(self, slot_baseentity_touchedObject, other);
}

// ---------------------------------------------------------------- states

float dt() { return SL_curdeltatime; }

void s_func_plat_start(o_func_plat* self) { GLfuncUpdateSound(self, self->soundIdle); }
void s1_func_plat_start(o_func_plat* self) {
  // Repeated while the platform stands in this state, so a branch switched meanwhile is taken into
  // account for the next ride.
  SL_call(self, slot_func_plat_seekNextPoint);
  if (self->spawnflags & kPlatAutorun) enter(self, "moving");
}

void s_func_plat_moving(o_func_plat* self) {
  self->spawnflags |= int(kPlatMoving);
  GLfuncUpdateSoundNonRep(self, self->soundStart);
}
void s1_func_plat_moving(o_func_plat* self) {
  // The step may end the ride and clear kPlatMoving, which is why the bit is tested only
  // afterwards.
  SL_call(self, slot_func_plat_tryMove);
  GLfuncUpdateSound(self, self->soundMove);
  if (self->spawnflags & kPlatMoving) return;
  self->stopRequested = 0;
  enter(self, self->spawnflags & kPlatAutorun ? "waittime" : "stopped");
}

void s_func_plat_stopped(o_func_plat* self) {
  GLfuncUpdateSoundNonRep(self, self->soundStop);
  GLfuncUpdateSound(self, self->soundIdle);
  // Serves both "stopped" and "waittime", so a start by trigger also waits out the current
  // position's time first.
  self->timer = self->current ? self->current->wait : 0;
}
void s1_func_plat_stopped(o_func_plat* self) {
  self->timer -= dt();
  // The two delays add up: with a wait of 2 and an autoReturn of 5, the platform is called home 7
  // seconds after stopping. The default of -1 leads to "start" instead.
  if (self->timer <= 0) enter(self, self->autoReturn < 0 ? "start" : "autoreturn");
}

void s1_func_plat_waittime(o_func_plat* self) {
  self->timer -= dt();
  if (self->timer > 0) return;
  self->spawnflags &= ~int(kPlatMoving);
  SL_call(self, slot_func_plat_seekNextPoint);
  enter(self, "moving");
}

void s_func_plat_reverse(o_func_plat* self) { GLfuncUpdateSoundNonRep(self, self->soundStop); }
// Keeps riding the old way with the brake on until the speed is gone or the brush is blocked, then
// turns the segment round. Stopped at 0.3 from A to B, it continues at 0.7 from B towards A.
void s1_func_plat_reverse(o_func_plat* self) {
  SL_call(self, slot_func_plat_doMove, 1);
  GLfuncUpdateSound(self, self->soundIdle);
  if (SL_call(self, slot_func_plat_adjustPos) && self->curSpeed > 0) return;
  if (o_func_plat_pos* t = GLplatTarget(self)) self->current = t;
  self->curSpeed = 0;
  // The direction must be flipped before seekNextPoint, which reads it to choose the target.
  self->spawnflags ^= int(kPlatBackwards);
  self->fraction = 1 - self->fraction;
  SL_call(self, slot_func_plat_seekNextPoint);
  enter(self, "moving");
}

void s_func_plat_autoreturn(o_func_plat* self) { self->timer = self->autoReturn; }
void s1_func_plat_autoreturn(o_func_plat* self) {
  self->timer -= dt();
  // Home is the platform's own node, so it calls itself. If it already stands there, the call has
  // no effect.
  if (self->timer <= 0) SL_call(self, slot_func_plat_call, static_cast<TXslObject*>(self));
}

}  // namespace
}  // namespace sl_func_plat

// nextSlave can hold any entity, so the class is checked before the cast; null or another class
// gives null.
o_func_plat_pos* GLplatTarget(const o_func_plat* p) {
  o_entity* t = p->nextSlave;
  return t && GLslcppObjectIsA(t, "func_plat_pos") ? static_cast<o_func_plat_pos*>(t) : nullptr;
}

void SLregisterPlatforms() {
  using namespace sl_func_plat;
  SLclass<o_func_plat_pos, o_global_entity>("func_plat_pos", 1)
      .init<&fC_func_plat_pos__666init>()
      .method<&fB_func_plat_pos_fixup>(slot_global_fixup)
      .method<&fD_func_plat_pos_canTrigger>(slot_baseentity_canTrigger)
      .method<&fD_func_plat_pos_doTrigger>(slot_baseentity_doTrigger)
      .method<&fD_func_plat_pos_seekNext>(slot_func_plat_pos_seekNext)
      .method<&fB_func_plat_pos_seekPlatform>(slot_func_plat_pos_seekPlatform)
      .fields(&o_func_plat_pos::next, &o_func_plat_pos::prev, &o_func_plat_pos::platform)
      .add();
  // The fixup, seekNext and seekPlatform methods are inherited from func_plat_pos, while both
  // trigger methods are replaced.
  SLclass<o_func_plat, o_func_plat_pos>("func_plat", 1)
      .init<&fC_func_plat__666init>()
      .method<&fD_func_plat_canTrigger>(slot_baseentity_canTrigger)
      .method<&fD_func_plat_doTrigger>(slot_baseentity_doTrigger)
      .method<&fC_func_plat_touchedObject>(slot_baseentity_touchedObject)
      .method<&fB_func_plat_adjustPos>(slot_func_plat_adjustPos)
      .method<&fB_func_plat_seekNextPoint>(slot_func_plat_seekNextPoint)
      .method<&fC_func_plat_isStop>(slot_func_plat_isStop)
      .method<&fB_func_plat_calcDestDist>(slot_func_plat_calcDestDist)
      .method<&fB_func_plat_updateSpeed>(slot_func_plat_updateSpeed)
      .method<&fC_func_plat_doMove>(slot_func_plat_doMove)
      .method<&fB_func_plat_tryMove>(slot_func_plat_tryMove)
      .method<&fC_func_plat_call>(slot_func_plat_call)
      .state<&s_func_plat_start, &s1_func_plat_start>("start")
      .state<&s_func_plat_moving, &s1_func_plat_moving>("moving")
      .state<&s_func_plat_stopped, &s1_func_plat_stopped>("stopped")
      .state<&s_func_plat_stopped, &s1_func_plat_waittime>("waittime")
      .state<&s_func_plat_reverse, &s1_func_plat_reverse>("reverse")
      .state<&s_func_plat_autoreturn, &s1_func_plat_autoreturn>("autoreturn")
      .fields(&o_func_plat::current, &o_func_plat::calledTo)
      .add();
}
