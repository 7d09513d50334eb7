// Platforms: `func_plat_pos`, a position on a path (place, angles, speed, accelerating, braking and waiting times,
// stop and branch bits), and `func_plat`, the lift that rides such a path (it is its own first position), brakes
// for its stops, waits, turns or wraps at the path's ends, can be called to a position and returns home.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_plat_pos : o_global_entity {
  SLarr<SLref<o_func_plat_pos>, 2> next;  // branch 0 and 1
  SLref<o_func_plat_pos> prev;            // the position that named this one first
  float accel, decel, wait;
  r_vector place;
  float pitch, heading, bank;
  float speed;  // towards the next position, units per second
  SLref<> platform;
};
static_assert(sizeof(o_func_plat_pos) == 59 * 4 && offsetof(o_func_plat_pos, next) == 45 * 4 &&
              offsetof(o_func_plat_pos, place) == 51 * 4 && offsetof(o_func_plat_pos, platform) == 58 * 4);

inline constexpr uint32_t kPlatPosBranch = 0x1;
inline constexpr uint32_t kPlatPosStop = 0x2;
inline constexpr uint32_t kPlatPingPong = 0x4;
inline constexpr uint32_t kPlatMoving = 0x8;
inline constexpr uint32_t kPlatAutorun = 0x10;
inline constexpr uint32_t kPlatIntermediate = 0x10000;
inline constexpr uint32_t kPlatBackwards = 0x40000;

// The platform's target position (of the current segment) is the entity's `nextSlave` word: platforms have no
// master, so the word is free.
struct o_func_plat : o_func_plat_pos {
  int32_t soundIdle, soundStart, soundMove, soundStop;
  SLref<o_func_plat_pos> current;
  float curSpeed;
  float segLength;
  float fraction;
  float timer;
  float topSpeed, accelTime, decelTime;
  SLref<o_func_plat_pos> calledTo;
  float autoReturn;  // seconds before going home by itself; negative never
  int32_t stopRequested;
};
static_assert(sizeof(o_func_plat) == 74 * 4 && offsetof(o_func_plat, current) == 63 * 4 &&
              offsetof(o_func_plat, calledTo) == 71 * 4 && offsetof(o_func_plat, stopRequested) == 73 * 4);

inline constexpr SLslot<void(uint32_t, int)> slot_func_plat_pos_seekNext{28};
inline constexpr SLslot<TXslObject*()> slot_func_plat_pos_seekPlatform{29};
inline constexpr SLslot<int()> slot_func_plat_adjustPos{30};
inline constexpr SLslot<void()> slot_func_plat_seekNextPoint{31};
inline constexpr SLslot<int(TXslObject*)> slot_func_plat_isStop{32};
inline constexpr SLslot<float()> slot_func_plat_calcDestDist{33};
inline constexpr SLslot<void()> slot_func_plat_updateSpeed{34};
inline constexpr SLslot<void(int)> slot_func_plat_doMove{35};
inline constexpr SLslot<void()> slot_func_plat_tryMove{36};
inline constexpr SLslot<void(TXslObject*)> slot_func_plat_call{37};

// The platform's target position.
o_func_plat_pos* GLplatTarget(const o_func_plat* p);

void SLregisterPlatforms();
