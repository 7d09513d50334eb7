// The hunter: legs `e_hunter` (a `baseenemy`) carrying an upper body `e_hunter_oben` that holds, chooses, holsters
// and draws one of seven weapons, and the weapon object `e_hunter_waffe` in its hands. The legs pick up weapons,
// ammunition and goodies; the upper body chooses by the target's distance.
#pragma once

#include <cstdint>

#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/world/sl_baseanim.h"

struct o_e_hunter : o_baseenemy {
  SLref<> oben;          // the upper body (also the base's first attached object)
  int32_t pickupFlags;   // 1 goodies, 2 weapons, 4 ammunition
  float goodieDeadline;  // the level time the walk to a goodie gives up at
};

// The legs' own slots after those of `baseenemy`, then their state `directwalk_goodie`.
enum TXhunterLegsSlot : int {
  kHlStandupAndPlay = kBaseenemySlots,
  kHlTurnTowardsTargetGoodie,
  kHunterLegsSlots,
};
inline constexpr SLslot<void(int)> slot_e_hunter_standupAndPlay{kHlStandupAndPlay};
inline constexpr SLslot<int()> slot_e_hunter_turnTowardsTarget_goodie{kHlTurnTowardsTargetGoodie};
// The legs' sequences the walk plays.
inline constexpr uint32_t kHunterRun = 0x8DCA40F3u, kHunterTrot = 0xC89D04FEu, kHunterTrotRepulsor = 0x02F43899u,
                          kHunterWalk = 0x158C1254u, kHunterWalkRepulsor = 0x0D0D67B3u, kHunterStandup = 0xEA5A434Eu;
inline constexpr uint32_t kHunterJumps[2] = {0xF7E6A005u, 0x63F0AE3Bu};

// The weapons as the level, the definitions and the upper body's `weapon` name them.
inline constexpr int kHunterWeaponNumbers[] = {1, 2, 4, 8, 12, 16, 32};
inline constexpr int32_t kHunterNoFarAmmo = 0x10000;  // `upperFlags`: the far weapon has nothing to fire
// `action` codes.
inline constexpr int32_t kHunterActionNear = 1, kHunterActionShooting = 2, kHunterActionHit = 192,
                         kHunterActionDying = 256, kHunterActionDyingAnim = 1024, kHunterActionLying = 2048,
                         kHunterActionChanging = 4096, kHunterActionReloading = 8192, kHunterActionJumping = 0x4000;

struct o_e_hunter_oben : o_baseanim {
  SLref<> owner;  // the legs
  SLvec<int32_t> followAnims;
  int32_t weapon;        // in hand: 0 none or one of kHunterWeaponNumbers
  int32_t nextWeapon;    // the choice, taken over while changing
  int32_t ownedWeapons;  // bits by GLhunterWeaponBit
  int32_t ammoA, ammoB, ammoC;
  SLarr<int32_t, 4> launcherAmmo;  // the launcher's four projectile kinds
  int32_t launcherKind;            // 1..4, 0 none
  int32_t action;
  int32_t upperFlags;
  float lastIdleTime;  // the last weapon choice
  int32_t shotCount;   // since the last reload
  SLref<> waffe;       // the weapon object
  int32_t weaponKind;  // the level's weapon kind
  int32_t currentAnim;
};

struct o_e_hunter_waffe : o_baseanim {
  SLref<> owner;  // the upper body
  float nextShotTime;
  float throwPitch;
};

// The bit a weapon number takes in `ownedWeapons`. Weapon 12 has a bit of its own (0x40): 12 itself is 4 | 8, so
// the number as a mask would give and take weapons 4 and 8 with it.
constexpr int32_t GLhunterWeaponBit(int weapon) { return weapon == 12 ? 0x40 : weapon; }
// The model of the weapon object for a weapon number (0 for none or an unknown number).
uint32_t GLhunterWeaponModel(int weapon);

