// `quelm_shot`: the projectile base and its side of the hit protocol (the host's motion pass calls the touch
// methods; the target asks `get_damage`; the state "death" ends the shot at its next logic step).
#include "game/scripts/shots/sl_quelm_shot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "core/xcrc32.h"
#include "game/scripts/shots/sl_shot_tally.h"
#include "game/natives/sl_splitter.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"

namespace sl_quelm_shot {
namespace {

// A projectile is set up at a point with its owner and counted in the tally, then waits for one of
// the touch methods. Each of them ends in the state "death", except a touch on the owner, which is
// ignored. A level hit first collects the breakable solids around the point and throws pieces from
// them. Damage is a separate question, answered through a slot that descendants can replace.
constexpr uint32_t kDeathCrc = GLcrc32("death");

void toDeath(o_quelm_shot* self) { SL_stateset(self, kDeathCrc); }

// Where the splinters fly away from: the owner's place, the hit point itself once the owner is gone.
r_vector splinterSource(const o_quelm_shot* self, const r_vector& hit) {
  const TXslObject* owner = self->owner.get();
  if (owner && GLslcppObjectIsA(owner, "base")) {
    const CXvec3& p = static_cast<const o_base*>(owner)->position;
    return {p.x, p.y, p.z};
  }
  return hit;
}

// A null `other` still ends the shot, but the tally ignores it. The tally does its own check of
// sides, so it can be told of each hit that gets this far.
void fC_quelm_shot_touchedObject(o_quelm_shot* self, TXslObject* other) {
  if (other && other == self->owner.get()) return;  // met its owner again after another hit: nothing happens
  GLshotTallyHit(self->owner.get(), other);
  toDeath(self);
}

void fC_quelm_shot_touchedEntity(o_quelm_shot* self, TXslObject*) { toDeath(self); }

void fB_quelm_shot_touchedLevel(o_quelm_shot* self) {
  r_vector hit{self->position.x, self->position.y, self->position.z};
  std::array<r_splitter, kQuelmShotSplitMax> found{};
  // Whether or not anything broke, the shot ends below. Each solid gives one piece here, where a
  // rocket gives a random number.
  const int n = GLshotFindBreakables(hit, kQuelmShotSplitRadius, std::span<r_splitter>(found));
  if (n > 0) {
    r_vector centre{found[0].x, found[0].y, found[0].z};
    r_vector still{0, 0, 0};
    fH_soundplay3dx(kQuelmShotSplitSound, centre, still, 5.0f, 150.0f, 0, 0);
    r_vector from = splinterSource(self, hit);
    for (int i = 0; i < n && i < kQuelmShotSplitMax; ++i)
      fH_createsplitter(found[size_t(i)].solid, from, hit, 1, kQuelmShotSplitSize, 1, kQuelmShotSplitFunction);
  }
  toDeath(self);
}

int fC_quelm_shot_get_damage(o_quelm_shot* self, int) { return GLquelmShotDamageToInt(self->damage); }

// Asks through the slot, so a descendant that replaces `get_damage` also changes what entities
// receive. The kind passed is 0.
int fC_quelm_shot_calcEntityDamage(o_quelm_shot* self, TXslObject*) {
  return SL_call(self, slot_quelm_shot_get_damage, 0);
}

void fB_quelm_shot_s_target_killed(o_quelm_shot*) {}

void s_quelm_shot_death(o_quelm_shot* self) {
  SL_die(self);
  SL_exit();
}
void s1_quelm_shot_death(o_quelm_shot*) {}

}  // namespace
}  // namespace sl_quelm_shot

