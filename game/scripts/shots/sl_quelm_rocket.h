// `quelm_rocket`, the base of rocket-like projectiles (flies on through breakable material, an impact hook, a
// target), and the small classes nearly every shot uses: the muzzle flash `shot_light` and the impact sprites
// `aufprall` and `aufprall_rakete`.
#pragma once

#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/shots/sl_quelm_shot.h"

struct o_quelm_rocket : o_quelm_shot {
  int32_t w36;          // the rocket itself never touches it; the launcher rockets keep their smoke trail's handle here
  SLref<> target;       // what the rocket is aimed at
  float nextCrackTime;  // game time before which level hits without breakable material are ignored
};
static_assert(sizeof(o_quelm_rocket) == 39 * 4 && offsetof(o_quelm_rocket, target) == 37 * 4 &&
              offsetof(o_quelm_rocket, nextCrackTime) == 38 * 4);

// The impact effect; empty in the base, filled by descendants.
inline constexpr SLslot<void()> slot_quelm_rocket_mache_aufprall{16};
inline constexpr int kQuelmRocketSlots = 18;  // slot 17 is the state "fly"

// A rocket hitting breakable material breaks it into 6 to 25 pieces of this size each and ignores plain level
// hits for the next half second.
inline constexpr float kQuelmRocketSplitSize = 0.5f;
inline constexpr float kQuelmRocketCrackPause = 0.5f;

// The muzzle flash: a point light that lives 0.4 s. At most one exists at a time: creators ask
// GLshotLightExists first.
struct o_shot_light : o_light {};
inline constexpr float kShotLightLife = 0.4f;
inline constexpr uint32_t kShotLightKind = 0x20000004;     // a point light with the dynamic-light bit
inline constexpr uint32_t kShotLightClassId = 0x584322B6;  // "shot_light"
bool GLshotLightExists();

// The impact sprites: still (`aufprall`, any sprite) or animated (`aufprall_rakete`, 0xA000FC00), both for a
// lifetime in seconds.
struct o_aufprall : o_basesprite {
  float lifetime;
};
struct o_aufprall_rakete : o_basesprite {
  float lifetime;
};
static_assert(sizeof(o_aufprall) == 24 * 4 && offsetof(o_aufprall, lifetime) == 23 * 4);
static_assert(sizeof(o_aufprall_rakete) == 24 * 4);
inline constexpr uint32_t kAufprallRaketeSprite = 0xA000FC00;

// __666init(position, owner, target, model): the shot's init steps, then the target.
o_quelm_rocket* fF_quelm_rocket__666init(o_quelm_rocket* self, r_vector position, TXslObject* owner, TXslObject* target,
                                         int model);
o_shot_light* fC_shot_light__666init(o_shot_light* self, r_vector& position, r_vector& colour);
o_aufprall* fD_aufprall__666init(o_aufprall* self, r_vector& position, int sprite, float lifetime);
o_aufprall_rakete* fC_aufprall_rakete__666init(o_aufprall_rakete* self, r_vector& position, float lifetime);

// Whether particle effects may be made: always (registered as "particlesAllowed").
int fA_particlesAllowed();

// The level hit's breakable solids shared by shots and rockets: at most 100 within 6.0 of the hit point, one
// sound at the first one's centre, each solid broken by `destroy_mat` pieces flying from the owner (the hit point
// once the owner is gone). Returns how many were broken; `count` gives the pieces per solid.
int GLshotBreakSolidsNear(const o_quelm_shot* self, const r_vector& hit, float pieceSize, int (*count)());

void SLregisterQuelmRocket();
