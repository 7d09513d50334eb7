// Host physics of bodies (`base`) and shots (`baseshot`): sweeps against the level and the object grid,
// sliding, stepping up, touch notifications; plus the object trace shared with the trace natives.
//
// The collision filters take no user argument, so the state of one move lives in a context on the stack that a
// move makes current for its duration; a move or trace started from a touch method makes its own context current
// and puts the outer one back when it returns. Script methods run under the step guard; afterwards the objects a
// move holds are checked by handle, since a method may have killed any of them.
#include "physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "level/xobjlist.h"
#include "moves.h"
#include "trace.h"

namespace {

// The handle is kept beside the pointer because script methods may kill the body in mid-move;
// `body` may be read only while the handle still resolves. `outer` chains nested moves.
struct BodyMove {
  tsl_base* body = nullptr;
  uint32_t handle = 0;
  // The y axis points down (the default gravity is {0, 0.1, 0}), so this initial normal is that of
  // a level floor.
  CXvec3 planeNormal{0, -1, 0};  // unit normal of the last collision plane
  CXvec3 gNorm{0, 1, 0};         // unit gravity direction
  // Points along gravity: raising the body subtracts the upward offset, so walk can add the sum to
  // the vertical move and set the body down again.
  CXvec3 escSum{0, 0, 0};        // step-up offset accumulated by this move
  BodyMove* outer = nullptr;
};
// Null while no move runs, so the filters test it before they send touches.
BodyMove* pCurMove = nullptr;

struct ShotMove {
  tsl_baseshot* shot = nullptr;
  uint32_t handle = 0;
  ShotMove* outer = nullptr;
};
ShotMove* pCurShot = nullptr;

// Makes a context current for its lifetime.
template <class T>
class Current {
 public:
  // The context must outlive this object, and the objects must end in reverse order of creation,
  // because the destructor takes the outer context from whatever is current then.
  Current(T*& slot, T& ctx) : slot_(slot) {
    ctx.outer = slot;
    slot = &ctx;
  }
  ~Current() { slot_ = slot_->outer; }
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;

