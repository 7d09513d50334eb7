// The launcher's rockets: `moerser_rakete`, which flies straight or homes on the target the weapon held, and
// `moerser_lenkrakete`, steered by the player's view until it locks on a living enemy near its path; both trail
// the smoke sprite `rauch_fx`.
#pragma once

#include "game/scripts/shots/sl_moerser_base.h"

struct o_moerser_rakete : o_moerser_rocket {
  SLref<> smokeEffect;  // the `rauch_fx` at its tail
  CXvec3 lastPosition;  // where the step began: the impact's blast goes there
};
static_assert(sizeof(o_moerser_rakete) == 46 * 4 && offsetof(o_moerser_rakete, smokeEffect) == 42 * 4 &&
              offsetof(o_moerser_rakete, lastPosition) == 43 * 4);

struct o_moerser_lenkrakete : o_moerser_rakete {
  float launchPitch;  // the player's view pitch at the launch (degrees)
  SLarr<SLref<>, 10> candidates;
  float nextSearchTime;  // level time of the next target search
  float climbOffset;     // the vertical speed the view steering added last
};
static_assert(sizeof(o_moerser_lenkrakete) == 59 * 4 && offsetof(o_moerser_lenkrakete, candidates) == 47 * 4 &&
              offsetof(o_moerser_lenkrakete, climbOffset) == 58 * 4);

struct o_rauch_fx : o_basesprite {
  int32_t endRequested;  // set by the rocket's impact: the sprite plays its end and goes
};
static_assert(sizeof(o_rauch_fx) == 24 * 4 && offsetof(o_rauch_fx, endRequested) == 23 * 4);

inline constexpr SLslot<void()> slot_moerser_rakete_lenken{20};
inline constexpr SLslot<void()> slot_moerser_rakete_navigateToTarget{21};
inline constexpr SLslot<void(r_vector&)> slot_moerser_rakete_navigateToPos{22};
inline constexpr SLslot<void()> slot_moerser_lenkrakete_suchen{23};

inline constexpr uint32_t kRocketModel = 0xA000F008;
inline constexpr uint32_t kRocketSmokeSprite = 0xA000FE55;
inline constexpr float kRocketTurnRate = 0.6f;       // per second, per component of the unit direction
inline constexpr float kGuidedSearchRadius = 15.0f;  // the grid query
inline constexpr float kGuidedLockDistance = 11.0f;  // a candidate must be nearer than this
inline constexpr float kGuidedSearchPause = 0.3f;    // seconds between searches
inline constexpr float kRauchFxRepeatTime = 5.0f;    // seconds in "repeat" before it ends by itself

// __666init(position, angles, direction, owner, target, model, damage, blast damage, speed, flight time)
o_moerser_rakete* fL_moerser_rakete__666init(o_moerser_rakete* self, r_vector& position, r_vector& angles,
                                             r_vector& direction, TXslObject* owner, TXslObject* target, int model,
                                             float damage, float blastDamage, float speed, float flightTime);
// __666init(position, angles, direction, owner, target, damage, blast damage, speed, flight time)
o_moerser_lenkrakete* fK_moerser_lenkrakete__666init(o_moerser_lenkrakete* self, r_vector& position, r_vector& angles,
                                                     r_vector& direction, TXslObject* owner, TXslObject* target,
                                                     float damage, float blastDamage, float speed, float flightTime);
// __666init(sprite, position, angles)
o_rauch_fx* fE_rauch_fx__666init(o_rauch_fx* self, int sprite, r_vector& position, r_vector& angles);

// One turn of the rocket's unit direction toward the point: each component moves at most turn-rate x frame time
// toward the point's direction, the speed is kept (the result is not normalised again).
void GLrocketTurnToward(CXvec3& velocity, const CXvec3& position, const CXvec3& point, float frameTime);

void SLregisterMoerserRakete();
