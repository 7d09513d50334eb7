// The player's damage arithmetic, free of the object runtime: the one damage path's pools (shield goodie,
// protective field, the shield's two thirds), goodie end times, and whether an attacker stood in front.
#pragma once

#include <cstdint>

#include "math/xvector.h"

struct TXdamagePools {
  int32_t a_plasma = 100;  // health
  int32_t p_plasma = 100;  // shield
};
struct TXdamageGuards {
  bool dead = false, networkCopy = false, ownDrone = false;
  bool shieldGoodie = false, protectiveField = false;
};
struct TXdamageResult {
  bool taken = false;  // the hit counted (sounds, flash, attacker, counter)
  float amount = 0;    // the amount after the shield goodie
  float counted = 0;   // what the world's damage counter grows by
  int result = 0;      // 1 killed, 2 a heavy hit (above 30), else 0
};
// Applies `amount` to the pools. Nothing for amounts of 0 or less or not finite, a dead player, a remote copy,
// the own drone, an active protective field, or under the shield goodie a third below 10. The shield takes two
// thirds as far as it can; health the third and the rest. Pools saturate instead of overflowing.
TXdamageResult GLplayerApplyDamage(TXdamagePools& pools, float amount, const TXdamageGuards& guards);

// The end time of a goodie taken at `now` for `seconds`: an active one (flag set, now before its end) gets
// seconds + now + the old end; otherwise now + seconds.
float GLplayerGoodieEnd(bool active, float end, float now, float seconds);

// Whether the attacker stands within 10 degrees of the facing (yaw) as seen from the player; not when the two
// are less than 0.1 apart or the attacker is straight above or below.
bool GLplayerAttackFromFront(const CXvec3& player, float yaw, const CXvec3& attacker);
