// The held weapon's network shot record (`netz_schuss`): what a shot of one machine carries so the others can repeat
// it, and the check a remote record passes before it is repeated. Remote data is never trusted: a record the table
// does not know is dropped with a log line, never fatal.
#pragma once

#include "game/scripts/root/sl_root.h"

struct r_netzSchuss {
  int32_t waffe;        // the weapon index
  CXvec3 a;             // hit or aim point
  CXvec3 b;             // muzzle; x = -1.0 marks the lightning switched off
  CXvec3 c;             // view angles
  CXvec3 d;             // direction
  int32_t moerser_art;  // launcher kind
  int32_t treffer;      // the trace hit an object or an entity
};
static_assert(sizeof(r_netzSchuss) == 15 * 4 && offsetof(r_netzSchuss, b) == 4 * 4 &&
              offsetof(r_netzSchuss, moerser_art) == 13 * 4);

// The gripper's blow as a network shot kind, beside the weapon numbers 0..7.
inline constexpr int kWeaponNetGripperKind = 4711;
// Vector B's x while the lightning is switched off.
inline constexpr float kNetShotBlitzAus = -1.0f;

// Null when `net_create_dummy_shot`(kind) may repeat the record, else why it is dropped: a kind outside 0..7 and
// 4711, a weapon index outside 0..7, a launcher kind outside 0..7 for the launcher, a trace damage (kinds 1 and 5)
// asked for a weapon that has none (all but 1, 2, 5, 7), a lightning, blaster, laser or launcher kind whose record
// names another weapon, or a vector that is not finite.
const char* GLweaponNetShotRefusal(int kind, const r_netzSchuss& record);
