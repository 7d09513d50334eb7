// The drone's look around: the search field of goodies, hostages and enemies within its radius, the choice of what
// to do next, lines of sight, and walking over the level's navigation points toward a goal out of sight or in
// another block. Also the tilt of the body on sloping ground.
#include <algorithm>
#include <cmath>
#include <span>

#include "data/xbit.h"
#include "game/scripts/drone/sl_drohne_intern.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_tl_debug.h"
#include "game/physics/trace.h"
#include "level/xnav.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"

using namespace droneintern;

namespace {

// kNavMask and kNavValue go to the point search and, through navFindPathDestId, to the path search
// as well, so end points and path are chosen by the same selection.
constexpr int kNavMask = 30, kNavValue = 0, kNavCandidates = 100, kNavPathPairs = 100;
constexpr float kNavStepLimit = 100;
constexpr float kWalkTurnRate = 180, kArrivedSquared = 25, kWalkStraight = 20;
// A slope is the height difference over the flat distance: 2 over 10 gives 0.2 and passes for a
// goodie, 12 over 10 gives 1.2 and passes for a hostage but not for a goodie.
constexpr float kGoodieSlope = 0.3f, kHostageSlope = 1.3f;
constexpr uint32_t kCubeSpeechGerman = 0x200005B6, kCubeSpeechEnglish = 0x200005C9;
constexpr float kTiltRate = 40, kTiltLimit = 25, kTiltGain = -5;
constexpr int kSightKey = 0x44524F4E;  // the drone's sight rays

// Items always worth fetching, and those the entity flags 0x40 (`sammeln_a`) and 0x80 (`sammeln_b`) add.
constexpr uint32_t kAlways[] = {0xA000FCA2u, 0xA000FCB4u};
constexpr uint32_t kCellsAndRockets[] = {0xA000FCA5u, 0xA000FCA4u, 0xA000F008u, 0xA000F007u};
constexpr const char* kCritters[] = {"kxx_fisch", "kxx_hase", "kxx_moewe", "kxx_qualle", "kxx_schabe"};

int block(const CXvec3& p) {
  r_vector at = rv(p);
  return fB_lev1findblock(at);
}

// The fraction of the line the level leaves free.
float levelFree(const CXvec3& from, const CXvec3& to) {
  r_vector start = rv(from), delta = rv(to - from);
  r_plane plane{};
  float fraction = 1;
  int entity = -1;
  fG_lev1cdline(start, delta, ~0u, plane, fraction, entity);
  return fraction;
}

// The step is scaled by the frame time: at 180 degrees a second and a frame of 0.05 s the angle
// moves by at most 9 degrees. It works on a copy, so the caller has to store the result.
float turnToward(float angle, float target, float degreesPerSecond) {
  fD_vecangleadjust(angle, target, degreesPerSecond * dt());
  return angle;
}

// ---------------------------------------------------------------- sight

int fD_drohne_defs_kannDrohneDasObjektSehen(D* self, TXslObject* object, TXslObject*& hit) {
  hit = nullptr;
  if (!baseOf(object)) return 0;
  r_vector from = rv(eyeOf(self)), to = rv(aimPoint(object));
  r_vector delta{to.x - from.x, to.y - from.y, to.z - from.z};
  uint32_t objectHit = 0, part = 0, entity = 0;
  const float fraction = fG_traceline(from, delta, SL_handle(self), objectHit, part, entity);
  GLsightRayShow(from, to, kSightKey);
  hit = SL_resolve(objectHit ? objectHit : entity);
  return fraction == 1.0f || hit == object ? 1 : 0;
}

// The last twentieth of the line may be blocked, so a goal lying on the ground is not hidden by
// that ground. At a distance of 20, a hit from 19 on still counts as seen.
int fC_drohne_defs_kannDrohneDenPunktSehen(D* self, r_vector& point) {
  r_vector from = rv(eyeOf(self));
  r_vector delta{point.x - from.x, point.y - from.y, point.z - from.z};
  uint32_t objectHit = 0, part = 0, entity = 0;
  const float fraction = fG_traceline(from, delta, SL_handle(self), objectHit, part, entity);
  GLsightRayShow(from, point, kSightKey);
  return fraction >= 0.95f ? 1 : 0;
}

int fB_drohne_defs_kannDrohneTargBaseSehen(D* self) {
  TXslObject* goal = self->ziel.get();
  if (!goal) return 0;
  TXslObject* hit = nullptr;
  return SL_call(self, SLslot<int(TXslObject*, TXslObject*&)>{kDrKannDrohneDasObjektSehen}, goal, hit);
}

// ---------------------------------------------------------------- what counts

int fC_drohne_defs_objektFuerDrohneZuGebrauchen(D* self, TXslObject* object) {
  const o_base* b = baseOf(object);
  if (!b) return 0;
  const auto model = uint32_t(b->model);
  if (model == uint32_t(kPowerCubeModel))
    return GLslcppObjectIsA(object, "machtkube") && static_cast<const o_machtkube*>(object)->umprogrammiert == 0;
  if (!GLslcppObjectIsA(object, "item")) return 0;
  if (std::find(std::begin(kAlways), std::end(kAlways), model) != std::end(kAlways)) return 1;
  const bool groupA = (model >= 0xA000FCA0u && model <= 0xA000FCA3u) || (model >= 0xA000FCB2u && model <= 0xA000FCC7u);
  if (groupA && self->sammeln_a) return 1;
  const bool groupB =
      std::find(std::begin(kCellsAndRockets), std::end(kCellsAndRockets), model) != std::end(kCellsAndRockets);
  return groupB && self->sammeln_b ? 1 : 0;
}

int fC_drohne_defs_istHostageFuerDrohneZuGebrauchen(D*, TXslObject* object) {
  return object && GLslcppObjectIsA(object, "hostage") ? 1 : 0;
}

// Hostages are ruled out before any enemy class is looked at, and baseenemy is accepted before the
// critter list is reached. With friedlich set nothing counts, which keeps the gegner list empty.
int fC_drohne_defs_istGegnerFuerDrohneZuGebrauchen(D* self, TXslObject* object) {
  if (self->friedlich || !object || GLslcppObjectIsA(object, "hostage")) return 0;
  if (GLslcppObjectIsA(object, "baseenemy")) return 1;
  if (!GLslcppObjectIsA(object, "enemy")) return 0;
  for (const char* critter : kCritters)
    if (GLslcppObjectIsA(object, critter)) return 0;
  return 1;
}

// ---------------------------------------------------------------- the search field

void addEntry(D* self, SLarr<r_drohneSuchEintrag, kDroneSearchEntries>& list, int32_t& count, TXslObject* object) {
  if (count >= kDroneSearchEntries) return;
  const o_base* b = baseOf(object);
  r_drohneSuchEintrag& e = list[count++];
  e.objekt = object;
  TXslObject* hit = nullptr;
  e.sichtbar = SL_call(self, SLslot<int(TXslObject*, TXslObject*&)>{kDrKannDrohneDasObjektSehen}, object, hit);
  e.entfernung = flatDistance(self->position, b->position);
  e.block = block(b->position);
  // At distance 0 the slope has no meaning; an old value must not linger from an earlier build.
  e.steigung = e.entfernung > 0 ? std::fabs(self->position.y - b->position.y) / e.entfernung : 0;
}

// Rebuilds the three lists that the find methods and the head's own target search read. The time
// stamp lets the head reuse them for up to a second. With angreifen set the field grows by half: a
// suchradius of 20 becomes 30.
void fB_drohne_defs_suchfeldAufbauen(D* self) {
  self->suchfeld_zeit = now();
  const float radius = self->suchradius * (self->angreifen ? 1.5f : 1.0f);
  r_vector centre = rv(self->position);
  // The query fills the tracked slots of `umkreis` itself.
  static_assert(sizeof(self->umkreis) == kDroneSearchObjects * sizeof(uint32_t));
  const int n = fE_objlistfindradius(
      centre, radius, std::span<uint32_t>(reinterpret_cast<uint32_t*>(&self->umkreis), kDroneSearchObjects),
      kDroneSearchObjects);
  // Just the counts are reset; entries beyond them are left from earlier builds, so readers must
  // stop at the count.
  self->anzahl_goodies = self->anzahl_geiseln = self->anzahl_gegner = 0;
  self->suchfeld_block = block(self->position);
  for (int i = 0; i < n; ++i) {
    TXslObject* o = self->umkreis[i].get();
    if (!baseOf(o) || o == self) continue;
    // The chain puts an object into one list at most. A hostage that is dead or not following is
    // still caught by the second test and so does not fall through to the enemy test.
    if (SL_call(self, SLslot<int(TXslObject*)>{kDrObjektFuerDrohneZuGebrauchen}, o)) {
      addEntry(self, self->goodies, self->anzahl_goodies, o);
    } else if (SL_call(self, SLslot<int(TXslObject*)>{kDrIstHostageFuerDrohneZuGebrauchen}, o)) {
      if (!fB_isDEAD(o) && static_cast<const o_hostage*>(o)->folgt)
        addEntry(self, self->geiseln, self->anzahl_geiseln, o);
    } else if (SL_call(self, SLslot<int(TXslObject*)>{kDrIstGegnerFuerDrohneZuGebrauchen}, o) && !fB_isDEAD(o)) {
      addEntry(self, self->gegner, self->anzahl_gegner, o);
    }
  }
}

// The nearest entry below the slope, -1 when none.
int nearest(const SLarr<r_drohneSuchEintrag, kDroneSearchEntries>& list, int count, float slope) {
  int best = -1;
  float bestDistance = 100000;
  for (int i = 0; i < std::min(count, kDroneSearchEntries); ++i)
    if (list[i].steigung < slope && list[i].entfernung < bestDistance) {
      best = i;
      bestDistance = list[i].entfernung;
    }
  return best;
}

// ziel_pos is a copy of where the goal stands at this moment, and the navigation check works from
// that copy. A goal without base data leaves the old position in place.
void takeGoal(D* self, TXslObject* goal) {
  self->ziel = goal;
  if (const o_base* b = baseOf(goal)) self->ziel_pos = b->position;
}

int fB_drohne_defs_findHostages(D* self) {
  const int i = nearest(self->geiseln, self->anzahl_geiseln, kHostageSlope);
  if (i < 0) return 0;
  takeGoal(self, self->geiseln[i].objekt.get());
  return 1;
}

int fB_drohne_defs_findObjects(D* self) {
  const int i = nearest(self->goodies, self->anzahl_goodies, kGoodieSlope);
  if (i < 0) return 0;
  TXslObject* goodie = self->goodies[i].objekt.get();
  takeGoal(self, goodie);
  if (goodie && GLslcppObjectIsA(goodie, "machtkube") && static_cast<const o_machtkube*>(goodie)->umprogrammiert == 0) {
    const o_options* options = GLoptionsObject();
    speech(options && options->germanTexts ? kCubeSpeechGerman : kCubeSpeechEnglish, 3, 1.0f);
  }
  return 1;
}

bool headHasReadyWeapon(D* self) {
  TXslObject* head = self->kopf.get();
  if (!head) return false;
  int laser = 0, mortar = 0;
  SL_call(head, slot_drohnenkopf_waffeUndMunitionDa, laser, mortar);
  return laser || mortar;
}

// Returns 1 when the body should go for an enemy; 0 includes leaving it to the head. A sneaking
// drone sticks to one goal. Otherwise the enemies are sorted into four groups, and the first entry
// of the best filled group wins, in list order and not by distance, unless another one in group a
// has touched the drone.
int fB_drohne_defs_findEnemy(D* self) {
  if (self->anzahl_gegner <= 0) return 0;
  const float r = self->suchradius;
  if (self->schleichen) {
    // Without a goal the last attacker becomes it and is used up by that. The goal survives while
    // it is listed, seen, between 0.5 and 25 away and less steep than 1.0; otherwise it is dropped
    // below, so the next call can take a newer attacker.
    if (!self->ziel.get()) {
      self->ziel = self->letzter_angreifer.get();
      self->letzter_angreifer = nullptr;
    }
    TXslObject* goal = self->ziel.get();
    if (!goal) return 0;
    for (int i = 0; i < std::min(self->anzahl_gegner, kDroneSearchEntries); ++i) {
      const r_drohneSuchEintrag& e = self->gegner[i];
      if (e.objekt.get() != goal || !e.sichtbar || !(e.entfernung > 0.5f && e.entfernung < 25)) continue;
      if (e.steigung < 1.0f) return 1;
      if (TXslObject* head = self->kopf.get())
        SL_call(head, slot_drohnenkopf_zielGegnerSetzenUndVernichten, self->beruehrender_gegner.get());
      break;
    }
    self->ziel = nullptr;
    return 0;
  }
  // A lone visible enemy is left to a head that can fire, so the body does not choose it as its
  // goal.
  if (self->anzahl_gegner == 1 && self->gegner[0].sichtbar && headHasReadyWeapon(self)) return 0;
  const o_drohnenkopf_defs* head = GLdroneHeadOf(self);
  const TXslObject* headTarget = head ? head->ziel.get() : nullptr;
  int a[kDroneSearchEntries], b[kDroneSearchEntries], c[kDroneSearchEntries], d[kDroneSearchEntries];
  int na = 0, nb = 0, nc = 0, nd = 0;
  for (int i = 0; i < std::min(self->anzahl_gegner, kDroneSearchEntries); ++i) {
    const r_drohneSuchEintrag& e = self->gegner[i];
    const float dist = e.entfernung, s = e.steigung;
    // With a suchradius of 20 the bounds are 12, 18 and 28. The last one lies beyond the plain
    // search radius and comes into reach when angreifen widens the field to 30.
    const bool near = dist > 0.5f && dist<0.6f * r, mid = dist> 0.5f && dist < 0.9f * r;
    const bool far = dist > 0.5f && dist < 1.4f * r, flat = s < 0.5f, climbable = s < 1.0f;
    // Group a holds near enemies the head is not aiming at, b the one it is, so body and head
    // split up where they can. A near enemy with slope 0.7 fails the flat test and lands in c; at
    // 1.0 or steeper it joins no group. Unseen ones go to d, which counts just with angreifen set.
    if (e.sichtbar) {
      if (near && flat)
        (e.objekt.get() != headTarget ? a[na++] : b[nb++]) = i;
      else if (mid && climbable)
        c[nc++] = i;
    } else if (((mid || far) && climbable) || (near && flat)) {
      d[nd++] = i;
    }
  }
  int chosen = -1;
  if (na > 0) {
    chosen = a[0];
    // The enemy that touched the drone beats the list order, but within group a alone. The note is
    // cleared once used, so one contact does not decide later searches as well.
    for (int k = 0; k < na; ++k)
      if (self->gegner[a[k]].objekt.get() == self->beruehrender_gegner.get()) {
        chosen = a[k];
        self->beruehrender_gegner = nullptr;
        break;
      }
  } else if (nb > 0) {
    chosen = b[0];
  } else if (nc > 0) {
    chosen = c[0];
  } else if (nd > 0 && self->angreifen) {
    chosen = d[0];
  }
  if (chosen < 0) return 0;
  takeGoal(self, self->gegner[chosen].objekt.get());
  return 1;
}

// The order is the priority: hostages, enemies, goodies. A successful find stores ziel_pos, which
// the navigation check reads, so the check comes after it. It also has to come before enter, which
// ends the running script.
void fB_drohne_defs_sucheNachBrauchbarem(D* self) {
  SL_call(self, SLslot<void()>{kDrSuchfeldAufbauen});
  if (SL_call(self, SLslot<int()>{kDrFindHostages})) {
    hold(self);
    SL_call(self, SLslot<void()>{kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig});
    SL_call(self, SLslot<void()>{kDrGeiselkontaktSoundAusgeben});
    enter(self, "ai_hostages");
  }
  if (SL_call(self, SLslot<int()>{kDrFindEnemy})) {
    hold(self);
    SL_call(self, SLslot<void()>{kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig});
    SL_call(self, SLslot<void()>{kDrStartAiAngry});
    SL_call(self, SLslot<void()>{kDrFeindkontaktSoundAusgeben});
  }
  if (SL_call(self, SLslot<int()>{kDrFindObjects})) {
    hold(self);
    SL_call(self, SLslot<void()>{kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig});
    enter(self, "ai_get_goodie");
  }
}

// ---------------------------------------------------------------- navigation

int fD_drohne_defs_findNavPoint(D*, r_vector& point, float radius) {
  int candidates[kNavCandidates];
  const CXvec3 at = cv(point);
  const int n = GLnavFind(at, radius, kNavCandidates, candidates, kNavMask, kNavValue);
  for (int i = 0; i < n; ++i)
    if (levelFree(at, GLnavPoint[candidates[i]].pos) == 1.0f) return candidates[i];
  return -1;
}

// Scores each reachable point by distance times (1.1 - cosine to the drone's heading), lowest
// wins: 10 ahead gives 10 * 0.1 = 1, 2 behind gives 2 * 2.1 = 4.2, so the farther point ahead is
// taken. With 1.0 instead of 1.1 all points dead ahead would score 0, whatever their distance. The
// heading is the drone's even when the search is centred on the goal.
int fD_drohne_defs_findNavPointInDirection(D* self, r_vector& point, float radius) {
  int candidates[kNavCandidates];
  const CXvec3 at = cv(point);
  const int n = GLnavFind(at, radius, kNavCandidates, candidates, kNavMask, kNavValue);
  const float yaw = self->angles.y * kSlDegToRad;
  const CXvec3 heading{std::sin(yaw), 0, std::cos(yaw)};
  int best = -1;
  float bestScore = 1e10f;
  for (int i = 0; i < n; ++i) {
    const CXvec3 to = GLnavPoint[candidates[i]].pos - at;
    if (levelFree(at, GLnavPoint[candidates[i]].pos) != 1.0f) continue;
    const float length = to.length();
    // A point at the very spot has no direction; cosine 1 avoids dividing by zero and gives it the
    // score 0.
    const float cosine = length > 0 ? (to.x * heading.x + to.y * heading.y + to.z * heading.z) / length : 1;
    const float score = length * (1.1f - cosine);
    if (score < bestScore) {
      bestScore = score;
      best = candidates[i];
    }
  }
  return best;
}

// The old path is cleared after a new one was found, so a failed search returns 0 and leaves
// nav_pfad as it was.
int fF_drohne_defs_navFindPathByMask(D* self, int start, int destination, int flag, int mask, int value) {
  TXnavPath path[kNavPathPairs];
  const int goals[1] = {destination};
  const int n = GLnavPath(start, 1, goals, self->nav_max, unsigned(mask), unsigned(value), kNavStepLimit, kNavPathPairs,
                          path, flag != 0);
  if (n < 1) return 0;
  self->nav_pfad.clear();
  for (int i = 0; i < n; ++i) {
    r_navPathNode& node = self->nav_pfad.push();
    node.point = path[i].point;
    node.edge = path[i].edge;
  }
  return 1;
}

int fD_drohne_defs_navFindPathDestId(D* self, int destination, int flag) {
  r_vector at = rv(self->position);
  const int start = SL_call(self, SLslot<int(r_vector&, float)>{kDrFindNavPointInDirection}, at, 20.0f);
  if (start < 0) return 0;
  return SL_call(self, SLslot<int(int, int, int, int, int)>{kDrNavFindPathByMask}, start, destination, flag, kNavMask,
                 kNavValue);
}

// Replaces the goal by a navigation point near it; navFindPathDestId then does the same for the
// drone's position. If either has none within 20 units the result is 0.
int fD_drohne_defs_navFindPath(D* self, r_vector& goal, int flag) {
  const int destination = SL_call(self, SLslot<int(r_vector&, float)>{kDrFindNavPointInDirection}, goal, 20.0f);
  if (destination < 0) return 0;
  return SL_call(self, SLslot<int(int, int)>{kDrNavFindPathDestId}, destination, flag);
}

void fC_drohne_defs_starteLaufenUeberNavigationspunkte(D* self, r_vector& goal) {
  if (SL_call(self, SLslot<int(r_vector&, int)>{kDrNavFindPath}, goal, 1)) self->nav_laufen = 1;
}

// Leaves nav_laufen at 1 when the way to ziel_pos runs over navigation points. A goal in another
// block asks for a path at once. In the same block a path is tried when drone and goal find
// different points, and, if that gave none, again when the goal cannot be seen. If no path is
// found the flag stays 0.
void fB_drohne_defs_checkIstLaufenAufgrundNavigationspunkteNotwendig(D* self) {
  // The y axis grows downward, so subtracting 0.4 lifts the tested point above the drone's
  // position.
  const int own = block(self->position - CXvec3{0, 0.4f, 0});
  const int goalBlock = block(self->ziel_pos);
  self->nav_laufen = 0;
  r_vector goal = rv(self->ziel_pos);
  const SLslot<void(r_vector&)> start{kDrStarteLaufenUeberNavigationspunkte};
  if (own != goalBlock) {
    SL_call(self, start, goal);
    return;
  }
  const float radius = SL_call(self, SLslot<float()>{kDrNavSearchRad});
  r_vector at = rv(self->position);
  const int near = SL_call(self, SLslot<int(r_vector&, float)>{kDrFindNavPoint}, at, radius);
  const int nearGoal = SL_call(self, SLslot<int(r_vector&, float)>{kDrFindNavPoint}, goal, radius);
  if (near != nearGoal && near >= 0 && nearGoal >= 0) {
    SL_call(self, start, goal);
    if (self->nav_laufen) return;
  }
  if (!SL_call(self, SLslot<int(r_vector&)>{kDrKannDrohneDenPunktSehen}, goal)) SL_call(self, start, goal);
}

// Moves nothing here; walkToPos and doMove reach it through its slot, so a derived class can
// supply the movement.
void fC_drohne_defs_doWalk(D*, int) {}
void fC_drohne_defs_doMove(D* self, int n) {
  D_safelog("drohne: doMove %d\n", n);
  SL_call(self, SLslot<void(int)>{kDrDoWalk}, n);
}

// Returns 1 within 5 units of the point, measured over the ground, so height does not count. Until
// then it turns toward the point and hands doWalk a 1 when the heading is within 20 degrees, else
// 0. That difference is taken before this frame's turn.
int fC_drohne_defs_walkToPos(D* self, r_vector& point) {
  self->angles.x = turnToward(self->angles.x, 0, kWalkTurnRate);
  const float dx = point.x - self->position.x, dz = point.z - self->position.z;
  if (dx * dx + dz * dz < kArrivedSquared) return 1;
  const float yaw = fC_vecangle(dz, dx);
  const bool straight = std::fabs(angleDifference(self->angles.y, yaw)) <= kWalkStraight;
  SL_call(self, SLslot<void(int)>{kDrDoWalk}, straight ? 1 : 0);
  self->angles.y = turnToward(self->angles.y, yaw, kWalkTurnRate);
  return 0;
}

int fC_drohne_defs_moveToPos(D* self, r_vector& point) {
  return SL_call(self, SLslot<int(r_vector&)>{kDrWalkToPos}, point);
}

// Returns 1 if there was a path at the time of the call, 0 if it was empty. A reached point is
// removed and the next call heads for the following one. An index outside the level's points is
// dropped without a step, which keeps the array access in range.
int fB_drohne_defs_navWalk(D* self) {
  if (self->nav_pfad.size() == 0) return 0;
  const int point = self->nav_pfad[0].point;
  if (point < 0 || point >= GLnavPointCount()) {
    self->nav_pfad.remove(0);
    return 1;
  }
  r_vector target = rv(GLnavPoint[point].pos);
  if (SL_call(self, SLslot<int(r_vector&)>{kDrMoveToPos}, target)) self->nav_pfad.remove(0);
  return 1;
}

// ---------------------------------------------------------------- ground ahead and tilt

int fC_drohne_defs_checkInfrontPos(D* self, float) {
  const float yaw = self->angles.y * kSlDegToRad;
  const CXvec3 ahead{std::sin(yaw), 0, std::cos(yaw)}, left{-std::cos(yaw), 0, std::sin(yaw)};
  bool deepHit[2] = {false, false};
  for (int side = 0; side < 2; ++side) {
    const CXvec3 from = self->position + (side == 0 ? left : left * -1.0f) + CXvec3{0, -0.1f, 0};
    for (const auto& [forward, down] : {std::pair{0.3f, 1.1f}, std::pair{1.0f, 1.6f}}) {
      r_vector start = rv(from), delta = rv(ahead * forward + CXvec3{0, down, 0});
      uint32_t object = 0, part = 0, entity = 0;
      const float fraction = fG_traceline(start, delta, SL_handle(self), object, part, entity);
      if (forward == 1.0f) deepHit[side] = fraction < 1.0f;
    }
  }
  if (deepHit[0] && deepHit[1]) return 1;
  self->hindernis_vorn = deepHit[0] ? 0 : 1;
  return 0;
}

// Measures the height half a unit out in four directions by turning the body in quarter turns. The
// yaw has to be restored before the tilt is set, or the drone would be left facing another way.
void fB_drohne_defs_checkAndSetCurrentXZAngles(D* self) {
  const float yaw = self->angles.y;
  float height[4];
  for (int q = 0; q < 4; ++q) {
    self->angles.y = yaw + 90.0f * float(q);
    SL_call(self, slot_base_checkHeight, 0.0f);
    height[q] = float(SL_call(self, slot_base_checkHeight, 0.5f));
  }
  self->angles.y = yaw;
  // A difference of 2 gives -5 * 2 = -10 degrees; 6 would give -30 and is held at -25. The body
  // then eases there at 40 degrees a second, so a step in the ground does not make it jump.
  const float pitch = std::clamp(kTiltGain * (height[0] - height[2]), -kTiltLimit, kTiltLimit);
  const float roll = std::clamp(kTiltGain * (height[3] - height[1]), -kTiltLimit, kTiltLimit);
  self->angles.x = turnToward(self->angles.x, pitch, kTiltRate);
  self->angles.z = turnToward(self->angles.z, roll, kTiltRate);
}

}  // namespace

