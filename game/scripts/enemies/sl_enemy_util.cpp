// Helpers every enemy shares: water probe, facing and aim arithmetic, level lines, gore switch, speech, anger.
#include "game/scripts/enemies/sl_enemy_util.h"

#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_status.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"

namespace sl_enemy_util {
namespace {

// Angles are kept in degrees, while the standard trigonometric functions work in radians.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Keeps two failures apart: -1 for a block the level does not have, 0 for a block whose medium is
// not in the table. The water probe stops at both.
int mediumContent(int block) {
  const auto blocks = pLoaded->level.blocks();
  if (!blocks.has(block)) return -1;
  const int medium = blocks[block].medium;
  const auto media = pLoaded->level.media();
  return media.has(medium) ? int(media[medium].content) : 0;
}

}  // namespace
}  // namespace sl_enemy_util

bool GLenemyBelowSurface(const CXvec3& p) { return p.y > GLlev1GlobalWaterGetPos(); }

int GLenemyContentAt(const CXvec3& p) {
  using namespace sl_enemy_util;
  if (!pLoaded || !pLoaded->level.valid()) return -1;
  // The block is looked up before the surface test, so a point outside the level gives -1 even
  // when it lies below the water height.
  const int block = GLlev1FindBlock(*pLoaded, p);
  if (block < 0) return -1;
  if (GLenemyBelowSurface(p)) return 1;
  return mediumContent(block);
}

void GLenemyDebug(int level, const char* text) {
  GLgameWriteLog(GLcrc32("debug"), text);
  // The game log has its text by now; only the status log depends on this permission.
  if (!fA_isXStatusAllowed()) return;
  const std::string line = std::string(kEnemyStatusPrefix) + text;
  TXslString* status = SL_strtemp(line.data(), line.size());
  if (level == 1)
    fB_xstatusappend(*status);
  else
    fB_xstatus(*status);
}

void GLbaseenemyDebug(o_baseenemy* self, const std::string& text) {
  SL_call(self, slot_baseenemy_debug, 0, *SL_strtemp(text.data(), text.size()));
}

float GLenemyWaterDepth(const CXvec3& origin) {
  float depth = 0;
  // The last step, k = 28, probes 0.2 + 2.8 = 3 above the origin. The result is the highest wet
  // sample, not the exact surface: water reaching 0.65 up gives 0.6, and water that ends below 0.2
  // gives 0.
  for (int k = 0; k <= 28; ++k) {
    const float up = 0.2f + 0.1f * float(k);
    const int content = GLenemyContentAt({origin.x, origin.y - up, origin.z});
    if (content <= 0) break;
    depth = up;
  }
  return depth;
}

// The result has length 1. Yaw 90 with pitch 0 gives (1, 0, 0), and a positive pitch looks up,
// since y grows downwards.
CXvec3 GLenemyForward(float pitch, float yaw) {
  using namespace sl_enemy_util;
  const float p = pitch * kDegToRad, w = yaw * kDegToRad;
  return {std::sin(w) * std::cos(p), -std::sin(p), std::cos(w) * std::cos(p)};
}

float GLenemyHeading(const CXvec3& from, const CXvec3& to) {
  using namespace sl_enemy_util;
  // x comes first because yaw 0 points along +z: an offset of (3, 0, 3) gives 45. This matches the
  // yaw of GLenemyForward.
  return std::atan2(to.x - from.x, to.z - from.z) * kRadToDeg;
}

