// Particle emitters: a pool of point particles created at a fixed rate (with the fraction carried between steps),
// aged, coloured, pushed by forces and retired at a fixed age; made by kind from the CRC-32 of the kind's name.
#pragma once

#include "game/scripts/root/sl_root.h"

// The template's record: place, own colour, velocity, age.
struct r_particle_dummy {
  CXvec3 pos;
  uint32_t colour;
  CXvec3 velocity;
  float age;
};
static_assert(sizeof(r_particle_dummy) == 8 * 4);

struct o_part_dummy : o_particle {
  SLvec<r_particle_dummy> particles;
  float emitCarry;  // the fraction of a particle left over from the last step, in [0, 1)
};
static_assert(sizeof(o_part_dummy) == 29 * 4 && offsetof(o_part_dummy, particles) == 27 * 4 &&
              offsetof(o_part_dummy, emitCarry) == 28 * 4);

inline constexpr SLslot<void()> slot_emitter_killOldParticles{5};
inline constexpr SLslot<void()> slot_emitter_genNewParticles{6};
inline constexpr SLslot<void()> slot_emitter_moveParticles{7};
inline constexpr SLslot<void()> slot_emitter_reset{8};
inline constexpr int kEmitterSlots = 9;

// The template's numbers.
inline constexpr float kDummyRate = 50.0f;
inline constexpr int kDummyCap = 100;
inline constexpr float kDummyLife = 10.0f;
inline constexpr float kDummySpeed = 5.0f;

// The emitter of the kind whose name without "part_" has this CRC-32; an unknown id is fatal.
TXslObject* fB_createParticle(int typeId);

void SLregisterParticleEmitters();
