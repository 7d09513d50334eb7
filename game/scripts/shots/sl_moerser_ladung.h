// The launcher's charges: the grenade, the mine, the hologram charge, the drop shield and the block force field
// (lobbed bounce shots that act where they land), and the reprogramming grenade (powered, turns the enemy it hits).
#pragma once

#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/shots/sl_moerser_base.h"

struct o_moerser_granate : o_moerser_bounce_shot {};
struct o_moerser_hologramm : o_moerser_bounce_shot {};
struct o_moerser_mine : o_moerser_bounce_shot {
  SLarr<SLref<>, 20> victims;
};
struct o_moerser_dropshield : o_moerser_bounce_shot {
  int32_t settled;  // 1 once landed: bounces no longer slow it
  CXvec3 landingPoint;
  float shieldTime;  // seconds of protection so far
  SLarr<SLref<>, 40> nearObjects;
};
struct o_moerser_blockkraftfeld : o_moerser_bounce_shot {
  float blockTime;      // seconds the enemies stay frozen
  SLref<> fieldObject;  // the `blockkraftfeld` it raised
  int32_t settled;
  float launchYaw;  // the owner's yaw at the launch: the wall faces that way
  int32_t finished;
  CXvec3 landingPoint;
  SLarr<SLref<>, 40> nearObjects;
  SLvec<SLref<>> frozen;
};
struct o_moerser_reprog_granate : o_moerser_rocket {};
static_assert(sizeof(o_moerser_granate) == 41 * 4 && sizeof(o_moerser_hologramm) == 41 * 4 &&
              sizeof(o_moerser_mine) == 61 * 4 && sizeof(o_moerser_dropshield) == 86 * 4 &&
              sizeof(o_moerser_blockkraftfeld) == 90 * 4 && sizeof(o_moerser_reprog_granate) == 42 * 4);
static_assert(offsetof(o_moerser_dropshield, nearObjects) == 46 * 4 &&
              offsetof(o_moerser_blockkraftfeld, landingPoint) == 46 * 4 &&
              offsetof(o_moerser_blockkraftfeld, frozen) == 89 * 4);

inline constexpr SLslot<void()> slot_moerser_hologramm_createHologramm{20};
inline constexpr SLslot<void()> slot_moerser_dropshield_schutzwirkung_ausfuehren{20};
inline constexpr SLslot<void()> slot_moerser_blockkraftfeld_bereich_einfrieren{20};
inline constexpr SLslot<void()> slot_moerser_blockkraftfeld_auftauen{21};

// What the charges call on others.
inline constexpr SLslot<void()> slot_hostage_schutschildzwirkung_aufbauen{131};
inline constexpr float kReprogSeconds = 60.0f;

inline constexpr uint32_t kChargeModel = 0xA000F006;
inline constexpr uint32_t kReprogModel = 0xA000F009;
inline constexpr uint32_t kGrenadeBlastSprite = 0xA000FD01;
inline constexpr uint32_t kMineBlastSprite = 0xA000FC00;
inline constexpr uint32_t kDomeModel = 0xA000B01C;
inline constexpr uint32_t kChargeBounceSound = 0x200005F1;
inline constexpr uint32_t kDomeSound = 0x20001014;
inline constexpr uint32_t kBlockSound = 0x20001015;
inline constexpr float kGrenadeFuse = 0.8f;
inline constexpr float kMineLook = 0.15f;      // seconds between looks for persons
inline constexpr float kMineRadius = 4.0f;     // around the point 1.5 above the mine
inline constexpr float kShieldRadius = 10.0f;  // the dome protects within this
inline constexpr float kShieldTime = 20.0f;
inline constexpr float kShieldRefresh = 0.2f;
inline constexpr float kDomeGoneHeight = 0.01f;  // the sinking dome ends below this height
inline constexpr float kBlockRadius = 100.0f;
inline constexpr float kBlockTime = 20.0f;
inline constexpr float kReprogFlight = 4.0f;
// The header flag bit that keeps an object from being stepped and moved.
inline constexpr uint32_t kFrozenBit = 1;

// Every charge's __666init takes (position, angles, direction, owner, target, damage, blast damage, speed, range).
void SLregisterMoerserLadung();
