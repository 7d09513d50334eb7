// The goodie creation table: one function turns a goodie type number into a new item in the level (enemy loot,
// the goodie generator, a dead player's weapon, network messages). Reachable by name through SL_getfunction as
// "createItem_goodie", "createItem" and "set_frame".
#pragma once

#include <cstdint>

#include "game/scripts/root/sl_root.h"

struct o_quelm_counter;
struct o_item;

// One row of the table: the class, the drone weapon number (0 for other classes), the rotation switch and the
// counter total raised by `amount`.
struct TXgoodieType {
  const char* className;
  int droneWeapon;
  int rotieren;
  int32_t o_quelm_counter::*total;
  int amount;
};

// The row of a type number; null for unlisted numbers (0, 9-11, 28-30, 38, 39, below 1, above 47).
const TXgoodieType* GLgoodieType(int type);

// Creates the item of the type at the position (zero angles) and stores it in out; out is null when nothing is
// made, so callers can test it.
void fD_createItem_goodie(r_vector& position, int type, TXslObject*& out);
// The same without a result.
void fC_createItem(r_vector& position, int type);
// Sets both ends of the item's animation range to 1/30 s.
void fB_set_frame(TXslObject* item);

// Registers the three functions by name (once).
void SLregisterGoodieFunctions();