 private:
  T*& slot_;
};

constexpr uint32_t kFlagContact = kBaseContact;
constexpr uint32_t kFlagAirborne = kBaseAirborne;
constexpr int kMaxMarks = 20;

bool alive(uint32_t handle) { return SL_resolve(handle) != nullptr; }

CXvec3 boxCentre(const TXobjlistEntry& e) { return (e.min + e.max) * 0.5f; }
CXvec3 boxRadii(const TXobjlistEntry& e) { return (e.max - e.min) * 0.5f; }

// The fallback serves vectors shorter than about 1e-6, where the division would give a useless
// direction or none at all.
CXvec3 unit(const CXvec3& v, const CXvec3& fallback) {
  const float l2 = v * v;
  return l2 > 1e-12f ? v / std::sqrt(l2) : fallback;
}

// The object whose words 7-15 are this grid entry.
TXslObject* objectOfEntry(TXobjlistEntry* e) {
  // Seven words of four bytes: the entry starts 28 bytes into its object.
  return reinterpret_cast<TXslObject*>(reinterpret_cast<uint32_t*>(e) - 7);
}

bool isScriptObject(const void* p) {
  // Filters are offered script objects and plain entity records through the same void pointer. The
  // arena test comes first so that the class is read only from memory that can hold an object.
  return p && SL_inarena(p) && GLslcppObjectClass(static_cast<const TXslObject*>(p)) != nullptr;
}

// The flags of the object a filter is offered: an entity object, else an entity record.
uint32_t filterFlags(void* object) { return static_cast<TXlev1EntityInfo*>(object)->flags; }

// The object offered to the filters for entity slot `index`: its master, else the entity itself.
void* filterObjectOf(int index) {
  if (!pLoaded || index < 0 || size_t(index) >= pLoaded->infos.size()) return nullptr;
  TXlev1EntityInfo* info = pLoaded->infos[size_t(index)];
  if (!info) return nullptr;
  if (TXslObject* master = SL_resolve(info->owner)) return master;
  return info;
}

tsl_baseentity* asBaseEntity(void* object) {
  // A plain entity record gives null here, and the callers then send no touch for it.
  if (!isScriptObject(object)) return nullptr;
  auto* o = static_cast<TXslObject*>(object);
  return GLslcppObjectIsA(o, "baseentity") ? static_cast<tsl_baseentity*>(o) : nullptr;
}

// Calls slot `slot` of `target` with `arg` under the guard, when both are still alive.
template <class Sig>
void touch(uint32_t target, SLslot<Sig> slot, uint32_t arg) {
  // Both handles are resolved anew for each call, since the touch sent just before may have killed
  // either side.
  TXslObject* t = SL_resolve(target);
  TXslObject* a = SL_resolve(arg);
  if (!t || !a) return;
  SL_guarded([&] { SL_call(t, slot, a); });
}

// Marks the pass-through entities the ellipsoid meets not solid until the test ends; true when it is free.
bool ellipseFree(const CXvec3& centre, const CXvec3& radii) {
  TXlev1EntityInfo* marked[kMaxMarks];
  int marks = 0;
  bool free = false;
  // Each round finds one obstacle. A pass-through entity is hidden and the test repeated; -2 means
  // nothing is left. The level itself, a solid entity or a 21st entity ends the loop as not free.
  for (;;) {
    const int hit = GLlev1CDellipseInLevel(*pLoaded, centre, radii, 0);
    if (hit == -2) {
      free = true;
      break;
    }
    if (hit < 0 || size_t(hit) >= pLoaded->infos.size() || marks >= kMaxMarks) break;
    TXlev1EntityInfo* info = pLoaded->infos[size_t(hit)];
    // An entity that already carries the not-solid flag is not marked, so the clearing loop below
    // resets only flags set here.
    if (!info || !(info->flags & kLev1EntityPassThrough) || (info->flags & kLev1EntityNotSolid)) break;
    info->flags |= kLev1EntityNotSolid;
    marked[marks++] = info;
  }
  for (int i = 0; i < marks; ++i) marked[i]->flags &= ~kLev1EntityNotSolid;
  return free;
}

// ---------------------------------------------------------------- body filters

bool checkEntityCollisionBase(void* entityObject) {
  const uint32_t flags = filterFlags(entityObject);
  // Entities with neither flag simply block; lowLevelMove sends their touches after the sweep. For
  // the others the touch goes out here, during the sweep, and canTouch then keeps it from being
  // sent twice.
  if (!(flags & (kLev1EntityPassThrough | kLev1EntityByFilter))) return true;
  BodyMove* m = pCurMove;
  if (tsl_baseentity* e = asBaseEntity(entityObject); e && m && canTouch(e, m->body)) {
    const uint32_t eh = SL_handle(e);
    touch(eh, slot_baseentity_touchedObject, m->handle);
    touch(m->handle, slot_base_touchedEntity, eh);
    // Returns before the flags are read again below, as the object no longer exists.
    if (!SL_resolve(eh)) return false;  // the touch killed it: nothing left to block
  }
  // The flags are read afresh because a touch method may have changed whether the entity lets
  // bodies through.
  return !(filterFlags(entityObject) & kLev1EntityPassThrough);
}

bool checkObjectCollisionBase(TXobjlistEntry* entry) {
  TXslObject* other = objectOfEntry(entry);
  // Shots and other objects in the grid never block a body. A touch-only body is notified and
  // passed through; other bodies block and get their touches in lowLevelMove.
  if (!GLslcppObjectIsA(other, "base")) return false;
  if (!(static_cast<tsl_base*>(other)->flags & kBaseTouchOnly)) return true;
  if (BodyMove* m = pCurMove) {
    const uint32_t oh = SL_handle(other);
    touch(oh, slot_base_touchedObject, m->handle);
    touch(m->handle, slot_base_touchedObject, oh);
  }
  return false;
}

bool checkEntityCollisionShot(void* entityObject) {
  // Solid entities stop the shot and are touched later by physicsMove. Pass-through ones are
  // touched here and never stop it.
  if (!(filterFlags(entityObject) & kLev1EntityPassThrough)) return true;
  ShotMove* s = pCurShot;
  if (tsl_baseentity* e = asBaseEntity(entityObject); e && s && s->shot && canTouch(e, s->shot)) {
    const uint32_t eh = SL_handle(e);
    touch(eh, slot_baseentity_touchedShot, s->handle);
    touch(s->handle, slot_baseshot_touchedEntity, eh);
  }
  return false;
}

// ---------------------------------------------------------------- body moves

float lowLevelMove(BodyMove& m, CXvec3 move, bool& collided, int passes) {
  collided = false;
  // Both are fractions of the whole move. Two sweeps that each get half way give travelled 0.5,
  // then 0.5 + 0.5 * 0.5 = 0.75, with 0.25 remaining.
  float travelled = 0, remaining = 1;
  bool stepped = false;
  // `passes` also selects the behaviour: 4 allows stepping up, values below 4 stop on a floor, and
  // 5 does neither and only slides. The loop makes up to passes + 1 sweeps.
  for (int pass = 0; pass <= passes; ++pass) {
    if (!alive(m.handle)) break;
    tsl_base* body = m.body;
    TXobjlistEntry& box = body->entry;
    CXgeoPlane plane{};
    int entity = -1;
    float tL = GLlev1CDellipseMove(*pLoaded, boxCentre(box), boxRadii(box), move, (body->flags >> 20) & 0xF, &plane,
                                   &entity, checkEntityCollisionBase);
    // The sweep runs touch methods through its filter, so the body is checked after each sweep
    // before its box is used again.
    if (!alive(m.handle)) break;
    if (tL < 1) m.planeNormal = unit(plane.n, -unit(move, {0, 1, 0}));
    TXobjlistEntry* hitEntry = nullptr;
    float tO = GLobjlist.active()
                   ? GLobjlist.CDboxMove(box.min, box.max, move, true, &hitEntry, checkObjectCollisionBase)
                   : 1.0f;
    if (!alive(m.handle)) break;
    // On a tie the level wins. With both at 1 nothing was hit and no touch is sent.
    if (tL <= tO) {
      if (tL < 1 && entity >= 0) {
        tsl_baseentity* e = asBaseEntity(filterObjectOf(entity));
        if (e && canTouch(e, body)) {
          const uint32_t eh = SL_handle(e);
          touch(m.handle, slot_base_touchedEntity, eh);
          touch(eh, slot_baseentity_touchedObject, m.handle);
        }
      }
    } else if (hitEntry) {
      TXslObject* other = objectOfEntry(hitEntry);
      const uint32_t oh = SL_handle(other);
      touch(m.handle, slot_base_touchedObject, oh);
      touch(oh, slot_base_touchedObject, m.handle);
      // The touch may have killed the other body or made it touch-only. It then no longer blocks,
      // and the level result alone decides how far the move goes.
      if (!alive(oh) || (static_cast<tsl_base*>(other)->flags & kBaseTouchOnly)) {
        tO = 1.0f;
      } else {
        const auto* o = static_cast<tsl_base*>(other);
        // The normal points from the other body's position to this box's centre, so bodies slide
        // around each other as if round.
        m.planeNormal = unit(boxCentre(box) - o->position, -unit(move, {0, 1, 0}));
      }
    }
    if (!alive(m.handle)) break;

    float t = std::min(tL, tO);
    travelled += t * remaining;
    remaining *= 1 - t;
    if (t > 0.01f) {
      const bool whole = t == 1.0f;
      // The sweep's result is confirmed by a placement test and shortened until the box fits: t =
      // 0.35 tries 0.35, 0.25, 0.15 and 0.05, then gives up without moving.
      while (!tryMoveBase(body, move * t)) {
        t -= 0.1f;
        if (t <= 0.01f) break;
      }
      // An unobstructed sweep ends the move even when placement shortened it, unless hardly
      // anything was left of it.
      if (whole && t > 0.1f) break;
      if (t > 0.02f) stepped = false;
    }
    move *= 1 - t;

    // A step needs a level hit no farther than any object hit, progress since the last step, and
    // little height gained so far. The limit is half of 0.55 squared, so one full step of 0.55
    // (0.3025) rules out a second in the same move.
    const bool stepUp = passes == 4 && !stepped && tO >= tL && m.escSum * m.escSum < 0.15125f;
    if (!stepUp) {
      collided = true;
      // Takes out the part of the move that runs into the plane: (0.3, 0.4, 0) against a floor
      // normal (0, -1, 0) leaves (0.3, 0, 0).
      move -= m.planeNormal * (move * m.planeNormal);
      // A plane within about 45 degrees of level counts as floor. Falling and settling moves end
      // there, so that the body rests instead of sliding on.
      if (m.gNorm * m.planeNormal < -0.7f && passes < 4) break;
      continue;
    }
    const CXvec3 up = m.gNorm * -0.55f;
    // Set even if the raise fails, so the next blocked pass slides rather than trying the same
    // step again.
    stepped = true;
    int none = -1;
    // No filter is passed, so the raise sends no touches and the body needs no life check
    // afterwards. The next pass retries the rest of the move from the new height.
    float s = GLlev1CDellipseMove(*pLoaded, boxCentre(box), boxRadii(box), up, 0, nullptr, &none, nullptr);
    if (s > 0.01f) {
      while (!tryMoveBase(body, up * s)) {
        s -= 0.1f;
        if (s <= 0.01f) break;
      }
      if (s > 0.01f) m.escSum -= up * s;
    }
  }
  return travelled;
}

// Friction of the ground below p: the control factor times the friction of the material a short line down meets.
float groundFriction(const tsl_base* body, float control) {
  TXlev1Border plane{};
  int entity = -1;
  const float t = GLlev1CDlineThroughLevel(*pLoaded, body->position, {0, 3, 0}, (body->flags >> 20) & 0xF, &plane,
                                           &entity, nullptr);
  // With no ground within 3 units below the position, the control factor is used unchanged.
  if (t >= 1) return control;
  const auto materials = pLoaded->level.materials();
  if (!materials.has(plane.material)) return control;  // a plane without material keeps the friction
  return control * materials[plane.material].friction;
}

// Removes the entry from the grid; returns whether it was linked and how.
struct GridLink {
  bool linked = false;
  bool single = false;
};
// A moving body or shot is taken out of the grid so that its sweeps do not meet its own entry. If
// it dies on the way, the callers return without relinking it.
GridLink unlink(TXobjlistEntry& e) {
  GridLink l;
  if (GLobjlist.active() && GLobjlist.contains(&e)) {
    l.linked = true;
    l.single = GLobjlist.isSingle(&e);
    GLobjlist.remove(&e);
  }
  return l;
}
void relink(TXobjlistEntry& e, GridLink l) {
  if (l.linked && GLobjlist.active()) GLobjlist.insert(&e, l.single);
}

void walk(BodyMove& m, const CXvec3& g, CXvec3& v, float friction, const CXvec3& moveAll) {
  tsl_base* body = m.body;
  // Kept for the final test, which puts the box back to where the walk began if it ended in solid
  // geometry.
  const TXobjlistEntry saved = body->entry;
  m.escSum = {0, 0, 0};
  CXvec3 vertical = m.gNorm * (moveAll * m.gNorm);
  CXvec3 horizontal = moveAll - vertical;
  // Lifts the horizontal sweep slightly against gravity so that it does not catch on the floor the
  // body stands on; the vertical sweep takes the same amount back.
  horizontal -= g * 0.001f;
  vertical += g * 0.001f;
  bool collided = false;
  float t = lowLevelMove(m, horizontal, collided, 4);
  if (!alive(m.handle)) return;
  if (t < 1 || collided) body->flags |= kFlagContact;
  // Adds the height gained by stepping up, so the downward sweep sets the body on top of the step.
  // This must follow the horizontal sweep, which fills escSum.
  vertical += m.escSum;
  t = lowLevelMove(m, vertical, collided, 3);
  if (!alive(m.handle)) return;
  if (t < 1 || collided) {
    // Ground stops the motion along gravity, then adds the part of gravity that runs along the
    // plane. On a level floor, g = (0, 10, 0) with normal (0, -1, 0) leaves nothing; on a slope it
    // pulls the body downhill.
    v -= m.gNorm * (v * m.gNorm);
    v += (g - m.planeNormal * (g * m.planeNormal)) * friction;
  } else {
    TXlev1Border plane{};
    int entity = -1;
    // The body becomes airborne only if there is no ground within 2 units below its centre, so
    // small drops are still walked.
    if (GLlev1CDlineThroughLevel(*pLoaded, boxCentre(body->entry), {0, 2, 0}, 0, &plane, &entity, nullptr) >= 1)
      body->flags |= kFlagAirborne;
  }
  if (!ellipseFree(boxCentre(body->entry), boxRadii(body->entry))) {
    body->entry.min = saved.min;
    body->entry.max = saved.max;
  }
}

}  // namespace

