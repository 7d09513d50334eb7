// The held weapon's rules over the player's pools: ammunition, choice, launcher kinds, aim spread, model windows.
#include "game/scripts/player/sl_weapon_rules.h"

#include <algorithm>

#include "natives/xsl_natives.h"

namespace {

// Rules that read a player's pools, ownership flags and water depth and answer what the held
// weapon may do; only GLweaponTakeAmmo writes to the player. Weapon numbers index the tables and
// the player's arrays directly, so functions taking an outside number check it or let a switch
// default catch it. GLweaponStep and GLweaponBest walk fixed orders and pass each candidate
// through ownership, stock and the water rule, returning a number without switching anything. The
// attack and reload lookups just hand out table rows.
constexpr int kLauncherCycle[kPlayerLauncherKinds] = {0, 3, 2, 4, 7, 6, 5, 1};
// The gripper is left out on purpose of the search: GLweaponBest falls back to it once all of
// these fail.
constexpr int kBestOrder[] = {4, 1, 2, 5, 3, 6, 7};

constexpr float kThird = 1.0f / 3.0f;
// Rows follow the weapon numbers. An empty row has 0 shots, which GLweaponAttackWindow turns into
// null. The scatterer's row holds six shot times about 0.067 apart, from its start at 1/3 to
// 0.6667.
constexpr TXweaponAttack kAttacks[kWeaponCount] = {
    {},
    {0.7f, kThird, 6, {kThird, 0.4f, 0.4667f, 0.5333f, 0.6f, 0.6667f}, 1.0f},
    {1.1667f, 0.6667f, 1, {0.7333f}, 4.0f},
    {0.6333f, kThird, 1, {0.4f}, 0.0f},
    {1.1667f, 0.6667f, 1, {0.7333f}, 0.0f},
    {0.8333f, kThird, 1, {0.3667f}, 0.0001f},
    {},
    {0.8f, kThird, 1, {0.4f}, 0.0f},
};

struct TXreload {
  float start, end;
};
// An end of 0 marks a weapon without a reload window, here 0, 2 and 6.
constexpr TXreload kReloads[kWeaponCount] = {
    {}, {0.7333f, 1.5f}, {}, {1.9333f, 2.5f}, {1.4667f, 1.9f}, {0.8667f, 1.4f}, {}, {0.8333f, 1.6667f}};

bool inRange(int weapon) { return weapon >= 0 && weapon < kWeaponCount; }

// The stock test of the choice keys and steps: cells and particles above 0, trillium at least 1.
bool stocked(const o_player_beine& p, int weapon) {
  // Trillium is a float pool: with 0.6 left, GLweaponAmmo reports 0 and this test fails as well,
  // so a step does not land on a weapon that shows nothing.
  switch (weapon) {
    case kWeaponScatterer:
    case kWeaponAccelerator:
      return p.partikel > 0;
    case kWeaponLightning:
    case kWeaponBlaster:
      return p.ez > 0;
    case kWeaponLaser:
    case kWeaponRepulsor:
      return p.trillium >= 1.0f;
    case kWeaponLauncher:
      return GLweaponLauncherStockAll(p) > 0;
    default:
      return true;
  }
}

}  // namespace

int GLweaponLauncherStock(const o_player_beine& p, int kind) {
  return kind >= 0 && kind < kPlayerLauncherKinds ? p.projektile[kind] : 0;
}

int GLweaponLauncherStockAll(const o_player_beine& p) {
  int sum = 0;
  for (int k = 0; k < kPlayerLauncherKinds; ++k) sum += p.projektile[k];
  return sum;
}

int GLweaponAmmo(const o_player_beine& p, int weapon, int launcherKind, bool all) {
  switch (weapon) {
    case kWeaponGripper:
      return kGreifarmAmmo;
    case kWeaponScatterer:
    case kWeaponAccelerator:
      return p.partikel;
    case kWeaponLightning:
    case kWeaponBlaster:
      return p.ez;
    case kWeaponLaser:
    case kWeaponRepulsor:
      return int(p.trillium);
    case kWeaponLauncher:
      return all ? GLweaponLauncherStockAll(p) : GLweaponLauncherStock(p, launcherKind);
    default:
      return 0;
  }
}

// The result speaks of the launcher alone; another weapon answers false even when its pool has
// just reached 0. A shot dearer than the pool is not refused: 3 cells at a cost of 5 leave 0.
bool GLweaponTakeAmmo(o_player_beine& p, int weapon, int launcherKind, float amount) {
  if (!inRange(weapon)) return false;
  const int cost = p.dec[weapon];
  switch (weapon) {
    case kWeaponScatterer:
    case kWeaponAccelerator:
      p.partikel = std::max(0, p.partikel - cost);
      break;
    case kWeaponLightning:
    case kWeaponBlaster:
      p.ez = std::max(0, p.ez - cost);
      break;
    case kWeaponLaser:
      p.trillium = std::max(0.0f, p.trillium - float(cost));
      break;
    case kWeaponRepulsor:
      p.trillium = std::max(0.0f, p.trillium - amount);
      break;
    case kWeaponLauncher:
      if (launcherKind >= 0 && launcherKind < kPlayerLauncherKinds) {
        p.projektile[launcherKind] = std::max(0, p.projektile[launcherKind] - cost);
        // With a cost of 1, going from 2 rounds to 1 gives false and from 1 to 0 gives true.
        return p.projektile[launcherKind] <= 0;
      }
      // An unknown kind counts as run out and leaves every stock alone.
      return true;
    default:
      break;
  }
  return false;
}

