// The hologram charge's decoy `quelm_holo`, a copy of the player that stands 20 s and sinks, and its projector
// field `quelm_hologramm_eff`, which opens, lets the decoy grow and goes with it.
#pragma once

#include "game/scripts/world/sl_baseanim.h"

struct o_quelm_holo : o_base {
  SLref<> sourcePlayer;
  int32_t listIndex;  // its place in the player's list of decoys
  SLref<> fieldEffect;
  int32_t growing;  // set by the field once it is up
  int32_t sinking;
};
static_assert(sizeof(o_quelm_holo) == 55 * 4 && offsetof(o_quelm_holo, sourcePlayer) == 50 * 4 &&
              offsetof(o_quelm_holo, sinking) == 54 * 4);

struct o_quelm_hologramm_eff : o_baseanim {
  SLref<> hologram;
};
static_assert(sizeof(o_quelm_hologramm_eff) == 73 * 4 && offsetof(o_quelm_hologramm_eff, hologram) == 72 * 4);

inline constexpr uint32_t kHoloFieldModel = 0xA000FE35;
inline constexpr uint32_t kHoloFieldOpen = 0x54732C8D;   // "explode"
inline constexpr uint32_t kHoloFieldBuild = 0x2A37DE2C;  // "feldaufbau"
inline constexpr uint32_t kHoloFieldClose = 0x8417449C;
inline constexpr float kHoloStandTime = 20.0f;
// Decoy flags: touch only, animated without motion, and 0x100.
inline constexpr uint32_t kHoloFlags = 0x8 | 0x40 | 0x100;

o_quelm_holo* fC_quelm_holo__666init(o_quelm_holo* self, TXslObject* player, r_vector& position);
o_quelm_hologramm_eff* fB_quelm_hologramm_eff__666init(o_quelm_hologramm_eff* self, r_vector& position);

void SLregisterHologramm();
