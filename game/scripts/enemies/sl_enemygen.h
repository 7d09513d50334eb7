// `func_enemygen`: while switched on, makes enemies of its definitions in a box of the level, a number per wave,
// one wave per interval, up to a total, optionally keeping count of those alive so dead ones are replaced.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_enemygen : o_global_entity {
  int32_t genFlags;  // 1 switched on, 4 tracks what it made
  r_vector centre;
  SLvec<int32_t> definitionNames;  // CRC-32 of each definition's name
  r_vector boxHalfSize;
  int32_t countPerRound;
  float interval;     // seconds between waves
  int32_t remaining;  // enemies still to make; -1 unlimited
  float minDist;      // read, not used
  SLvec<SLref<>> spawned;
  float nextSpawnTime;  // level clock
};
static_assert(sizeof(o_func_enemygen) == 59 * 4 && offsetof(o_func_enemygen, genFlags) == 45 * 4 &&
              offsetof(o_func_enemygen, definitionNames) == 49 * 4 && offsetof(o_func_enemygen, remaining) == 55 * 4 &&
              offsetof(o_func_enemygen, spawned) == 57 * 4 && offsetof(o_func_enemygen, nextSpawnTime) == 58 * 4);

inline constexpr int32_t kEnemygenOn = 1;
inline constexpr int32_t kEnemygenTracks = 4;
inline constexpr uint32_t kEnemygenHalfSizeKeys[3] = {0xCD466179u, 0xBA4151EFu, 0x23480055u};

void SLregisterEnemygen();
