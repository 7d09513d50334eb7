// The pickup arithmetic of items: whether a player may take a ball or ammunition, and the pools after taking it
// (each pool clamped to its maximum). Kept apart from the item classes so that the rules read as tables.
#pragma once

#include <cstdint>

struct o_player_beine;

// What one item gives.
struct TXitemAmounts {
  int32_t health = 0, shield = 0;  // balls
  int32_t cells = 0;               // ammunition
  float trillium = 0;
  int32_t particles = 0;
};

// A ball is refused when a pool it fills is full already (either pool, for a ball that gives both).
bool GLitemPlasmaAllowed(const o_player_beine& p, const TXitemAmounts& a);
// Ammunition is refused when particles or cells it gives are full; trillium ammunition only while trillium is full
// (even if the item also gives particles or cells that still fit).
bool GLitemAmmoAllowed(const o_player_beine& p, const TXitemAmounts& a);
// Adds the amounts and clamps every pool to its maximum; a sum beyond the int range saturates first.
void GLitemAddPlasma(o_player_beine& p, const TXitemAmounts& a);
void GLitemAddAmmo(o_player_beine& p, const TXitemAmounts& a);
// Clamps the three ammunition pools to their maxima.
void GLitemClampAmmo(o_player_beine& p);
