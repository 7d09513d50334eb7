// `person`: the base of every walking, swimming or flying character (player, drone, hostages, enemies, turrets):
// an eye point, the depth of the water it stands in with the splash made wading in, a display name, direct hits
// on level entities through the ordinary shot path, and a status query. Damage is each subclass's own.
#pragma once

#include "game/scripts/player/sl_person_rules.h"
#include "game/scripts/world/sl_baseanim.h"

struct o_person : o_baseanim {
  int32_t name_id;         // CRC-32 of the character's name from the level file; 0 = none
  CXvec3 augen;            // eye point relative to the origin (y up is negative)
  float wassertiefe;       // water above the origin, 0 dry, steps of 0.1 up to about 3.0
  float alte_wassertiefe;  // the depth at the previous splash check
  float splash_zeit;       // level time of the last splash
};
static_assert(sizeof(o_person) == 79 * 4 && offsetof(o_person, name_id) == 72 * 4 &&
              offsetof(o_person, augen) == 73 * 4 && offsetof(o_person, wassertiefe) == 76 * 4 &&
              offsetof(o_person, alte_wassertiefe) == 77 * 4 && offsetof(o_person, splash_zeit) == 78 * 4);

inline constexpr SLslot<void()> slot_person_getWaterLevel{30};
inline constexpr SLslot<void()> slot_person_checkCreateWaterSplash{31};
inline constexpr SLslot<void(r_vector&, int)> slot_person_getShotPosition{32};
inline constexpr SLslot<void(TXslObject*, int)> slot_person_hitpointsDirektAbziehenVomTargEntity{33};
inline constexpr SLslot<int()> slot_person_get_status{34};
inline constexpr int kPersonSlots = 35;
static_assert(slot_person_getWaterLevel.index == kBaseanimSlots && slot_person_get_status.index == 34);

// The model of the temporary shot that carries a direct hit to a level entity.
inline constexpr int kPersonDirectHitShotModel = int(0xA000FC17u);

// The constructor shared with subclasses: baseanim's, then the eye point from the grid box; returns self.
o_person* fE_person__666init(o_person* self, int model, r_vector origin, int value);
void fB_person_getWaterLevel(o_person* self);
void fB_person_checkCreateWaterSplash(o_person* self);
void fC_person_getname(o_person* self, TXslString& out);
// The level entity a direct hit goes to: the entity's master when it has one, else the entity; null for null.
TXslObject* GLpersonDirectHitTarget(TXslObject* entity);

void SLregisterPerson();
