// Story events the level's triggers start: an info line, a countdown, a cut scene, a mission goal panel, and the
// flies that make the player fly inside their radius. A trigger in mode 0 or 4 starts each; other modes are
// `global_entity`'s.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_info : o_global_entity {
  SLstr<254> text;
  int32_t infoSample;  // sample number, 0 none
};
static_assert(sizeof(o_func_info) == (45 + 64 + 1) * 4);

struct o_func_countdown : o_global_entity {
  SLstr<254> text;    // not filled
  int32_t versteckt;  // spawn flag bit 0: no display
  int32_t sekunden;
  SLref<> anzeige;  // the countdown display
};
static_assert(sizeof(o_func_countdown) == (45 + 64 + 3) * 4);

struct o_func_cut_play : o_global_entity {
  int32_t cutNummer;
};

struct o_func_goal : o_global_entity {
  SLstr<254> text;
  int32_t bereit;
  int32_t erreicht;
  int32_t gesperrt;  // 1 at creation
  int32_t gezeigt;
};

struct o_func_fliegen : o_global_entity {
  float fliegenRadius;  // "radius" / 32, 1.0 when missing or 0
  int32_t fliegenAktiv;
  int32_t abstandQuadrat;  // kept, not read
};

inline constexpr float kGoalPanelX = 68.0f;
inline constexpr uint32_t kGoalSound = 0x20000510u;

void SLregisterEventEntities();
