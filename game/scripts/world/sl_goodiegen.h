// `func_goodiegen`: while switched on, places randomly chosen goodies around its origin: a check a second, a pause
// between batches, a cap on its goodies lying about and an optional total budget.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_goodiegen : o_global_entity {
  r_vector mitte;     // "origin": centre of the area
  r_vector streuung;  // half extents of the area
  int32_t maxGleichzeitig;
  int32_t goodieFlags;  // spawn flags & 0xfff0: the categories
  float intervall;      // seconds between batches
  int32_t vorrat;       // goodies left to make (held at 1 when endless)
  int32_t endlos;
  float wert;  // kept, not read
  SLvec<SLref<>> gelegt;
  float naechsteZeit;  // level time of the next batch
  SLvec<int32_t> kategorien;
};
static_assert(sizeof(o_func_goodiegen) == 60 * 4 && offsetof(o_func_goodiegen, gelegt) == 57 * 4);

inline constexpr SLslot<void()> slot_func_goodiegen_Goodie_list{kGlobalEntitySlots};
inline constexpr SLslot<int()> slot_func_goodiegen_goodie_waehlen{kGlobalEntitySlots + 1};

inline constexpr uint32_t kGoodiegenSpreadKeys[3] = {0xCD466179u, 0xBA4151EFu, 0x23480055u};
inline constexpr uint32_t kGoodiegenStockKey = 0x66463E85u;
inline constexpr uint32_t kGoodiegenValueKey = 0x7EFEC530u;
inline constexpr int32_t kGoodiegenOn = 1;
inline constexpr int32_t kGoodiegenTracks = 4;

// The goodie type of a category for a random number r (category 7 substituted in a network game), 0 for none.
int GLgoodiegenType(int category, int r, bool network);

void SLregisterGoodiegen();
