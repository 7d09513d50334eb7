// PROVISIONAL (doors46): the least of `global_entity` the device classes need until the trigger work lands; the
// merge replaces this file by the real one.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_level.h"
#include "script/xsl_kit.h"

// Calls slot `slot` as class P has it (an override reaching the method it replaces).
template <class P, class R, class... A, class... Q>
R SL_callAs(const TXslObject* o, SLslot<R(A...)> slot, Q&&... args) {
  if (!o || !GLslcppObjectClass(o)) SL_nullptr();
  const TXslClass* c = GLslcppClass(SLclassIndex<P>);
  if (!c || slot.index < 0 || size_t(slot.index) >= c->slots.size() ||
      c->slots[size_t(slot.index)].signature != SL_signature<R(A...)>())
    SL_fatal("SL: Slot %i der Elternklasse passt nicht", slot.index);
  return reinterpret_cast<R (*)(TXslObject*, A...)>(c->slots[size_t(slot.index)].fn)(const_cast<TXslObject*>(o),
                                                                                     std::forward<Q>(args)...);
}

struct r_trigStruct {
  SLref<> target;
  int32_t mode;
  static constexpr auto sl_fields = std::tuple{&r_trigStruct::target};
};

struct r_entity_pos {
  r_vector position;
  float pitch, heading, bank;
  float speed;
};
static_assert(sizeof(r_entity_pos) == 7 * 4);

struct o_global_entity : o_baseentity {
  SLvec<r_entity_pos> targetPositions;
  int32_t spawnflags;
  SLvec<r_trigStruct> targets, targets2, lockTargets, unlockTargets;
  int32_t ambientSound;
  int32_t touchDamage;
  float soundMinDist, soundMaxDist;
  int32_t w43[2];
};
static_assert(sizeof(o_global_entity) == 45 * 4);

inline constexpr SLslot<void(int)> slot_global_entity_makeTargetPosList{25};
inline constexpr SLslot<void(int)> slot_global_entity_updateSound{26};
inline constexpr SLslot<void(int)> slot_global_entity_updateSoundNonRep{27};

void fC_execTrigger(TXslObject* activator, SLvec<r_trigStruct>& list);
void fD_getTargetByString(TXslObject* self, TXslString& text, SLvec<r_trigStruct>& list);

void SLregisterGlobalEntity();
