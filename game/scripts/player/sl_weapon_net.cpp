// The checks of a remote network shot record before the held weapon repeats it: its form, its reach from the
// shooter and the rate its kind fires at.
#include "game/scripts/player/sl_weapon_net.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const CXvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool hasTraceDamage(int weapon) { return weapon == 1 || weapon == 2 || weapon == 5 || weapon == 7; }

// The kinds whose repeat makes the weapon's own shot (lightning, blaster, laser, launcher): the record names that
// weapon, as every record the network carries does.
bool makesItsOwnShot(int kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 7; }
float distance(const CXvec3& a, const CXvec3& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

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

const char* GLweaponNetShotOutOfReach(int kind, const r_netzSchuss& r, const CXvec3& shooter) {
  if (kind != 1 && kind != 5) return nullptr;
  if (!(distance(r.b, shooter) <= kWeaponNetMuzzleReach)) return "Muendung fern vom Schuetzen";
  if (!(distance(r.a, shooter) <= kWeaponNetTraceReach + kWeaponNetReachMargin)) return "Treffer ausser Reichweite";
  return nullptr;
}

// Measured on the weapons with this content (the shortest gap between two records of a weapon held or pulled as
// fast as frames go, less a fifth for the network's jitter): the scatterer's burst 0.066 s, the blaster 0.33 s, the
// laser 0.46 s, the repulsor 0.73 s, the launcher 1.39 s. The accelerator fires on release and reloads for at least
// 0.53 s; the gripper's blow is a swing of the arm. The lightning renews its record every frame, so it is bounded
// only by the blocks that carry it.
float GLweaponNetShotInterval(int kind) {
  switch (kind) {
    case 1:
      return 0.05f;
    case 3:
      return 0.25f;
    case 4:
      return 0.35f;
    case 5:
      return 0.45f;
    case 6:
      return 0.55f;
    case 7:
      return 1.0f;
    case kWeaponNetGripperKind:
      return 0.2f;
    default:
      return 0.0f;
  }
}

bool GLweaponNetShotAllowed(TXweaponNetAllowance& a, int kind, float now) {
  const float interval = GLweaponNetShotInterval(kind);
  if (interval <= 0.0f) return true;
  if (a.records < 0.0f || now < a.at) a = {kWeaponNetBurst, now};
  a.records = std::min(kWeaponNetBurst, a.records + (now - a.at) / interval);
  a.at = now;
  if (a.records < 1.0f) return false;
  a.records -= 1.0f;
  return true;
}
