// The demo level object and the flying camera.
#include "game/scripts/root/sl_demo.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/xcrc32.h"
#include "core/xoptions.h"
#include "core/xsl_id.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_func.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
// Scan codes of the arrow keys as `fB_keydown` takes them.
constexpr uint32_t kKeyUp = 0x1000000u + 200, kKeyLeft = 0x1000000u + 203, kKeyRight = 0x1000000u + 205,
                   kKeyDown = 0x1000000u + 208;

float& word(o_camera* c, int n) { return reinterpret_cast<float*>(c)[n]; }

TXdemoPose poseOf(o_camera* c) {
  return {{word(c, 10), word(c, 11), word(c, 12)}, {word(c, 7), word(c, 8), word(c, 9)}};
}
void setPose(o_camera* c, const TXdemoPose& p) {
  word(c, 7) = p.angles.x, word(c, 8) = p.angles.y, word(c, 9) = p.angles.z;
  word(c, 10) = p.position.x, word(c, 11) = p.position.y, word(c, 12) = p.position.z;
}

// The unit vector a camera with these angles looks along (the inverse of GLdemoFacing).
CXvec3 forwardOf(const CXvec3& angles) {
  const float pitch = angles.x / kDegrees, yaw = angles.y / kDegrees;
  return {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

// The first sequence of an animated model into words 18 (time), 19 (start) and 20 (end).
}  // namespace

void GLdemoPlayFirstSequence(o_base* b) {
  unsigned kind = 0, cls = 0;
  if (!GLbitGetType(uint32_t(b->model), 0, &kind, &cls) || kind != kSpr3Kind || cls != kSpr3Class) return;
  const CXspr3View v = GLspr3GetSpr3(uint32_t(b->model));
  uint32_t count = 0, offset = 0;
  if (!v.valid() || !v.table(0, count, offset) || count == 0) return;
  const TXspr3Sequence s = v.sequence(offset, 0);
  float* w = reinterpret_cast<float*>(b);
  w[18] = s.start, w[19] = s.start, w[20] = s.end;
}

namespace {

// The player start's place: its origin and its "angle" (degrees, editor yaw: 0 east, 90 north).
bool playerStart(TXdemoPose& pose) {
  if (!pLoaded || !pLoaded->entities.valid()) return false;
  for (int i = 0; i < pLoaded->entities.count(); ++i) {
    if (pLoaded->entities.record(i).classKey != kDemoPlayerStartKey) continue;
    r_vector origin{0, 0, 0};
    fD_lev1entityvector(i, GLcrc32("origin"), origin);
    pose.position = {origin.x, origin.y, origin.z};
    int angle = 0;
    fD_lev1entityfixed(i, GLcrc32("angle"), angle);
    const float a = float(angle) / kDegrees;
    pose.angles = GLdemoFacing({std::cos(a), 0, std::sin(a)});
    return true;
  }
  return false;
}

o_demo_cam* fB_demo_cam__666init(o_demo_cam* self) {
  // The parent's init, through the type its slot holds (a thunk over the object base).
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_camera>)->slots[1].fn)(self);
  self->w21 = kDemoCamNear;
  self->w22 = kDemoCamFar;
  TXdemoPose pose{{0, 0, 0}, {0, 0, 0}};
  const std::vector<CXvec3> path = GLdemoNavPath();
  if (!path.empty()) {
    pose.position = path[0];
    self->next = path.size() > 1 ? 1 : 0;
    if (path.size() > 1) pose.angles = GLdemoFacing(path[1] - path[0]);
  } else {
    playerStart(pose);
  }
  setPose(self, pose);
  return self;
}

struct TXarrowKeys {
  bool up, down, left, right;
  bool any() const { return up || down || left || right; }
};

TXarrowKeys arrowKeys() {
  return {fB_keydown(kKeyUp) != 0, fB_keydown(kKeyDown) != 0, fB_keydown(kKeyLeft) != 0, fB_keydown(kKeyRight) != 0};
}

// Arrow keys: left and right turn, up and down move along the view; true when any is held.
bool steerByKeys(o_demo_cam* self, float dt) {
  const TXarrowKeys k = arrowKeys();
  const bool up = k.up, down = k.down, left = k.left, right = k.right;
  if (!k.any()) return false;
  TXdemoPose pose = poseOf(self);
  pose.angles.y += (float(left) - float(right)) * kDemoCamTurnRate * dt;
  pose.position = pose.position + forwardOf(pose.angles) * ((float(up) - float(down)) * kDemoCamSpeed * dt);
  setPose(self, pose);
  return true;
}

// ------------------------------------------------------------------ the pawn

const uint32_t kTrigChannel = GLcrc32("trig");

// The pawn's velocity along its facing (the motion pass turns words 42-44 by the object's angles).
void setWalk(o_demo_pawn* p, float speed) {
  float* w = reinterpret_cast<float*>(p);
  w[42] = 0, w[43] = 0, w[44] = speed;
  p->flags |= kBaseScriptedVelocity;
}

// Yaw (degrees) that walks along (dx, dz): the motion pass turns (0, 0, 1) into (sin yaw, 0, cos yaw).
float walkYaw(float dx, float dz) { return std::atan2(dx, dz) * kDegrees; }

// One step towards `to` on the ground plane; true once there (it then stands on it in x and z).
bool walkTowards(o_demo_pawn* p, const CXvec3& to, float speed, float dt) {
  const float dx = to.x - p->position.x, dz = to.z - p->position.z;
  const float left = std::sqrt(dx * dx + dz * dz);
  if (left <= 1e-4f || dt <= 0) {
    setWalk(p, 0);
    return true;
  }
  p->angles.y = walkYaw(dx, dz);
  // The last step lands on the point rather than past it.
  const bool arrives = left <= speed * dt;
  setWalk(p, arrives ? left / dt : speed);
  return arrives;
}

