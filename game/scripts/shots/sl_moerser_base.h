// The launcher's projectile bases: `moerser_rocket` (own engine: smoke, a looping sound, a flight time, a blast)
// and `moerser_bounce_shot` (lobbed, bouncing, landing once slow); the burning bits `new_bouncer` and
// `slowBouncer`, the fire fountain `firebouncer`, and the launcher's muzzle smoke `particle_moerser_rauch`.
#pragma once

#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "game/scripts/world/sl_counter.h"

struct o_moerser_rocket : o_quelm_rocket {
  float flightTime;     // seconds in "fly" before it detonates by itself
  float blastDamage;    // the blast's damage at the centre; a third of it is the least inside the radius
  int32_t engineSound;  // looping ambient sound handle
};
static_assert(sizeof(o_moerser_rocket) == 42 * 4 && offsetof(o_moerser_rocket, flightTime) == 39 * 4 &&
              offsetof(o_moerser_rocket, engineSound) == 41 * 4);

struct o_moerser_bounce_shot : o_quelm_rocket {
  float blastDamage;
  int32_t landed;  // 1 once landed: later contacts only slow it
};
static_assert(sizeof(o_moerser_bounce_shot) == 41 * 4 && offsetof(o_moerser_bounce_shot, landed) == 40 * 4);
struct o_new_bouncer : o_moerser_bounce_shot {};
struct o_slowBouncer : o_moerser_bounce_shot {};
struct o_firebouncer : o_Explosion {};

// Launcher smoke puffs: position, colour word, size (also the age).
struct r_moerser_puff {
  CXvec3 position;
  uint32_t colour;
  float size;
};
struct o_particle_moerser_rauch : o_particle {
  SLvec<r_moerser_puff> particles;
  CXvec3 drift[5];
  SLref<> keepAlive;  // while set, the object stays even without puffs
};
static_assert(sizeof(o_particle_moerser_rauch) == 44 * 4 && offsetof(o_particle_moerser_rauch, drift) == 28 * 4 &&
              offsetof(o_particle_moerser_rauch, keepAlive) == 43 * 4);

inline constexpr SLslot<void()> slot_moerser_partikelFlugbahn{18};
inline constexpr SLslot<void()> slot_moerser_bounce_halbiereSpeed{19};  // the rocket's slot 19 is "explode"
inline constexpr SLslot<void(r_vector&, int)> slot_particle_moerser_rauch_addParticle{5};
inline constexpr int kMoerserSlots = 20;

inline constexpr uint32_t kMoerserEngineSound = 0x2000069E;
inline constexpr uint32_t kMoerserBlastSprite = 0xA000FD04;
inline constexpr uint32_t kMoerserBlastSound = 0x20001006;
inline constexpr float kBounceKeep = 0.6f;     // of the speed at each level contact
inline constexpr float kBounceLanding = 1.4f;  // below this speed after a contact it lands

o_moerser_rocket* fG_moerser_rocket__666init(o_moerser_rocket* self, r_vector& position, r_vector& velocity,
                                             TXslObject* owner, TXslObject* target, int model, float flightTime);
o_moerser_bounce_shot* fF_moerser_bounce_shot__666init(o_moerser_bounce_shot* self, r_vector& position,
                                                       r_vector& velocity, TXslObject* owner, TXslObject* target,
                                                       int model);
// The bounce shot's init steps, for descendants' inits.
void GLmoerserBounceInit(o_moerser_bounce_shot* self, r_vector& position, r_vector& velocity, TXslObject* owner,
                         TXslObject* target, int model);
o_firebouncer* fC_firebouncer__666init(o_firebouncer* self, r_vector& position, TXslObject* owner);

// A fire fountain: the blast without its picture and three rings of burning bits (19 to 32).
void fD_createFirebouncer(r_vector& position, r_vector& unused, TXslObject* owner);
// One launcher smoke puff at the position; the smoke object is made on first use and kept in the held weapon's
// `moerser_rauch` (a tracked reference), which clears itself one second after the last puff. Not a held weapon:
// nothing.
void fC_erzeugerRauchNachSchiessenBeimMoerser(TXslObject* weapon, r_vector& position);

// The rocket's own step work, for descendants' states: "start" smokes and plays the launch animation at four times
// speed, then switches to "fly"; "fly" smokes, moves the engine sound along, loops the flight animation and blows up
// (blast, a third of it the least) once its flight time in "fly" is over.
void GLmoerserRocketStartStep(o_moerser_rocket* self);
void GLmoerserRocketFlyStep(o_moerser_rocket* self);

// Raises one shots-fired word of the level statistics (the world's `quelm_counter`); nothing without one.
void GLmoerserCountShot(int32_t o_quelm_counter::*word);

void SLregisterMoerserBase();