int GLshotFindBreakables(const r_vector& at, float radius, std::span<r_splitter> out) {
  r_vector centre = at;
  // First the level's own search by centre; the rest adds solids that the point touches although
  // their centre is too far away.
  int n = fE_lev1findsplitter(centre, radius, out, int(out.size()));
  // Without a loaded level the first result stands alone.
  if (!pLoaded || !pLoaded->level.valid()) return n;
  const CXlev1View& v = pLoaded->level;
  const CXvec3 p{at.x, at.y, at.z}, reach{kShotOnSolid, kShotOnSolid, kShotOnSolid};
  constexpr int kNear = 64;
  int list[kNear];
  // The box reaches 1.0 to each side of the point, and at most 64 solids from it are examined.
  const int count = GLlev1GetSolidList(v, p - reach, p + reach, list, kNear);
  for (int i = 0; i < count && size_t(n) < out.size(); ++i) {
    const TXlev1Solid& s = v.solids()[list[i]];
    // The material of the first plane decides for the whole solid. The `has` test must come before
    // the lookup, since it guards the index.
    const int32_t m = v.planes()[s.firstPlane].material;
    if (!v.materials().has(m) || !(v.materials()[m].flags & kLev1MatBreakable)) continue;
    // Compares with everything written so far, so a solid already found by its centre is not
    // broken twice.
    bool listed = false;
    for (int k = 0; k < n; ++k) listed = listed || out[size_t(k)].solid == list[i];
    if (listed) continue;
    // A convex solid: the point's distance outside it is at least that outside its farthest plane.
    float outside = -std::numeric_limits<float>::max();
    // The largest plane distance counts, and it is negative inside. A point 0.4 in front of one
    // face and behind all others gives 0.4 and is taken; 1.5 gives a skip. Near an edge this is
    // lenient: 0.9 outside two square faces is about 1.27 from the edge, yet still passes.
    for (const TXlev1Border& b : v.planes().range(s.firstPlane, s.planeCount))
      outside = std::max(outside, b.normal[0] * p.x + b.normal[1] * p.y + b.normal[2] * p.z + b.d);
    if (outside > kShotOnSolid) continue;
    out[size_t(n++)] = {list[i], s.centre[0], s.centre[1], s.centre[2]};
  }
  return n;
}

int GLquelmShotDamageToInt(float damage) {
  // Must come first: NaN fails both comparisons below, and converting it to int is undefined.
  if (!std::isfinite(damage)) return 0;
  constexpr float hi = 2147483520.0f;  // the largest float below 2^31
  if (damage >= hi) return std::numeric_limits<int>::max();
  if (damage <= -hi) return std::numeric_limits<int>::min();
  return int(damage);
}

o_quelm_shot* fE_quelm_shot__666init(o_quelm_shot* self, int model, r_vector position, TXslObject* owner) {
  self->scale = {1, 1, 1};
  self->bounceFactor = 1;
  self->position = {position.x, position.y, position.z};
  self->entry.min = self->entry.max = self->position;
  self->model = model;
  // Position, box and model are set before this call because the slot may run a descendant's
  // method. The owner is assigned only afterwards, so such a method cannot rely on it.
  SL_call(self, slot_initAfterLoad);
  self->owner = owner;
  self->flags &= ~kQuelmShotFlag8000;
  // A null owner belongs to no side and is not counted.
  GLshotTallyMade(owner);
  return self;
}

void SLregisterQuelmShot() {
  using namespace sl_quelm_shot;
  if (GLslcppClassFind(GLcrc32("quelm_shot"))) return;
  SLclass<o_quelm_shot, o_baseshot>("quelm_shot", 1)
      .init<&fE_quelm_shot__666init>()
      .method<&fC_quelm_shot_touchedObject>(slot_baseshot_touchedObject)
      .method<&fC_quelm_shot_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fB_quelm_shot_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_quelm_shot_calcEntityDamage>(slot_baseshot_calcEntityDamage)
      .method<&fC_quelm_shot_get_damage>(slot_quelm_shot_get_damage)
      .method<&fB_quelm_shot_s_target_killed>(slot_quelm_shot_s_target_killed)
      .state<&s_quelm_shot_death, &s1_quelm_shot_death>("death")
      .slots(kQuelmShotSlots)
      .add();
}
