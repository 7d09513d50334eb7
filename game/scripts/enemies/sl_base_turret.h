// `base_turret` and the placeable turrets `e_turret1` to `e_turret3`: a swivelling head on a floor, ceiling or wall
// mount that wakes when it sees the player or the drone, turns its head and gun joints toward the target, fires in
// the rhythm the level gives it and breaks apart when its health runs out.
#pragma once

#include <cstdint>

#include "game/scripts/player/sl_person.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "script/xsl_kit.h"

struct o_base_turret : o_person {
  int32_t mount;  // 0 floor, 1 ceiling, 2..5 the four walls
  float farDist;  // minimum shooting distance; < 0 never shoots
  float viewHorCos, viewVertCos;
  float percentValue;  // stored only
  float activateDist;  // stored only
  float rotateSpeed;   // radians a second, both joints
  float angle;         // the head's first angle, degrees
  float health;        // destroyed below -40
  SLref<> target;
  int32_t turretFlags;  // 1: the sight list fired, 2: the activation list fired
  int32_t firing;       // 1 while the attack animation is to make shots
  SLvec<SLref<>> primaryTargets;
  float aimError;
  int32_t shotsAimed;
  int32_t currentAnim;
  SLvec<int32_t> spare1;
  int32_t shotInterval, burstCount, burstPause;
  int32_t weaponSpeed, weaponDamage;
  int32_t burstLeft;
  float lastShotTime;
  TXtrigList activationTargets, sightTargets;
  SLvec<int32_t> spare2;
  int32_t cannonHits;   // the kinds: hits of damage kind 4; -100 once the cannon is off
  int32_t armourClass;  // what the shots that hit it are asked their damage for
  float shotsAimedF;    // the aim helper's counter (a float), kept beside the whole number the record shows
};
// The figure the level's turret of a kind (1 to 3) is made with: its "groesse" takes the smaller figure, stored 20
// below the larger one. The entity switch makes the turret with it and the preload loads the same one.
constexpr uint32_t GLturretModel(int kind, bool small) { return 0xA000FC6Fu + uint32_t(kind) - (small ? 20u : 0u); }

static_assert(offsetof(o_base_turret, mount) == 79 * 4 && offsetof(o_base_turret, target) == 88 * 4 &&
              offsetof(o_base_turret, primaryTargets) == 91 * 4 && offsetof(o_base_turret, shotInterval) == 96 * 4);

// Joint ids of the head (yaw) and the gun (pitch) in the base record's variable vector.
inline constexpr uint32_t kTurretHeadJoint = 0x05069E98u, kTurretGunJoint = 0x3502D708u;

enum TXbaseTurretSlot : int {
  kTuDebug = 35,
  kTuTurnTowardsTarget,
  kTuDestroyEnemy,
  kTuGetShootWeaponSpeed,
  kTuCanShootPlayer,
  kTuCanSeeBase,
  kTuCanSeePlayerOrDrone,
  kTuSetNextPrimaryTarget,
  kTuCheckNextTarget,
  kTuGetTargetAngle,
  kTuGetTargetAngleX,
  kTuAttack,
  kTuPlayFarAttackAnimation,
  kTuCreateShotFar,
  kTuThink,
  kTuGetStumpfPosition,
  kTuGoreeffectsVerletzung,
  kTuStateDeactivated,
  kTuStateStanding,
  kTuStatePlayanim,
  kTuStateDeath,
  kBaseTurretSlots,
};
static_assert(kTuGoreeffectsVerletzung == 51 && kBaseTurretSlots == 56);

inline constexpr SLslot<int()> slot_base_turret_turnTowardsTarget{kTuTurnTowardsTarget};
inline constexpr SLslot<void()> slot_base_turret_destroyEnemy{kTuDestroyEnemy};
inline constexpr SLslot<float()> slot_base_turret_getShootWeaponSpeed{kTuGetShootWeaponSpeed};
inline constexpr SLslot<int()> slot_base_turret_canShootPlayer{kTuCanShootPlayer};
inline constexpr SLslot<int(TXslObject*)> slot_base_turret_canSeeBase{kTuCanSeeBase};
inline constexpr SLslot<TXslObject*()> slot_base_turret_canSeePlayerOrDrone{kTuCanSeePlayerOrDrone};
inline constexpr SLslot<int()> slot_base_turret_setNextPrimaryTarget{kTuSetNextPrimaryTarget};
inline constexpr SLslot<void()> slot_base_turret_checkNextTarget{kTuCheckNextTarget};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_base_turret_getTargetAngle{kTuGetTargetAngle};
inline constexpr SLslot<float(r_vector&)> slot_base_turret_getTargetAngleX{kTuGetTargetAngleX};
inline constexpr SLslot<void()> slot_base_turret_Attack{kTuAttack};
inline constexpr SLslot<void()> slot_base_turret_playFarAttackAnimation{kTuPlayFarAttackAnimation};
inline constexpr SLslot<void()> slot_base_turret_createShotFar{kTuCreateShotFar};
inline constexpr SLslot<void()> slot_base_turret_think{kTuThink};
inline constexpr SLslot<void(r_vector&, int)> slot_base_turret_getStumpfPosition{kTuGetStumpfPosition};
inline constexpr SLslot<void(int, int, int)> slot_base_turret_goreeffects_verletzung{kTuGoreeffectsVerletzung};

// The fire-rate rule of an attack at level time `now`: true when this attack may shoot (and the rhythm's state
// moves on), false when it must wait.
bool GLturretMayFire(o_base_turret* self, float now);
// The angles (x pitch, y yaw; z 0) from `from` at `target` for a shot of `speed`, with the turret's aim error (the
// whole error on the yaw, a quarter on the pitch) and its count of shots aimed moved on.
r_vector GLturretAimAngles(o_base_turret* self, o_base* target, const r_vector& from, float speed);

// One joint toward its goal (radians) the shorter way round by at most `step`; true once there.
bool GLturretTurnJoint(float& angle, float goal, float step);
// `count` pieces of debris from model `model` on (model + i) flying from `at`, turned like the turret.
void GLturretDebris(o_base_turret* self, int model, int count, r_vector& at);
// The gun's pitch limits (radians).
inline constexpr float kTurretPitchMin = -0.844f, kTurretPitchMax = 3.882f;

// The level entity's values into a turret just made by the entity switch (registered by name).
void fC_readBaseTurretValueFromLoader(TXslObject* turret, TXslObject* loader);

void SLregisterBaseTurret();
