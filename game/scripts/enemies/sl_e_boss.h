// The three bosses and what they carry: the captain (`e_boss_captn_ok`) standing on its rocking vehicle
// (`e_boss_captn`) with the two-barrelled turret (`e_boss_captn_turret`) on top, the flying boss (`e_boss_fliege`)
// and the four-legged boss (`e_boss_vierbein`) with the weapon on its back (`e_boss_vierbein_weapon`).
#pragma once

#include <cstdint>

#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// ---- records

struct o_e_boss_captn_ok : o_baseenemy {
  SLref<> vehicle;
};
struct o_e_boss_fliege : o_baseenemy {
  int32_t unused;
};
struct o_e_boss_vierbein : o_baseenemy {
  SLref<> weapon;
};
static_assert(sizeof(o_e_boss_captn_ok) == 418 * 4 && sizeof(o_e_boss_fliege) == 418 * 4 &&
              sizeof(o_e_boss_vierbein) == 418 * 4);

struct o_e_boss_captn : o_base {
  int32_t rockUp;  // the rocking's direction toggle
  SLref<> captain;
  SLref<> turret;
};
static_assert(sizeof(o_e_boss_captn) == 53 * 4);

struct o_e_boss_vierbein_weapon : o_base {
  SLref<> boss;
  int32_t armed;  // bit 0: the next shot frames fire
  float lastThink;
  int32_t sequence;  // the key it plays
  int32_t reserve;
};
static_assert(sizeof(o_e_boss_vierbein_weapon) == 55 * 4);

// The captain's turret: the turret's record and one word more, its owner (the captain, whose target it shares and
// on whose vehicle it rides).
struct o_e_boss_captn_turret : o_base_turret {
  SLref<> owner;
};

// ---- slots

// The carried objects' own slots after `base`'s 0..22.
inline constexpr int kBossCarriedFirstSlot = 23;
inline constexpr SLslot<void()> slot_e_boss_captn_init_turret{kBossCarriedFirstSlot};
inline constexpr SLslot<void()> slot_e_boss_captn_schaukel{kBossCarriedFirstSlot + 1};
inline constexpr SLslot<void(int, TXslString&)> slot_e_boss_vierbein_weapon_debug{kBossCarriedFirstSlot};
inline constexpr SLslot<int()> slot_e_boss_vierbein_weapon_canShootPlayer{kBossCarriedFirstSlot + 1};
inline constexpr SLslot<void(r_vector&)> slot_e_boss_vierbein_weapon_getShotPosition{kBossCarriedFirstSlot + 2};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_e_boss_vierbein_weapon_getTargetAngle{kBossCarriedFirstSlot +
                                                                                               3};
inline constexpr SLslot<void()> slot_e_boss_vierbein_weapon_createShotFar{kBossCarriedFirstSlot + 4};
inline constexpr SLslot<void(int)> slot_e_boss_vierbein_weapon_setAnim{kBossCarriedFirstSlot + 5};
inline constexpr SLslot<void()> slot_e_boss_vierbein_weapon_erzeugeSchuss{kBossCarriedFirstSlot + 6};
inline constexpr SLslot<void()> slot_e_boss_vierbein_weapon_think{kBossCarriedFirstSlot + 7};

// The fly's own methods after the base enemy's.
inline constexpr SLslot<void(int, int)> slot_e_boss_fliege_create_blauer_beam{kBaseenemySlots};
inline constexpr SLslot<void(int)> slot_e_boss_fliege_shoot_rocket{kBaseenemySlots + 1};

// The captain's turret: its slots after `person`'s, in their own order.
enum TXcaptnTurretSlot : int {
  kCtTurnTowardsTarget = 35,
  kCtCanShootPlayer,
  kCtCanSeeBase,
  kCtCanSeePlayerOrDrone,
  kCtSetNextPrimaryTarget,
  kCtCheckNextTarget,
  kCtGetTargetAngle,
  kCtGetTargetAngleX,
  kCtAttack,
  kCtThink,
  kCtGetStumpfPosition,
  kCtGoreeffectsVerletzung,
  kCtGetShootWeaponSpeed,
  kCtPlayFarAttackAnimation,
  kCtCreateShotFar,
  kCtDestroyEnemy,
  kCtStateDeactivated,
  kCtStateStanding,
  kCtStatePlayanim,
  kCtStateDeath,
  kCaptnTurretSlots,
};
static_assert(kCtDestroyEnemy == 50 && kCaptnTurretSlots == 55);

