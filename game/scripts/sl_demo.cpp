// The demo level object and the flying camera.
#include "game/scripts/sl_demo.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/xcrc32.h"
#include "core/xoptions.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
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
void playFirstSequence(o_base* b) {
  unsigned kind = 0, cls = 0;
  if (!GLbitGetType(uint32_t(b->model), 0, &kind, &cls) || kind != kSpr3Kind || cls != kSpr3Class) return;
  const CXspr3View v = GLspr3GetSpr3(uint32_t(b->model));
  uint32_t count = 0, offset = 0;
  if (!v.valid() || !v.table(0, count, offset) || count == 0) return;
  const TXspr3Sequence s = v.sequence(offset, 0);
  float* w = reinterpret_cast<float*>(b);
  w[18] = s.start, w[19] = s.start, w[20] = s.end;
}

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

void fD_demo_level_createEntity(o_demo_level* self, uint32_t classKey, int entity) {
  const char* model = GLslEntityProperty(entity, GLcrc32("model"));
  if (!model) {
    // Geometry of its own (a door, a lift): an entity object links it, or the level never draws it. The sky's
    // block is drawn around the eye by the level itself.
    if (pLoaded && pLoaded->entities.record(entity).geometry != 0 && classKey != GLcrc32("sky"))
      SL_new<o_entity>(entity);
    return;
  }
  r_vector origin{0, 0, 0}, angles{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), origin);
  const char* text = GLslEntityProperty(entity, GLcrc32("angles"));
  if (text) {
    // Three angles in degrees, as written: about x, y and z.
    char* end = nullptr;
    angles.x = std::strtof(text, &end);
    angles.y = std::strtof(end, &end);
    angles.z = std::strtof(end, &end);
  }
  o_base* b = SL_new<o_base>(int(std::strtoul(model, nullptr, 0)), origin, 0);
  b->angles = {angles.x, angles.y, angles.z};
  b->flags |= kDemoNoMoves;
  playFirstSequence(b);
  (void)self;
}

o_demo_level* fB_demo_level__666init(o_demo_level* self) { return self; }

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

// Arrow keys: left and right turn, up and down move along the view; true when any is held.
bool steerByKeys(o_demo_cam* self, float dt) {
  const bool up = fB_keydown(kKeyUp), down = fB_keydown(kKeyDown), left = fB_keydown(kKeyLeft),
             right = fB_keydown(kKeyRight);
  if (!(up || down || left || right)) return false;
  TXdemoPose pose = poseOf(self);
  pose.angles.y += (float(left) - float(right)) * kDemoCamTurnRate * dt;
  pose.position = pose.position + forwardOf(pose.angles) * ((float(up) - float(down)) * kDemoCamSpeed * dt);
  setPose(self, pose);
  return true;
}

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

void SLregisterDemo() {
  SLclass<o_demo_level, o_level>("demo_level", 1)
      .init<&fB_demo_level__666init>()
      .method<&fD_demo_level_createEntity>(slot_level_createEntity)
      .slots(11)
      .add();
  SLclass<o_demo_cam, o_camera>("demo_cam", 5)
      .init<&fB_demo_cam__666init>()
      .state<nullptr, &s1_demo_cam_start>("start")
      .slots(5)
      .add();
}

o_demo_level* GLdemoStart() {
  // Without the level's data (a bare data folder) the world runs on without a level.
  const int id = GLdemoLevelId();
  unsigned kind = 0, cls = 0;
  if (!GLbitGetType(uint32_t(id), 0, &kind, &cls)) {
    D_safelog("demo: level #%08x not found\n", unsigned(id));
    return nullptr;
  }
  o_demo_level* level = SL_new<o_demo_level>();
  SL_call(level, slot_level_load, uint32_t(id), id + 256);
  SL_new<o_demo_cam>();
  return level;
}