// The flags are only ever raised to 1, so the caller must clear them before the call.
void GLweaponTestStock(const o_player_beine& p, int weapon, int& empty, int& notOwned) {
  if (weapon < 1 || weapon >= kWeaponCount) return;
  bool isEmpty = false;
  switch (weapon) {
    case kWeaponScatterer:
    case kWeaponAccelerator:
      isEmpty = p.partikel < 1;
      break;
    case kWeaponLightning:
    case kWeaponBlaster:
      isEmpty = p.ez < 1;
      break;
    case kWeaponLaser:
    case kWeaponRepulsor:
      isEmpty = !(p.trillium > 0.0f);
      break;
    default:
      isEmpty = GLweaponLauncherStockAll(p) < 1;
      break;
  }
  if (isEmpty) empty = 1;
  if (!p.waffe_vorhanden[weapon]) notOwned = 1;
}

// The return value tells whether the deep water rule is in force, while `allowed` carries the
// verdict for the weapon. A depth of exactly 1.4 still counts as shallow.
int GLweaponUnderWaterRule(float depth, int weapon, int& allowed) {
  if (depth <= kWeaponDeepWater) {
    allowed = 1;
    return 0;
  }
  allowed = weapon == kWeaponGripper || weapon == kWeaponRepulsor ? 1 : 0;
  return 1;
}

bool GLweaponAllowed(const o_player_beine& p, int weapon) {
  int allowed = 0;
  GLweaponUnderWaterRule(p.wassertiefe, weapon, allowed);
  return allowed != 0;
}

int GLweaponStep(const o_player_beine& p, int current, int dir) {
  int at = 0;
  while (at < kWeaponCount && kWeaponNextOrder[at] != current) ++at;
  // A `current` that is not in the order is treated as if it stood at the first place.
  if (at == kWeaponCount) at = 0;
  for (int n = 1; n < kWeaponCount; ++n) {
    // The remainder of a negative number is negative in C++, hence the second wrap: from the
    // gripper at place 0 with dir -1, -1 becomes 7, the repulsor. n stops at 7, so the other
    // weapons are each tried once and `current` is not.
    const int w = kWeaponNextOrder[((at + dir * n) % kWeaponCount + kWeaponCount) % kWeaponCount];
    const bool owned = w == kWeaponGripper || p.waffe_vorhanden[w];
    if (owned && stocked(p, w) && GLweaponAllowed(p, w)) return w;
  }
  return current;
}

int GLweaponBest(const o_player_beine& p) {
  for (const int w : kBestOrder) {
    if (!p.waffe_vorhanden[w] || !GLweaponAllowed(p, w)) continue;
    bool ok = false;
    switch (w) {
      case kWeaponLaser:
        ok = p.trillium > 0.0f;
        break;
      case kWeaponScatterer:
        // The scatterer needs two particles here, so with a single one left the choice can still
        // fall to the accelerator.
        ok = p.partikel > 1;
        break;
      case kWeaponLightning:
      case kWeaponBlaster:
        ok = p.ez > 0;
        break;
      case kWeaponAccelerator:
        ok = p.partikel > 0;
        break;
      case kWeaponRepulsor:
        ok = p.trillium >= 1.0f;
        break;
      default:
        ok = GLweaponLauncherStockAll(p) > 0;
        break;
    }
    if (ok) return w;
  }
  return GLweaponAllowed(p, kWeaponGripper) ? kWeaponGripper : -1;
}

int GLweaponNextLauncherKind(const o_player_beine& p, int kind) {
  int at = 0;
  while (at < kPlayerLauncherKinds && kLauncherCycle[at] != kind) ++at;
  if (at == kPlayerLauncherKinds) at = 0;
  // The eighth step comes back to `kind` itself, so a kind that alone has stock is returned again.
  for (int n = 1; n <= 9; ++n) {
    const int k = kLauncherCycle[(at + n) % kPlayerLauncherKinds];
    if (p.projektile[k] > 0) return k;
  }
  // 0 is also a real kind, so the result alone does not show that the stocks are empty.
  return 0;
}

r_vector GLweaponAimDirection(float blickwinkel, float yaw, float spread, float u1, float u2) {
  // A spread of 0.1 gives 5, and a draw minus one half scales that to at most 2.5 degrees either
  // way. Draws of 0.5 leave the view direction exact.
  const float a = spread * 50.0f;
  r_vector v{0, 0, 1};
  // The pitch must be applied before the yaw, since swapping the two rotations gives another
  // direction.
  fC_vecrotx(v, a * (0.5f - u1) - blickwinkel);
  fC_vecroty(v, yaw + a * (0.5f - u2));
  return v;
}

const TXweaponAttack* GLweaponAttackWindow(int weapon) {
  return inRange(weapon) && kAttacks[weapon].shots > 0 ? &kAttacks[weapon] : nullptr;
}

// On false, start and end are left untouched.
bool GLweaponReloadWindow(int weapon, float& start, float& end) {
  if (!inRange(weapon) || kReloads[weapon].end <= 0) return false;
  start = kReloads[weapon].start;
  end = kReloads[weapon].end;
  return true;
}

std::string GLweaponPoolsText(const o_player_beine& p) {
  std::string out = "cells " + std::to_string(p.ez) + " trillium " + std::to_string(int(p.trillium)) + " particles " +
                    std::to_string(p.partikel) + " rounds ";
  for (int k = 0; k < kPlayerLauncherKinds; ++k) out += (k ? "," : "") + std::to_string(p.projektile[k]);
  out += " weapons";
  // The first weapon follows a space and later ones a comma: owning 0 and 3 gives "weapons 0,3".
  const char* sep = " ";
  for (int w = 0; w < kWeaponCount; ++w)
    if (p.waffe_vorhanden[w]) out += sep + std::to_string(w), sep = ",";
  return out;
}
