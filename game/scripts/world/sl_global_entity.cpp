// PROVISIONAL (doors46): the least of `global_entity` (common properties, target lists, lock) the device classes
// need until the trigger work lands; the merge replaces this file by the real one.
#include "game/scripts/world/sl_global_entity.h"

#include <cstdlib>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"

namespace {

int prop(int entity, uint32_t key, int fallback) {
  const char* t = GLslEntityProperty(entity, key);
  return t ? int(std::strtol(t, nullptr, 10)) : fallback;
}

int modeOf(const std::string& word) {
  if (word == "start") return 4;
  if (word == "stop") return 5;
  for (int m = 0; m < 50; ++m) {
    char buffer[16];
    if (m != 35 && m != 36 && word == GLgameTriggerModeText(m, buffer)) return m;
  }
  SL_fatal("Trigger-Modus %s unbekannt", word.c_str());
}

TXslObject* byName(TXslObject* self, const std::string& name) {
  if (name.empty() || name == "self") return self;
  const int n = fA_lev1entities();
  for (int i = 0; i < n; ++i) {
    const char* t = GLslEntityProperty(i, GLcrc32("name"));
    if (t && name == t) return SL_resolve(fB_lev1entitygetdescr(i));
  }
  SL_fatal("Entity %s nicht gefunden", name.c_str());
}

void parse(o_global_entity* self, uint32_t key, SLvec<r_trigStruct>& list) {
  const char* t = GLslEntityProperty(self->index, key);
  if (!t) return;
  SLstr<254> s;
  s = std::string(t).substr(0, 254);
  fD_getTargetByString(self, *s.s(), list);
}

o_global_entity* fC_global_entity__666init(o_global_entity* self, TXslObject* level) {
  self->index = GLslcppObjectIsA(level, "levelLoader") ? static_cast<o_levelLoader*>(level)->currentEntity
                                                       : static_cast<o_level*>(level)->entity;
  SL_call(self, slot_initAfterLoad);
  self->ambientSound = -1;
  const int i = self->index;
  self->health = prop(i, GLcrc32("health"), 0);
  uint32_t f = uint32_t(prop(i, 0xDBEF810Du, 0)) | uint32_t(prop(i, 0x4503CC9Cu, 0)) << 4 |
               uint32_t(prop(i, 0x8751D42Cu, 1)) << 8 | uint32_t(prop(i, 0x5B22AB7Eu, 0)) << 9;
  const int choice = prop(i, 0x6C2423ECu, 0);
  if (choice & 1)
    f |= 0x800000u;
  else if (choice & 2)
    f |= 0x40000000u;
  f |= (uint32_t(prop(i, 0x5C4252AAu, 1)) & 0xFFFF) << 21;
  f |= (uint32_t(prop(i, 0x519EFDBEu, 0)) & 0xFF) << 29;
  f |= (uint32_t(prop(i, 0xD5517F45u, 0)) & 0xFF) << 31;
  self->flags |= f;
  self->w31 = prop(i, GLcrc32("damage"), 0);
  self->touchDamage = prop(i, 0xE3BFE4A7u, 0);
  self->spawnflags = prop(i, GLcrc32("spawnflags"), 0);
  return self;
}

void fB_global_entity_fixup(o_global_entity* self) {
  parse(self, 0x17208748u, self->targets);
  parse(self, 0xBA0E7F93u, self->targets2);
  parse(self, 0x34DF9FE2u, self->lockTargets);
  parse(self, 0x9F427B46u, self->unlockTargets);
  if (const char* owner = GLslEntityProperty(self->index, GLcrc32("owner")))
    SL_call(self, slot_entity_setOwner, byName(self, owner));
  if (const char* m = GLslEntityProperty(self->index, GLcrc32("master"))) {
    auto* master = static_cast<o_entity*>(byName(self, m));
    self->master = master;
    self->nextSlave = master->nextSlave.get();
    master->nextSlave = self;
  }
}

void fC_global_entity_makeTargetPosList(o_global_entity* self, int entity) {
  for (int guard = 0; guard <= fA_lev1entities(); ++guard) {
    r_entity_pos& p = self->targetPositions.push();
    p = {};
    const char* origin = GLslEntityProperty(entity, GLcrc32("origin"));
    if (!origin || !fD_lev1entityvector(entity, GLcrc32("origin"), p.position))
      fC_lev1entitygetmidpoint(entity, p.position);
    p.speed = float(prop(entity, GLcrc32("speed"), 100)) / 32;
    const char* next = GLslEntityProperty(entity, GLcrc32("target_position"));
    if (!next) return;
    int found = -1;
    for (int i = 0; i < fA_lev1entities() && found < 0; ++i) {
      const char* t = GLslEntityProperty(i, GLcrc32("name"));
      if (t && std::string(t) == next) found = i;
    }
    if (found < 0) SL_fatal("target_position %s unbekannt", next);
    entity = found;
  }
}

void fC_global_entity_sound(o_global_entity*, int) {}

int fD_global_entity_canTrigger(o_global_entity* self, TXslObject* activator, int mode) {
  if (mode >= 4 && mode <= 7) return 1;
  if (self->spawnflags & 0x40) return 0;
  return SL_callAs<o_baseentity>(self, slot_baseentity_canTrigger, activator, mode);
}

void fD_global_entity_doTrigger(o_global_entity* self, TXslObject* activator, int mode) {
  if (mode == 6 && (self->spawnflags & 0x40)) {
    self->spawnflags &= ~0x40;
    fC_execTrigger(activator, self->unlockTargets);
  } else if (mode == 7 && !(self->spawnflags & 0x40)) {
    self->spawnflags |= 0x40;
    fC_execTrigger(activator, self->lockTargets);
  }
}

// What stands on it rides on its top.
int fE_global_entity_getBaseMove(o_global_entity* self, TXslObject* o, int, r_vector& out) {
  const float y = o && GLslcppObjectIsA(o, "base") ? static_cast<o_base*>(o)->position.y : 0;
  r_vector up{0, 1, 0};
  const float height = SL_call(self, slot_entity_getvecsize, up);
  out = {0, self->position.y - height / 2 - y, 0};
  return 1;
}

}  // namespace

