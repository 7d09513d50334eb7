// `explobox`: the exploding crate of the levels. Shot, blasted or triggered, it blows up 0.3 s after the fatal hit
// (its blast sets off its neighbours, never traced); a pushable one slides at a third of its pusher's speed.
#pragma once

#include "game/scripts/player/sl_person.h"

struct o_explobox : o_person {
  float deathTime;      // game time of the fatal hit, 0 before
  int32_t health;       // "health" of the level
  int32_t damageValue;  // "damage" of the level, kept but not used: the blast is always the same
  int32_t pushed;       // touched by a pusher since the last step
  int32_t pushable;     // "verschiebbar"
};
static_assert(sizeof(o_explobox) == 84 * 4 && offsetof(o_explobox, deathTime) == 79 * 4 &&
              offsetof(o_explobox, health) == 80 * 4 && offsetof(o_explobox, damageValue) == 81 * 4 &&
              offsetof(o_explobox, pushed) == 82 * 4 && offsetof(o_explobox, pushable) == 83 * 4);

inline constexpr float kExploboxFuse = 0.3f;
inline constexpr uint32_t kExploboxSprite = 0xA000FD04;
inline constexpr uint32_t kExploboxSound = 0x20001006;
inline constexpr uint32_t kExploboxDebris = 0xA0002300;
inline constexpr int kExploboxDebrisCount = 9;
inline constexpr int kExploboxSlots = 36;  // slot 35 is the state "death"

// __666init(model, origin, angles (not read), pushable, frame): the level loader's call.
o_explobox* fG_explobox__666init(o_explobox* self, int model, r_vector& origin, r_vector& angles, int pushable,
                                 float frame);

void SLregisterExplobox();
