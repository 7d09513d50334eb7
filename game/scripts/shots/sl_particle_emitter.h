// Particle emitters: a pool of point particles created at a fixed rate (with the fraction carried between steps),
// aged, coloured, pushed by forces and retired at a fixed age. Seventeen kinds, each its own class `part_<kind>`
// made from one template and a row of numbers; made by kind from the CRC-32 of the kind's name; `func_particle`
// places one from the level.
#pragma once

#include <type_traits>

#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_global_entity.h"

enum class TXpartKind : int {
  dummy,
  steam_interrupt,
  laserschuss,
  steam2,
  steam3,
  testeffekt,
  steam4,
  blut_trails_soft,
  blut_trails,
  kopf_ab,
  blut_wunde,
  steam_explosion,
  bubbles_int,
  bubbles_hi,
  bubbles_single,
  bubbles,
  bubbles_single_single,
};
inline constexpr int kPartKinds = 17;

// The three record layouts. The host draws the place, then the colour word when the emitter's colour is
// 0xFFFFFFFF, then the size when the emitter's size is negative; the rest is the emitter's own.
enum class TXpartLayout { templateRecord, fixedColour, full };
struct r_particle_dummy {
  CXvec3 pos;
  uint32_t colour;
  CXvec3 velocity;
  float age;
};
struct r_particle_fixed {
  CXvec3 pos;
  CXvec3 velocity;
  float age;
};
struct r_particle_full {
  CXvec3 pos;
  uint32_t colour;
  float size;
  CXvec3 velocity;
  float age;
};
static_assert(sizeof(r_particle_dummy) == 8 * 4 && sizeof(r_particle_fixed) == 7 * 4 &&
              sizeof(r_particle_full) == 9 * 4);

// The layout and the first budget of each kind (0: a continuous kind), which decide its record and its words.
inline constexpr TXpartLayout kPartLayout[kPartKinds] = {
    TXpartLayout::templateRecord, TXpartLayout::full, TXpartLayout::full, TXpartLayout::full, TXpartLayout::full,
    TXpartLayout::fixedColour,    TXpartLayout::full, TXpartLayout::full, TXpartLayout::full, TXpartLayout::full,
    TXpartLayout::full,           TXpartLayout::full, TXpartLayout::full, TXpartLayout::full, TXpartLayout::full,
    TXpartLayout::full,           TXpartLayout::full};
inline constexpr int kPartBudget[kPartKinds] = {0, 0, 0, 0, 0, 0, 0, 15, 15, 40, 15, 30, 0, 0, 15, 0, 8};

template <TXpartLayout L>
using TXpartRecord =
    std::conditional_t<L == TXpartLayout::templateRecord, r_particle_dummy,
                       std::conditional_t<L == TXpartLayout::fixedColour, r_particle_fixed, r_particle_full>>;

// The words every emitter adds to `particle`: the records first (the host finds them there), then the carry.
template <class R>
struct o_part_emitter : o_particle {
  SLvec<R> particles;  // oldest first
  float emitCarry;     // the fraction of a particle left over from the last step, in [0, 1)
};
// A kind that may create only so many particles in its life.
template <class R>
struct o_part_budget_emitter : o_part_emitter<R> {
  int32_t budget;  // particles it may still create
};

template <TXpartKind K>
using TXpartRecordOf = TXpartRecord<kPartLayout[int(K)]>;
template <TXpartKind K>
using TXpartBase = std::conditional_t<(kPartBudget[int(K)] > 0), o_part_budget_emitter<TXpartRecordOf<K>>,
                                      o_part_emitter<TXpartRecordOf<K>>>;

// The class of one kind.
template <TXpartKind K>
struct o_part : TXpartBase<K> {};

using o_part_dummy = o_part<TXpartKind::dummy>;
using o_part_steam_interrupt = o_part<TXpartKind::steam_interrupt>;
using o_part_laserschuss = o_part<TXpartKind::laserschuss>;
using o_part_steam2 = o_part<TXpartKind::steam2>;
using o_part_steam3 = o_part<TXpartKind::steam3>;
using o_part_testeffekt = o_part<TXpartKind::testeffekt>;
using o_part_steam4 = o_part<TXpartKind::steam4>;
using o_part_blut_trails_soft = o_part<TXpartKind::blut_trails_soft>;
using o_part_blut_trails = o_part<TXpartKind::blut_trails>;
using o_part_kopf_ab = o_part<TXpartKind::kopf_ab>;
using o_part_blut_wunde = o_part<TXpartKind::blut_wunde>;
using o_part_steam_explosion = o_part<TXpartKind::steam_explosion>;
using o_part_bubbles_int = o_part<TXpartKind::bubbles_int>;
using o_part_bubbles_hi = o_part<TXpartKind::bubbles_hi>;
using o_part_bubbles_single = o_part<TXpartKind::bubbles_single>;
using o_part_bubbles = o_part<TXpartKind::bubbles>;
using o_part_bubbles_single_single = o_part<TXpartKind::bubbles_single_single>;

static_assert(sizeof(o_part_dummy) == 29 * 4 && offsetof(o_part_dummy, particles) == 27 * 4 &&
              offsetof(o_part_dummy, emitCarry) == 28 * 4);
static_assert(sizeof(o_part_testeffekt) == 29 * 4 && sizeof(o_part_steam2) == 29 * 4);
static_assert(sizeof(o_part_kopf_ab) == 30 * 4 && offsetof(o_part_kopf_ab, budget) == 29 * 4);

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

// The class name of a kind ("part_steam2").
const char* GLpartClassName(TXpartKind kind);

// The emitter of the kind whose name without "part_" has this CRC-32; an unknown id is fatal.
TXslObject* fB_createParticle(int typeId);

// `func_particle`: a level entity that makes one emitter at load and leaves it running.
struct o_func_particle : o_global_entity {
  SLref<> emitter;
};
static_assert(sizeof(o_func_particle) == 46 * 4 && offsetof(o_func_particle, emitter) == 45 * 4);

// The longest "effekt" name the entity reads.
inline constexpr int kFuncParticleNameMax = 64;

void SLregisterParticleEmitters();
