// `playerCamera` and `tracker_cam`.
#include "game/scripts/player/sl_player_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"

namespace {

// Degrees to radians, needed because the camera's angle words hold degrees while the sine and
// cosine calls take radians.
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
constexpr float kZoomTarget = 0.25f;
constexpr float kEyeDistance = 0.3f, kViewAcross = 0.13333f, kViewDown = 0.1f;

// A null result covers both an empty reference and an object of another class. Callers test for it
// before touching the record, so the cast is made after the class check alone.
o_player_beine* playerOf(o_playerCamera* self) {
  TXslObject* p = self->spieler.get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

// A missing level, or one that is not a `levelTest`, counts as not held, so the camera keeps
// moving there.
bool levelHeld(const o_player_beine* p) {
  const TXslObject* l = p->level.get();
  return l && GLslcppObjectIsA(l, "levelTest") && static_cast<const o_levelTest*>(l)->cameraHold;
}

// Runs the function in slot 1 of the `o_camera` class as a constructor. The cast has to match that
// function's real signature, taking the object alone. Both constructors here call it first and set
// their own view words afterwards.
void initCamera(o_camera* self) {
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_camera>)->slots[1].fn)(self);
}

// A random throw of up to `limit` degrees to either side or none.
float throwAngle(float limit) {
  // The draw 0, 1 or 2 becomes side 1, 0 or -1. With a limit of 5, a draw of 2 and then 400 gives
  // -1 * 5 * 0.4 = -2 degrees.
  const int side = 1 - fB_random(3);
  return float(side) * limit * float(fB_random(1001)) / 1000.0f;
}

// ------------------------------------------------------------------ playerCamera

void fB_playerCamera_cam(o_playerCamera* self) {
  o_player_beine* p = playerOf(self);
  if (!p) return;
  // Pitch and yaw are rebuilt from the player at each call, but the roll is only added to, because
  // the lean method keeps its running value in the same word. Assigning the roll here would wipe
  // out the lean.
  CXvec3& a = GLcameraAngles(self);
  a.x = p->blickwinkel + self->kick.x;
  // The camera's yaw runs against the player's: a player angle of 90 gives 270.
  a.y = 360 - p->angles.y + self->kick.y;
  a.z += self->kick.z;
  if (self->schuetteln != 0) {
    // The sign of the shake does not matter, and 30 allows up to 3 degrees on pitch and yaw. The
    // roll is left out of the shake.
    const float limit = std::fabs(float(self->schuetteln)) / 10.0f;
    a.x += throwAngle(limit);
    a.y += throwAngle(limit);
    self->schuetteln = 0;
  }
  // Negative y is up: the standing eye offset of -1.6 lies higher than the ducked one of -0.8, so
  // adding it lifts the view above the player's position.
  GLcameraPosition(self) = {p->position.x, p->position.y + p->augen.y, p->position.z};
}

// Brings the field-of-view factor back to 1 from either side at 5 a second, without passing it.
// After a full zoom it climbs from 0.25 to 1 in 0.15 s.
void fB_playerCamera_egoCam(o_playerCamera* self) {
  SL_call(self, slot_playerCamera_cam);
  float& fov = self->w16.z;
  const float step = 5 * SL_curdeltatime;
  fov = fov < 1 ? std::min(fov + step, 1.0f) : std::max(fov - step, 1.0f);
}

// The player's screen overlay's green filter on or off.
void greenFilter(o_playerCamera* self, int on) {
  const o_player_beine* p = playerOf(self);
  TXslObject* screen = p ? p->screen.get() : nullptr;
  if (screen && GLslcppObjectIsA(screen, "screen_quelm")) SL_call(screen, slot_screen_quelm_gruenfilterEinAus, on);
}

// The held weapon plays its zoom-out sample.
void zoomOutSample(o_playerCamera* self) {
  const o_player_beine* p = playerOf(self);
  TXslObject* w = p ? p->waffe.get() : nullptr;
  if (w && GLslcppObjectIsA(w, "quelmWeapon")) SL_call(w, slot_quelmWeapon_aus_zoom_sample_spielen);
}

