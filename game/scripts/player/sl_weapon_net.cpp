// The check of a remote network shot record before the held weapon repeats it.
#include "game/scripts/player/sl_weapon_net.h"

#include <cmath>

namespace {

bool finite(const CXvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool hasTraceDamage(int weapon) { return weapon == 1 || weapon == 2 || weapon == 5 || weapon == 7; }

// The kinds whose repeat makes the weapon's own shot (lightning, blaster, laser, launcher): the record names that
// weapon, as every record the network carries does.
bool makesItsOwnShot(int kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 7; }

}  // namespace

const char* GLweaponNetShotRefusal(int kind, const r_netzSchuss& r) {
  if ((kind < 0 || kind > 7) && kind != kWeaponNetGripperKind) return "unbekannte Art";
  if (r.waffe < 0 || r.waffe > 7) return "Waffe ausserhalb 0..7";
  if (kind == 7 && (r.moerser_art < 0 || r.moerser_art > 7)) return "Moerserart ausserhalb 0..7";
  if ((kind == 1 || kind == 5) && !hasTraceDamage(r.waffe)) return "Waffe ohne Strahlschaden";
  if (makesItsOwnShot(kind) && r.waffe != kind) return "Waffe passt nicht zur Art";
  if (!finite(r.a) || !finite(r.b) || !finite(r.c) || !finite(r.d)) return "Vektor nicht endlich";
  return nullptr;
}
