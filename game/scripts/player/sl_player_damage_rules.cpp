// The player's damage arithmetic.
#include "game/scripts/player/sl_player_damage_rules.h"

#include <cmath>
#include <limits>

#include "natives/xsl_natives.h"

namespace {

// Works out what a hit takes from shield and health, when a goodie ends and whether an attacker
// stood in front, from plain values alone. Pool sums run in double and are clamped here, so a huge
// hit cannot wrap round.
int32_t saturate(double v) {
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return v <= lo ? std::numeric_limits<int32_t>::min() : v >= hi ? std::numeric_limits<int32_t>::max() : int32_t(v);
}

}  // namespace

TXdamageResult GLplayerApplyDamage(TXdamagePools& pools, float amount, const TXdamageGuards& guards) {
  TXdamageResult r;
  if (!std::isfinite(amount) || amount <= 0 || guards.dead || guards.networkCopy || guards.ownDrone) return r;
  float x = amount;
  if (guards.shieldGoodie) {
    x /= 3;
    if (x < 10) return r;
  }
  if (guards.protectiveField) return r;
  r.taken = true;
  r.amount = x;
  r.counted = 2 * x / 3;
  // With health 100 and shield 100, a hit of 90 takes 60 from the shield and 30 from health. With
  // a shield of 40, the missing 20 falls on health, which ends at 50.
  const double shieldShare = 2.0 * double(x) / 3.0;
  double rest = 0;
  if (double(pools.p_plasma) - shieldShare >= 0) {
    pools.p_plasma = saturate(double(pools.p_plasma) - shieldShare);
  } else {
    rest = shieldShare - double(pools.p_plasma);
    pools.p_plasma = 0;
  }
  pools.a_plasma = saturate(double(pools.a_plasma) - (double(x) / 3.0 + rest));
  if (pools.a_plasma < 1)
    r.result = 1;
  else if (x > 30)
    r.result = 2;
  return r;
}

float GLplayerGoodieEnd(bool active, float end, float now, float seconds) {
  return active && now < end ? seconds + now + end : now + seconds;
}

bool GLplayerAttackFromFront(const CXvec3& player, float yaw, const CXvec3& attacker) {
  const float dx = attacker.x - player.x, dy = attacker.y - player.y, dz = attacker.z - player.z;
  const float horizontal = std::sqrt(dx * dx + dz * dz);
  // The tests are negated comparisons so that a NaN distance also ends here as not in front.
  if (!(std::sqrt(dx * dx + dy * dy + dz * dz) >= 0.1f) || !(horizontal > 0)) return false;
  r_vector facing{0, 0, 1};
  fC_vecroty(facing, yaw);
  const float cosine = (facing.x * dx + facing.z * dz) / horizontal;
  return cosine >= std::cos(10.0f * 3.14159265f / 180.0f) - 1e-6f;
}
