// `enemy`, the light base of the ambient creatures (cockroach, hare, jellyfish, fish, gull): waking by the players'
// distance, a target and an attacker, hit points, two animation slots over a table of frame ranges, death blood, and
// the reprogramming pause; and the creature kinds built on it.
#pragma once

#include <cstdint>

#include "game/scripts/player/sl_person.h"
#include "script/xsl_kit.h"

inline constexpr int kEnemyAnimRanges = 50;

struct o_enemy : o_person {
  SLref<> ziel;       // the current target (player or drone)
  SLref<> angreifer;  // the last object that hurt it
  int32_t treffer;    // hit points; dead at 0 or below
  float weckVerzoegerung;
  float sichtweite;
  SLarr<int32_t, 2> animTabelle;                      // indexes into the frame ranges below
  SLarr<float, kEnemyAnimRanges> animStart, animEnd;  // frames (30 a second)
  float blutGroesse;
  int32_t kills;
  float zielWinkel;
  int32_t modus;  // the kinds' behaviour mode (swimming, flying)
};
static_assert(sizeof(o_enemy) == 190 * 4 && offsetof(o_enemy, ziel) == 79 * 4 && offsetof(o_enemy, treffer) == 81 * 4 &&
              offsetof(o_enemy, animStart) == 86 * 4);

// Slots after `person`'s, in order; other classes call them by number.
enum TXenemySlot : int {
  kEnTargetKilled = 35,
  kEnSearchEnemyAndStartRun,
  kEnKiSearchEnemy,
  kEnGetShotPositionAndAngle,
  kEnMakeMeleeDamage,
  kEnZerbroeseleGegner,
  kEnCreateCurrentShotFX,
  kEnSpieleAnimation,
  kEnDefiniereAnimationen,
  kEnInformNear,
  kEnMakeDeathBlood,
  kEnStartReprogSelf,
  kEnemyMethods,
};
static_assert(kEnInformNear == 44 && kEnStartReprogSelf == 46 && kEnemyMethods == 47);

inline constexpr SLslot<void()> slot_enemy_target_killed{kEnTargetKilled};
inline constexpr SLslot<void()> slot_enemy_searchEnemyAndStartRun{kEnSearchEnemyAndStartRun};
inline constexpr SLslot<void(TXslObject*&)> slot_enemy_ki_searchEnemy{kEnKiSearchEnemy};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_enemy_getShotPositionAndAngle{kEnGetShotPositionAndAngle};
inline constexpr SLslot<void(float)> slot_enemy_make_melee_damage{kEnMakeMeleeDamage};
inline constexpr SLslot<void()> slot_enemy_zerbroeseleGegner{kEnZerbroeseleGegner};
inline constexpr SLslot<void(int)> slot_enemy_spieleAnimation{kEnSpieleAnimation};
// A player or drone near it: in `start` it takes the object as target and starts falling; in `z_wait` it takes
// it and looks for it; otherwise it takes it only without a target.
inline constexpr SLslot<void(TXslObject*)> slot_enemy_informNearEnemysAboutThePlayerOrDrohne{kEnInformNear};
inline constexpr SLslot<void()> slot_enemy_makeDeathBlood{kEnMakeDeathBlood};
inline constexpr SLslot<void()> slot_enemy_startReprogSelf{kEnStartReprogSelf};
inline constexpr int kEnemySlots = kEnemyMethods;
inline constexpr uint32_t kEnemyAsleep = 0x40;  // the base flag the waking clears
inline constexpr int kEnemyStartTreffer = 20;
inline constexpr float kEnemyWakeDistance = 25;

// The attacker test of `ki_searchEnemy`: horizontal distance over |height difference| + 0.1 beyond 2.1.
bool GLenemyKeepsAttacker(float horizontal, float heightDifference);

// What the jellyfish finds at a point: outside every block, a block of water, a dry block.
enum class TXjellyProbe { outside, water, dry };
inline constexpr float kJellyProbeStep = 0.4f, kJellyProbeMax = 3.0f;
// The water under a jellyfish at `at` (y grows downwards; `surface` the level-wide water's height): -1 when it is at
// or below that surface in a dry block (it cannot live there); else how far, in steps of 0.4 up to 3.0, the probe
// goes down while it stays in the level and in water (a dry block counts as water below the surface).
float GLjellyfishWaterBelow(const CXvec3& at, float surface, TXjellyProbe (*probe)(const CXvec3&));

void SLregisterCritters();
