// `func_exit`: the level's exit, a model that unfolds once it rests and is unlocked, and that a player touching it
// while it stands takes to its target level half a second later. `test_sound` is its idle sound companion.
#pragma once

#include "game/scripts/world/sl_baseanim.h"

struct o_func_exit : o_baseanim {
  int32_t nameCrc;
  int32_t ambientHandle;  // -1 none
  int32_t gesperrt;
  int32_t zielLevel;
};
static_assert(sizeof(o_func_exit) == 76 * 4);

struct o_test_sound : TXslObject {
  int32_t abspielen;
  int32_t testSample;
};
static_assert(sizeof(o_test_sound) == 9 * 4);

inline constexpr int kExitModel = int(0xA000B119u);
inline constexpr uint32_t kExitLevelKey = 0x2021ADC7u;
inline constexpr uint32_t kExitStandSequence = 0x1BD08E52u;
inline constexpr uint32_t kBaseResting = 0x20000;
inline constexpr uint32_t kExitLockedFlag = 0x40;

void SLregisterExit();
