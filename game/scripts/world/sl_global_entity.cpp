// `global_entity`: common properties, target lists, owner and master links, target positions, the ambient sound,
// lock and unlock of the level file's entities.
#include "game/scripts/world/sl_global_entity.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_entity.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"

namespace sl_global_entity {
namespace {

// Gives level entities their shared behaviour. Init copies the numeric properties and packed flags
// from the level file; fixup, run once the named entities exist, resolves names into target lists,
// an owner and a master. While the lock bit in spawnflags is set, canTrigger refuses ordinary
// modes, and doTrigger is what sets or clears that bit. One ambient handle is set to -1 by init,
// filled by changeSound and given back by exit. A master and its slaves form a chain through
// nextSlave, which exit mends.
constexpr uint32_t kNameKey = 0x5E237E06u;
constexpr float kSoundMinDefault = 5.0f;
constexpr float kSoundMaxDefault = 150.0f;

int fixed(int entity, uint32_t key, int fallback) {
  int value = fallback;
  fD_lev1entityfixed(entity, key, value);
  return value;
}
int fixed(int entity, const char* key, int fallback) { return fixed(entity, GLcrc32(key), fallback); }

std::string entityLabel(int entity) {
  const char* name = GLslEntityProperty(entity, kNameKey);
  return name ? std::string(name) : "#" + std::to_string(entity);
}

// The object of the entity named by the string property `key` (capacity 32); null when the property is absent.
TXslObject* namedObject(int entity, const char* key, bool& present) {
  SLstr<32> name;
  present = fD_lev1entitystring(entity, GLcrc32(key), *name.s()) != 0;
  return present ? SL_resolve(fB_lev1entitygetdescr(fB_findEntityIndexByName(name.str()))) : nullptr;
}

// Inserts at the head of the master's chain: with M -> A, linking B gives M -> B -> A. The
// entity's own nextSlave is written first, or the rest of the chain would be lost. A null object,
// a non-entity and the entity itself are ignored.
void linkMaster(o_global_entity* self, TXslObject* found) {
  if (!found || !GLslcppObjectIsA(found, "entity") || found == self) return;
  auto* master = static_cast<o_entity*>(found);
  self->master = master;
  self->nextSlave = master->nextSlave.get();
  master->nextSlave = self;
}

// Takes the entity out of its master's chain of slaves, so the slaves after it stay linked.
void unlinkFromMaster(o_global_entity* self) {
  o_entity* master = self->master;
  if (!master) return;
  // Visited nodes are remembered so that a chain looping back on itself ends the walk instead of
  // running forever.
  std::vector<const o_entity*> seen;
  for (o_entity* e = master; e && std::find(seen.begin(), seen.end(), e) == seen.end(); e = e->nextSlave) {
    seen.push_back(e);
    if (e->nextSlave.get() == self) {
      e->nextSlave = self->nextSlave.get();
      return;
    }
  }
}

// Follows target_position from entity to entity and appends a position for each, the start entity
// first. A start entity without the property adds nothing. The list is not cleared here, so a
// second call appends to it.
void fC_global_entity_makeTargetPosList(o_global_entity* self, int entity) {
  SLstr<32> next;
  if (!fD_lev1entitystring(entity, GLcrc32("target_position"), *next.s())) return;
  std::vector<int> listed{entity};
  fC_getEntityPosByIndex(entity, self->targetPositions.push());
  int current = entity;
  while (true) {
    int found = -1;
    for (int i = 0; i < fA_lev1entities() && found < 0; ++i) {
      const char* name = GLslEntityProperty(i, kNameKey);
      if (name && next.str() == name) found = i;
    }
    if (found < 0)
      SL_fatal("target_position %s aus Entity %s unbekannt", next.str().c_str(), entityLabel(current).c_str());
    // Tested before the push, so no entity is listed twice: A -> B -> C -> B gives A, B, C and
    // stops with a log line.
    if (std::find(listed.begin(), listed.end(), found) != listed.end()) {
      D_safelog("target_position %s aus Entity %s: Kette kehrt zurück, endet hier\n", next.str().c_str(),
                entityLabel(current).c_str());
      return;
    }
    listed.push_back(found);
    fC_getEntityPosByIndex(found, self->targetPositions.push());
    current = found;
    if (!fD_lev1entitystring(current, GLcrc32("target_position"), *next.s())) return;
  }
}

// The first non-zero sound adds the source, using the distances of that moment; later sounds only
// swap its sample and move it, so changed distances no longer reach it.
void changeSound(o_global_entity* self, int sound, bool now) {
  TXslHooks& hooks = GLslHooks();
  if (sound == 0) {
    // Sound 0 sets sample 0 but keeps the handle, so the next sound reuses the source instead of
    // adding another.
    if (self->ambientSound >= 0) hooks.ambientSample(self->ambientSound, 0, false);
    return;
  }
  const CXvec3 at = GLglobalEntityPosition(self);
  if (self->ambientSound < 0) {
    const float nearDistance = self->soundMinDist != 0 ? self->soundMinDist : kSoundMinDefault;
    const float farDistance = self->soundMaxDist != 0 ? self->soundMaxDist : kSoundMaxDefault;
    self->ambientSound = hooks.ambientAdd(uint32_t(sound), at, true, nearDistance, farDistance, 10000);
    return;
  }
  hooks.ambientSample(self->ambientSound, uint32_t(sound), now);
  hooks.ambientPos(self->ambientSound, at, {0, 0, 0});
}

void fC_global_entity_updateSound(o_global_entity* self, int sound) { changeSound(self, sound, false); }
void fC_global_entity_updateSoundNonRep(o_global_entity* self, int sound) { changeSound(self, sound, true); }

void fC_global_entity_touchedObject(o_global_entity* self, TXslObject* other) {
  // Taken before the damage call, which can run script code that removes this entity; self may be
  // used afterwards only while the handle still resolves.
  const uint32_t handle = SL_handle(self);
  // Only bodies take harm; a shot or a level entity touching it does not.
  if (self->touchDamage != 0 && other && GLslcppObjectIsA(other, "base")) {
    // The rate per second is scaled by the time step: 20 with a step of 0.05 s inflicts 1.
    SL_call(other, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr),
            float(self->touchDamage) * SL_curdeltatime, -1);
    if (!SL_resolve(handle)) return;
  }
  GLtrigLog("touchObj " + GLtrigName(self) + ": ");
  if (self->flags & kEntityTouchable)
    SL_call(self, slot_baseentity_trigger, other, int(kTrigTouch));
  else
    GLtrigLog("not touchable\n");
}

// Y grows downwards, so the top lies at the centre minus half the y size. The move brings the
// object's y to it: centre 100 and size 20 give top 90, and an object at 84 gets +6. An object
// that is not a base counts as height 0.
int fE_global_entity_getBaseMove(o_global_entity* self, TXslObject* object, int, r_vector& out) {
  r_vector down{0, 1, 0};
  const float top = self->centre.y - fC_entity_getvecsize(self, down) * 0.5f;
  const float height = object && GLslcppObjectIsA(object, "base") ? static_cast<o_base*>(object)->position.y : 0;
  out = {0, top - height, 0};
  return 1;
}
int fC_global_entity_getBaseshotMove(o_global_entity*, TXslObject*) { return 0; }

// The unlink has to come before master and nextSlave are cleared, since it needs the one to find
// the chain and the other to close the gap.
void fB_global_entity__666exit(o_global_entity* self) {
  if (self->ambientSound >= 0) GLslHooks().ambientRemove(self->ambientSound);
  self->ambientSound = -1;
  unlinkFromMaster(self);
  SL_call(self, slot_entity_removedescr);
  SL_call(self, slot_entity_removeOwner);
  self->master = nullptr;
  self->nextSlave = nullptr;
}

}  // namespace
}  // namespace sl_global_entity

