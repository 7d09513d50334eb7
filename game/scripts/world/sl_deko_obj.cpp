// Decoration: settles for 5 s, then stands still unless pushed this frame; pushes come from bodies at its height;
// damage counts down its hit points to its dematerialising death.
#include "game/scripts/world/sl_deko_obj.h"

#include <cmath>
#include <cstring>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_quelm_shot.h"

namespace {

constexpr float kSettleSeconds = 5.0f;
constexpr float kPushHeight = 0.2f;
constexpr float kPushShare = 1.0f / 3;
constexpr float kDegrees = 3.14159265358979f / 180;
constexpr float kFrame = 1.0f / 30;      // "position" counts frames of the model's animation
constexpr uint32_t kStandsStill = 0x42;  // the motion pass leaves it where it is

float& animTime(o_deko_obj* self) { return reinterpret_cast<float*>(self)[18]; }
float& animStart(o_deko_obj* self) { return reinterpret_cast<float*>(self)[19]; }
float& animEnd(o_deko_obj* self) { return reinterpret_cast<float*>(self)[20]; }

// Half the model's box in each direction, centred in x and z, resting on the model's bottom (y grows downwards).
void collideWithHalfBox(o_deko_obj* self) {
  TXobjlistEntry& box = self->entry;
  const CXvec3 size = box.max - box.min;
  const CXvec3 centre = (box.min + box.max) * 0.5f;
  box.min = {centre.x - size.x / 4, box.max.y - size.y / 2, centre.z - size.z / 4};
  box.max = {centre.x + size.x / 4, box.max.y, centre.z + size.z / 4};
}

o_deko_obj* fG_deko_obj__666init(o_deko_obj* self, int model, r_vector& origin, r_vector& angles, float position,
                                 int movable) {
  GLbaseInit(self, model, origin, 0);
  collideWithHalfBox(self);
  self->angles = {angles.x, angles.y, angles.z};
  self->scale = {1, 1, 1};
  self->phase = position * kFrame;
  // Still at that frame until the level says it moves (GLdekoAnimate).
  animTime(self) = animStart(self) = animEnd(self) = self->phase;
  self->schiebbar = movable ? 1 : 0;
  self->lebenspunkte = kDekoIndestructible;
  SL_stateset(self, GLcrc32("fallen"));
  return self;
}

void s1_deko_obj_fallen(o_deko_obj* self) {
  if (self->stateTime >= kSettleSeconds) SL_stateset(self, kSlStartCrc);
}

void s1_deko_obj_start(o_deko_obj* self) {
  if (!self->schiebbar) self->flags |= kStandsStill;
  if (self->geschoben) {
    self->geschoben = 0;
    return;
  }
  GLdekoSetVelocity(self, {0, 0, 0});
}

bool pushes(TXslObject* other) {
  return GLslcppObjectIsA(other, "player") || GLslcppObjectIsA(other, "deko_obj") ||
         GLslcppObjectClass(other)->id == kDekoPusherClass;
}

void fC_deko_obj_touchedObject(o_deko_obj* self, TXslObject* other) {
  if (!self->schiebbar || !other || !GLslcppObjectIsA(other, "base") || !pushes(other)) return;
  const auto* body = static_cast<const o_base*>(other);
  if (std::fabs(body->position.y - self->position.y) > kPushHeight) return;
  const CXvec3 v = GLdekoVelocity(body);
  // Into the decoration's own frame: the motion pass moves it along its yaw.
  const float a = -self->angles.y * kDegrees;
  const float c = std::cos(a), s = std::sin(a);
  GLdekoSetVelocity(self, {(v.x * c - v.z * s) * kPushShare, 0, (v.x * s + v.z * c) * kPushShare});
  self->geschoben = 1;
}

void fE_deko_obj_inflictDamage(o_deko_obj* self, TXslObject*, float amount, int) {
  if (self->lebenspunkte == kDekoIndestructible) return;
  self->lebenspunkte -= int(amount);
  if (self->lebenspunkte < 0) SL_stateset(self, GLcrc32("death"));
}

void fC_deko_obj_touchedShot(o_deko_obj* self, TXslObject* shot) {
  if (!shot || !GLslcppObjectIsA(shot, "quelm_shot")) return;
  fE_deko_obj_inflictDamage(self, shot, static_cast<o_quelm_shot*>(shot)->damage, -1);
}

void s1_deko_obj_death(o_deko_obj* self) {
  self->model = kDekoDeathModel;
  SL_call(self, slot_base_getobj3, int(GLcrc32("dematerializeObj")));
  SL_die(self);
  SL_exit();
}

}  // namespace

void GLdekoAnimate(o_deko_obj* self, int active) {
  self->animiert = active ? 1 : 0;
  if (!self->animiert) return;
  // The motion pass runs the time a frame each 1/30 s, from the start frame round frames 1 to 30.
  animStart(self) = kFrame;
  animEnd(self) = 1.0f;
  animTime(self) = self->phase;
}

CXvec3 GLdekoVelocity(const o_base* body) {
  float v[3];
  std::memcpy(v, body->w42, sizeof v);
  return {v[0], v[1], v[2]};
}
void GLdekoSetVelocity(o_base* body, const CXvec3& v) {
  const float w[3] = {v.x, v.y, v.z};
  std::memcpy(body->w42, w, sizeof w);
}

void SLregisterDecoration() {
  // Its grid box is half its model's: a move must not place it from the model's box.
  GLphysicsOwnExtent(GLcrc32("deko_obj"));
  SLclass<o_deko_obj, o_base>("deko_obj", 3)
      .init<&fG_deko_obj__666init>()
      .method<&fC_deko_obj_touchedObject>(slot_base_touchedObject)
      .method<&fC_deko_obj_touchedShot>(slot_base_touchedShot)
      .method<&fE_deko_obj_inflictDamage>(slot_base_inflictDamage)
      .state<nullptr, &s1_deko_obj_fallen>("fallen")
      .state<nullptr, &s1_deko_obj_start>("start")
      .state<nullptr, &s1_deko_obj_death>("death")
      .add();
}