inline constexpr SLslot<int()> slot_e_boss_captn_turret_turnTowardsTarget{kCtTurnTowardsTarget};
inline constexpr SLslot<int()> slot_e_boss_captn_turret_canShootPlayer{kCtCanShootPlayer};
inline constexpr SLslot<int(TXslObject*)> slot_e_boss_captn_turret_canSeeBase{kCtCanSeeBase};
inline constexpr SLslot<TXslObject*()> slot_e_boss_captn_turret_canSeePlayerOrDrone{kCtCanSeePlayerOrDrone};
inline constexpr SLslot<int()> slot_e_boss_captn_turret_setNextPrimaryTarget{kCtSetNextPrimaryTarget};
inline constexpr SLslot<void()> slot_e_boss_captn_turret_checkNextTarget{kCtCheckNextTarget};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_e_boss_captn_turret_getTargetAngle{kCtGetTargetAngle};
inline constexpr SLslot<float(r_vector&)> slot_e_boss_captn_turret_getTargetAngleX{kCtGetTargetAngleX};
inline constexpr SLslot<void()> slot_e_boss_captn_turret_Attack{kCtAttack};
inline constexpr SLslot<void()> slot_e_boss_captn_turret_think{kCtThink};
inline constexpr SLslot<void(r_vector&, int)> slot_e_boss_captn_turret_getStumpfPosition{kCtGetStumpfPosition};
inline constexpr SLslot<void(int, int, int)> slot_e_boss_captn_turret_goreeffects_verletzung{kCtGoreeffectsVerletzung};
inline constexpr SLslot<float()> slot_e_boss_captn_turret_getShootWeaponSpeed{kCtGetShootWeaponSpeed};
inline constexpr SLslot<void()> slot_e_boss_captn_turret_playFarAttackAnimation{kCtPlayFarAttackAnimation};
inline constexpr SLslot<void()> slot_e_boss_captn_turret_createShotFar{kCtCreateShotFar};
inline constexpr SLslot<void()> slot_e_boss_captn_turret_destroyEnemy{kCtDestroyEnemy};

// The models the bosses make.
inline constexpr uint32_t kCaptnVehicleModel = 0xA000C902u, kCaptnTurretModel = 0xA000C901u;
inline constexpr uint32_t kVierbeinWeaponModel = 0xA000C801u;

// The figure of a carried object; a figure the data lacks is logged once and the object is made without one.
int32_t GLbossCarriedModel(uint32_t id);

// Where the carried objects are made before they follow their boss (never in the grid).
inline constexpr float kBossCarriedAt[3] = {1000000, 1000000, 100000};

// The turret's mount on its owner: point 1 of the vehicle's part 2 (the owner's first carried object), placed on
// the owner; the owner's own position when it carries nothing.
CXvec3 GLcaptnMountPoint(const TXslObject* owner);

// The turret's values as the vehicle hands them over (in the order `init_turret` passes them).
struct TXcaptnTurretValues {
  float farDist, percentValue, viewHorCos, viewVertCos, activateDist;
  int armourClass;
  float health;
  int shotInterval, burstCount, burstPause;
  float aimError, angle;
  int weaponSpeed, weaponDamage;
  float rotateSpeed;
};
void GLcaptnTurretSetValues(o_e_boss_captn_turret* turret, const TXcaptnTurretValues& v);
TXcaptnTurretValues GLcaptnTurretDefaults();

void SLregisterCaptnTurret();
void SLregisterBossCaptn();
void SLregisterBossFliege();
void SLregisterBossVierbein();
// The three bosses (each once), with the turret.
void SLregisterBosses();
