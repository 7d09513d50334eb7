// `global_entity`: the base of the level entities the level file places by class name (doors, platforms, buttons,
// teleports, logic triggers, sound, fog and event entities). It reads their common properties, owns their target
// lists, links owner and master once every entity exists, lists target positions, drives one ambient sound and
// handles lock and unlock.
#pragma once

#include "core/xcrc32.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "natives/xsl_nat_entity.h"
#include "script/xsl_kit.h"

// A place an entity names: position, the three angles (degrees) and a speed (units per second).
struct r_entity_pos {
  r_vector position;
  float pitch;
  float heading;
  float bank;
  float speed;
};
static_assert(sizeof(r_entity_pos) == 7 * 4);

struct o_global_entity : o_baseentity {
  SLvec<r_entity_pos> targetPositions;
  int32_t spawnflags;  // "spawnflags"; 0x40 locked, further bits the subclasses'
  TXtrigList targets;
  TXtrigList targets2;
  TXtrigList lockTargets;
  TXtrigList unlockTargets;
  int32_t ambientSound;  // ambient source handle, -1 none
  int32_t touchDamage;   // per second, to whatever touches it
  float soundMinDist;    // 0: 5.0
  float soundMaxDist;    // 0: 150.0
  int32_t reserved[2];
};
static_assert(sizeof(o_global_entity) == 45 * 4 && offsetof(o_global_entity, targetPositions) == 33 * 4 &&
              offsetof(o_global_entity, spawnflags) == 34 * 4 && offsetof(o_global_entity, targets) == 35 * 4 &&
              offsetof(o_global_entity, unlockTargets) == 38 * 4 && offsetof(o_global_entity, ambientSound) == 39 * 4 &&
              offsetof(o_global_entity, soundMaxDist) == 42 * 4);

inline constexpr int32_t kGlobalLocked = 0x40;

// Property keys (CRC-32 of their level-file texts).
inline constexpr uint32_t kPropUserBits = 0xDBEF810Du;
inline constexpr uint32_t kPropKeyBits = 0x4503CC9Cu;
inline constexpr uint32_t kPropTouch = 0x8751D42Cu;
inline constexpr uint32_t kPropUse = 0x5B22AB7Eu;
inline constexpr uint32_t kPropChoice = 0x6C2423ECu;
inline constexpr uint32_t kPropFlags21 = 0x5C4252AAu;
inline constexpr uint32_t kPropFlags29 = 0x519EFDBEu;
inline constexpr uint32_t kPropSilent = 0xD5517F45u;
inline constexpr uint32_t kPropTouchDamage = 0xE3BFE4A7u;
inline constexpr uint32_t kPropDistance = 0xC9ADDA08u;
inline constexpr uint32_t kPropTargets = 0x17208748u;
inline constexpr uint32_t kPropTargets2 = 0xBA0E7F93u;
inline constexpr uint32_t kPropLockTargets = 0x34DF9FE2u;
inline constexpr uint32_t kPropUnlockTargets = 0x9F427B46u;

// `fixup` is called by number from the level loader (slot_global_entity_fixup in sl_level.h, 24).
inline constexpr SLslot<void()> slot_global_fixup{24};
inline constexpr SLslot<void(int)> slot_global_makeTargetPosList{25};
inline constexpr SLslot<void(int)> slot_global_updateSound{26};
inline constexpr SLslot<void(int)> slot_global_updateSoundNonRep{27};
inline constexpr int kGlobalEntitySlots = 28;
static_assert(slot_global_fixup.index == 24);

// The entity index the level object is creating (a `levelLoader`'s current entity, else a `level`'s).
int GLglobalCurrentEntity(TXslObject* level);
// Reads the common properties of the current entity; returns self. Subclasses call it first.
o_global_entity* fB_global_entity__666init(o_global_entity* self, TXslObject* level);
// The entityFlags the common properties of entity `entity` give (without the loader's own bits).
uint32_t GLglobalPackFlags(int entity);
void fB_global_entity_fixup(o_global_entity* self);
int fD_global_entity_canTrigger(o_global_entity* self, TXslObject* activator, int mode);
void fD_global_entity_doTrigger(o_global_entity* self, TXslObject* activator, int mode);
// Where the entity stands for its sound: its moved geometry's centre, else its "origin" or brush midpoint.
CXvec3 GLglobalEntityPosition(o_global_entity* self);

void SLregisterGlobalEntity();