float fC_vecdistOhneY(r_vector& a, r_vector& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Anything but a person is aimed at 1.0 to 1.5 units above its position, drawn anew on each call,
// so rays and shots spread over the body. Without base data the result is the zero vector.
CXvec3 droneintern::aimPoint(const TXslObject* o) {
  const o_base* b = baseOf(o);
  if (!b) return {};
  if (GLslcppObjectIsA(o, "person")) return b->position + static_cast<const o_person*>(o)->augen;
  return b->position - CXvec3{0, 1.5f - 0.5f * random01(), 0};
}

namespace {
// Only a figure has points; a plain mesh (or no model) has none.
bool droneModelHasPoint(const o_base* o, int key) {
  unsigned kind = 0, cls = 0;
  if (o->model == 0 || !GLbitGetType(unsigned(o->model), 0, &kind, &cls) || kind != kSpr3Kind || cls != kSpr3Class)
    return false;
  return GLspr3DoesCheckExist(unsigned(o->model), animTime(const_cast<o_base*>(o)), unsigned(key));
}
}  // namespace

CXvec3 droneintern::attachmentPoint(const o_base* o, int key, const CXvec3& fallback) {
  if (!droneModelHasPoint(o, key)) return fallback;
  // The check functions keep their state between calls: init starts afresh, the mark is added, the
  // query reads the result.
  f_basecheckinit();
  f_basecheckaddtop(o, kSpr3MarkCheck, key);
  CXvec3 p{0, 0, 0};
  f_basecheckquery(p);
  return p;
}

// A check point's matrix carries its radius as a scale, so the head's offset is turned by the drone's angles and
// added to the seat's position rather than carried through the seat's matrix.
CXvec3 droneintern::headPoint(const D* drone, const o_base* head, int key, const CXvec3& fallback) {
  if (!droneModelHasPoint(drone, kPointHead) || !droneModelHasPoint(head, key)) return fallback;
  // Has to come before the init below, since attachmentPoint uses the same check state.
  const CXvec3 seat = attachmentPoint(drone, kPointHead, fallback);
  f_basecheckinit();
  f_basecheckadd(head, kSpr3MarkCheck, key);
  CXvec3 offset{0, 0, 0};
  f_basecheckquery(offset);
  const CXvec3 a = drone->angles * kSlDegToRad;
  // Applied to the offset from right to left: roll, then pitch, then yaw.
  const CXmat4 turn = CXmat4::Ry(a.y) * (CXmat4::Rx(a.x) * CXmat4::Rz(a.z));
  return seat + turn * offset;
}

// Binds the functions to their slots. The signature given here must match the one repeated at the
// SL_call places, which reach a method by its slot and not by name.
void GLdroneRegisterSearch(SLclass<o_drohne_defs, o_person>& c) {
  c.method<&fB_drohne_defs_kannDrohneTargBaseSehen>(SLslot<int()>{kDrKannDrohneTargBaseSehen})
      .method<&fB_drohne_defs_sucheNachBrauchbarem>(SLslot<void()>{kDrSucheNachBrauchbarem})
      .method<&fB_drohne_defs_suchfeldAufbauen>(SLslot<void()>{kDrSuchfeldAufbauen})
      .method<&fB_drohne_defs_findObjects>(SLslot<int()>{kDrFindObjects})
      .method<&fC_drohne_defs_objektFuerDrohneZuGebrauchen>(SLslot<int(TXslObject*)>{kDrObjektFuerDrohneZuGebrauchen})
      .method<&fB_drohne_defs_findHostages>(SLslot<int()>{kDrFindHostages})
      .method<&fC_drohne_defs_istHostageFuerDrohneZuGebrauchen>(
          SLslot<int(TXslObject*)>{kDrIstHostageFuerDrohneZuGebrauchen})
      .method<&fB_drohne_defs_findEnemy>(SLslot<int()>{kDrFindEnemy})
      .method<&fC_drohne_defs_istGegnerFuerDrohneZuGebrauchen>(
          SLslot<int(TXslObject*)>{kDrIstGegnerFuerDrohneZuGebrauchen})
      .method<&fD_drohne_defs_kannDrohneDasObjektSehen>(
          SLslot<int(TXslObject*, TXslObject*&)>{kDrKannDrohneDasObjektSehen})
      .method<&fC_drohne_defs_kannDrohneDenPunktSehen>(SLslot<int(r_vector&)>{kDrKannDrohneDenPunktSehen})
      .method<&fC_drohne_defs_checkInfrontPos>(SLslot<int(float)>{kDrCheckInfrontPos})
      .method<&fB_drohne_defs_checkAndSetCurrentXZAngles>(slot_drohne_checkAndSetCurrentXZAngles)
      .method<&fB_drohne_defs_checkIstLaufenAufgrundNavigationspunkteNotwendig>(
          SLslot<void()>{kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig})
      .method<&fC_drohne_defs_starteLaufenUeberNavigationspunkte>(
          SLslot<void(r_vector&)>{kDrStarteLaufenUeberNavigationspunkte})
      .method<&fD_drohne_defs_findNavPoint>(SLslot<int(r_vector&, float)>{kDrFindNavPoint})
      .method<&fD_drohne_defs_findNavPointInDirection>(SLslot<int(r_vector&, float)>{kDrFindNavPointInDirection})
      .method<&fF_drohne_defs_navFindPathByMask>(SLslot<int(int, int, int, int, int)>{kDrNavFindPathByMask})
      .method<&fD_drohne_defs_navFindPathDestId>(SLslot<int(int, int)>{kDrNavFindPathDestId})
      .method<&fD_drohne_defs_navFindPath>(SLslot<int(r_vector&, int)>{kDrNavFindPath})
      .method<&fC_drohne_defs_doWalk>(SLslot<void(int)>{kDrDoWalk})
      .method<&fC_drohne_defs_walkToPos>(SLslot<int(r_vector&)>{kDrWalkToPos})
      .method<&fC_drohne_defs_doMove>(SLslot<void(int)>{kDrDoMove})
      .method<&fC_drohne_defs_moveToPos>(SLslot<int(r_vector&)>{kDrMoveToPos})
      .method<&fB_drohne_defs_navWalk>(SLslot<int()>{kDrNavWalk});
}
