// `baseanim`: the base of visible objects that play named sequences of their animated model and fire shots at
// chosen animation times: when the animation step passes an armed shot frame, `createCurrentShot` is called once.
#pragma once

#include "game/scripts/world/sl_basetrigger.h"

struct o_baseanim : o_basetrigger {
  int32_t lastShotFrame;  // highest shot frame in use, -1 none
  SLarr<float, 10> shotFrameTime;
  SLarr<int32_t, 10> shotFrameDone;  // 1 once fired, 0 armed
};
static_assert(sizeof(o_baseanim) == 72 * 4 && offsetof(o_baseanim, lastShotFrame) == 51 * 4 &&
              offsetof(o_baseanim, shotFrameTime) == 52 * 4 && offsetof(o_baseanim, shotFrameDone) == 62 * 4);

inline constexpr int kBaseanimShotFrames = 10;
// Base flags setAnim writes: hold at the end, the sequence ended.
inline constexpr uint32_t kBaseHoldAtEnd = 0x80;
inline constexpr uint32_t kBaseSequenceEnded = 0x10000;

inline constexpr SLslot<void()> slot_baseanim_clear_shtFrames{26};
inline constexpr SLslot<void()> slot_baseanim_createCurrentShot{27};
inline constexpr SLslot<void(uint32_t)> slot_baseanim_setAnimSeq{28};
inline constexpr SLslot<int(uint32_t)> slot_baseanim_setAnim{29};
inline constexpr int kBaseanimSlots = 30;
static_assert(slot_baseanim_createCurrentShot.index == 27 && slot_baseanim_setAnim.index == 29);

o_baseanim* fE_baseanim__666init(o_baseanim* self, int model, r_vector origin, int value);
void fD_baseanim_animate(o_baseanim* self, float from, float to);

void SLregisterBaseanim();
