// The lightning gun's bolt: one `blitz_shot` per burst, moved and stretched from the muzzle to the trace's end on
// each rebuild, with its light, glow, sparks, smoke and glow blobs, and the scorch or broken glass where it
// strikes. The held weapon deals the damage; `fG_erzeugeBlitz` (registered as "erzeugeBlitz") draws the bolt.
#pragma once

#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/shots/sl_quelm_rocket.h"

struct o_blitz_shot : o_quelm_shot {
  SLref<> light;  // its shot_light_blitz
  SLref<> glow;   // the glow sprite near the struck end
  SLref<> sparks;
  SLref<> weldSparks;
  SLref<> weldSparks2;
  SLref<> smoke;
  CXvec3 endPoint;
  float animSpeed;   // the model's animation runs this many times as fast as the game
  float crackTimer;  // seconds since the last strike
  float smokeTimer;  // seconds since the last smoke puff and blob
  CXvec3 lastCrackPoint;
};
static_assert(sizeof(o_blitz_shot) == 51 * 4 && offsetof(o_blitz_shot, endPoint) == 42 * 4 &&
              offsetof(o_blitz_shot, lastCrackPoint) == 48 * 4);

struct o_shot_light_blitz : o_shot_light {};

struct r_blitz_spark {
  CXvec3 position;
  CXvec3 velocity;
};
struct o_particle_blitzfunken : o_particle {
  SLvec<r_blitz_spark> particles;
  SLref<> keepAlive;
  int32_t reserve;  // keeps the record at its 30 words
};
struct o_particle_schweissfunken : o_particle_blitzfunken {
  float fall;  // added to the sparks' upward velocity every second (the draw flips y)
};
struct o_particle_schweissfunken2 : o_particle_schweissfunken {};
static_assert(sizeof(o_particle_blitzfunken) == 30 * 4 && offsetof(o_particle_blitzfunken, keepAlive) == 28 * 4 &&
              sizeof(o_particle_schweissfunken) == 31 * 4 && offsetof(o_particle_schweissfunken, fall) == 30 * 4 &&
              sizeof(o_particle_schweissfunken2) == 31 * 4);

struct o_particle_blitz_rauch : o_particle {
  SLvec<r_moerser_puff> particles;
  CXvec3 drift[5];
  SLref<> keepAlive;
};
static_assert(sizeof(o_particle_blitz_rauch) == 44 * 4 && offsetof(o_particle_blitz_rauch, keepAlive) == 43 * 4);

struct o_bouncer_blitz : o_moerser_bounce_shot {};
static_assert(sizeof(o_bouncer_blitz) == 41 * 4);

inline constexpr int kBlitzModel = int(0xA000FD11u);
inline constexpr int kBlitzBlobModel = int(0xA0002029u);
inline constexpr uint32_t kBlitzGlowSprite = 0xA000FE4C;
inline constexpr uint32_t kBlitzScorchSprite = 0xA000FE4D;
inline constexpr uint32_t kBlitzSound = 0x2000053A;
// The shot flag that draws the model stretched: scale z is the texture's stretch along the bolt.
inline constexpr uint32_t kBlitzStretchedFlag = 0x10000;  // the host's kShotStretched
inline constexpr float kBlitzStretch = 0.06666f;          // scale z per unit of length
inline constexpr float kBlitzGlowReach = 50.0f;
inline constexpr float kBlitzCrackTime = 0.25f, kBlitzCrackMove = 0.35f, kBlitzSmokeTime = 0.075f;
inline constexpr uint32_t kWeaponAnimationCrc = 0x8D5284DC;  // the held weapon's "animation"

inline constexpr SLslot<void(r_vector&, int)> slot_blitz_particle_addParticle{5};

// (player, from, to, angles, direction, hitObject): builds the bolt or moves the weapon's one; from.x == -1
// switches it off.
void fG_erzeugeBlitz(TXslObject* player, r_vector& from, r_vector& to, r_vector& angles, r_vector& direction,
                     int hitObject);

void SLregisterShotsBlitz();
