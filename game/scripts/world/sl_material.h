// `func_material`: the first shot swaps a surface material of its level block and makes an explosion there;
// every shot triggers it (mode 2) with the shooter as activator.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_material : o_global_entity {
  int32_t neuesMaterial;  // CRC-32 of the upper-cased material name put in
  int32_t altesMaterial;  // CRC-32 of the upper-cased material name replaced
  int32_t block;          // the entity's index in the level
  int32_t verbraucht;     // 1 once swapped
};
static_assert(sizeof(o_func_material) == 49 * 4);

inline constexpr uint32_t kMaterialNewKey = 0x0DD56109u;  // the new material's name (key known by its CRC-32)
inline constexpr uint32_t kMaterialOldKey = 0x25EFAE9Au;  // the replaced material's name

void SLregisterMaterial();
