// The reprogramming ray, the gun light, the drone camera, the beam position and the drone exit.
#include "game/scripts/drone/sl_drohne_effekte.h"

#include <bit>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne_intern.h"
#include "model/xlight.h"
#include "natives/xsl_natives.h"

namespace {

using droneintern::ended;

// ---------------------------------------------------------------- the reprogramming ray

constexpr uint32_t kRayFlags = 0x48;

o_drohne_umprogrammieren* fD_drohne_umprogrammieren__666init(o_drohne_umprogrammieren* self, r_vector& position,
                                                             r_vector& angles) {
  fE_baseanim__666init(self, kDroneRayModel, position, 0);
  self->angles = droneintern::cv(angles);
  self->flags = (self->flags | kRayFlags) & ~kBaseSequenceEnded;
  return self;
}

// Starts sequence n and enters the state that waits for its end. The ended bit is cleared first,
// because a bit left over from the previous sequence would make the next state move on at once.
// enter() ends the current step, so nothing after a call to playRay runs.
void playRay(o_drohne_umprogrammieren* self, int n, const char* next) {
  self->flags &= ~kBaseSequenceEnded;
  SL_call(self, slot_baseanim_setAnimSeq, kDroneRaySequences[n]);
  droneintern::enter(self, next);
}
// Each state waits for the sequence its predecessor started: sequence 0 plays during strahlung, 1
// during strahlend and 2 during death, after which the ray removes itself.
void s1_drohne_umprogrammieren_start(o_drohne_umprogrammieren* self) { playRay(self, 0, "strahlung"); }
void s1_drohne_umprogrammieren_strahlung(o_drohne_umprogrammieren* self) {
  if (ended(self)) playRay(self, 1, "strahlend");
}
void s1_drohne_umprogrammieren_strahlend(o_drohne_umprogrammieren* self) {
  if (ended(self)) playRay(self, 2, "death");
}
void s1_drohne_umprogrammieren_death(o_drohne_umprogrammieren* self) {
  if (ended(self)) SL_die(self);
}

// ---------------------------------------------------------------- the gun light

constexpr uint32_t kGunLightKind = 0x20000004;
constexpr float kGunLightRange = 200;

// Views the light's memory from its 14th 32-bit word (byte 56) as the light source. The layout of
// o_light must keep a TXlightSource at that place.
TXlightSource& lightSource(o_light* self) {
  return *reinterpret_cast<TXlightSource*>(reinterpret_cast<int32_t*>(self) + 14);
}

// The position is stored twice: bit for bit in the script words w7, and as floats in the light
// source.
o_drohne_shot_light* fC_drohne_shot_light__666init(o_drohne_shot_light* self, r_vector& position, TXslObject* owner) {
  self->w7[0] = std::bit_cast<int32_t>(position.x);
  self->w7[1] = std::bit_cast<int32_t>(position.y);
  self->w7[2] = std::bit_cast<int32_t>(position.z);
  self->ref = owner;
  TXlightSource& s = lightSource(self);
  s.position = droneintern::cv(position);
  s.type = kGunLightKind;
  const CXvec3 c = GLdroneLightColour(droneintern::random01(), droneintern::random01(), droneintern::random01());
  s.ambient = s.diffuse = s.specular = TXcolor{c.x, c.y, c.z};
  s.attenuation[0] = 0.8f;
  s.attenuation[1] = 0.4f;
  s.range = kGunLightRange;
  return self;
}

// As gunLight creates no light while one exists, this lifetime also sets how soon another flash
// can appear.
void s1_drohne_shot_light_start(o_drohne_shot_light* self) {
  if (self->stateTime > kDroneLightLife) SL_die(self);
}

// ---------------------------------------------------------------- the drone camera

o_drohne_cam* fB_drohne_cam__666init(o_drohne_cam* self, TXslObject* drone) {
  // The tracker camera's construction, at the drone's distance and planes, looking down more steeply.
  const TXslClass* tracker = GLslcppClass(GLslcppClassFind(GLcrc32("tracker_cam")));
  using Init = TXslObject* (*)(TXslObject*, TXslObject*, float, float, float);
  // Slot 1 of the tracker class is called as its constructor through a plain function pointer, so
  // Init must match that constructor's parameters. The class must already be registered, which
  // SLregisterDroneEffects sees to.
  reinterpret_cast<Init>(tracker->slots[1].fn)(self, drone, kDroneCamDistance, kDroneCamNear, kDroneCamFar);
  // Written after the tracker's construction, so that this pitch is the one that remains.
  GLcameraAngles(self).x = kDroneCamPitch;
  return self;
}

void s1_drohne_cam_start(o_drohne_cam* self) {
  // The camera lasts as long as its target. SL_exit ends the step, so the tracking below is not
  // reached without one.
  if (!self->ziel.get()) {
    SL_die(self);
    SL_exit();
  }
  if (SL_call(self, slot_tracker_cam_checkForTarget)) SL_call(self, slot_tracker_cam_performTracking);
}

// ---------------------------------------------------------------- level entities

o_func_beam_pos_drohne* fC_func_beam_pos_drohne__666init(o_func_beam_pos_drohne* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  r_vector at{0, 0, 0};
  fD_lev1entityvector(self->index, kDroneBeamPosProperty, at);
  // The place is read from the level once, at construction; later queries use this copy.
  self->position = droneintern::cv(at);
  return self;
}

// Smaller y is higher, so the lift is subtracted: a stored y of 2 is handed out as 1.75. The
// stored position stays as it is, so repeated queries agree.
void fC_func_beam_pos_drohne_get_position(o_func_beam_pos_drohne* self, r_vector& out) {
  out = {self->position.x, self->position.y - kDroneBeamPosLift, self->position.z};
}

void fD_func_exit_drohne_doTrigger(o_func_exit_drohne* self, TXslObject* activator, int mode) {
  // Modes 0 to 3 end here whoever the activator is: a drone is removed, anything else is ignored.
  // Other modes get the usual global_entity handling.
  if (mode >= 0 && mode <= 3) {
    if (activator && GLslcppObjectIsA(activator, "drohne")) SL_die(activator);
    return;
  }
  fD_global_entity_doTrigger(self, activator, mode);
}

}  // namespace

