// The held weapon's rules over the player's pools, kept apart from the weapon object so they can be read and tested
// as tables: what each weapon costs and has left, which weapon a choice lands on, the launcher kind cycle, the aim
// spread, and the attack and reload windows of the weapon models.
#pragma once

#include <array>
#include <string>

#include "game/scripts/player/sl_player_beine.h"

inline constexpr int kWeaponCount = 8;
// Weapon numbers.
inline constexpr int kWeaponGripper = 0, kWeaponScatterer = 1, kWeaponLightning = 2, kWeaponBlaster = 3,
                     kWeaponLaser = 4, kWeaponAccelerator = 5, kWeaponRepulsor = 6, kWeaponLauncher = 7;
// The weapons in the order the next-weapon key steps through them.
inline constexpr int kWeaponNextOrder[kWeaponCount] = {0, 3, 1, 2, 5, 4, 7, 6};
// What the gripper answers when asked for its ammunition: it never runs out.
inline constexpr int kGreifarmAmmo = 99;
// Deeper water than this allows only the gripper and the repulsor.
inline constexpr float kWeaponDeepWater = 1.4f;

// The stock of the launcher kind (0..7), 0 for any other kind; the sum of all kinds.
int GLweaponLauncherStock(const o_player_beine& p, int kind);
int GLweaponLauncherStockAll(const o_player_beine& p);

// `getCurrentAmmo`: 99 for the gripper, the pool of the weapon (trillium as a whole number), for the launcher the
// selected kind's stock or with `all` every kind's; 0 for indices outside 0..7.
int GLweaponAmmo(const o_player_beine& p, int weapon, int launcherKind, bool all);
// The pool part of `subCurrentAmmo`: `dec`[weapon] from the weapon's pool (the repulsor takes `amount` instead, the
// launcher `dec`[7] rounds of the selected kind), never below 0. True when the launcher's selected kind ran out.
bool GLweaponTakeAmmo(o_player_beine& p, int weapon, int launcherKind, float amount);

// `testCurrentAndNextWeapon`: sets empty when the weapon's pool is below 1 and notOwned when it is not owned; the
// gripper and indices outside 1..7 leave both as they are.
void GLweaponTestStock(const o_player_beine& p, int weapon, int& empty, int& notOwned);
// `istWaffeUnterWasserErlaubt`: 0 in water up to 1.4 deep (every weapon allowed), 1 deeper, where only the
// gripper and the repulsor are allowed.
int GLweaponUnderWaterRule(float depth, int weapon, int& allowed);
bool GLweaponAllowed(const o_player_beine& p, int weapon);

// The weapon `nextWeapon` (dir 1) or `previousWeapon` (dir -1) lands on from `current` in the order
// 0 3 1 2 5 4 7 6, skipping weapons not owned, empty or not allowed in the water; `current` when none is left.
int GLweaponStep(const o_player_beine& p, int current, int dir);
// `besteWaffeEinschalten`'s choice: the first owned, stocked and allowed weapon of 4 1 2 5 3 6 7, else the
// gripper when allowed, else -1. The photon laser is judged by its own pool, trillium.
int GLweaponBest(const o_player_beine& p);
// `nextMoerserAmmo`'s kind after `kind` in the cycle 0 3 2 4 7 6 5 1: the first with a stock, 0 when none has one.
int GLweaponNextLauncherKind(const o_player_beine& p, int kind);

// `ausQuelmAusrichtungNormiertenVektorErzeugen` with the two draws given (each uniform in 0..1): the view direction
// for pitch `blickwinkel` and yaw, each axis off by at most 25 x spread degrees.
r_vector GLweaponAimDirection(float blickwinkel, float yaw, float spread, float u1, float u2);

// An attack window of a weapon model: sequence end, start, shot frame times, animation speed (0 = unchanged).
struct TXweaponAttack {
  float end, start;
  int shots;
  std::array<float, 6> frames;
  float speed;
};
// The attack window of weapons 1..5 and 7; null for the gripper and the repulsor (and other indices).
const TXweaponAttack* GLweaponAttackWindow(int weapon);
// The reload window (start, end) of weapons 1, 3, 4, 5 and 7; false for the others, which keep their window.
bool GLweaponReloadWindow(int weapon, float& start, float& end);

// The pools and owned weapons for the player's exit line: "cells N trillium N particles N rounds K0,..,K7 weapons
// W,..".
std::string GLweaponPoolsText(const o_player_beine& p);
