// `blockkraftfeld`: the blocking force field a launcher projectile raises where it lands. It builds up, stands while
// its projectile lives, then tears down and goes.
#pragma once

#include "game/scripts/world/sl_baseanim.h"

struct o_blockkraftfeld : o_baseanim {
  SLref<> besitzer;  // the projectile that raised it
};
static_assert(sizeof(o_blockkraftfeld) == 73 * 4 && offsetof(o_blockkraftfeld, besitzer) == 72 * 4);

inline constexpr int kForceFieldModel = int(0xA000FE30u);
inline constexpr uint32_t kForceFieldRiseSequence = 0x49A29E8Eu;
inline constexpr uint32_t kForceFieldStandSequence = 0xB893A843u;
inline constexpr uint32_t kForceFieldFallSequence = 0xD9CEF39Bu;

void SLregisterForceField();
