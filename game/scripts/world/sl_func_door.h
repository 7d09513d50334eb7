// Doors and buttons: `func_door` (a sliding brush between closed position 0 and open position 1),
// `func_door_rotation` (turning about an axis), and the buttons `func_button` and `func_button_rotation`, doors that
// swap their brush's materials between the two ends (`func_button` also reacts once to a shot).
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_door : o_global_entity {
  float speed;  // position change per second (infinite: the door's way is nothing, it is at its end at once)
  float delay;  // before opening
  float wait;   // open before closing; negative: stays open
  int32_t soundOpen;
  int32_t soundClose;
  int32_t soundOpenLoop;
  int32_t soundClosedLoop;
  r_vector move;  // closed to open
  float startFraction;
  float endFraction;
  int32_t curve;
  float power;
  float position;  // 0 closed .. 1 open
  float timer;
};
static_assert(sizeof(o_func_door) == 61 * 4 && offsetof(o_func_door, speed) == 45 * 4 &&
              offsetof(o_func_door, move) == 52 * 4 && offsetof(o_func_door, position) == 59 * 4 &&
              offsetof(o_func_door, timer) == 60 * 4);

struct o_func_door_rotation : o_func_door {
  int32_t axis;  // 1 vertical, 2 the first, 3 the third horizontal axis
  float angle;   // degrees when open
};
static_assert(sizeof(o_func_door_rotation) == 63 * 4 && offsetof(o_func_door_rotation, axis) == 61 * 4);

struct o_func_button : o_func_door {
  int32_t material1, material2;  // material keys swapped at the ends
  int32_t entityBlock;           // the entity whose brush block carries them
  int32_t shootable;
  int32_t materialShot;
  int32_t unused;
};
static_assert(sizeof(o_func_button) == 67 * 4 && offsetof(o_func_button, material1) == 61 * 4 &&
              offsetof(o_func_button, shootable) == 64 * 4);

struct o_func_button_rotation : o_func_door_rotation {
  int32_t material1, material2;
  int32_t entityBlock;
};
static_assert(sizeof(o_func_button_rotation) == 66 * 4 && offsetof(o_func_button_rotation, material1) == 63 * 4);

inline constexpr SLslot<float(float)> slot_func_door_adjustN{28};
inline constexpr SLslot<int(float)> slot_func_door_reallySetPosition{29};
inline constexpr SLslot<int(float)> slot_func_door_setPosition{30};

void SLregisterDoors();
