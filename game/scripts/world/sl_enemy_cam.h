// `enemy_cam`: a camera that follows an enemy from behind, F8 moving it on to the next enemy.
#pragma once

#include "game/scripts/player/sl_player_camera.h"

struct o_enemy_cam : o_tracker_cam {};
static_assert(sizeof(o_enemy_cam) == sizeof(o_tracker_cam));

inline constexpr float kEnemyCamDistance = 3.0f;
inline constexpr uint8_t kEnemyCamNextScan = 0x42;  // F8

void SLregisterEnemyCam();