// Draws of 0, 0.5 and 1 give channels of 0.6, 0.5 and 0.4. The channels vary independently, so the
// light is a slightly tinted grey.
CXvec3 GLdroneLightColour(float u0, float u1, float u2) {
  return {0.6f - 0.2f * u0, 0.6f - 0.2f * u1, 0.6f - 0.2f * u2};
}

void SLregisterDroneEffects() {
  // The first class stands for the whole group, so a second call does nothing. The base classes
  // tracker_cam and global_entity are registered first if they are absent, since the classes below
  // derive from them.
  if (GLslcppClassFind(GLcrc32("drohne_umprogrammieren"))) return;
  if (!GLslcppClassFind(GLcrc32("tracker_cam"))) SLregisterPlayerCameras();
  if (!GLslcppClassFind(GLcrc32("global_entity"))) SLregisterGlobalEntity();
  SLclass<o_drohne_umprogrammieren, o_baseanim>("drohne_umprogrammieren", 3)
      .init<&fD_drohne_umprogrammieren__666init>()
      .state<nullptr, &s1_drohne_umprogrammieren_start>("start")
      .state<nullptr, &s1_drohne_umprogrammieren_strahlung>("strahlung")
      .state<nullptr, &s1_drohne_umprogrammieren_strahlend>("strahlend")
      .state<nullptr, &s1_drohne_umprogrammieren_death>("death")
      .add();
  SLclass<o_drohne_shot_light, o_light>("drohne_shot_light", 1)
      .init<&fC_drohne_shot_light__666init>()
      .state<nullptr, &s1_drohne_shot_light_start>("start")
      .add();
  SLclass<o_drohne_cam, o_tracker_cam>("drohne_cam", 3)
      .init<&fB_drohne_cam__666init>()
      .state<nullptr, &s1_drohne_cam_start>("start")
      .add();
  // One slot more than global_entity has, for the position query that sits directly behind the
  // inherited ones.
  SLclass<o_func_beam_pos_drohne, o_global_entity>("func_beam_pos_drohne", 1)
      .init<&fC_func_beam_pos_drohne__666init>()
      .method<&fC_func_beam_pos_drohne_get_position>(slot_func_beam_pos_drohne_get_position)
      .slots(kGlobalEntitySlots + 1)
      .add();
  SLclass<o_func_exit_drohne, o_global_entity>("func_exit_drohne", 1)
      .method<&fD_func_exit_drohne_doTrigger>(slot_baseentity_doTrigger)
      .slots(kGlobalEntitySlots)
      .add();
}