CXvec3& GLbaseVelocity(tsl_base* body) { return GLwordVec(body, 33); }
float& GLbaseYawSpeed(tsl_base* body) { return GLwordFloat(body, 36); }
CXvec3& GLshotVelocity(tsl_baseshot* shot) { return shot->velocity; }

// Steers the velocity towards the target, sweeps the box, then turns the body, relinks its entry
// and derives the position from the box. If a touch method kills the body, it returns at once and
// touches nothing more of it.
void physicsMove(tsl_base* body, const CXvec3& targetVelocity, const CXvec3& gravity, float targetYawSpeed, float dt) {
  // Written as !(dt > 0) so that a NaN is turned away too; dt is a divisor below.
  if (!body || !pLoaded || !(dt > 0)) return;
  BodyMove m;
  m.body = body;
  m.handle = SL_handle(body);
  const Current<BodyMove> current(pCurMove, m);
  // Gravity close to zero is replaced by a weak downward pull, since the unit direction needs a
  // length to divide by.
  const CXvec3 g = gravity * gravity < 1e-8f ? CXvec3{0, 0.1f, 0} : gravity;
  m.gNorm = g / std::sqrt(g * g);
  dt = std::min(dt, 0.1f);
  body->flags &= ~kFlagContact;
  const GridLink link = unlink(body->entry);
  const CXvec3 maxBefore = body->entry.max;
  const float control = body->w45;
  CXvec3& v = GLbaseVelocity(body);
  float& yawSpeed = GLbaseYawSpeed(body);
  bool turn = true;

  if (body->flags & kBaseFlying) {
    // Closes the fraction `control` of the gap on each call: from 0 towards 4 with control 0.5
    // gives 2.
    v += (targetVelocity - v) * control;
    bool collided = false;
    const float t = lowLevelMove(m, v * dt, collided, 5);
    if (!alive(m.handle)) return;
    if (t < 1 || collided) {
      v = {0, 0, 0};
      yawSpeed = 0;
      body->flags |= kFlagContact;
      turn = false;
    }
  } else {
    const CXvec3 vH = v - m.gNorm * (v * m.gNorm);
    const CXvec3 tH = targetVelocity - m.gNorm * (targetVelocity * m.gNorm);
    // The acceleration that would reach the target in this one step. Scaled by friction, it closes
    // that share of the gap: 0.25 closes a quarter. Only the part across gravity is steered.
    const CXvec3 accel = (tH - vH) / dt;
    const float friction = groundFriction(body, control);
    v += (accel * friction + g) * dt;
    const CXvec3 move = v * dt;
    // In the air the body keeps turning at its own slowly fading yaw speed and ignores the target
    // yaw. A blocked move lands it: the speed along gravity and the turning stop.
    if (body->flags & kFlagAirborne) {
      turn = false;
      bool collided = false;
      const float t = lowLevelMove(m, move, collided, 3);
      if (!alive(m.handle)) return;
      if (t >= 1) {
        body->angles.y += dt * yawSpeed;
        yawSpeed *= 0.99f - 0.1f * dt;
        if (collided) body->flags &= ~kFlagAirborne;
      } else {
        v -= m.gNorm * (v * m.gNorm);
        yawSpeed = 0;
        body->flags = (body->flags & ~kFlagAirborne) | kFlagContact;
      }
    } else {
      walk(m, g, v, friction, move);
      if (!alive(m.handle)) return;
    }
  }
  if (turn) {
    yawSpeed += (targetYawSpeed - yawSpeed) * control;
    body->angles.y += yawSpeed * dt;
  }
  // Relinked only after the last change to the box, because the grid holds the entry by its
  // extent.
  relink(body->entry, link);
  GLphysicsPlaceBody(body, maxBefore);
}