o_demo_pawn* fC_demo_pawn__666init(o_demo_pawn* self, r_vector position) {
  GLbaseInit(self, int(kDemoPawnModel), position, 0);
  self->speed = kDemoPawnSpeed;
  self->health = kDemoPawnHealth;
  self->nextNav = 0;
  setWalk(self, 0);
  return self;
}

void s1_demo_pawn_start(o_demo_pawn* self) {
  const float dt = SL_curdeltatime;
  if (self->hasGoal) {
    walkTowards(self, self->goal, self->speed, dt);
    return;
  }
  const std::vector<CXvec3> path = GLdemoNavPath();
  if (path.empty()) {
    setWalk(self, 0);
    return;
  }
  if (self->nextNav < 0 || self->nextNav >= int(path.size())) self->nextNav = 0;
  if (walkTowards(self, path[size_t(self->nextNav)], kDemoPawnSpeed, dt))
    self->nextNav = (self->nextNav + 1) % int(path.size());
}

void fC_demo_pawn_getname(o_demo_pawn* self, TXslString& out) {
  const char* name = GLdemoPawnName(self);
  SL_textback(out, *name ? name : "<unkn>");
}

void fC_demo_pawn_canNotUseEntity(o_demo_pawn* self, int why) {
  const std::string line = std::string(GLdemoPawnName(self)) + " canNotUseEntity " + std::to_string(why) + "\n";
  GLgameWriteLog(kTrigChannel, line.c_str());
}

void fE_demo_pawn_inflictDamage(o_demo_pawn* self, TXslObject*, float damage, int) { self->health -= damage; }

void s1_demo_cam_start(o_demo_cam* self) {
  const float dt = SL_curdeltatime;
  if (steerByKeys(self, dt)) self->manual = 1;
  if (self->manual) return;
  const std::vector<CXvec3> path = GLdemoNavPath();
  if (path.empty()) return;
  TXdemoPose pose = poseOf(self);
  int next = self->next;
  GLdemoPathAdvance(path, pose, next, kDemoCamSpeed * dt);
  self->next = next;
  setPose(self, pose);
}

}  // namespace

bool GLdemoFlythrough() { return GLoptionsGet("flythrough") == 1; }

bool GLdemoHasPlayerStart() {
  TXdemoPose pose;
  return playerStart(pose);
}

int GLdemoLevelId() {
  const int v = GLoptionsGet("load_level");
  return v == kOptionUndefined ? kDemoLevelId : v;
}

CXvec3 GLdemoFacing(const CXvec3& d) {
  const float h = std::sqrt(d.x * d.x + d.z * d.z);
  return {std::atan2(d.y, h) * kDegrees, std::atan2(-d.x, d.z) * kDegrees, 0};
}

void GLdemoPathAdvance(const std::vector<CXvec3>& path, TXdemoPose& pose, int& next, float distance) {
  const int n = int(path.size());
  if (n == 0) return;
  if (next < 0 || next >= n) next = 0;
  // Each lap passes every point once; a step longer than many laps is cut to the points it passes.
  for (int passed = 0; distance > 0 && passed <= n; ++passed) {
    const CXvec3 to = path[size_t(next)] - pose.position;
    const float left = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    if (left > distance) {
      pose.position = pose.position + to * (distance / left);
      pose.angles = GLdemoFacing(to);
      return;
    }
    pose.position = path[size_t(next)];
    distance -= left;
    next = (next + 1) % n;
    const CXvec3 ahead = path[size_t(next)] - pose.position;
    if (ahead.x != 0 || ahead.y != 0 || ahead.z != 0) pose.angles = GLdemoFacing(ahead);
  }
}

std::vector<CXvec3> GLdemoNavPath() {
  std::vector<CXvec3> out;
  if (!pLoaded || !pLoaded->level.valid()) return out;
  const auto points = pLoaded->level.navPoints();
  for (size_t i = 0; i < points.size(); ++i) {
    const TXlev1NavPoint p = points[i];
    out.push_back({p.pos[0], p.pos[1], p.pos[2]});
  }
  return out;
}

o_demo_pawn* GLdemoPawnCreate(const char* name, const CXvec3& at, uint32_t keys) {
  auto* p = SL_new<o_demo_pawn>(r_vector{at.x, at.y, at.z});
  if (!p) return nullptr;
  p->keys = keys;
  if (name && *name) p->nameId = GLslIdGetCRC32(GLslIdAdd(name));
  return p;
}

void GLdemoPawnWalkTo(o_demo_pawn* pawn, const CXvec3& to, float speed) {
  pawn->goal = to;
  pawn->speed = speed;
  pawn->hasGoal = 1;
}

const char* GLdemoPawnName(const o_demo_pawn* pawn) {
  const char* name = pawn->nameId ? GLslIdGetFromCRC32(pawn->nameId) : nullptr;
  return name ? name : "";
}

o_demo_pawn* GLdemoFirstPawn() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "demo_pawn")) return static_cast<o_demo_pawn*>(o);
  return nullptr;
}

void SLregisterDemo() {
  SLclass<o_demo_pawn, o_base>("demo_pawn", 3)
      .init<&fC_demo_pawn__666init>()
      .method<&fE_demo_pawn_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_demo_pawn_getname>(slot_base_getname)
      .method<&fC_demo_pawn_canNotUseEntity>(slot_base_canNotUseEntity)
      .state<nullptr, &s1_demo_pawn_start>("start")
      .slots(23)
      .add();
  SLclass<o_demo_cam, o_camera>("demo_cam", 5)
      .init<&fB_demo_cam__666init>()
      .state<nullptr, &s1_demo_cam_start>("start")
      .slots(5)
      .add();
}
