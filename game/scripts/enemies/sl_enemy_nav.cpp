// How a base enemy finds its way and moves: nav points and path searches over the level's navigation graph,
// following a path node by node, and the walk, swim and fly modes with their sequences, steps and splashes.
#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "model/xspr3_anim.h"
#include "sound/xsound_a3d.h"

namespace sl_enemy_nav {
namespace {

// Moves a base enemy through the level: searches choose a goal point on the navigation graph and
// store the route in self->path, and navWalk then steers to the path's first node and removes it
// on arrival. The moving functions measure the water depth, pick walking, swimming or flying from
// it and the content around the enemy, and start the matching sequence once the previous one has
// ended. Steps mostly call one another through script slots rather than directly. Depth, flying
// flag and splash time live on the enemy and are shared between the modes, so order matters:
// doWalk reads a depth that others stored. The y axis grows downwards.
constexpr int kMaxFound = 100;
// Compared with the whole contentMask, so an enemy with both bits (6) counts neither as a flyer
// nor as a pure swimmer. The bits follow 2 << content, as legalContent tests them: content 0 gives
// 2, content 1 gives 4.
constexpr int32_t kFlyer = 2;
constexpr int32_t kSwimmer = 4;
// Lies outside the 0x1E bits that searchMask can yield, so only a search that adds it explicitly,
// as navFindPathBack does, takes notice of the marks.
constexpr uint32_t kBlockedOnce = 0x20;
constexpr uint32_t kHidingPoint = 0x40;
constexpr uint32_t kJumpSequence = 0x5DBCAEEFu;
constexpr uint32_t kBubbles = 0x860A8938u;
constexpr float kTurnRate = 180;  // degrees a second

// Yields the content bits this enemy does not have; the searches pass it with a wanted value of 0.
// A swimmer (4) gets 0x1A, a flyer (2) gets 0x1C.
uint32_t searchMask(const o_baseenemy* self) { return ~uint32_t(self->contentMask) & 0x1Eu; }
bool isFlyer(const o_baseenemy* self) { return self->contentMask == kFlyer; }
// Asks only whether the model has the sequence; the range and flags that come back are dropped.
bool hasSequence(const o_baseenemy* self, uint32_t key) {
  float start = 0, end = 0;
  unsigned flags = 0;
  return GLspr3GetSequence(unsigned(self->model), key, start, end, flags);
}
bool animationEnded(const o_baseenemy* self) { return self->flags & kBaseSequenceEnded; }
bool setAnim(o_baseenemy* self, uint32_t id) { return SL_call(self, slot_baseanim_setAnim, id); }
float dist2(const CXvec3& a, const CXvec3& b) {
  const CXvec3 d = a - b;
  return d * d;
}
CXvec3 headPoint(const o_baseenemy* self, const CXvec3& at) { return at + self->augen; }

// ---------------------------------------------------------------- nav points

int fD_baseenemy_findNavPoint(o_baseenemy* self, r_vector& position, float radius) {
  const CXvec3 p = GLenemyV(position);
  int found[kMaxFound];
  const int n = GLnavFind(p, radius, kMaxFound, found, searchMask(self), 0);
  const CXvec3 eye = GLenemyEye(p);
  for (int i = 0; i < n; ++i)
    if (GLenemyLevelLine(eye, GLnavPoint[found[i]].pos) >= 1) return found[i];
  return -1;
}

// Scores the visible points so that the enemy starts off roughly the way it already faces; the
// lowest score wins and -1 means none.
int fD_baseenemy_findNavPointInDirection(o_baseenemy* self, r_vector& position, float radius) {
  const CXvec3 p = GLenemyV(position);
  int found[kMaxFound];
  const int n = GLnavFind(p, radius, kMaxFound, found, searchMask(self), 0);
  const CXvec3 eye = GLenemyEye(p);
  const CXvec3 facing = GLenemyForward(self->angles.x, self->angles.y);
  int best = -1;
  float bestScore = 0;
  for (int i = 0; i < n; ++i) {
    const CXvec3 q = GLnavPoint[found[i]].pos;
    if (GLenemyLevelLine(eye, q) < 1) continue;
    const CXvec3 d = q - p;
    const float length = std::sqrt(d * d);
    const float cosA = length > 0 ? facing * d / length : 1;
    // Distance is weighted by 0.1 straight ahead and by 2.1 straight behind, and height difference
    // costs extra. A level point 5 units ahead scores 0.5, one 2 units behind scores 4.2, so the
    // farther one wins. The length test above avoids dividing by zero when the enemy stands on the
    // point.
    const float score = length * (1.1f - cosA) + 2 * std::fabs(d.y);
    if (best < 0 || score < bestScore) best = found[i], bestScore = score;
  }
  return best;
}

float fB_baseenemy_navSearchRad(o_baseenemy*) { return 20; }

// Searches from one point to a single goal and replaces the stored path only on success. After a
// failure the enemy still holds its former path, so callers must go by the return value, not by
// whether the path is empty.
int fG_baseenemy_navFindPathByMask(o_baseenemy* self, int from, int to, int nearest, int mask, int value) {
  TXnavPath found[kMaxFound];
  const int goal = to;
  const int n = GLnavPath(from, 1, &goal, 0, uint32_t(mask), uint32_t(value), 100.0f, kMaxFound, found, nearest != 0);
  if (n <= 0) return 0;
  self->path.clear();
  self->path.grow(n);
  for (int i = 0; i < n; ++i) self->path[i] = {found[i].point, found[i].edge};
  return 1;
}

// Both the radius and the point come through slots, and the result may be -1, which must not reach
// the path search.
int startPoint(o_baseenemy* self) {
  r_vector at = GLenemyR(self->position);
  return SL_call(self, slot_baseenemy_findNavPointInDirection, at, float(SL_call(self, slot_baseenemy_navSearchRad)));
}

int fD_baseenemy_navFindPathDestId(o_baseenemy* self, int dest, int nearest) {
  const int start = startPoint(self);
  if (start < 0) return 0;
  return SL_call(self, slot_baseenemy_navFindPathByMask, start, dest, nearest, int(searchMask(self)), 0);
}

// The goal is the first nav point visible from the position, while the start, chosen later in
// navFindPathDestId, also weighs the enemy's facing. Fails if either end has no visible point
// within the search radius.
int fD_baseenemy_navFindPath(o_baseenemy* self, r_vector& position, int nearest) {
  const int goal =
      SL_call(self, slot_baseenemy_findNavPoint, position, float(SL_call(self, slot_baseenemy_navSearchRad)));
  if (goal < 0) return 0;
  return SL_call(self, slot_baseenemy_navFindPathDestId, goal, nearest);
}

// Marks the edges around a person's front as blocked for the next search.
void blockAround(TXslObject* person) {
  // Only the yaw is used, so looking up or down does not tilt the blocked front.
  const o_base* b = static_cast<o_base*>(person);
  const CXvec3 normal = GLenemyForward(0, b->angles.y);
  GLnavEdgeFlag(b->position, {4, 1.5f, 4}, normal, ~kBlockedOnce, kBlockedOnce);
}

// Looks for a way to a point behind the player that avoids the edges in front of the player and
// the drone.
int fB_baseenemy_navFindPathBack(o_baseenemy* self) {
  TXslObject* player = GLenemyPlayer();
  if (!player) return 0;
  // Clears the marks of the previous call first; without this, edges would stay blocked where the
  // player or drone once stood.
  GLnavEdgeFlag(~kBlockedOnce, 0);
  blockAround(player);
  if (TXslObject* drone = GLenemyDrone()) blockAround(drone);
  const CXvec3 p = GLenemyPos(player);
  const CXvec3 view = GLenemyForward(0, static_cast<o_base*>(player)->angles.y);
  int found[kMaxFound];
  const int n = GLnavFind(p, 8, kMaxFound, found, 0, 0);
  int goal = -1;
  float best = 0;
  for (int i = 0; i < n; ++i) {
    const CXvec3 q = GLnavPoint[found[i]].pos;
    // A negative dot product with the player's level view direction means behind; points exactly
    // to the side give 0 and are skipped too.
    if ((q - p) * view >= 0) continue;  // not behind the player
    const float d = dist2(q, p);
    if (goal < 0 || d < best) goal = found[i], best = d;
  }
  const int start = startPoint(self);
  if (goal < 0 || start < 0) return 0;
  // Adding the blocked bit to the mask is what makes the marks set above count in this search.
  return SL_call(self, slot_baseenemy_navFindPathByMask, start, goal, 0, int(searchMask(self) | kBlockedOnce), 0);
}

// A watcher that does not exist cannot see anything, so the point counts as hidden. Otherwise it
// is hidden when the level interrupts the line from the watcher's eyes.
bool hiddenFrom(TXslObject* watcher, const CXvec3& point) {
  if (!watcher) return true;
  const o_person* w = static_cast<o_person*>(watcher);
  return GLenemyLevelLine(w->position + w->augen, point) < 1;
}

// Chooses the nearest hiding point that neither player nor drone can see.
int fB_baseenemy_navFindPathHide(o_baseenemy* self) {
  int found[kMaxFound];
  const int n = GLnavFind(self->position, 10, kMaxFound, found, kHidingPoint, kHidingPoint);
  if (n == 0) return 0;
  TXslObject* player = GLenemyPlayer();
  TXslObject* drone = GLenemyDrone();
  int goal = -1;
  float best = 0;
  for (int i = 0; i < n; ++i) {
    const CXvec3 q = GLnavPoint[found[i]].pos;
    if (!hiddenFrom(player, q) || !hiddenFrom(drone, q)) continue;
    CXvec3 d = q - self->position;
    // A point 3 units aside and 2 up or down scores 9 + 16 = 25, the same as a level one 5 units
    // away; on such a tie the one found first is kept.
    d.y *= 2;  // the vertical difference counts four times in the square
    const float score = d * d;
    if (goal < 0 || score < best) goal = found[i], best = score;
  }
  // With every candidate in view, any of them will do. The early return for n == 0 keeps the
  // remainder from dividing by zero.
  if (goal < 0) goal = found[GLrandom() % unsigned(n)];
  const int start = startPoint(self);
  if (start < 0) return 0;
  return SL_call(self, slot_baseenemy_navFindPathByMask, start, goal, 0, int(searchMask(self)), 0);
}

constexpr uint32_t kGoodieClasses[3] = {0x3BAEA708u, 0x5BB3D00Du, 0x223BD723u};

bool ofItemClass(const TXslObject* o, uint32_t key) { return GLslcppObjectIsA(o, key); }

// Gathers objects in a box around the enemy, sorts them by distance and tries a path to the three
// nearest at most. A kind of 0 to 2 selects one class key; other values accept any "base" object.
// goodieGoal changes only when a path was found.
int fC_baseenemy_navFindPathGoodie(o_baseenemy* self, int kind) {
  TXslObject* objects[kMaxFound];
  const CXvec3 p = self->position;
  const int n = GLenemyObjectsInBox(p - CXvec3{10, 5, 10}, p + CXvec3{10, 5, 10}, objects, kMaxFound);
  std::vector<std::pair<float, TXslObject*>> kept;
  for (int i = 0; i < n; ++i) {
    if (objects[i] == self || !GLslcppObjectIsA(objects[i], "base")) continue;
    if (kind >= 0 && kind <= 2 && !ofItemClass(objects[i], kGoodieClasses[kind])) continue;
    kept.emplace_back(dist2(GLenemyPos(objects[i]), p), objects[i]);
  }
  // Stable, so that objects at equal distance keep the order in which the box query returned them.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < kept.size() && i < 3; ++i) {
    r_vector at = GLenemyR(GLenemyPos(kept[i].second));
    if (SL_call(self, slot_baseenemy_navFindPath, at, 0)) {
      self->goodieGoal = GLenemyV(at);
      return 1;
    }
  }
  return 0;
}

// The point within 10 units whose distance to the target comes closest to `value`. The score compares squared
// distances with the squared value (a plain value would keep the enemy about its square root away).
int fC_baseenemy_navFindPathMinDist(o_baseenemy* self, float value) {
  if (!self->target.get()) return 0;
  const CXvec3 t = GLenemyPos(self->target.get());
  int found[kMaxFound];
  const int n = GLnavFind(self->position, 10, kMaxFound, found, searchMask(self), 0);
  int goal = -1;
  float best = 0;
  for (int i = 0; i < n; ++i) {
    CXvec3 d = GLnavPoint[found[i]].pos - t;
    const float dy = d.y;
    d.y = 0;
    float score = d * d + 5 * dy * dy - value * value;
    // Being too near is penalised five times as heavily as being too far. With value 5, a level
    // point 6 units from the target scores 36 - 25 = 11, one at 4 units scores 16 - 25 = -9 and
    // becomes 45, so the farther point wins.
    if (score < 0) score *= -5;
    if (goal < 0 || score < best) goal = found[i], best = score;
  }
  const int start = startPoint(self);
  if (goal < 0 || start < 0) return 0;
  return SL_call(self, slot_baseenemy_navFindPathByMask, start, goal, 1, int(searchMask(self)), 0);
}

// ---------------------------------------------------------------- content and free ways

int fD_baseenemy_legalContent(o_baseenemy* self, r_vector& position, int& content) {
  const CXvec3 at = GLenemyV(position);
  int c = GLenemyContentAt(headPoint(self, at));
  if (c < 0) c = GLenemyContentAt(at);
  if (c < 0) {
    content = 0;
    return 0;
  }
  content = c;
  return c == 0 || (self->contentMask & (2 << c)) != 0;
}

bool legalAt(o_baseenemy* self, const CXvec3& at, int& content) {
  r_vector p = GLenemyR(at);
  return SL_call(self, slot_baseenemy_legalContent, p, content);
}

// Checks a move by the offset in stages: legal content at the target, a clear line at eye height,
// then ground within 4 units below with legal content there. Gives 1 when all pass, 0 on a failed
// rule, or the fraction at which the eye line was interrupted.
float freeFraction(o_baseenemy* self, const CXvec3& offset, bool walking) {
  const CXvec3 target = self->position + offset;
  int content = 0;
  if (!legalAt(self, target, content)) return 0;
  // In flight neither the eye line nor the ground matters, so the flag must be up to date before
  // this is asked.
  if (self->flags & kBaseFlying) return 1;
  const float f = GLenemyLevelLine(GLenemyEye(self->position), GLenemyEye(target));
  if (f < 1) return f;
  const CXvec3 down{0, 4, 0};
  const float g = GLenemyLevelLine(target, target + down);
  if (g >= 1) return 0;  // a drop
  const CXvec3 landing = target + down * g;
  int landingContent = 0;
  if (!legalAt(self, landing, landingContent)) return 0;
  // g is a share of the 4 unit probe, so a walker accepts ground up to 0.6 units below the target
  // in content 0, while a jumper may land anywhere within the 4 units.
  if (walking && landingContent == 0 && g > 0.15f) return 0;
  return 1;
}

float fC_baseenemy_canWalkBy(o_baseenemy* self, r_vector& offset) { return freeFraction(self, GLenemyV(offset), true); }
float fC_baseenemy_canJumpBy(o_baseenemy* self, r_vector& offset) {
  return freeFraction(self, GLenemyV(offset), false);
}

r_vector ahead(const o_baseenemy* self, float length) {
  return GLenemyR(GLenemyForward(self->angles.x, self->angles.y) * length);
}
int fB_baseenemy_canWalk(o_baseenemy* self) {
  r_vector d = ahead(self, 0.5f);
  return SL_call(self, SLslot<float(r_vector&)>{kBeCanWalkBy}, d) != 0;
}
int fB_baseenemy_canJump(o_baseenemy* self) {
  r_vector d = ahead(self, 6);
  return SL_call(self, SLslot<float(r_vector&)>{kBeCanJumpBy}, d) != 0;
}

// ---------------------------------------------------------------- locomotion

float probeDepth(o_baseenemy* self) {
  self->wassertiefe = GLenemyWaterDepth(self->position);
  return self->wassertiefe;
}

// Splashes only in water up to 1.5 deep and at most every 0.1 to 0.3 seconds. nextSplashTime is
// shared with checkCreateWaterSplashEnemy, so a splash from either delays the other.
void wadingSplash(o_baseenemy* self, float depth) {
  if (depth < 0.001f || depth > 1.5f) return;
  const float now = GLbaseenemyNow();
  if (now < self->nextSplashTime) return;
  self->nextSplashTime = now + 0.1f + 0.2f * GLbaseenemyRand01();
  // Since y grows downwards, subtracting the depth lifts the point to the water surface.
  r_vector surface{self->position.x, self->position.y - depth, self->position.z};
  SL_newByName("wassersplash", surface, 0);
}

// Traces a short line down from just above the position and maps the sound number of the material
// it hits to a sound key. No loaded level, no hit, an unknown material or a number outside 1 to 7
// all lead to the first entry.
uint32_t footstepSound(const o_baseenemy* self) {
  static constexpr uint32_t kByMaterial[8] = {0x20000545u, 0x20000550u, 0x20000554u, 0x20000545u,
                                              0x20000558u, 0x2000055Cu, 0x20000562u, 0x20000566u};
  int material = 0;
  if (pLoaded && pLoaded->level.valid()) {
    TXlev1Border plane{};
    int entity = -1;
    if (GLlev1CDlineThroughLevel(*pLoaded, self->position + CXvec3{0, -0.1f, 0}, {0, 1, 0}, 0, &plane, &entity,
                                 nullptr) < 1) {
      const auto materials = pLoaded->level.materials();
      if (materials.has(plane.material)) material = materials[plane.material].sound;
    }
  }
  return material >= 1 && material <= 7 ? kByMaterial[material] : kByMaterial[0];
}

void fC_baseenemy_doWalk(o_baseenemy* self, int) {
  if ((self->spawnFlags & 4) || self->stance != 0) return;
  wadingSplash(self, self->wassertiefe);
  // Everything below runs once per finished sequence, so the footstep keeps time with the
  // animation instead of sounding every frame.
  if (!animationEnded(self)) return;
  GLbaseenemyFootstep(self);
  self->w45 = 1.0f;
  // Must come before canJump: freeFraction answers 1 for a flying enemy without looking at walls
  // or ground.
  self->flags &= ~kBaseFlying;
  // The conditions run left to right and setAnim comes last, so the jump sequence starts only
  // after the others hold. If it fails, the enemy walks on as usual.
  if (GLbaseenemyChance(35) && self->wassertiefe < 0.1f && SL_call(self, slot_baseenemy_canJump) &&
      hasSequence(self, kJumpSequence) && setAnim(self, kJumpSequence)) {
    self->flags |= kBaseFlying;
    return;
  }
  // "gehen" is the fallback for models on which "laufen" cannot be set.
  if (!setAnim(self, GLcrc32("laufen"))) setAnim(self, GLcrc32("gehen"));
}

void fB_baseenemy_doFly(o_baseenemy* self) {
  if (!animationEnded(self)) return;
  self->flags |= kBaseFlying;
  self->w45 = 0.2f;
  if (setAnim(self, GLcrc32("fliegen")) || (self->spawnFlags & 4)) return;
  // Without a flying sequence the enemy walks instead. The flag is taken back here because doWalk
  // returns before clearing it when stance is not 0.
  self->flags &= ~kBaseFlying;
  SL_call(self, SLslot<void(int)>{kBeDoWalk}, 0);
}

// Swims only if the enemy is a pure swimmer in water deeper than 0.9 and hands over to doWalk
// otherwise. In illegal content it merely drops the flying flag and starts no sequence.
void fB_baseenemy_doSwim(o_baseenemy* self) {
  int content = 0;
  if (!legalAt(self, self->position, content)) {
    self->w45 = 1.0f;
    self->flags &= ~kBaseFlying;
    return;
  }
  const float depth = probeDepth(self);
  self->waterDepth = depth;
  // doWalk may call this again in the same frame; the shared splash time prevents a second splash.
  wadingSplash(self, depth);
  if (depth <= 0.9f || self->contentMask != kSwimmer) {
    SL_call(self, SLslot<void(int)>{kBeDoWalk}, 0);
    return;
  }
  SL_call(self, SLslot<void()>{kBeCheckCreateWaterSplashEnemy});
  if (!animationEnded(self)) return;
  self->w45 = 0.8f;
  self->flags |= kBaseFlying;
  if (GLbaseenemyChance(3)) {
    // The particle may fail to be created or be of another class, so both are tested before the
    // cast. The offset of -1.2 puts it above the enemy.
    if (TXslObject* b = fB_createParticle(int(kBubbles)); b && GLslcppObjectIsA(b, "particle"))
      static_cast<o_particle*>(b)->position = self->position + CXvec3{0, -1.2f, 0};
  }
  setAnim(self, GLcrc32("schwimmen"));
}

// Where the enemy's medium puts it: outside the level, dry air, shallow or other content, or deep water.
enum class Medium { outside, dry, shallow, deep };
// The head decides first, as in legalContent, then the position. Deep needs a depth over the limit
// and either a position below the surface or content 1; doMove passes 0.8 as the limit, moveToPos
// 0.9.
Medium mediumAt(o_baseenemy* self, float depth, float shallowUpTo) {
  int c = GLenemyContentAt(headPoint(self, self->position));
  if (c < 0) c = GLenemyContentAt(self->position);
  if (c < 0) return Medium::outside;
  const bool above = !GLenemyBelowSurface(self->position);
  if (above && c == 0) return Medium::dry;
  if ((above && c != 1) || depth <= shallowUpTo) return Medium::shallow;
  return Medium::deep;
}

void fC_baseenemy_doMove(o_baseenemy* self, int flag) {
  const float depth = probeDepth(self);
  if (isFlyer(self)) return SL_call(self, slot_baseenemy_doFly);
  if (self->contentMask == kSwimmer && depth > 0.9f) return SL_call(self, SLslot<void()>{kBeDoSwim});
  switch (mediumAt(self, depth, 0.8f)) {
    case Medium::dry:
      return SL_call(self, SLslot<void(int)>{kBeDoWalk}, flag);
    case Medium::outside:
    case Medium::shallow:
      // Also serves enemies that cannot fly: doFly falls back to doWalk when the flying sequence
      // cannot be set.
      return SL_call(self, slot_baseenemy_doFly);
    case Medium::deep:
      return SL_call(self, SLslot<void()>{kBeDoSwim});
  }
}

void turnTo(o_baseenemy* self, const CXvec3& at, bool pitch) {
  // Scaled by frame time, so the turning speed does not depend on the frame rate: a frame of 0.02
  // seconds allows 3.6 degrees.
  const float step = SL_curdeltatime * kTurnRate;
  self->angles.y = GLenemyTurnTowards(self->angles.y, GLenemyHeading(self->position, at), step);
  if (!pitch) return;
  const CXvec3 d = at - self->position;
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  // The sign of d.y is turned round because y grows downwards: a goal 3 units higher and 3 away
  // gives a pitch of +45 degrees.
  self->angles.x = GLenemyTurnTowards(self->angles.x, std::atan2(-d.y, horizontal) * 57.29578f, step);
}

// Levels the pitch, which swimming or flying may have left tilted, then walks and turns towards
// the position. Returns 1 on arrival, and also at once for enemies with spawn flag 4, which do not
// walk.
int fD_baseenemy_walkToPos(o_baseenemy* self, r_vector& position) {
  self->angles.x = GLenemyTurnTowards(self->angles.x, 0, SL_curdeltatime * kTurnRate);
  if (self->spawnFlags & 4) return 1;
  const CXvec3 at = GLenemyV(position);
  const float dx = at.x - self->position.x, dz = at.z - self->position.z;
  // Arrival is measured in the plane only, at about 1.73 units, so a nav point above or below the
  // feet can still be reached.
  if (dx * dx + dz * dz < 3) return 1;
  const float heading = GLenemyHeading(self->position, at);
  SL_call(self, SLslot<void(int)>{kBeDoWalk}, int(std::fabs(GLenemyWrap180(heading - self->angles.y)) <= 20));
  self->angles.y = GLenemyTurnTowards(self->angles.y, heading, SL_curdeltatime * kTurnRate);
  return 0;
}

// Unlike walking, arrival counts height as well and comes within 2 units. The mode runs before the
// turn and picks the sequence, while turnTo adjusts yaw and pitch.
int swimOrFly(o_baseenemy* self, r_vector& position, SLslot<void()> mode) {
  const CXvec3 at = GLenemyV(position);
  if (dist2(at, self->position) < 4) return 1;
  SL_call(self, mode);
  turnTo(self, at, true);
  return 0;
}
int fD_baseenemy_swimToPos(o_baseenemy* self, r_vector& position) {
  return swimOrFly(self, position, SLslot<void()>{kBeDoSwim});
}
int fD_baseenemy_flyToPos(o_baseenemy* self, r_vector& position) {
  return swimOrFly(self, position, slot_baseenemy_doFly);
}

int fD_baseenemy_moveToPos(o_baseenemy* self, r_vector& position) {
  if (self->spawnFlags & 4) return 1;
  const float depth = probeDepth(self);
  // A copy, so that aiming at the target instead leaves the caller's position unchanged.
  r_vector goal = position;
  if (self->target.get()) {
    const Medium m = mediumAt(self, depth, 0.9f);
    if (m == Medium::shallow || m == Medium::deep) goal = GLenemyR(GLenemyPos(self->target.get()));
  }
  switch (mediumAt(self, depth, 0.9f)) {
    case Medium::outside:
      return SL_call(self, SLslot<int(r_vector&)>{kBeFlyToPos}, position);
    case Medium::dry:
      return SL_call(self, SLslot<int(r_vector&)>{kBeWalkToPos}, position);
    case Medium::shallow:
      return SL_call(self, SLslot<int(r_vector&)>{kBeFlyToPos}, goal);
    case Medium::deep:
      return SL_call(self, SLslot<int(r_vector&)>{kBeSwimToPos}, goal);
  }
  return 1;
}

// Makes one frame's progress along the path. Returns 0 only when there is nothing to follow or
// spawn flag 4 is set; 1 means the path was worked on, not that its end was reached.
int fB_baseenemy_navWalk(o_baseenemy* self) {
  if ((self->spawnFlags & 4) || self->path.size() == 0) return 0;
  // Copied because the point is needed again after the movement calls, which run through slots and
  // could alter the path.
  const r_navPathNode node = self->path[0];
  // A point number outside the graph would read beyond the point array, so such a node is dropped
  // and the next one is tried on the following call.
  if (node.point < 0 || node.point >= GLnavPointCount()) {
    self->path.remove(0);
    return 1;
  }
  r_vector destination = GLenemyR(GLnavPoint[node.point].pos);
  int arrived = 0;
  if (isFlyer(self)) {
    if (SL_call(self, slot_baseenemy_canSeePlayerOrDrone) && self->target.get()) {
      // Reaching the target is not reaching the point: the node and its targets wait for the point itself.
      r_vector at = GLenemyR(GLenemyPos(self->target.get()));
      SL_call(self, SLslot<int(r_vector&)>{kBeFlyToPos}, at);
    } else {
      arrived = SL_call(self, SLslot<int(r_vector&)>{kBeFlyToPos}, destination);
    }
  } else {
    arrived = SL_call(self, SLslot<int(r_vector&)>{kBeMoveToPos}, destination);
  }
  if (!arrived) return 1;
  for (int slot = 0; slot < 2; ++slot) {
    const int32_t reached = 8 << slot;
    if (node.point == self->navTargetPoint[slot] && !(self->perceptionFlags & reached)) {
      // Bits 8 and 16 stand for the two slots. Setting the bit before the trigger runs ensures
      // that a target fires once, even if the trigger leads back here.
      self->perceptionFlags |= reached;
      fC_execTrigger(self, self->navTargetTargets[slot], self);
    }
  }
  // The size is checked again because the trigger may have emptied the path.
  if (self->path.size() > 0) self->path.remove(0);
  return 1;
}

// Leaves the path for a straight approach when the target lives, is within 10 units and in clear
// view. Enemies other than pure swimmers also need a height difference below 1, since they cannot
// simply rise to the target.
int fB_baseenemy_startDirectWalk(o_baseenemy* self) {
  if (GLbaseenemyNow() <= self->nextDirectWalkTime || !GLenemyTargetLives(self)) return 0;
  const CXvec3 t = GLenemyPos(self->target.get());
  if (dist2(t, self->position) > 100) return 0;
  if (self->contentMask != kSwimmer && std::fabs(t.y - self->position.y) >= 1) return 0;
  if (GLenemyLevelLine(GLenemyEye(self->position), t) < 1) return 0;
  GLenemySetState(self, "directwalk");
  return 1;
}

void fB_baseenemy_checkCreateWaterSplashEnemy(o_baseenemy* self) {
  const float depth = probeDepth(self);
  // Splashes when the depth has grown by 0.5 over the lowest value since the last one. From 0.2, a
  // depth of 0.6 does nothing and 0.8 splashes; the enemy must then rise, say to 0.3, before 0.9
  // can splash again.
  if (depth < self->lastSplashDepth + 0.5f) {
    if (depth < self->lastSplashDepth) self->lastSplashDepth = depth;
    return;
  }
  // Stored before the time check, so a splash suppressed by the timer is not made up for later.
  self->lastSplashDepth = depth;
  const float now = GLbaseenemyNow();
  if (now < self->nextSplashTime) return;
  self->nextSplashTime = now + 1.5f;
  r_vector surface{self->position.x, self->position.y - depth, self->position.z};
  SL_newByName("wassersplash", surface, 0);
}

// Turns one step (frame time x 360 degrees) towards the target's heading; 1 when there is nothing to turn to or
// the heading is reached.
int fB_baseenemy_turnTowardsTarget(o_baseenemy* self) {
  if (!GLenemyTargetLives(self)) return 1;
  const float heading = GLenemyHeading(self->position, GLenemyPos(self->target.get()));
  self->angles.y = GLenemyTurnTowards(self->angles.y, heading, SL_curdeltatime * 360.0f);
  // Wrapping the difference makes headings on either side of the 360 degree seam compare as close.
  return std::fabs(GLenemyWrap180(self->angles.y - heading)) < 0.01f;
}

}  // namespace
}  // namespace sl_enemy_nav