float lowLevelMove(tsl_base* body, CXvec3 move, bool& collided, int passes) {
  collided = false;
  if (!body || !pLoaded) return 0;
  BodyMove m;
  m.body = body;
  m.handle = SL_handle(body);
  // When called from a touch method during a move of the same body, it starts with that move's
  // plane, gravity direction and step height. It works on a copy, so the outer move's values stay
  // as they were.
  if (pCurMove && pCurMove->handle == m.handle) m = *pCurMove;
  const Current<BodyMove> current(pCurMove, m);
  // Moves only the box: neither the position nor the grid link is updated here, which leaves both
  // to the caller.
  return lowLevelMove(m, move, collided, passes);
}

bool GLphysicsEllipseFree(const CXvec3& centre, const CXvec3& radii) { return pLoaded && ellipseFree(centre, radii); }

// Tests the level and its entities but not the object grid. On failure the box is moved back; the
// body's position is left alone either way.
bool tryMoveBase(tsl_base* body, const CXvec3& delta) {
  TXobjlistEntry& box = body->entry;
  box.min += delta;
  box.max += delta;
  if (ellipseFree(boxCentre(box), boxRadii(box))) return true;
  box.min -= delta;
  box.max -= delta;
  return false;
}

// The list holds pairs of handle and last frame. Asking records the contact, so call this only
// when the touch will really be sent. Lasting contact refreshes the frame and stays silent; a
// touch is reported again only after a gap.
bool canTouch(tsl_baseentity* entity, const TXslObject* other) {
  const int32_t who = int32_t(SL_handle(other));
  SLvec<int32_t>& list = entity->touched;
  bool found = false;
  for (int i = 0; i + 1 < list.size();) {
    // A pair last seen in frame 100 is dropped from frame 106 on. The last pair takes its place,
    // so the index stays put to examine that one next.
    if (unsigned(list[i + 1]) + 5 < frameCounter) {
      const int last = list.size() - 2;
      list[i] = list[last];
      list[i + 1] = list[last + 1];
      list.shrink(2);
      continue;
    }
    if (list[i] == who) {
      list[i + 1] = int32_t(frameCounter);
      found = true;
    }
    i += 2;
  }
  if (found) return false;
  list.grow(2);
  list[list.size() - 2] = who;
  list[list.size() - 1] = int32_t(frameCounter);
  return true;
}

