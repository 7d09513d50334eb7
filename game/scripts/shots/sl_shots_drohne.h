// The drone's shots: the body's two lasers and photon shot, the head's laser, the lightning bolt stretched between
// the drone and its target, and the launcher's two rockets in the drone's hands. The drone decides when and where
// to fire; these classes fly, trail and strike.
#pragma once

#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/shots/sl_quelm_shot.h"

struct o_drohne_shot_ul_laser : o_quelm_shot {
  float lifetime;  // seconds left in flight
};
struct o_drohne_shot_ur_photonen : o_quelm_shot {
  float lifetime;
};
struct o_drohne_shot_or_laser : o_quelm_shot {
  float lifetime;
};
struct o_drohne_shot_um_blitz : o_quelm_shot {
  int32_t w36, w37;  // kept for the layout; the bolt never touches them
  float boltLength;  // what the drone stretches the model's z scale to: twice the distance between the ends
};
struct o_drohne_moerser_rakete : o_moerser_rakete {};
struct o_drohne_moerser_lenkrakete : o_moerser_lenkrakete {};
static_assert(sizeof(o_drohne_shot_ul_laser) == 37 * 4 && offsetof(o_drohne_shot_ul_laser, lifetime) == 36 * 4);
static_assert(sizeof(o_drohne_shot_ur_photonen) == 37 * 4 && sizeof(o_drohne_shot_or_laser) == 37 * 4);
static_assert(sizeof(o_drohne_shot_um_blitz) == 39 * 4 && offsetof(o_drohne_shot_um_blitz, boltLength) == 38 * 4);
static_assert(sizeof(o_drohne_moerser_rakete) == 46 * 4 && sizeof(o_drohne_moerser_lenkrakete) == 59 * 4);

inline constexpr SLslot<void()> slot_drohne_shot_mache_aufprall{16};

inline constexpr int kDroneLaserModel = int(0xA000FC22u);
inline constexpr int kDronePhotonModel = int(0xA000FC1Fu);
inline constexpr int kDroneBoltModel = int(0xA000FC1Au);
inline constexpr float kDroneHeadLaserLife = 4.0f;  // the head laser's lifetime, whatever it is fired with
inline constexpr uint32_t kDroneLaserDecal = 0x100A0300;
inline constexpr uint32_t kDronePhotonHitSprite = 0xA000E021;
inline constexpr uint32_t kDroneBoltHitSprite = 0xA000E01C;

// (position, angles, direction, owner, damage, speed, lifetime) for the three flying shots.
o_drohne_shot_ul_laser* fH_drohne_shot_ul_laser__666init(o_drohne_shot_ul_laser* self, r_vector& position,
                                                         r_vector& angles, r_vector& direction, TXslObject* owner,
                                                         float damage, float speed, float lifetime);
o_drohne_shot_um_blitz* fE_drohne_shot_um_blitz__666init(o_drohne_shot_um_blitz* self, r_vector& position,
                                                         r_vector& angles, TXslObject* owner, float damage);

// The bolt's aim from one end to the other: (pitch, yaw, 0) in degrees from the engine's plane angle.
CXvec3 GLdroneBoltAngles(const CXvec3& from, const CXvec3& to);
// Replaces the drone's bolt by one from `from` to `to` (none when they coincide); the drone keeps the new bolt in
// its bolt reference, which is also returned. Registered by name as "erzeugeDrohnenBlitz".
TXslObject* fD_erzeugeDrohnenBlitz(TXslObject* drone, r_vector& from, r_vector& to);
// The drone draws its bolt out and back: lengthening moves the model's z scale toward `boltLength` by
// 2 x boltLength x dt / time, shortening toward 0 by the scale itself x dt / time. Anything but a drone bolt (or
// none, or a time not above 0) is left alone.
void GLdroneBoltLengthen(TXslObject* bolt, float time, float dt);
void GLdroneBoltShorten(TXslObject* bolt, float time, float dt);

void SLregisterShotsDrohne();
