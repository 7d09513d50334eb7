// The first-person camera that follows the player's eye (lean into strafing, hit kick, shake, zoom) and the
// tracker camera that follows an object from behind (the death view, the camera key, the drone camera).
#pragma once

#include "game/scripts/root/sl_root.h"

struct o_playerCamera : o_camera {
  SLref<> spieler;  // the player followed
  CXvec3 kick;      // hit kick added to pitch, yaw and roll (degrees)
  int32_t an;       // 1 from creation
  SLref<> tracker;  // the tracker camera while the camera key has it on
  float zoom;       // 0 none, approaches 0.25 while zooming
  float neigung_max;
  float neigung_speed;
  float zoom_ende;     // level time the zoom ends, 0 none
  int32_t schuetteln;  // shake: the next view is thrown by up to a tenth of it in degrees, then it is cleared
};
static_assert(sizeof(o_playerCamera) == 34 * 4 && offsetof(o_playerCamera, spieler) == 23 * 4 &&
              offsetof(o_playerCamera, zoom_ende) == 32 * 4 && offsetof(o_playerCamera, schuetteln) == 33 * 4);

inline constexpr SLslot<void()> slot_playerCamera_camera_funktionen{5};
inline constexpr SLslot<void()> slot_playerCamera_cam{6};
inline constexpr SLslot<void()> slot_playerCamera_egoCam{7};
inline constexpr SLslot<void()> slot_playerCamera_zoomCam{8};
inline constexpr SLslot<void(float)> slot_playerCamera_neigungsBewegungUmZAchseAusfuehren{9};
inline constexpr SLslot<void()> slot_playerCamera_switchCamMode{10};
inline constexpr SLslot<void(int)> slot_playerCamera_gotHit{11};
inline constexpr SLslot<void()> slot_playerCamera_hitAngleVerringern{12};
inline constexpr int kPlayerCameraSlots = 13;

struct o_tracker_cam : o_camera {
  SLref<> ziel;       // the object followed
  float abstand;      // current distance
  float sollAbstand;  // wanted distance
};
static_assert(sizeof(o_tracker_cam) == 26 * 4 && offsetof(o_tracker_cam, ziel) == 23 * 4);

inline constexpr SLslot<int()> slot_tracker_cam_checkForTarget{5};
inline constexpr SLslot<void()> slot_tracker_cam_performTracking{6};
inline constexpr int kTrackerCamSlots = 7;

// The first-person view's far plane.
inline constexpr float kPlayerCameraFar = 500.0f;
// The death view's and the camera key's distance, near and far plane. The view from behind reaches as far as the
// first-person one: a far plane of 40 cut it to a circle of 40 units, and a hall wider than that lost its walls.
inline constexpr float kTrackerDistance = 5.0f;
inline constexpr float kTrackerNear = 1.0f;
inline constexpr float kTrackerFar = kPlayerCameraFar;

// The camera's angle words (pitch, yaw, roll) and position words.
CXvec3& GLcameraAngles(o_camera* c);
CXvec3& GLcameraPosition(o_camera* c);

// A point before the camera, as the camera-relative view draws it, turned into the point of the camera's own view
// at the same depth that shows at the same place on the screen (the two views differ in their spans and the zoom
// narrows only the camera's own). Without a camera or usable view words, those of a player's camera at rest.
CXvec3 GLcameraFixedToView(const o_camera* c, const CXvec3& p);

// The lean one frame further: toward -limit for s > 0, +limit for s < 0 at `speed` degrees a second, back to 0 at
// half that for s = 0; never past the limit.
float GLcameraLeanStep(float roll, float sideways, float limit, float speed, float dt);
// A kick angle one frame closer to 0: by (|k| + 90) x dt, not past 0.
float GLcameraKickDecay(float kick, float dt);
// The tracker's distance one frame on: grows by 2 a second up to the free distance, drops to a shorter one at once.
float GLtrackerDistanceStep(float distance, float freeDistance, float dt);

// A tracker camera behind `target` at `distance`, with those near and far planes.
o_tracker_cam* GLtrackerCamCreate(TXslObject* target, float distance, float nearPlane, float farPlane);

void SLregisterPlayerCameras();