// `n` must have unit length. For example (1, 2, 0) against (0, -1, 0) becomes (1, -2, 0).
void reflect(CXvec3& v, const CXvec3& n) { v -= n * (2 * (v * n)); }

void adjustPos(CXvec3& position, const CXvec3& boxMax, unsigned model) {
  if (model == 0) return;
  r_vector min{}, max{};
  if (!fD_spr3getboundingbox(model, min, max)) return;
  // Places the model so that the maximum corner of its bounding box meets boxMax. Without a model
  // or a bounding box the position stays unchanged.
  position = boxMax - CXvec3{max.x, max.y, max.z};
}

namespace {

// The classes registered with an extent of their own, and by class index whether a class is one of them or
// descends from one: a class's mark is worked out once, when a body of it is first placed (a registration clears
// the marks), so a move reads one byte instead of testing the body's class against each registered one.
struct OwnExtents {
  std::vector<uint32_t> classIds;
  std::vector<uint8_t> marks;  // by class index; 1: an own extent
};

OwnExtents& ownExtents() {
  static OwnExtents extents;
  return extents;
}

bool classHasOwnExtent(const std::vector<uint32_t>& classIds, uint32_t classIndex) {
  const TXslClass* c = GLslcppClass(classIndex);
  if (!c) return false;
  return std::any_of(classIds.begin(), classIds.end(), [c](uint32_t id) {
    // The binary search relies on the ancestor ids being sorted.
    return c->id == id || std::binary_search(c->ancestors.begin(), c->ancestors.end(), id);
  });
}

bool hasOwnExtent(const tsl_base* body) {
  OwnExtents& e = ownExtents();
  if (e.classIds.empty()) return false;
  const uint32_t index = body->vt;
  if (index >= e.marks.size()) {
    // Classes registered since: their marks too (a class index is never reused).
    for (uint32_t i = uint32_t(e.marks.size()); i <= GLslcppClassCount(); ++i)
      e.marks.push_back(classHasOwnExtent(e.classIds, i) ? 1 : 0);
    if (index >= e.marks.size()) return false;
  }
  return e.marks[index] != 0;
}

}  // namespace

