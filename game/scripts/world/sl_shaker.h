// `func_shaker` jiggles its own level geometry while switched on; `func_screen_shaker` shakes a player's view
// for a while, full strength for half the time, then fading, and goes.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_shaker : o_global_entity {
  r_vector amplitude;  // per axis, level units / 32
  int32_t startSound;  // sample ids, 0 none
  int32_t stopSound;
  int32_t startLoop;
  int32_t stopLoop;
};
static_assert(sizeof(o_func_shaker) == 52 * 4 && offsetof(o_func_shaker, startSound) == 48 * 4);

struct o_func_screen_shaker : o_global_entity {
  float dauer;  // seconds
  float aktuelleStaerke;
  int32_t staerke;
  int32_t sound;  // a BIT id
  SLref<> opfer;  // the player shaken
};
static_assert(sizeof(o_func_screen_shaker) == 50 * 4 && offsetof(o_func_screen_shaker, opfer) == 49 * 4);

inline constexpr SLslot<void()> slot_func_shaker_timeStep{kGlobalEntitySlots};
inline constexpr SLslot<void()> slot_func_screen_shaker_erstelle_Effect{kGlobalEntitySlots};

// Level keys known by their CRC-32 only.
inline constexpr uint32_t kShakerAmplitudeKeys[3] = {0x89D3AD61u, 0x6611C65Fu, 0x8D267D5Cu};
inline constexpr uint32_t kShakerStopSoundKey = 0x74928FB0u;
inline constexpr uint32_t kShakerStartLoopKey = 0xEA343B3Fu;
inline constexpr uint32_t kShakerStopLoopKey = 0x53C86BCFu;
inline constexpr uint32_t kScreenShakerSoundKey = 0x6C8937F0u;

void SLregisterShakers();
