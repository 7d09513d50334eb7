// The pickup arithmetic of items: permissions and clamped pools.
#include "game/scripts/player/sl_item_rules.h"

#include <algorithm>
#include <limits>

#include "game/scripts/player/sl_player_beine.h"

namespace {

// The sum is formed in 64 bits so that it cannot wrap before it is clamped. A pool of 95 plus 10
// with a maximum of 100 gives 100.
int32_t addClamped(int32_t pool, int32_t amount, int32_t max) {
  const int64_t sum = int64_t(pool) + int64_t(amount);
  return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), max));
}

}  // namespace

// One free point is enough: 99 of 100 still takes a ball of 50, and GLitemAddPlasma drops the
// surplus.
bool GLitemPlasmaAllowed(const o_player_beine& p, const TXitemAmounts& a) {
  if (a.health > 0 && p.a_plasma >= p.a_plasma_max) return false;
  if (a.shield > 0 && p.p_plasma >= p.p_plasma_max) return false;
  return true;
}

bool GLitemAmmoAllowed(const o_player_beine& p, const TXitemAmounts& a) {
  if (a.particles > 0 && p.partikel >= p.partikel_max) return false;
  if (a.cells > 0 && p.ez >= p.ez_max) return false;
  if (a.trillium > 0) return p.trillium < p.trillium_max;
  return true;
}

void GLitemAddPlasma(o_player_beine& p, const TXitemAmounts& a) {
  p.a_plasma = addClamped(p.a_plasma, a.health, p.a_plasma_max);
  p.p_plasma = addClamped(p.p_plasma, a.shield, p.p_plasma_max);
}

void GLitemAddAmmo(o_player_beine& p, const TXitemAmounts& a) {
  p.ez = addClamped(p.ez, a.cells, p.ez_max);
  p.partikel = addClamped(p.partikel, a.particles, p.partikel_max);
  // Trillium is a float and needs no widened sum; GLitemClampAmmo below applies its maximum.
  p.trillium += a.trillium;
  GLitemClampAmmo(p);
}

void GLitemClampAmmo(o_player_beine& p) {
  p.ez = std::min(p.ez, p.ez_max);
  p.partikel = std::min(p.partikel, p.partikel_max);
  // The negated comparison also catches a NaN, which compares false with everything and so becomes
  // the maximum.
  if (!(p.trillium <= p.trillium_max)) p.trillium = p.trillium_max;
}
