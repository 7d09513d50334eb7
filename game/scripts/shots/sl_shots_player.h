// The player's hand-gun shots: the blaster and photon laser projectiles, the scatterer's tracer beam, casing,
// muzzle light and smoke, and the builders the held weapon calls by name for the scatterer and the accelerator
// (what is seen and heard of a hitscan shot; the weapon deals its damage itself).
#pragma once

#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/shots/sl_quelm_rocket.h"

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

// The scatterer's tracer: a stretched model growing from the muzzle toward the hit point.
struct o_partikel_shot1 : o_quelm_shot {
  float fullLength;
  float length;
  CXvec3 beamStart;
  CXvec3 beamEnd;
  CXvec3 beamDir;
};
static_assert(sizeof(o_partikel_shot1) == 47 * 4 && offsetof(o_partikel_shot1, beamStart) == 38 * 4 &&
              offsetof(o_partikel_shot1, beamDir) == 44 * 4);

struct o_huelse_partikelstreuer : o_moerser_bounce_shot {
  int32_t bounceCount;
  float spin;  // degrees of yaw a second while it flies
};
static_assert(sizeof(o_huelse_partikelstreuer) == 43 * 4 && offsetof(o_huelse_partikelstreuer, spin) == 42 * 4);

struct o_decreasing_shot_light : o_light {};
static_assert(sizeof(o_decreasing_shot_light) == 36 * 4);

struct o_particle_pstreuer_rauch : o_particle {
  SLvec<r_moerser_puff> particles;  // position, colour word, size (also the age)
  CXvec3 drift[5];
  SLref<> keepAlive;
};
static_assert(sizeof(o_particle_pstreuer_rauch) == 44 * 4 && offsetof(o_particle_pstreuer_rauch, drift) == 28 * 4 &&
              offsetof(o_particle_pstreuer_rauch, keepAlive) == 43 * 4);

inline constexpr int kBlasterShotModel = int(0xA000FC1Fu);
inline constexpr int kPLaserShotModel = int(0xA000FE42u);
inline constexpr int kPartikelBeamModel = int(0xA000FD20u);
inline constexpr int kPartikelCasingModel = int(0xA000220Bu);
inline constexpr uint32_t kDecreasingShotLightClassId = 0xEDA43D26;  // "decreasing_shot_light"
// The laser bolt goes one second after its lifetime (its fade).
inline constexpr float kPLaserShotAfterLife = 1.0f;
inline constexpr uint32_t kPLaserReflectCrc = 0xE891E69D;  // "reflect_s"

inline constexpr SLslot<void(r_vector&)> slot_blaster_shot_mache_aufprall{16};
inline constexpr SLslot<void()> slot_partikel_shot1_calcOrigin{16};
inline constexpr SLslot<void(r_vector&, int)> slot_particle_pstreuer_rauch_addParticle{5};

// The angles (pitch, yaw, 0) that turn a model's +z along the velocity: yaw = atan2(x, z); the velocity turned
// back by that yaw gives the pitch, + 180 since the shot models look backwards.
CXvec3 GLshotAnglesAlong(const CXvec3& v);
// The level statistics (the world's counter object), null without one.
struct o_quelm_counter;
o_quelm_counter* GLshotCounters();
// A sound queued with the world; mode 0 3D, 1 2D.
void GLshotSound(uint32_t sample, int volume, const r_vector& at, int mode);
// Breakable solids within 6.0 of the hit: one break sound at the first (its distances), each broken into pieces
// flying from `from`, `count()` pieces per solid. Returns how many solids were broken.
int GLshotBreakGlass(const r_vector& hit, const r_vector& from, float pieceSize, int (*count)(), float nearSound,
                     float farSound);

o_blaster_shot* fH_blaster_shot__666init(o_blaster_shot* self, r_vector& position, r_vector& direction,
                                         r_vector& angles, TXslObject* owner, float damage, float speed,
                                         float lifetime);
o_pLaser_shot* fH_pLaser_shot__666init(o_pLaser_shot* self, r_vector& position, r_vector& angles, r_vector& direction,
                                       TXslObject* owner, float damage, float speed, float lifetime);

// The builders (registered without their prefix): (player, muzzle, hit point, angles, direction, hitObject,
// remote). hitObject: the weapon's trace ended on an object it has already hurt; remote: a replayed shot of
// another player, whose firing sound is 3D.
void fH_erzeugePartikelstreuer(TXslObject* player, r_vector& muzzle, r_vector& hit, r_vector& angles,
                               r_vector& direction, int hitObject, int remote);
void fH_erzeugePartikelBeschleuniger(TXslObject* player, r_vector& muzzle, r_vector& hit, r_vector& angles,
                                     r_vector& direction, int hitObject, int remote);
// One smoke puff at the scatterer's muzzle; the smoke object lives in the weapon's `pstreuer_rauch`.
void fC_erzeugerRauchNachSchiessenBeimPartikelstreuer(TXslObject* weapon, r_vector& position);

// A smoke's puffs: `n` new ones around `position` (up to 5 x `spread` off), and a frame of ageing: each drifts along
// one of the five drifts and grows by 0.1 a second; it goes at `maxSize`, its grey falling as it grows
// ((maxSize - size) x greyScale) over the colour word's `alpha`.
void GLshotSmokeAdd(SLvec<r_moerser_puff>& puffs, const r_vector& position, int n, float spread, uint32_t colour,
                    float size);
void GLshotSmokeStep(SLvec<r_moerser_puff>& puffs, const CXvec3 (&drift)[5], float maxSize, float greyScale,
                     uint32_t alpha);

void SLregisterShotsPlayer();
