// `quelm_shot`: the base of every projectile. A `baseshot` with the damage one hit does and the standard reactions
// to a hit: the target asks the shot for its damage and hurts itself, the shot dies at its next logic step, and a
// hit on the level breaks the breakable solids nearby. Every shot class keeps its fields and slot order.
#pragma once

#include <span>

#include "game/scripts/root/sl_root.h"
#include "natives/xsl_natives.h"

struct o_quelm_shot : o_baseshot {
  float damage;  // what one hit does; `get_damage` answers it as a whole number
};
static_assert(sizeof(o_quelm_shot) == 36 * 4 && offsetof(o_quelm_shot, damage) == 35 * 4);

// (target kind) -> damage: the kind is what the target says about itself (the player 1, the drone 3, crates 0).
inline constexpr SLslot<int(int)> slot_quelm_shot_get_damage{13};
// Told when the shot killed its target; nothing in the base.
inline constexpr SLslot<void()> slot_quelm_shot_s_target_killed{14};
inline constexpr int kQuelmShotSlots = 16;  // slot 15 is the state "death"

// Flag bit 15 of the shot record, cleared by every shot's init.
inline constexpr uint32_t kQuelmShotFlag8000 = 0x8000;
// The level hit's splinters: the radius searched, the most solids broken, the piece size, the sound, the
// function every piece goes to.
inline constexpr float kQuelmShotSplitRadius = 6.0f;
inline constexpr int kQuelmShotSplitMax = 100;
inline constexpr float kQuelmShotSplitSize = 0.8f;
inline constexpr uint32_t kQuelmShotSplitSound = 0x200005F0;
inline constexpr uint32_t kQuelmShotSplitFunction = 0xD308AD6F;  // "destroy_mat"

// The breakable solids a hit at `at` breaks, at most out.size(): those whose centre lies within `radius` (the
// level's own search), and then the ones the point lies on or within `kShotOnSolid` of, however far their centre is
// (a wide pane hit near its edge breaks too). Returns how many it wrote.
inline constexpr float kShotOnSolid = 1.0f;
int GLshotFindBreakables(const r_vector& at, float radius, std::span<r_splitter> out);

// A damage value as the whole number a target subtracts: truncated toward zero, held to the int range, and 0
// for a value that is not finite (so a broken network value or shot hurts nobody).
int GLquelmShotDamageToInt(float damage);

// __666init(model, position, owner): scale and bounce factor 1, the grid box and position at the point, the model,
// the grid entry, the owner. Velocity, angles and damage are the creator's to set.
o_quelm_shot* fE_quelm_shot__666init(o_quelm_shot* self, int model, r_vector position, TXslObject* owner);

void SLregisterQuelmShot();