void fB_playerCamera_zoomCam(o_playerCamera* self) {
  // `camera_funktionen` comes here only while the zoom is above 0, so this step carries a zoom on
  // but does not start one. At 4 a second the target of 0.25 is reached within about 0.06 s.
  self->zoom = std::min(self->zoom + 4 * SL_curdeltatime, kZoomTarget);
  self->w16.z = self->zoom;
  // An end time of 0 lets the zoom run without limit. Clearing the zoom here keeps the filter from
  // being switched on again below and makes the next frame take `egoCam`, which widens the view
  // from the factor just stored.
  if (self->zoom_ende != 0 && GLfuncLevelTime() > self->zoom_ende) {
    greenFilter(self, 0);
    zoomOutSample(self);
    self->zoom = 0;
    self->zoom_ende = 0;
  }
  // The eye-distance word stays: it spans the view of what stands before the camera (the HUD, the held weapon,
  // the cross-hair), which the zoom leaves as it is; the field-of-view factor narrows the view of the level.
  if (self->zoom > 0) greenFilter(self, 1);
  SL_call(self, slot_playerCamera_cam);
}

void fB_playerCamera_hitAngleVerringern(o_playerCamera* self) {
  const float dt = SL_curdeltatime;
  self->kick = {GLcameraKickDecay(self->kick.x, dt), GLcameraKickDecay(self->kick.y, dt),
                GLcameraKickDecay(self->kick.z, dt)};
}

// The view is built before the kick decays, so a fresh hit shows at full strength for one frame.
void fB_playerCamera_camera_funktionen(o_playerCamera* self) {
  SL_call(self, self->zoom > 0 ? slot_playerCamera_zoomCam : slot_playerCamera_egoCam);
  SL_call(self, slot_playerCamera_hitAngleVerringern);
}

void fC_playerCamera_neigungsBewegungUmZAchseAusfuehren(o_playerCamera* self, float sideways) {
  o_player_beine* p = playerOf(self);
  float limit = self->neigung_max;
  // The full lean needs a water depth of at least 1.8. In shallower water or on land the limit of
  // 3 degrees becomes 1.5; without a player the full limit stays.
  if (p && p->wassertiefe < 1.8f) limit /= 2;
  float& roll = GLcameraAngles(self).z;
  roll = GLcameraLeanStep(roll, sideways, limit, self->neigung_speed, SL_curdeltatime);
}

// The tracker reference itself is the switch's state: with a tracker the call removes it and
// returns to the player's own view, without one it creates it. `kPlayerOwnView` has to change
// along with it.
void fB_playerCamera_switchCamMode(o_playerCamera* self) {
  o_player_beine* p = playerOf(self);
  if (!p) return;
  if (TXslObject* t = self->tracker.get()) {
    SL_die(t);
    self->tracker = nullptr;
    p->flags |= kPlayerOwnView;
    return;
  }
  self->tracker = GLtrackerCamCreate(p, kTrackerDistance, kTrackerNear, kTrackerFar);
  p->flags &= ~kPlayerOwnView;
}

// A new hit replaces what is left of the last kick instead of adding to it. An amount of 25 allows
// up to 2.5 degrees on each axis, drawn separately.
void fC_playerCamera_gotHit(o_playerCamera* self, int amount) {
  const float limit = float(amount) * 0.1f;
  self->kick = {throwAngle(limit), throwAngle(limit), throwAngle(limit)};
}

o_playerCamera* fB_playerCamera__666init(o_playerCamera* self, TXslObject* player) {
  initCamera(self);
  self->w16 = {1, 1, 1};
  self->w19 = kViewAcross;
  self->w20 = kViewDown;
  self->w21 = kEyeDistance;
  self->w22 = kPlayerCameraFar;
  self->spieler = player;
  self->an = 1;
  self->neigung_max = 3.0f;
  self->neigung_speed = 15.0f;
  if (o_player_beine* p = playerOf(self)) {
    // The call at the end sets pitch, yaw and position anew but only adds to the roll, so the roll
    // taken from the player here is the one that lasts.
    GLcameraAngles(self) = p->angles;
    GLcameraPosition(self) = {p->position.x, p->position.y + p->augen.y, p->position.z};
  }
  // Needs `spieler` to be set already, and gives the camera a complete view before its state first
  // runs.
  SL_call(self, slot_playerCamera_camera_funktionen);
  return self;
}