void fC_execTrigger(TXslObject* activator, SLvec<r_trigStruct>& list) {
  for (int i = 0; i < list.size(); ++i) {
    TXslObject* t = list[i].target;
    if (t && GLslcppObjectIsA(t, "baseentity")) SL_call(t, slot_baseentity_trigger, activator, int(list[i].mode));
  }
}

void fD_getTargetByString(TXslObject* self, TXslString& text, SLvec<r_trigStruct>& list) {
  std::string s(text.text(), text.length);
  while (!s.empty()) {
    const size_t cut = s.find_last_of("./");
    std::string word = "def";
    if (cut != std::string::npos && s[cut] == '.') {
      word = s.substr(cut + 1);
      s.resize(cut);
    }
    const size_t slash = s.rfind('/');
    const std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
    s.resize(slash == std::string::npos ? 0 : slash);
    list.insert(0);
    list[0].target = byName(self, name);
    list[0].mode = modeOf(word);
  }
}

void SLregisterGlobalEntity() {
  SLclass<o_global_entity, o_baseentity>("global_entity", 1)
      .init<&fC_global_entity__666init>()
      .method<&fB_global_entity_fixup>(slot_global_entity_fixup)
      .method<&fC_global_entity_makeTargetPosList>(slot_global_entity_makeTargetPosList)
      .method<&fC_global_entity_sound>(slot_global_entity_updateSound)
      .method<&fC_global_entity_sound>(slot_global_entity_updateSoundNonRep)
      .method<&fD_global_entity_canTrigger>(slot_baseentity_canTrigger)
      .method<&fD_global_entity_doTrigger>(slot_baseentity_doTrigger)
      .method<&fE_global_entity_getBaseMove>(slot_baseentity_getBaseMove)
      .fields(&o_global_entity::targetPositions, &o_global_entity::targets, &o_global_entity::targets2,
              &o_global_entity::lockTargets, &o_global_entity::unlockTargets)
      .add();
}