void GLphysicsOwnExtent(uint32_t classId) {
  OwnExtents& e = ownExtents();
  if (std::find(e.classIds.begin(), e.classIds.end(), classId) != e.classIds.end()) return;
  e.classIds.push_back(classId);
  // All marks are dropped, as classes already marked 0 may descend from the new one. The next
  // hasOwnExtent call rebuilds them.
  e.marks.clear();
}

// For an own extent, the position shifts by as much as the box's maximum corner did, so maxBefore
// must be taken before the move. Otherwise the position is worked out anew from the model's
// bounding box.
void GLphysicsPlaceBody(tsl_base* body, const CXvec3& maxBefore) {
  if (hasOwnExtent(body))
    body->position += body->entry.max - maxBefore;
  else
    adjustPos(body->position, body->entry.max, unsigned(body->model));
}

// ---------------------------------------------------------------- shots

void physicsMove(tsl_baseshot* shot, const CXvec3& gravity, float dt) {
  if (!shot || !pLoaded || !(dt > 0)) return;
  ShotMove s;
  s.shot = shot;
  s.handle = SL_handle(shot);
  const Current<ShotMove> current(pCurShot, s);
  const GridLink link = unlink(shot->entry);
  CXvec3& v = GLshotVelocity(shot);
  if (shot->flags & kShotGravity) v += gravity * dt;
  // The shot passes through its owner at first; after it hits a body, that body is ignored
  // instead, so the next pass does not meet it again.
  const TXslObject* ignore = shot->owner.get();
  CXvec3 move = v * dt;
  auto advance = [&](const CXvec3& d) {
    shot->entry.min += d;
    shot->entry.max += d;
    shot->position += d;
  };
  for (int pass = 0; pass < 5; ++pass) {
    TXlev1Border plane{};
    int entity = -1;
    const float tL =
        GLlev1CDlineThroughLevel(*pLoaded, shot->position, move, 0, &plane, &entity, checkEntityCollisionShot);
    if (!alive(s.handle)) return;
    tsl_base* hit = nullptr;
    const float tO = f_traceline_objects(shot->position, move, ignore, &hit, nullptr);
    if (!alive(s.handle)) return;
    if (tL <= tO) {
      if (tL >= 1) {
        advance(move);
        break;
      }
      if (tL > 0.01f) {
        // Stops one hundredth of the move short of the surface, so that the next sweep starts in
        // front of it. With tL = 0.51 the shot advances by 0.5 and keeps 0.5 of the move.
        advance(move * (tL - 0.01f));
        move *= 1 - (tL - 0.01f);
      }
      tsl_baseentity* e = entity >= 0 ? asBaseEntity(filterObjectOf(entity)) : nullptr;
      if (entity < 0) {
        SL_guarded([&] { SL_call(shot, slot_baseshot_touchedLevel); });
      } else if (e && canTouch(e, shot)) {
        const uint32_t eh = SL_handle(e);
        touch(s.handle, slot_baseshot_touchedEntity, eh);
        touch(eh, slot_baseentity_touchedShot, s.handle);
      }
      if (!alive(s.handle)) return;
      // A shot that does not bounce ends its move here but stays alive unless a touch method
      // killed it.
      if (!(shot->flags & kShotBounces)) break;
      const CXvec3 n = unit({plane.normal[0], plane.normal[1], plane.normal[2]}, -unit(move, {0, 1, 0}));
      // The rest of this move and the stored velocity are both mirrored, but only the velocity is
      // scaled by the bounce factor. Below a speed of about 0.03 the shot comes to rest.
      reflect(move, n);
      reflect(v, n);
      v *= shot->bounceFactor;
      if (v * v < 0.001f) {
        v = {0, 0, 0};
        break;
      }
    } else {
      const uint32_t oh = SL_handle(hit);
      touch(oh, slot_base_touchedShot, s.handle);
      touch(s.handle, slot_baseshot_touchedObject, oh);
      if (!alive(s.handle)) return;
      // A body does not stop a shot by itself: if the shot survives the touches, it goes to the
      // point of impact and flies on with what is left of the move.
      advance(move * tO);
      move *= 1 - tO;
      ignore = hit;
    }
  }
  relink(shot->entry, link);
}

tsl_baseshot* GLphysicsCurrentShot() { return pCurShot && alive(pCurShot->handle) ? pCurShot->shot : nullptr; }

// While this object lives no shot is current, so the shot filter sends no touches and
// GLphysicsCurrentShot returns null. The destructor puts the saved context back.
GLphysicsNoShot::GLphysicsNoShot() : saved_(pCurShot) { pCurShot = nullptr; }
GLphysicsNoShot::~GLphysicsNoShot() { pCurShot = static_cast<ShotMove*>(saved_); }
