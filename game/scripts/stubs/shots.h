// Reduced player gun shots until "Player gun shots and the lightning gun" brings the whole ones: `blaster_shot` and
// `pLaser_shot` as `quelm_shot`s with their init, model, damage, velocity and lifetime, flying straight without
// lights, particles or decals, so the blaster and the photon laser fire shots that are seen and hurt.
#pragma once

#include "game/scripts/shots/sl_quelm_shot.h"

struct o_blaster_shot : o_quelm_shot {
  float lifetime;  // seconds in flight before it goes
};
static_assert(sizeof(o_blaster_shot) == 37 * 4 && offsetof(o_blaster_shot, lifetime) == 36 * 4);

struct o_pLaser_shot : o_quelm_shot {
  float lifetime;
  float createTime;  // level time at creation
  CXvec3 savedVelocity;
};
static_assert(sizeof(o_pLaser_shot) == 41 * 4 && offsetof(o_pLaser_shot, savedVelocity) == 38 * 4);

inline constexpr int kBlasterShotModel = int(0xA000FC1Fu);
inline constexpr int kPLaserShotModel = int(0xA000FE42u);
// The laser bolt goes one second after its lifetime (its fade in the whole class).
inline constexpr float kPLaserShotAfterLife = 1.0f;

// (position, direction, angles, owner, damage, speed, lifetime)
o_blaster_shot* fH_blaster_shot__666init(o_blaster_shot* self, r_vector& position, r_vector& direction,
                                         r_vector& angles, TXslObject* owner, float damage, float speed,
                                         float lifetime);
// (position, angles, direction, owner, damage, speed, lifetime)
o_pLaser_shot* fH_pLaser_shot__666init(o_pLaser_shot* self, r_vector& position, r_vector& angles, r_vector& direction,
                                       TXslObject* owner, float damage, float speed, float lifetime);

void SLregisterShotStubs();
