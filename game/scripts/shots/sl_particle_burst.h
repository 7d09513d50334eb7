// Sprite particles: small bursts of sparks, blood drops, laser glitter and smoke puffs. Each object holds its own
// record vector (its first own field, drawn by the host with the vector's stride), moves the records once a logic
// step and ends itself; the welding sparks of a level entity run as long as the level.
#pragma once

#include "game/scripts/root/sl_root.h"

// A spark: offset from the object's position and velocity.
struct r_spark {
  CXvec3 offset;
  CXvec3 velocity;
};
// A smoke puff: place, colour and half-width of its own.
struct r_puff {
  CXvec3 offset;
  uint32_t colour;
  float size;
};
static_assert(sizeof(r_spark) == 6 * 4 && sizeof(r_puff) == 5 * 4);

struct o_particle_explosion : o_particle {
  SLvec<r_spark> particles;
  float age;
};
struct o_particle_gelb : o_particle_explosion {};
struct o_particle_gelb_klein : o_particle_explosion {};
struct o_particle_weissBlau : o_particle_explosion {};
// One still record whose colour fades from orange toward white and dark.
struct o_particle_gelb_klein2 : o_particle_explosion {
  float life;
  float red, green, blue;  // 0 .. 255
};
struct o_particle_gelb_klein3 : o_particle_gelb_klein2 {};
// Laser glitter: sparks that slow as `drag` falls.
struct o_pLaserPartikelWeissBlau1 : o_particle_explosion {
  float drag;
};
struct o_pLaserPartikelWeissBlau2 : o_pLaserPartikelWeissBlau1 {};
struct o_pLaserPartikelWeissBlau3 : o_pLaserPartikelWeissBlau1 {};

struct o_particle_blut : o_particle {
  SLvec<r_spark> particles;
  float age;
};
struct o_particle_blut_klein : o_particle_blut {};
struct o_particle_blut_gross : o_particle_blut {};

// Welding sparks of a level entity: sparks that fall (or rise) and start again near the entity.
struct o_partikel_schweiss : o_particle {
  SLvec<r_spark> particles;
  SLstr<32> name;
  float timeBase;
  float respawnHeight;
  float unused2;  // set to 2.0, read by nothing
  float maxSpeed;
  int32_t count;
  float sparkGravity;
};

// A smoke trail: puffs drifting by one of five drift vectors, fading to nothing at twice their first size.
struct o_particle_rauch : o_particle {
  SLvec<r_puff> particles;
  CXvec3 drift[5];
  SLref<> follow;  // the trail ends once this is gone and its last puff faded
  float puffSize;
};

static_assert(sizeof(o_particle_explosion) == 29 * 4 && offsetof(o_particle_explosion, particles) == 27 * 4 &&
              offsetof(o_particle_explosion, age) == 28 * 4);
static_assert(sizeof(o_particle_gelb_klein2) == 33 * 4 && offsetof(o_particle_gelb_klein2, life) == 29 * 4 &&
              offsetof(o_particle_gelb_klein2, blue) == 32 * 4 && sizeof(o_particle_gelb_klein3) == 33 * 4);
static_assert(sizeof(o_pLaserPartikelWeissBlau1) == 30 * 4 && offsetof(o_pLaserPartikelWeissBlau1, drag) == 29 * 4);
static_assert(sizeof(o_particle_blut) == 29 * 4 && offsetof(o_particle_blut, age) == 28 * 4);
static_assert(sizeof(o_partikel_schweiss) == 43 * 4 && offsetof(o_partikel_schweiss, name) == 28 * 4 &&
              offsetof(o_partikel_schweiss, timeBase) == 37 * 4 && offsetof(o_partikel_schweiss, count) == 41 * 4 &&
              offsetof(o_partikel_schweiss, sparkGravity) == 42 * 4);
static_assert(sizeof(o_particle_rauch) == 45 * 4 && offsetof(o_particle_rauch, drift) == 28 * 4 &&
              offsetof(o_particle_rauch, follow) == 43 * 4 && offsetof(o_particle_rauch, puffSize) == 44 * 4);

inline constexpr SLslot<void(r_vector&, int, float, int)> slot_particle_rauch_addParticle{5};

// The welding sparks' texture for colour number 0 (the others follow it).
inline constexpr uint32_t kWeldTexture = 0x10000042;
// More welding sparks than this from a level key are cut to it.
inline constexpr int kWeldMaxCount = 4096;

// r = (random mod 32768) / 32767: a value in 0 .. 1 from the project generator.
float SLrandomFraction();
// (m, 0, 0) turned about x, then y, then z, each by (random mod 360) degrees (three draws, in that order).
CXvec3 SLrandomDirection(float m);

void SLregisterParticleBursts();