// The upper body's own slots after those of `baseanim`.
enum TXhunterObenSlot : int {
  kHoErstelleWaffe = kBaseanimSlots,
  kHoDebug,
  kHoGetShootWeaponSpeed,
  kHoCanSeeBase,
  kHoCanSeePlayerOrDrone,
  kHoTurnTowardsTarget,
  kHoCanKickPlayer,
  kHoCanShootPlayer,
  kHoSetAnim,
  kHoSetAnimSequence,
  kHoDoFollowAnimation,
  kHoIsInAnim,
  kHoPlayWegsteckenAnim,
  kHoPlayZiehenAnim,
  kHoPlayNearAttackAnimation,
  kHoPlayFarAttackAnimation,
  kHoCreateShotNear,
  kHoWaffeWeit,
  kHoWaffeMittel,
  kHoWaffeNah,
  kHoTestWeapon,
  kHoCheckWaffe,
  kHoWaffeNachladen,
  kHoWaffeVerstecken,
  kHoThink,
  kHunterObenSlots,
};
inline constexpr SLslot<void()> slot_e_hunter_oben_erstelleWaffe{kHoErstelleWaffe};
inline constexpr SLslot<float()> slot_e_hunter_oben_getShootWeaponSpeed{kHoGetShootWeaponSpeed};
inline constexpr SLslot<int()> slot_e_hunter_oben_turnTowardsTarget{kHoTurnTowardsTarget};
inline constexpr SLslot<int()> slot_e_hunter_oben_canKickPlayer{kHoCanKickPlayer};
inline constexpr SLslot<int()> slot_e_hunter_oben_canShootPlayer{kHoCanShootPlayer};
inline constexpr SLslot<void()> slot_e_hunter_oben_playNearAttackAnimation{kHoPlayNearAttackAnimation};
inline constexpr SLslot<void()> slot_e_hunter_oben_playFarAttackAnimation{kHoPlayFarAttackAnimation};
inline constexpr SLslot<int()> slot_e_hunter_oben_waffeWeit{kHoWaffeWeit};
inline constexpr SLslot<int()> slot_e_hunter_oben_waffeMittel{kHoWaffeMittel};
inline constexpr SLslot<int()> slot_e_hunter_oben_waffeNah{kHoWaffeNah};
inline constexpr SLslot<int()> slot_e_hunter_oben_testWeapon{kHoTestWeapon};
inline constexpr SLslot<int()> slot_e_hunter_oben_check_waffe{kHoCheckWaffe};
inline constexpr SLslot<void()> slot_e_hunter_oben_WaffeNachladen{kHoWaffeNachladen};
inline constexpr SLslot<void()> slot_e_hunter_oben_waffeVerstecken{kHoWaffeVerstecken};
inline constexpr SLslot<void()> slot_e_hunter_oben_think{kHoThink};

// The weapon object's own slots after those of `baseanim`.
enum TXhunterWaffeSlot : int {
  kHwDebug = kBaseanimSlots,
  kHwGetShotPosition,
  kHwGetTargetAngle,
  kHwCanThrowAtPlayer,
  kHwCreateShotFar,
  kHwSetAnim,
  kHwGenugAmmo,
  kHwErzeugeSchuss,
  kHwWaffeNachladen,
  kHunterWaffeSlots,
};
inline constexpr SLslot<float()> slot_e_hunter_waffe_canThrowAtPlayer{kHwCanThrowAtPlayer};
inline constexpr SLslot<void()> slot_e_hunter_waffe_createShotFar{kHwCreateShotFar};
inline constexpr SLslot<int()> slot_e_hunter_waffe_genugAmmo{kHwGenugAmmo};
inline constexpr SLslot<int()> slot_e_hunter_waffe_erzeugeSchuss{kHwErzeugeSchuss};
inline constexpr SLslot<void()> slot_e_hunter_waffe_waffeNachladen{kHwWaffeNachladen};
// Seconds a weapon waits after a shot (0 for none or an unknown number).
float GLhunterWeaponPause(int weapon);

// Equips a hunter (its legs): type 0 clears what it carries; 1-5 weapons 1, 2, 4, 8, 12 with the value as their
// ammunition; 6 the launcher with the value for projectile kind `kind` (1..4); 7 the repulsor. The new weapon is
// in hand and its object made. Registered by name for the factory.
void fE_addWeapon(int type, int value, int kind, TXslObject* hunter);

void SLregisterHunter();
