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

// The bounds of a remote record beyond its form. Reach: a trace record (kinds 1 and 5) hurts at its hit point only
// when that point lies within the trace's longest reach (plus a margin) of the shooter's place and its muzzle
// (vector B) within a few units of it.
inline constexpr float kWeaponNetTraceReach = 150.0f;
inline constexpr float kWeaponNetReachMargin = 5.0f;
inline constexpr float kWeaponNetMuzzleReach = 5.0f;
// Null when the record of the kind may hurt from a shooter standing at `shooter`, else why not.
const char* GLweaponNetShotOutOfReach(int kind, const r_netzSchuss& record, const CXvec3& shooter);

// Rate: each remote slot has per weapon kind an allowance of a few records, refilled at the fastest rate that kind
// fires with this machine's content and tuning; a record past it is not repeated.
struct TXweaponNetAllowance {
  float records = -1.0f;  // what is left; below 0 before the first record (a full allowance)
  float at = 0.0f;        // when it was last taken (seconds)
};
inline constexpr float kWeaponNetBurst = 3.0f;
// The shortest time (seconds) between two records of the kind an honest weapon makes; 0 for a kind not bounded.
float GLweaponNetShotInterval(int kind);
// Takes one record of the kind made at `now` (seconds) from the allowance: false when it is spent. A clock that
// went back (a new level) starts a full allowance.
bool GLweaponNetShotAllowed(TXweaponNetAllowance& allowance, int kind, float now);
