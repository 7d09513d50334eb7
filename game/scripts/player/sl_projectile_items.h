// Launcher projectile items: single rounds for the launcher. The player's inventory counts each into the stock
// of its kind; the drone takes them too (its own launcher keeps only rockets and guided rockets).
#pragma once

#include "game/scripts/player/sl_items.h"

struct o_projektil : o_x_ammo {};
static_assert(sizeof(o_projektil) == 85 * 4);

// The projectile items by launcher kind 0..7.
struct TXprojectileItem {
  const char* className;
  int model;
};
inline constexpr TXprojectileItem kProjectileItems[8] = {
    {"p_reprog_granate", int(0xA000F009u)}, {"p_minen", int(0xA000F006u)},      {"p_holo", int(0xA000F006u)},
    {"p_blockkraftfeld", int(0xA000F006u)}, {"p_dropshield", int(0xA000F006u)}, {"p_granate", int(0xA000F006u)},
    {"p_rakete", int(0xA000F008u)},         {"p_lenkrakete", int(0xA000F007u)},
};

void SLregisterProjectileItems();