int GLglobalCurrentEntity(TXslObject* level) {
  if (level && GLslcppObjectIsA(level, "levelLoader")) return static_cast<o_levelLoader*>(level)->currentEntity;
  if (level && GLslcppObjectIsA(level, "level")) return static_cast<o_level*>(level)->entity;
  return -1;
}

// With none of the properties present, the defaults give 1 << 8 for touch and 1 << 21, together
// 0x200100. The arithmetic is unsigned so that shifts up to bit 31 stay well defined.
uint32_t GLglobalPackFlags(int entity) {
  using namespace sl_global_entity;
  const auto u = [entity](uint32_t key, int fallback) { return uint32_t(fixed(entity, key, fallback)); };
  uint32_t flags = u(kPropUserBits, 0);
  flags |= u(kPropKeyBits, 0) << 4;
  flags |= u(kPropTouch, 1) << 8;
  flags |= u(kPropUse, 0) << 9;
  const uint32_t choice = u(kPropChoice, 0);
  // The two choices exclude each other and bit 0 wins: a choice of 3 gives pass-through only.
  if (choice & 1)
    flags |= kLev1EntityPassThrough;
  else if (choice & 2)
    flags |= kLev1EntityNotSolid;
  // A value above 1 spreads into higher bits: 1 gives 0x200000, but 2 gives 0x400000, the busy bit
  // that init logs.
  flags |= (u(kPropFlags21, 1) & 0xFFFF) << 21;
  flags |= (u(kPropFlags29, 0) & 0xFF) << 29;
  flags |= (u(kPropSilent, 0) & 0xFF) << 31;
  return flags;
}

CXvec3 GLglobalEntityPosition(o_global_entity* self) {
  if (self->radius > 0) return self->centre;
  r_vector at{0, 0, 0};
  fC_getEntityMidPosition(self->index, at);
  return {at.x, at.y, at.z};
}