float GLenemyWrap180(float angle) {
  // fmod keeps the sign, so one correction is enough: -190 becomes 170, 540 becomes 180, and -180
  // becomes 180.
  float a = std::fmod(angle, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

// Wrapping the difference finds the shorter way: from 350 to 10 the difference -340 becomes 20, so
// a step of 5 gives 355. The result itself is not wrapped and may pass 360.
float GLenemyTurnTowards(float angle, float goal, float step) {
  const float d = GLenemyWrap180(goal - angle);
  // Landing on the goal itself keeps the angle from swinging around it.
  if (std::fabs(d) <= step) return goal;
  return angle + (d > 0 ? step : -step);
}

bool GLenemyFaces(float pitch, float yaw, const CXvec3& from, const CXvec3& to, float limit) {
  CXvec3 d = to - from;
  const float length = std::sqrt(d * d);
  // With both points equal d stays zero and the product is 0, so the test then passes only for a
  // limit of 0 or less.
  if (length > 0) d /= length;
  return GLenemyForward(pitch, yaw) * d >= limit;
}

CXvec3 GLenemyHitDirection(const CXvec3& victim, float victimYaw, const CXvec3& from) {
  using namespace sl_enemy_util;
  const CXvec3 d = from - victim;
  // Turning by the negative yaw undoes the victim's heading. A victim with yaw 90 faces +x, and an
  // attacker at offset (1, 0, 0) comes out as (0, 0, 1), straight ahead. The length is kept, so
  // this is no unit vector.
  const float w = -victimYaw * kDegToRad;
  return {std::cos(w) * d.x + std::sin(w) * d.z, d.y, std::cos(w) * d.z - std::sin(w) * d.x};
}

TXenemyAim GLenemyAimAt(const o_base* target, const r_vector& from, float weaponSpeed, float aimError) {
  constexpr uint32_t kNoLead = 0x20000;
  TXenemyAim aim;
  aim.from = GLenemyV(from);
  aim.target = target->position;
  aim.targetYaw = target->angles.y;
  aim.targetCollided = (target->flags & kNoLead) != 0;
  // The motion pass keeps the body's velocity in world axes: the aim wants it in the target's own frame.
  aim.targetVelocity = GLenemyHitDirection({0, 0, 0}, target->angles.y, GLbaseVelocity(const_cast<o_base*>(target)));
  aim.weaponSpeed = weaponSpeed;
  aim.aimError = aimError;
  return aim;
}

// Shifts the aim point by the target's expected motion, turns the line to it into yaw and pitch,
// then adds the spread.
CXvec3 GLenemyAimAngles(const TXenemyAim& aim, float& shotsFired, float (*rand01)()) {
  using namespace sl_enemy_util;
  CXvec3 point = aim.target;
  if (aim.weaponSpeed != 0 && !aim.targetCollided) {
    const CXvec3 d = aim.target - aim.from;
    // The lead time is the flight time at weaponSpeed. It is cut to a third when the target moves
    // forward and again when it moves to its left: 30 away at speed 10 gives 3, then 1, and both
    // together a third.
    float t = std::sqrt(d * d) / aim.weaponSpeed;
    if (aim.targetVelocity.z > 0) t /= 3;
    if (aim.targetVelocity.x < 0) t /= 3;
    const float w = aim.targetYaw * kDegToRad;
    const CXvec3 v = aim.targetVelocity;
    // Turns the velocity from the target's own frame back into world axes before it is added to a
    // world position.
    const CXvec3 world{std::cos(w) * v.x + std::sin(w) * v.z, v.y, std::cos(w) * v.z - std::sin(w) * v.x};
    point += world * t;
  }
  float yaw = GLenemyHeading(aim.from, point);
  CXvec3 d = point - aim.from;
  // Aims 1 above the target's position, as y grows downwards.
  d.y -= 1.0f;
  // The offset measured along the new yaw, which is the horizontal distance to the point.
  const float forward = std::cos(yaw * kDegToRad) * d.z + std::sin(yaw * kDegToRad) * d.x;
  float pitch = std::atan2(-d.y, forward) * kRadToDeg;
  if (aim.aimError != 0) {
    shotsFired += 1;
    // The spread shrinks with each shot: the factor 10 / (shotsFired + 9) is 1 for the first and
    // 0.5 for the eleventh. One draw serves both angles; an aimError of 8 with a draw of 1 gives k
    // = 8 at first, so pitch +2 and yaw +1 at the default yawShare.
    const float k = aim.aimError * (2 * rand01() - 1) * 10 / (shotsFired + 9);
    pitch += k / 4;
    yaw += k * aim.yawShare;
  }
  return {GLenemyWrap180(pitch), yaw, 0};
}

float GLenemyLevelLine(const CXvec3& start, const CXvec3& end) {
  if (!pLoaded || !pLoaded->level.valid()) return 1;
  int entity = -1;
  return GLlev1CDlineThroughLevel(*pLoaded, start, end - start, 0, nullptr, &entity, nullptr);
}

bool GLenemyReducedGore() {
  const o_options* o = GLoptionsObject();
  return o && o->non_index_version != 0;
}

void GLenemySpeech(o_baseenemy* self, int event) {
  auto* speak = SL_getfunction<TXenemySpeechFn>(std::string_view("enemySpeech"));
  if (!speak) return;
  r_vector at = GLenemyR(self->position);
  speak(event, at, self);
}

void GLenemyAngry(o_baseenemy* self, TXslObject* who) {
  // While angryAt still holds someone, further calls do nothing, even for somebody else. Moving
  // the anger from the player to the drone needs GLenemyCalm first.
  if (!who || self->angryAt.get()) return;
  self->angryAt = who;
  if (GLslcppObjectIsA(who, "player_beine"))
    SL_call(who, slot_player_beine_sauer_auf_mich, static_cast<TXslObject*>(self));
  else if (GLslcppObjectIsA(who, "drohne_defs"))
    SL_call(who, slot_drohne_sauer_auf_mich, static_cast<TXslObject*>(self));
}

void GLenemyCalm(o_baseenemy* self) {
  TXslObject* who = self->angryAt.get();
  // Cleared before the notice goes out, so a second call finds nobody and each anger is taken back
  // once.
  self->angryAt = nullptr;
  if (!who) return;
  if (GLslcppObjectIsA(who, "player_beine"))
    SL_call(who, slot_player_beine_nicht_mehr_sauer, static_cast<TXslObject*>(self));
  else if (GLslcppObjectIsA(who, "drohne_defs"))
    SL_call(who, slot_drohne_nicht_mehr_sauer, static_cast<TXslObject*>(self));
}

TXslObject* GLenemyPlayer() {
  TXslObject* level = GLrunningLevel();
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return nullptr;
  TXslObject* p = static_cast<o_levelNetwork*>(level)->slots[0].get();
  return p && GLslcppObjectIsA(p, "base") ? p : nullptr;
}

TXslObject* GLenemyDrone() {
  TXslObject* p = GLenemyPlayer();
  // The drone hangs on the player_beine class, so a player object of another class has none.
  if (!p || !GLslcppObjectIsA(p, "player_beine")) return nullptr;
  return static_cast<o_player_beine*>(p)->drohne.get();
}

int GLenemyObjectsInBox(const CXvec3& min, const CXvec3& max, TXslObject** out, int maxCount) {
  uint32_t refs[kEnemyFoundObjects];
  r_vector a = GLenemyR(min), b = GLenemyR(max);
  // The smaller limit protects both arrays: refs holds kEnemyFoundObjects entries, out holds
  // maxCount.
  const int n = fE_objlistfindarea(a, b, refs, std::min(maxCount, kEnemyFoundObjects));
  // References that no longer resolve are dropped and the rest moved up, so out has no gaps and
  // the result may be below n.
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (TXslObject* o = SL_resolve(refs[i])) out[kept++] = o;
  return kept;
}

bool GLenemyTargetLives(const o_baseenemy* self) { return self->target.get() && !fB_isDEAD(self->target.get()); }
void GLenemySetState(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }
bool GLenemyInState(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }

bool GLenemyHasFigure(int model) {
  unsigned kind = 0, cls = 0;
  // Model 0 is turned away before the banks are asked; kind and cls are compared only after the
  // lookup has succeeded.
  return model != 0 && GLbitGetType(unsigned(model), 0, &kind, &cls) && kind == kSpr3Kind && cls == kSpr3Class;
}
