// Water splashes: the one-shot ring model where a swimmer or wader breaks the surface, and the three functions the
// player's legs and the enemies call while they move in water (registered by name, where those look for them).
#pragma once

#include "game/scripts/root/sl_root.h"

// A ring model animated by the host; it ends in the step after its animation passed its end.
struct o_wassersplash : o_base {};
static_assert(sizeof(o_wassersplash) == 50 * 4);

inline constexpr uint32_t kSplashModel = 0xA000FC02;
// Flags word bits the ring sets (0x40: the motion pass moves no body for it) and the one it clears.
inline constexpr uint32_t kSplashSetFlags = 0x02 | 0x08 | 0x40;
inline constexpr uint32_t kSplashClearedFlag = 0x8000;
// Set by the host's motion pass in the step in which the animation passed its last time.
inline constexpr uint32_t kSplashAnimationEnded = 0x10000;

// Kind 0 where a body enters the water (1/30 s to 2/3 s), kind 1 a ripple (2/3 s to 0.9 s); others play nothing.
inline constexpr int kSplashEnter = 0;
inline constexpr int kSplashRipple = 1;

// Words 18-20 of a `base`: the animation time and the window it plays in.
struct TXsplashWindow {
  float time, first, last;
};
TXsplashWindow GLsplashWindow(int kind);

// The place by value: persons make it by name with (position, kind).
o_wassersplash* fC_wassersplash__666init(o_wassersplash* self, r_vector position, int kind);

// The player's ripples: while its legs' movement mode is a water one (1..3) and it stands 0.1 to 1.6 deep, one
// ring on the surface every 0.1 to 0.3 s of level time (the legs' `wellen_zeit` holds the next one).
void fB_macheWasserKringel(TXslObject* legs);

// What the enemy ripples read and write of an enemy: its place, its water depth and its next-splash time.
struct TXsplashSwimmer {
  CXvec3 position;
  float depth;
  float nextSplash;
};
// One ring every 0.1 to 0.3 s while 0.001 to 1.5 deep.
void GLsplashEnemy(TXsplashSwimmer& enemy);
// Two rings every 0.3 s while 0.001 to 1.5 deep, 0.3 above the surface below the enemy, the second further on.
void GLsplashEnemy2(TXsplashSwimmer& enemy);

// The enemy functions for an enemy record E that names its `waterDepth` and `nextSplashTime`: the enemy's
// registration calls SLregisterEnemySplashes<o_its_record>() once its record has the two fields.
template <class E>
void fB_macheWasserKringelEnemyOf(TXslObject* enemy) {
  auto* e = static_cast<E*>(enemy);
  TXsplashSwimmer s{e->position, e->waterDepth, e->nextSplashTime};
  GLsplashEnemy(s);
  e->nextSplashTime = s.nextSplash;
}
template <class E>
void fB_macheWasserKringelEnemy2Of(TXslObject* enemy) {
  auto* e = static_cast<E*>(enemy);
  TXsplashSwimmer s{e->position, e->waterDepth, e->nextSplashTime};
  GLsplashEnemy2(s);
  e->nextSplashTime = s.nextSplash;
}
template <class E>
void SLregisterEnemySplashes() {
  SL_setfunction<void(TXslObject*)>("macheWasserKringelEnemy", &fB_macheWasserKringelEnemyOf<E>);
  SL_setfunction<void(TXslObject*)>("macheWasserKringelEnemy2", &fB_macheWasserKringelEnemy2Of<E>);
}

void SLregisterWassersplash();