void s1_playerCamera_start(o_playerCamera* self) {
  o_player_beine* p = playerOf(self);
  if (!p) {
    SL_die(self);
    return;
  }
  // While the level holds the camera, the view stays as it was, and neither the kick nor the zoom
  // moves on.
  if (levelHeld(p)) return;
  SL_call(self, slot_playerCamera_camera_funktionen);
}

// ------------------------------------------------------------------ tracker_cam

int fA_tracker_cam_checkForTarget(o_tracker_cam* self) {
  if (self->ziel.get()) return 1;
  SL_die(self);
  return 0;
}

void fB_tracker_cam_performTracking(o_tracker_cam* self) {
  TXslObject* t = self->ziel.get();
  if (!t || !GLslcppObjectIsA(t, "base")) return;
  const auto* target = static_cast<const o_base*>(t);
  // The camera circles the middle of the target's box, not its position.
  const CXvec3 pivot = (target->entry.min + target->entry.max) * 0.5f;
  CXvec3& a = GLcameraAngles(self);
  a.y = -target->angles.y;
  // The pitch is not changed here, so it stays at the 20 degrees from the constructor. At distance
  // 5 the offset is then about 4.7 behind the target and 1.7 above it.
  const float p = a.x * kRadians, y = a.y * kRadians;
  // Behind the view direction: minus the direction a camera with these angles looks along.
  const CXvec3 ahead{-std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
  const CXvec3 offset = ahead * -self->sollAbstand;
  float freeDistance = self->sollAbstand;
  if (pLoaded && pLoaded->level.valid()) {
    // The result is used as the free part of the line from pivot to camera: 0.4 of a wanted
    // distance of 5 leaves 2. Without a loaded level the whole distance counts as free.
    const float f = GLlev1CDlineThroughLevel(*pLoaded, pivot, offset, 0, nullptr, nullptr, nullptr);
    freeDistance = std::max(0.0f, f * self->sollAbstand);
  }
  self->abstand = GLtrackerDistanceStep(self->abstand, freeDistance, SL_curdeltatime);
  // Scales the offset to the current distance. A wanted distance of 0 puts the camera on the pivot
  // instead of dividing by zero.
  const float share = self->sollAbstand > 0 ? self->abstand / self->sollAbstand : 0;
  GLcameraPosition(self) = pivot + offset * share;
}

o_tracker_cam* fE_tracker_cam__666init(o_tracker_cam* self, TXslObject* target, float distance, float nearPlane,
                                       float farPlane) {
  initCamera(self);
  GLcameraAngles(self).x = 20;
  self->ziel = target;
  // The camera starts at the target's middle and draws back at 2 a second, so a free distance of 5
  // takes 2.5 s.
  self->abstand = 0;
  self->sollAbstand = distance;
  self->w21 = nearPlane;
  self->w22 = farPlane;
  return self;
}

void s1_tracker_cam_start(o_tracker_cam* self) {
  if (SL_call(self, slot_tracker_cam_checkForTarget)) SL_call(self, slot_tracker_cam_performTracking);
}

}  // namespace

// These accessors reach into the camera record by word number, angles in words 7 to 9 and position
// in 10 to 12. A change to the layout of `o_camera` has to be followed here.
CXvec3& GLcameraAngles(o_camera* c) { return *reinterpret_cast<CXvec3*>(reinterpret_cast<float*>(c) + 7); }
CXvec3& GLcameraPosition(o_camera* c) { return *reinterpret_cast<CXvec3*>(reinterpret_cast<float*>(c) + 10); }

