// The developer sight-ray display: while the world's sight-ray switch is on, every line of sight the game tests
// is drawn as a thin beam (`tl_debug`), one a key, a newer ray of the same key replacing the older.
#pragma once

#include "game/scripts/root/sl_root.h"

struct o_tl_debug : o_baseshot {
  int32_t schluessel;  // the ray's key
};
static_assert(sizeof(o_tl_debug) == 36 * 4);

inline constexpr int kSightRayModel = int(0xA000FC18u);

// Draws the ray from `from` to `to` under `key` (replacing that key's ray); nothing while the switch is off, and
// no new ray when from equals to.
void GLsightRayShow(r_vector& from, r_vector& to, int key);

void SLregisterSightRays();