o_global_entity* fB_global_entity__666init(o_global_entity* self, TXslObject* level) {
  using namespace sl_global_entity;
  const int entity = GLglobalCurrentEntity(level);
  self->index = entity;
  SL_call(self, slot_initAfterLoad);
  self->ambientSound = -1;
  self->health = fixed(entity, "health", 0);
  const uint32_t packed = GLglobalPackFlags(entity);
  if (packed & kEntityTriggering)
    D_safelog("Entity %s: Flags setzen das Besetzt-Bit 0x400000, sie nimmt keinen Trigger an\n",
              entityLabel(entity).c_str());
  self->flags |= packed;
  self->damage = fixed(entity, "damage", 0);
  self->touchDamage = fixed(entity, kPropTouchDamage, 0);
  int distance = 0;
  // Stored in 1/32 units, so 64 gives 2.0, the same as the default. Because the return value is
  // tested, an explicit 0 stays 0.
  self->touchMargin = fD_lev1entityfixed(entity, kPropDistance, distance) ? float(distance) / 32 : 2.0f;
  self->spawnflags = fixed(entity, "spawnflags", 0);
  self->soundMinDist = self->soundMaxDist = 0;
  return self;
}

void fB_global_entity_fixup(o_global_entity* self) {
  using namespace sl_global_entity;
  const int entity = self->index;
  fE_getTarget(self, entity, kPropTargets, self->targets);
  fE_getTarget(self, entity, kPropTargets2, self->targets2);
  fE_getTarget(self, entity, kPropLockTargets, self->lockTargets);
  fE_getTarget(self, entity, kPropUnlockTargets, self->unlockTargets);
  bool present = false;
  TXslObject* owner = namedObject(entity, "owner", present);
  // Called whenever the property exists, with a null owner if the name led to no object; without
  // the property the owner is left alone.
  if (present) SL_call(self, slot_entity_setOwner, owner);
  TXslObject* master = namedObject(entity, "master", present);
  if (present) linkMaster(self, master);
}

int fD_global_entity_canTrigger(o_global_entity* self, TXslObject* activator, int mode) {
  // These modes pass before the lock is looked at, so a locked entity still accepts them.
  if (mode >= kTrigOpen && mode <= kTrigLock) return 1;
  if (self->spawnflags & kGlobalLocked) {
    if (activator && !(self->flags & kEntitySilentRefusal) && GLslcppObjectIsA(activator, "base"))
      SL_call(activator, slot_base_canNotUseEntity, 0);
    return 0;
  }
  return SL_callAs<o_baseentity>(self, slot_baseentity_canTrigger, activator, mode);
}

void fD_global_entity_doTrigger(o_global_entity* self, TXslObject* activator, int mode) {
  GLtrigLog("Triggere T\xfcr...2  " + std::to_string(self->spawnflags) + GLtrigModeText(mode) + "  \n");
  // Acts only on a real change, so unlocking an unlocked entity fires nothing. The bit changes
  // before the targets run (0x41 becomes 0x01), so a target that triggers back sees the new state.
  if (mode == kTrigUnlock && (self->spawnflags & kGlobalLocked)) {
    self->spawnflags &= ~kGlobalLocked;
    fC_execTrigger(activator, self->unlockTargets);
  } else if (mode == kTrigLock && !(self->spawnflags & kGlobalLocked)) {
    self->spawnflags |= kGlobalLocked;
    fC_execTrigger(activator, self->lockTargets);
  }
}

void SLregisterGlobalEntity() {
  using namespace sl_global_entity;
  static_assert(slot_global_fixup.index == slot_global_entity_fixup.index);
  // On load the ambient handle is reset to 0xFFFFFFFF, which is -1 in the signed field, so the
  // next sound adds a new source instead of using the saved number.
  SLclass<o_global_entity, o_baseentity>("global_entity", 1)
      .init<&fB_global_entity__666init>()
      .exit<&fB_global_entity__666exit>()
      .method<&fD_global_entity_canTrigger>(slot_baseentity_canTrigger)
      .method<&fD_global_entity_doTrigger>(slot_baseentity_doTrigger)
      .method<&fC_global_entity_touchedObject>(slot_baseentity_touchedObject)
      .method<&fE_global_entity_getBaseMove>(slot_baseentity_getBaseMove)
      .method<&fC_global_entity_getBaseshotMove>(slot_baseentity_getBaseshotMove)
      .method<&fB_global_entity_fixup>(slot_global_fixup)
      .method<&fC_global_entity_makeTargetPosList>(slot_global_makeTargetPosList)
      .method<&fC_global_entity_updateSound>(slot_global_updateSound)
      .method<&fC_global_entity_updateSoundNonRep>(slot_global_updateSoundNonRep)
      .fields(&o_global_entity::targetPositions, &o_global_entity::targets, &o_global_entity::targets2,
              &o_global_entity::lockTargets, &o_global_entity::unlockTargets)
      .resetOnLoad(&o_global_entity::ambientSound, 0xFFFFFFFFu)
      .slots(kGlobalEntitySlots)
      .add();
}