// With limit 3, speed 15 and a frame of 0.1 s, strafing takes the roll from 0 to -1.5. While
// strafing continues, a roll beyond a limit that has just been halved jumps to the new limit at
// once.
float GLcameraLeanStep(float roll, float sideways, float limit, float speed, float dt) {
  if (sideways > 0) return std::max(roll - speed * dt, -limit);
  if (sideways < 0) return std::min(roll + speed * dt, limit);
  const float back = speed / 2 * dt;
  return roll > 0 ? std::max(roll - back, 0.0f) : std::min(roll + back, 0.0f);
}

float GLcameraKickDecay(float kick, float dt) {
  // The fixed 90 brings even a small kick to 0 in finite time, while the kick's own size makes
  // large ones fall faster. A kick of 2 over 0.01 s loses 0.92 and leaves 1.08.
  const float step = (std::fabs(kick) + 90) * dt;
  return kick > 0 ? std::max(kick - step, 0.0f) : std::min(kick + step, 0.0f);
}

float GLtrackerDistanceStep(float distance, float freeDistance, float dt) {
  // Closing in at once keeps the camera from staying behind a wall. From 5 with 2 free it goes to
  // 2, then with 5 free again to 2.2 after 0.1 s.
  if (freeDistance < distance) return freeDistance;
  return std::min(distance + 2 * dt, freeDistance);
}

o_tracker_cam* GLtrackerCamCreate(TXslObject* target, float distance, float nearPlane, float farPlane) {
  return SL_new<o_tracker_cam>(target, distance, nearPlane, farPlane);
}

void SLregisterPlayerCameras() {
  // One test stands for both classes, since they are registered together; a repeated call does
  // nothing.
  if (GLslcppClassFind(GLcrc32("playerCamera"))) return;
  SLclass<o_playerCamera, o_camera>("playerCamera", 3)
      .init<&fB_playerCamera__666init>()
      .method<&fB_playerCamera_camera_funktionen>(slot_playerCamera_camera_funktionen)
      .method<&fB_playerCamera_cam>(slot_playerCamera_cam)
      .method<&fB_playerCamera_egoCam>(slot_playerCamera_egoCam)
      .method<&fB_playerCamera_zoomCam>(slot_playerCamera_zoomCam)
      .method<&fC_playerCamera_neigungsBewegungUmZAchseAusfuehren>(slot_playerCamera_neigungsBewegungUmZAchseAusfuehren)
      .method<&fB_playerCamera_switchCamMode>(slot_playerCamera_switchCamMode)
      .method<&fC_playerCamera_gotHit>(slot_playerCamera_gotHit)
      .method<&fB_playerCamera_hitAngleVerringern>(slot_playerCamera_hitAngleVerringern)
      .state<nullptr, &s1_playerCamera_start>("start")
      .fields(&o_playerCamera::spieler, &o_playerCamera::tracker)
      .slots(kPlayerCameraSlots)
      .add();
  SLclass<o_tracker_cam, o_camera>("tracker_cam", 3)
      .init<&fE_tracker_cam__666init>()
      .method<&fA_tracker_cam_checkForTarget>(slot_tracker_cam_checkForTarget)
      .method<&fB_tracker_cam_performTracking>(slot_tracker_cam_performTracking)
      .state<nullptr, &s1_tracker_cam_start>("start")
      .fields(&o_tracker_cam::ziel)
      .slots(kTrackerCamSlots)
      .add();
}

CXvec3 GLcameraFixedToView(const o_camera* c, const CXvec3& p) {
  // One word that is not above 0 makes all three fall back to the resting values, which also keeps
  // the divisions below from dividing by zero.
  const bool usable = c && c->w19 > 0 && c->w20 > 0 && c->w21 > 0;
  const float across = usable ? c->w19 : kViewAcross, down = usable ? c->w20 : kViewDown;
  const float eye = usable ? c->w21 : kEyeDistance;
  const float factor = usable && c->w16.z > 0 ? c->w16.z : 1.0f;
  // At rest x grows by 2 * 0.3 / 0.13333 = 4.5 and y by 0.6 / 0.1 = 6. A zoom factor of 0.25 cuts
  // these to 1.125 and 1.5.
  return {p.x * 2 * eye * factor / across, p.y * 2 * eye * factor / down, p.z};
}