// Uses the depth last stored by probeDepth and does not measure it anew.
void GLbaseenemyWadingSplash(o_baseenemy* self) { sl_enemy_nav::wadingSplash(self, self->wassertiefe); }
void GLbaseenemyFootstep(o_baseenemy* self) {
  SL_call(self, slot_baseenemy_doPlaySound, int(sl_enemy_nav::footstepSound(self)));
}

// Binds the functions to the slots through which the code above calls them. canWalk and canJump
// build their slots from kBeCanWalkBy and kBeCanJumpBy, so those must name the same slots as the
// constants used here.
void GLbaseenemyAddNavigation(SLbaseenemyClass& c) {
  using namespace sl_enemy_nav;
  c.method<&fB_baseenemy_checkCreateWaterSplashEnemy>(SLslot<void()>{kBeCheckCreateWaterSplashEnemy})
      .method<&fD_baseenemy_findNavPoint>(slot_baseenemy_findNavPoint)
      .method<&fD_baseenemy_findNavPointInDirection>(slot_baseenemy_findNavPointInDirection)
      .method<&fB_baseenemy_navSearchRad>(slot_baseenemy_navSearchRad)
      .method<&fG_baseenemy_navFindPathByMask>(slot_baseenemy_navFindPathByMask)
      .method<&fD_baseenemy_navFindPathDestId>(slot_baseenemy_navFindPathDestId)
      .method<&fD_baseenemy_navFindPath>(slot_baseenemy_navFindPath)
      .method<&fB_baseenemy_navFindPathBack>(slot_baseenemy_navFindPathBack)
      .method<&fB_baseenemy_navFindPathHide>(slot_baseenemy_navFindPathHide)
      .method<&fC_baseenemy_navFindPathGoodie>(slot_baseenemy_navFindPathGoodie)
      .method<&fC_baseenemy_navFindPathMinDist>(slot_baseenemy_navFindPathMinDist)
      .method<&fC_baseenemy_doWalk>(SLslot<void(int)>{kBeDoWalk})
      .method<&fD_baseenemy_walkToPos>(SLslot<int(r_vector&)>{kBeWalkToPos})
      .method<&fB_baseenemy_doSwim>(SLslot<void()>{kBeDoSwim})
      .method<&fD_baseenemy_swimToPos>(SLslot<int(r_vector&)>{kBeSwimToPos})
      .method<&fB_baseenemy_doFly>(slot_baseenemy_doFly)
      .method<&fD_baseenemy_flyToPos>(SLslot<int(r_vector&)>{kBeFlyToPos})
      .method<&fC_baseenemy_doMove>(slot_baseenemy_doMove)
      .method<&fD_baseenemy_moveToPos>(SLslot<int(r_vector&)>{kBeMoveToPos})
      .method<&fB_baseenemy_navWalk>(slot_baseenemy_navWalk)
      .method<&fD_baseenemy_legalContent>(slot_baseenemy_legalContent)
      .method<&fC_baseenemy_canWalkBy>(slot_baseenemy_canWalkBy)
      .method<&fC_baseenemy_canJumpBy>(slot_baseenemy_canJumpBy)
      .method<&fB_baseenemy_canWalk>(slot_baseenemy_canWalk)
      .method<&fB_baseenemy_canJump>(slot_baseenemy_canJump)
      .method<&fB_baseenemy_turnTowardsTarget>(slot_baseenemy_turnTowardsTarget)
      .method<&fB_baseenemy_startDirectWalk>(slot_baseenemy_startDirectWalk);
}
