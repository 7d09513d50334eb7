// The root script classes: grid entries, world objects with a model, level entities that can be triggered, shots,
// sprites, particles, cameras, camera-relative models, the level loader, network events and lights.
#include "game/scripts/root/sl_root.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/physics/moveentity.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/natives/sl_func.h"
#include "game/physics/trace.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "natives/xsl_nat_netevent.h"
#include "natives/xsl_natives.h"

namespace sl_root {
namespace {

const uint32_t kTrigChannel = GLcrc32("trig");
constexpr uint32_t kNameKey = 0x5E237E06u;
constexpr uint32_t kMaterialRecordDrawn = 0x400000;
// Indexes material.light. It lies just past the words 0 to 11 that fC_nocam_addmaterial
// overwrites, so the alpha copied from the model's material survives adding a record.
constexpr int kMaterialAlphaWord = 12;  // record word 13

r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }

void trigLog(const std::string& text) { GLgameWriteLog(kTrigChannel, text.c_str()); }

// A script string holding a name (the names the logs print).
struct NameText {
  SLstr<64> s;
  std::string str() const { return s.str(); }
};

// ---------------------------------------------------------------- objlistentry and base

void fB_objlistentry_initAfterLoad(o_objlistentry*) {}

// An object without a model never enters the grid. singleCell has to be set before this runs,
// which is why initBase stores it ahead of its slot call.
void fB_base_initAfterLoad(o_base* self) {
  if (self->model != 0) fC_objlistinsert(SL_handle(self), self->singleCell);
}

// Shared set-up of base, baseplayer and, through GLbaseInit, classes defined elsewhere. With model
// 0 it stops after the plain fields: no box is computed, the initAfterLoad slot is not called and
// w45 is left alone.
o_base* initBase(o_base* self, int model, const r_vector& position, int single) {
  self->model = model;
  self->scale = {1, 1, 1};
  self->position = cv(position);
  self->w41 = 1;
  // -1 means no ambient. The exit code releases any value of 0 or more, so a plain zero would
  // count as one to remove.
  self->ambient = -1;
  if (model == 0) return self;
  r_vector min{0, 0, 0}, max{0, 0, 0};
  fD_spr3getboundingbox(uint32_t(model), min, max);
  // The grid entry holds the box in world space: a model reaching from -0.4 to 0.4 in x, placed at
  // x = 10, gets 9.6 to 10.4. Angles and scale are not taken into account. The box must be ready
  // before the slot call below inserts the object.
  self->entry.min = cv(min) + self->position;
  self->entry.max = cv(max) + self->position;
  self->singleCell = single;
  SL_call(self, slot_initAfterLoad);
  self->w45 = 1;
  return self;
}

o_base* fE_base__666init(o_base* self, int model, r_vector position, int flag) {
  return initBase(self, model, position, flag);
}
o_baseplayer* fD_baseplayer__666init(o_baseplayer* self, int model, r_vector position) {
  initBase(self, model, position, 0);
  return self;
}

// Resetting ambient after the removal keeps a repeated call from releasing the same one again.
void fB_base__666exit(o_base* self) {
  fB_objlistremove(SL_handle(self));
  if (self->ambient >= 0) GLslHooks().ambientRemove(self->ambient);
  self->ambient = -1;
}

void fB_base_useTextureAnimation(o_base* self) {
  self->flags |= kBaseTextureAnimation;
  self->textureAnimation.grow(16);
}

void fC_base_touched(o_base*, TXslObject*) {}
int fC_base_getWeaponDamage(o_base*, int) { return 1; }
void fD_base_animate(o_base*, float, float) {}
// A model's particle point: nothing is emitted.
int fB_base_particle(o_base*, int, r_vector&, float) { return 0; }
// The slot's result is 0 whatever the lookup does; callers cannot learn from it whether something
// was found.
int fC_base_getobj3(o_base* self, int function) {
  f_base_getobj3(self, uint32_t(function));
  return 0;
}
void fC_base_withInt(o_base*, int) {}
void fE_base_inflictDamage(o_base*, TXslObject*, float, int) {}

void fC_base_setorigin(o_base* self, r_vector& v) {
  // The grid is moved by a difference, so it must be taken while position still holds the old
  // place; after the assignment it would be zero. Storing v itself then leaves position exactly at
  // the requested point.
  r_vector delta = rv(cv(v) - self->position);
  fC_objlistmove(SL_handle(self), delta);
  self->position = cv(v);
}

// Turns yaw (and pitch when asked) from `from` towards v by at most rate x 360 degrees.
void turnTowards(const CXvec3& from, const r_vector& v, float rate, bool alsoPitch, float& pitch, float& yaw) {
  // The rate is a share of a full turn per call, not per second: 0.01 allows 3.6 degrees. Nothing
  // here scales it by the frame time.
  const float step = rate * 360;
  fD_vecangleadjust(yaw, fC_vecangle(v.z - from.z, v.x - from.x), step);
  if (!alsoPitch) return;
  const float rad = yaw * kSlDegToRad;
  // The horizontal distance is measured along the yaw just reached, not straight to the target.
  // For a target 3 along x and 4 up, a yaw of 90 gives 3, while a yaw still at 0 gives 0 and the
  // pitch aims at the vertical. The yaw must therefore be adjusted first.
  const float along = (v.x - from.x) * std::sin(rad) + (v.z - from.z) * std::cos(rad);
  fD_vecangleadjust(pitch, fC_vecangle(along, v.y - from.y), step);
}

// Despite the name only the angles change; the position stays. Pitch follows the target only when
// kBaseAlsoPitch is set, otherwise it keeps its value.
void fD_base_movetopoint(o_base* self, r_vector& v, float rate) {
  turnTowards(self->position, v, rate, (self->flags & kBaseAlsoPitch) != 0, self->angles.x, self->angles.y);
}

// The vector (0, 0, d) turned about x by the pitch and then about y by the yaw.
r_vector facing(float d, float pitch, float yaw) {
  r_vector v{0, 0, d};
  // The order matters: pitch has to act while the vector still lies along z. After a yaw of 90
  // degrees it would lie along x, where a turn about x changes nothing and the pitch would be
  // lost.
  fC_vecrotx(v, pitch);
  fC_vecroty(v, yaw);
  return v;
}

// Returns the fraction of delta travelled before the level is hit, 1 for a clear line. Without a
// valid level it also returns 1, so the checks below behave as in empty space.
float levelLine(const CXvec3& start, const r_vector& delta) {
  if (!pLoaded || !pLoaded->level.valid()) return 1;
  int entity = -1;
  return GLlev1CDlineThroughLevel(*pLoaded, start, cv(delta), ~0u, nullptr, &entity, nullptr);
}

// Casts three parallel lines, from the position and from two opposite corners of the box, along
// the facing direction, and returns 1 as soon as one hits. Only the level is tested, not other
// objects. A negative d looks backwards.
int fC_base_checkCollide(o_base* self, float d) {
  const r_vector v = facing(d, self->angles.x, self->angles.y);
  for (const CXvec3& start : {self->position, self->entry.min, self->entry.max})
    if (levelLine(start, v) != 1) return 1;
  return 0;
}

// Measures the headroom at the point d ahead, starting from the top of the box and looking 10
// units up. The result is a percentage of those 10 units: a ceiling 2.5 units above gives 25, and
// 100 means nothing was hit.
int fC_base_checkHeight(o_base* self, float d) {
  const r_vector v = facing(d, self->angles.x, self->angles.y);
  const CXvec3 start{self->position.x + v.x, self->entry.max.y + v.y, self->position.z + v.z};
  return int(100 * levelLine(start, {0, 10, 0}));
}

int fC_base_checkContent(o_base* self, float d) {
  const r_vector v = facing(d, self->angles.x, self->angles.y);
  return GLgameContentAt(self->position + cv(v), self->position.y);
}

void fC_base_getname(o_base*, TXslString& out) { SL_textback(out, "<unkn>"); }

// Adds a material override record filled from the model's material of that key: on success bit 0 of the override
// word; the record is always drawn with 0x400000.
TXobj3MaterialExt& addMaterial(SLvec<TXobj3MaterialExt>& materials, int model, int material) {
  // The record is cleared first, then filled from the model, and key and drawn flag are set last
  // so that they hold with model 0 too. Duplicates are not checked: adding the same key twice
  // appends a second record, and findMaterial keeps returning the first.
  TXobj3MaterialExt& r = materials.push();
  r = {};
  if (model != 0) fD_spr3getmaterialdata(uint32_t(model), uint32_t(material), r);
  r.material.key = uint32_t(material);
  r.material.flags |= kMaterialRecordDrawn;
  return r;
}

int findMaterial(const SLvec<TXobj3MaterialExt>& materials, int material) {
  for (int i = 0; i < materials.size(); ++i)
    if (materials.data()[i].material.key == uint32_t(material)) return i;
  return -1;
}

void fC_base_addmaterial(o_base* self, int material) { addMaterial(self->materials, self->model, material); }
int fC_base_findmaterial(o_base* self, int material) { return findMaterial(self->materials, material); }

// ---------------------------------------------------------------- entity and baseentity

std::string nameOf(o_entity* self) {
  const char* text = GLslEntityProperty(self->index, kNameKey);
  return text ? text : "<unkn>";
}

// The class is checked before the call because base and baseentity keep getname in slots of their
// own; an object of another class has neither. A null object or a foreign class yields the same
// placeholder as an unnamed entity.
std::string objectName(TXslObject* o) {
  if (!o || (!GLslcppObjectIsA(o, "base") && !GLslcppObjectIsA(o, "baseentity"))) return "<unkn>";
  NameText n;
  if (GLslcppObjectIsA(o, "base"))
    SL_call(o, slot_base_getname, *n.s.s());
  else
    SL_call(o, slot_baseentity_getname, *n.s.s());
  return n.str();
}

void fB_entity_initAfterLoad(o_entity* self) {
  // Runs for a fresh entity, through its init, and again after loading a saved world. Geometry and
  // block list are dropped before setdescr, and kEntityLoaded is set before update, so update runs
  // with the flag in place.
  self->geometry = self->blockList = 0;
  // Touched pairs of a saved world name old objects and frames ahead of the new frame counter.
  if (GLslcppObjectIsA(self, "baseentity")) static_cast<o_baseentity*>(self)->touched.clear();
  SL_call(self, slot_entity_setdescr, self->index);
  self->flags |= kEntityLoaded;
  SL_call(self, slot_entity_update);
}

o_entity* fC_entity__666init(o_entity* self, int index) {
  // The index has to be stored before the slot call, since initAfterLoad hands it to setdescr.
  self->index = index;
  SL_call(self, slot_initAfterLoad);
  return self;
}
o_baseentity* fC_baseentity__666init(o_baseentity* self, int index) {
  fC_entity__666init(self, index);
  return self;
}

// Children form a singly linked list, so a child that is not the head needs a walk to its
// predecessor: removing B from A, B, C links A to C. Parent and nextSibling are cleared even
// without an owner, which makes a repeated call harmless. The master link is separate and stays.
void fB_entity_removeOwner(o_entity* self) {
  o_entity* owner = self->parent;
  if (owner) {
    if (owner->firstChild.get() == self) {
      owner->firstChild = self->nextSibling.get();
    } else {
      for (o_entity* c = owner->firstChild; c; c = c->nextSibling)
        if (c->nextSibling.get() == self) {
          c->nextSibling = self->nextSibling.get();
          break;
        }
    }
  }
  self->parent = nullptr;
  self->nextSibling = nullptr;
}

// True when e is self or hangs below self through the owner chain (which may itself loop in a corrupt tree).
bool isSelfOrBelow(const o_entity* self, const o_entity* e) {
  // A null start returns false at once, so setting no owner always passes the check. The visited
  // list ends the walk when the chain repeats.
  std::vector<const o_entity*> seen;
  for (; e && std::find(seen.begin(), seen.end(), e) == seen.end(); e = e->parent) {
    if (e == self) return true;
    seen.push_back(e);
  }
  return false;
}

// Detaches the entity from its old owner and hangs it under the new one. An object that is not an
// entity counts as null and so only detaches. A refused owner changes nothing, because the check
// comes before the removal.
void fC_entity_setOwner(o_entity* self, TXslObject* o) {
  auto* owner = o && GLslcppObjectIsA(o, "entity") ? static_cast<o_entity*>(o) : nullptr;
  if (isSelfOrBelow(self, owner)) {
    // The owner cannot be null here, as the check returns false for null.
    D_safelog("entity %i: owner %i would be its own descendant, refused\n", self->index, owner->index);
    return;
  }
  // This must precede the new links: it finds the old list through parent and clears nextSibling,
  // which is set again below.
  SL_call(self, slot_entity_removeOwner);
  self->parent = owner;
  if (!owner) return;
  // New children go to the front, so adding A and then B gives the order B, A.
  self->nextSibling = owner->firstChild.get();
  owner->firstChild = self;
}

void fB_entity__666exit(o_entity* self) {
  SL_call(self, slot_entity_removeOwner);
  SL_call(self, slot_entity_removedescr);
}

void fB_baseentity__666exit(o_baseentity* self) { self->touched.clear(); }

void fC_baseentity_getname(o_baseentity* self, TXslString& out) { SL_textback(out, nameOf(self).c_str()); }

// Entry point for touch (mode 1), shot or explosion (mode 2) and use (mode 3). kEntityTriggering
// is held while the work runs, and a trigger arriving meanwhile returns silently. Two entities
// that are each other's master therefore stop after one round.
void fD_baseentity_trigger(o_baseentity* self, TXslObject* by, int mode) {
  char buffer[16];
  if (self->flags & kEntityTriggering) return;
  // With a master the request goes there with the same arguments; this entity's own key bits are
  // not checked and its doTrigger does not run. A master that is not a baseentity swallows the
  // trigger.
  if (o_entity* master = self->master) {
    trigLog("trig " + nameOf(self) + " -> master:");
    self->flags |= kEntityTriggering;
    if (GLslcppObjectIsA(master, "baseentity")) SL_call(master, slot_baseentity_trigger, by, mode);
    self->flags &= ~kEntityTriggering;
    return;
  }
  trigLog("trig " + nameOf(self) + "." + GLgameTriggerModeText(mode, buffer) + " by " + objectName(by) + "\n");
  self->flags |= kEntityTriggering;
  // Both steps go through slots, so a derived class can replace the permission check or the action
  // on its own.
  if (SL_call(self, slot_baseentity_canTrigger, by, mode)) SL_call(self, slot_baseentity_doTrigger, by, mode);
  self->flags &= ~kEntityTriggering;
}

int fD_baseentity_canTrigger(o_baseentity* self, TXslObject* by, int) {
  // A trigger without an originator is allowed whatever the flags demand.
  if (!by) return 1;
  const uint32_t needed = self->flags & 0xFF;
  trigLog("Flag: " + std::to_string(needed) + "gesetzt.\n");
  const bool isBase = GLslcppObjectIsA(by, "base");
  const uint32_t offered = isBase ? static_cast<o_base*>(by)->keys & 0xFF : 0;
  // Every needed bit must be offered. With 0x21 needed, keys of 0x20 leave 0x01 missing and are
  // refused as a user matter; keys of 0x01 leave 0x20 and are refused as a key matter. An object
  // that is not a base offers 0, so it passes only where nothing is needed.
  const uint32_t missing = needed & ~offered;
  const bool silent = (self->flags & kEntitySilentRefusal) != 0;
  if (missing & 0xF0) {
    trigLog("can't trig " + nameOf(self) + ", keys " + std::to_string(offered & needed) + " <> " +
            std::to_string(offered) + " [fl=" + std::to_string(needed) + "]\n");
    // Reason 0 stands for a missing key bit, reason 1 below for a missing user bit. If both are
    // missing only the key is reported. The silent flag suppresses this call but not the log
    // lines.
    if (isBase && !silent) SL_call(by, slot_base_canNotUseEntity, 0);
    return 0;
  }
  if (missing & 0x0F) {
    trigLog("can't trig " + nameOf(self) + ", user " + std::to_string(needed & offered) + " <> " +
            std::to_string(needed) + "\n");
    if (isBase && !silent) SL_call(by, slot_base_canNotUseEntity, 1);
    return 0;
  }
  return 1;
}

// Empty by design of the slot: a permitted trigger has no effect until a derived class fills it.
void fD_baseentity_doTrigger(o_baseentity*, TXslObject*, int) {}

void fC_baseentity_touchedObject(o_baseentity* self, TXslObject* o) {
  trigLog("touchObj " + nameOf(self) + ": ");
  if (self->flags & kEntityTouchable)
    SL_call(self, slot_baseentity_trigger, o, 1);
  else
    trigLog("not touchable\n");
}

// Triggers name the shooter instead of the shot, so the key check applies to whoever fired.
// Without an owner the result is null, which canTrigger lets pass.
TXslObject* shotOwner(TXslObject* shot) {
  return shot && GLslcppObjectIsA(shot, "baseshot") ? static_cast<o_baseshot*>(shot)->owner.get() : nullptr;
}

void fC_baseentity_touchedShot(o_baseentity* self, TXslObject* shot) {
  trigLog("touchShot " + nameOf(self) + ": ");
  // Health has three ranges: 0 cannot be shot, a positive value is worn down hit by hit, and a
  // negative one triggers on each hit without further counting.
  if (self->health == 0) {
    trigLog("not shootable\n");
    return;
  }
  if (self->health > 0) {
    const int damage =
        shot && GLslcppObjectIsA(shot, "baseshot") ? SL_call(shot, slot_baseshot_calcEntityDamage, self) : 0;
    const int before = self->health;
    // Exactly 0 would turn the entity unshootable, so it is stored as -1. Health 5 with damage 2
    // leaves 3 and returns; health 3 with damage 3 becomes -1, triggers now and again on each
    // later shot.
    self->health = before - damage == 0 ? -1 : before - damage;
    trigLog("health " + std::to_string(before) + ", damage " + std::to_string(damage) + ", health now " +
            std::to_string(self->health));
    if (self->health > 0) {
      trigLog(" -> exit\n");
      return;
    }
    trigLog(" -> ");
  }
  SL_call(self, slot_baseentity_trigger, shotOwner(shot), 2);
}

void fD_baseentity_touchedExplosion(o_baseentity* self, float damage, TXslObject* by) {
  trigLog("touchExpl " + nameOf(self) + ": ");
  if (self->health == 0) {
    trigLog("not shootable\n");
    return;
  }
  if (self->health > 0) {
    const int before = self->health;
    // The conversion drops the fraction towards zero, and a result of 0 becomes -1 as for shots.
    // Health 3 less 1.5 leaves 1 and no trigger; health 3 less 2.5 gives 0, hence -1, and
    // triggers.
    int now = int(float(before) - damage);
    if (now == 0) now = -1;
    self->health = now;
    char text[96];
    std::snprintf(text, sizeof text, "health %i, damage %g, health now %i", before, double(damage), now);
    trigLog(text);
    if (now > 0) {
      trigLog(" -> exit\n");
      return;
    }
    trigLog(" -> ");
  }
  SL_call(self, slot_baseentity_trigger, by, 2);
}

void fC_baseentity_use(o_baseentity* self, TXslObject* o) {
  // Unlike in trigger, a master that is not a baseentity is ignored and the entity handles the use
  // itself. When forwarded, the master's own kEntityUsable decides, not this entity's.
  if (o_entity* master = self->master; master && GLslcppObjectIsA(master, "baseentity")) {
    // Marked while forwarding, so that entities that are each other's master end the chain.
    if (self->flags & kEntityTriggering) return;
    self->flags |= kEntityTriggering;
    SL_call(master, slot_baseentity_use, o);
    self->flags &= ~kEntityTriggering;
    return;
  }
  trigLog("trigUse " + nameOf(self) + ": ");
  if (self->flags & kEntityUsable)
    SL_call(self, slot_baseentity_trigger, o, 3);
  else
    trigLog("not useable\n");
}

int fE_baseentity_moveEntity(o_baseentity* self, r_vector& position, r_vector& angles, int) {
  // The slot takes position before angles while the helper takes angles first. Both convert to the
  // same type, so a swap would compile unnoticed.
  return SL_flag(f_baseentity_moveEntity(self, self->pivot, cv(angles), cv(position)));
}

int fE_baseentity_getBaseMove(o_baseentity* self, TXslObject*, int, r_vector& out) {
  // A result of 1 leaves out untouched; only the 0 case writes it, as a zero movement.
  if (!(self->flags & kEntityNoBaseMove)) return 1;
  out = {0, 0, 0};
  return 0;
}
int fC_baseentity_getBaseshotMove(o_baseentity*, TXslObject*) { return 1; }
int fB_baseentity_getFirstSolidTexture(o_baseentity* self) { return f_baseentity_getFirstSolidTexture(self); }
void fB_baseentity_clearTouched(o_baseentity* self) { self->touched.clear(); }

// ---------------------------------------------------------------- baseshot

void fB_baseshot_initAfterLoad(o_baseshot* self) { fC_objlistinsert(SL_handle(self), 1); }

o_baseshot* fD_baseshot__666init(o_baseshot* self, int model, r_vector position) {
  self->scale = {1, 1, 1};
  self->bounceFactor = 1;
  // A shot starts as a single point: the model's box is not read here. Unlike a base it enters the
  // grid even with model 0, and the box must be set before the slot call does that.
  self->entry.min = self->entry.max = self->position = cv(position);
  self->model = model;
  SL_call(self, slot_initAfterLoad);
  return self;
}

// The shot leaves the grid before its model is freed, so the grid never lists one whose model is
// gone. Clearing the flag keeps the temporary model from being freed twice.
void fB_baseshot__666exit(o_baseshot* self) {
  fB_objlistremove(SL_handle(self));
  if (self->flags & kShotTemporaryModel) {
    fB_freetemporarybit(uint32_t(self->model));
    self->flags &= ~kShotTemporaryModel;
  }
}

void fC_baseshot_touched(o_baseshot*, TXslObject*) {}
void fB_baseshot_nothing(o_baseshot*) {}
int fB_baseshot_particle(o_baseshot*, int, r_vector&, float) { return 0; }
int fC_baseshot_calcEntityDamage(o_baseshot*, TXslObject*) { return 1; }

void fC_baseshot_setorigin(o_baseshot* self, r_vector& v) {
  r_vector min{0, 0, 0}, max{0, 0, 0};
  fD_spr3getboundingbox(uint32_t(self->model), min, max);
  // Moves the box so that its minimum corner ends at v plus the model's minimum. With a model
  // minimum of -0.1, v at 5 and the corner at 2, the shift is 2.9 and the corner lands on 4.9.
  // Position is not written here.
  r_vector delta = rv(cv(v) + cv(min) - self->entry.min);
  fC_objlistmove(SL_handle(self), delta);
}

void fD_baseshot_movetopoint(o_baseshot* self, r_vector& v, float rate) {
  // Aims from the box's minimum corner, not from position. It tests the same pitch bit as base, so
  // that bit must keep its meaning in a shot's flags.
  turnTowards(self->entry.min, v, rate, (self->flags & kBaseAlsoPitch) != 0, self->angles.x, self->angles.y);
}

void fD_baseshot_simpleAnim(o_baseshot* self, float from, float to) {
  float t = self->animTime + SL_curdeltatime;
  if (t < from) t = from;
  // The loop keeps the overshoot: in a range of 10 to 20 a time of 23 becomes 13, while exactly 20
  // stays. The test for a positive length guards the loop, which could not end on an empty or
  // reversed range; there the time is held at the end value.
  if (to > from)
    while (t > to) t -= to - from;
  else if (t > to)
    t = to;
  self->animTime = t;
}

// ---------------------------------------------------------------- sprites, particles, cameras, lights

o_basesprite* fB_basesprite__666init(o_basesprite* self) {
  self->scale = {1, 1, 1};
  self->frameSounds = 1;
  return self;
}
int fB_basesprite_particle(o_basesprite*, int, r_vector&, float) { return 0; }

o_particle* fB_particle__666init(o_particle* self) {
  self->size = 0.1f;
  self->scale = {1, 1, 1};
  return self;
}

o_camera* fB_camera__666init(o_camera* self) {
  self->w16 = {1, 1, 1};
  self->w19 = 0.13333f;
  self->w20 = 0.1f;
  // Near and far distances. The demo camera's init runs this one first and then overwrites both.
  self->w21 = 0.4f;
  self->w22 = 50.0f;
  return self;
}

o_light* fB_light__666init(o_light* self) {
  self->w17 = 3;
  self->w35 = 400.0f;
  return self;
}

// ---------------------------------------------------------------- base_nocam, base_nocam_material

o_base_nocam* fB_base_nocam__666init(o_base_nocam* self) {
  self->scale = {1, 1, 1};
  return self;
}

o_base_nocam_material* fB_base_nocam_material__666init(o_base_nocam_material* self) {
  fB_base_nocam__666init(self);
  return self;
}

void fC_nocam_addmaterial(o_base_nocam_material* self, int material) {
  TXobj3MaterialExt& r = addMaterial(self->materials, self->model, material);
  // Words 0 to 2 are the colour that setcolor writes, so a new record starts white whatever the
  // model's material says.
  for (int i = 0; i < 3; ++i) r.material.light[i] = 1;
  for (int i = 3; i < 12; ++i) r.material.light[i] = 0;
}
int fC_nocam_findmaterial(o_base_nocam_material* self, int material) { return findMaterial(self->materials, material); }

// The record of the material, or null when it has none.
TXobj3MaterialExt* nocamRecord(o_base_nocam_material* self, int material) {
  // The lookup goes through the slot, so a derived class may replace it. The setters below do
  // nothing for a material without a record; addmaterial has to come first.
  const int i = SL_call(self, slot_nocam_findmaterial, material);
  return i < 0 ? nullptr : &self->materials[i];
}

void fJ_nocam_settexture(o_base_nocam_material* self, int material, uint32_t texture, int u0, int v0, int u1, int v1,
                         int w, int h) {
  TXobj3MaterialExt* r = nocamRecord(self, material);
  if (!r || w == 0 || h == 0) return;
  r->material.texture = texture;
  // The pixel window becomes fractions of the texture size. With w = 256, u0 = 64 and u1 = 192 the
  // offset is 0.25 and the scale 0.5 / 65536, so a coordinate span of 65536 covers half the
  // texture. A window with u1 below u0 gives a negative scale.
  r->uOffset = float(u0) / float(w);
  r->vOffset = float(v0) / float(h);
  r->uScale = float(u1 - u0) / float(w) / 65536;
  r->vScale = float(v1 - v0) / float(h) / 65536;
  r->material.ext |= 2;
}

void fD_nocam_setcolor(o_base_nocam_material* self, int material, r_vector& colour) {
  if (TXobj3MaterialExt* r = nocamRecord(self, material)) {
    r->material.light[0] = colour.x;
    r->material.light[1] = colour.y;
    r->material.light[2] = colour.z;
  }
}

void fD_nocam_setalpha(o_base_nocam_material* self, int material, float a) {
  TXobj3MaterialExt* r = nocamRecord(self, material);
  if (!r) return;
  r->material.light[kMaterialAlphaWord] = a;
  const uint32_t low = uint32_t(int(a)) & 0xFF;
  // The low 15 bits are replaced and the rest kept, including the drawn flag at 0x400000. An alpha
  // of 5 gives 0x12C5; one of 0.5 truncates to 0 and gives 0x12C0, while the float word above
  // keeps the exact value.
  r->material.flags = (r->material.flags & 0xFFFF8000u & ~0xFFu) | low | 0xC0 | 0x1200;
}

// ---------------------------------------------------------------- level and netevent

o_level* fB_level__666init(o_level* self) { return self; }
int fD_level_getString(o_level* self, uint32_t key, TXslString& out) {
  return fD_lev1entitystring(self->entity, key, out);
}
int fD_level_getFixed(o_level* self, uint32_t key, int& out) { return fD_lev1entityfixed(self->entity, key, out); }
int fD_level_getVector(o_level* self, uint32_t key, r_vector& out) {
  return fD_lev1entityvector(self->entity, key, out);
}
void fD_level_createEntity(o_level*, uint32_t, int) {}

void fD_level_load(o_level* self, uint32_t id, int sub) {
  fC_lev1load(id, uint32_t(sub));
  // A load that leaves no level creates nothing.
  if (!pLoaded) return;
  const int n = pLoaded->entities.valid() ? pLoaded->entities.count() : 0;
  for (int i = 0; i < n; ++i) {
    // The getString, getFixed and getVector slots read the record chosen here, so it must be set
    // before createEntity, whose handler can then query its own entity. After the loop it stays on
    // the last index.
    self->entity = i;
    SL_call(self, slot_level_createEntity, pLoaded->entities.record(i).classKey, i);
  }
}
void fB_level_unload(o_level*) { fA_lev1unload(); }

o_netevent* fD_netevent__666init(o_netevent* self, int type, int a) {
  self->type = type;
  fC_netevent_register(self, a);
  return self;
}
void fB_netevent__666exit(o_netevent* self) { fB_netevent_unregister(self); }
int fD_netevent_event(o_netevent*, int, int) { return 0; }

// ---------------------------------------------------------------- registration

void registerRootClasses() {
  SLclass<o_objlistentry>("objlistentry", 1).method<&fB_objlistentry_initAfterLoad>(slot_initAfterLoad).add();
  // The three touched slots share one empty handler. Ambient is reset on load to 0xFFFFFFFF, which
  // is -1 in the signed field, so exit does not release a number saved by an earlier run.
  SLclass<o_base, o_objlistentry>("base", 1)
      .init<&fE_base__666init>()
      .exit<&fB_base__666exit>()
      .method<&fB_base_initAfterLoad>(slot_initAfterLoad)
      .method<&fB_base_useTextureAnimation>(slot_useTextureAnimation)
      .method<&fC_base_touched>(slot_base_touchedObject)
      .method<&fC_base_touched>(slot_base_touchedEntity)
      .method<&fC_base_touched>(slot_base_touchedShot)
      .method<&fC_base_getWeaponDamage>(slot_base_getWeaponDamage)
      .method<&fC_base_setorigin>(slot_base_setorigin)
      .method<&fD_base_movetopoint>(slot_base_movetopoint)
      .method<&fB_base_particle>(slot_base_particle)
      .method<&fC_base_getobj3>(slot_base_getobj3)
      .method<&fD_base_animate>(slot_base_animate)
      .method<&fC_base_checkCollide>(slot_base_checkCollide)
      .method<&fC_base_checkHeight>(slot_base_checkHeight)
      .method<&fC_base_checkContent>(slot_base_checkContent)
      .method<&fE_base_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_base_getname>(slot_base_getname)
      .method<&fC_base_withInt>(slot_base_canNotUseEntity)
      .method<&fC_base_addmaterial>(slot_base_addmaterial)
      .method<&fC_base_findmaterial>(slot_base_findmaterial)
      .fields(&o_base::vars, &o_base::parent, &o_base::objects, &o_base::textureAnimation, &o_base::materials)
      .resetOnLoad(&o_base::ambient, 0xFFFFFFFFu)
      .slots(23)
      .add();
  // The slot count includes inherited slots: baseplayer adds none and repeats the 23 of base.
  SLclass<o_baseplayer, o_base>("baseplayer", 1).init<&fD_baseplayer__666init>().slots(23).add();

  SLclass<o_entity>("entity", 1)
      .init<&fC_entity__666init>()
      .exit<&fB_entity__666exit>()
      .method<&fB_entity_initAfterLoad>(slot_initAfterLoad)
      .method<&fC_entity_setOwner>(slot_entity_setOwner)
      .method<&fB_entity_removeOwner>(slot_entity_removeOwner)
      .method<&fC_entity_getvecsize>(slot_entity_getvecsize)
      .method<&fB_entity_update>(slot_entity_update)
      .method<&fC_entity_setdescr>(slot_entity_setdescr)
      .method<&fB_entity_removedescr>(slot_entity_removedescr)
      .fields(&o_entity::parent, &o_entity::firstChild, &o_entity::nextSibling, &o_entity::master, &o_entity::nextSlave)
      .slots(11)
      .add();
  // The 13 slots added here follow the 11 of entity, giving 24. A new slot needs this count
  // raised, and the counts of derived classes with it.
  SLclass<o_baseentity, o_entity>("baseentity", 1)
      .init<&fC_baseentity__666init>()
      .exit<&fB_baseentity__666exit>()
      .method<&fC_baseentity_getname>(slot_baseentity_getname)
      .method<&fD_baseentity_trigger>(slot_baseentity_trigger)
      .method<&fD_baseentity_canTrigger>(slot_baseentity_canTrigger)
      .method<&fD_baseentity_doTrigger>(slot_baseentity_doTrigger)
      .method<&fC_baseentity_touchedObject>(slot_baseentity_touchedObject)
      .method<&fC_baseentity_touchedShot>(slot_baseentity_touchedShot)
      .method<&fD_baseentity_touchedExplosion>(slot_baseentity_touchedExplosion)
      .method<&fC_baseentity_use>(slot_baseentity_use)
      .method<&fE_baseentity_moveEntity>(slot_baseentity_moveEntity)
      .method<&fE_baseentity_getBaseMove>(slot_baseentity_getBaseMove)
      .method<&fC_baseentity_getBaseshotMove>(slot_baseentity_getBaseshotMove)
      .method<&fB_baseentity_getFirstSolidTexture>(slot_baseentity_getFirstSolidTexture)
      .method<&fB_baseentity_clearTouched>(slot_baseentity_clearTouched)
      .fields(&o_baseentity::touched)
      .slots(24)
      .add();

  SLclass<o_baseshot, o_objlistentry>("baseshot", 1)
      .init<&fD_baseshot__666init>()
      .exit<&fB_baseshot__666exit>()
      .method<&fB_baseshot_initAfterLoad>(slot_initAfterLoad)
      .method<&fC_baseshot_touched>(slot_baseshot_touchedObject)
      .method<&fC_baseshot_touched>(slot_baseshot_touchedEntity)
      .method<&fB_baseshot_nothing>(slot_baseshot_touchedLevel)
      .method<&fC_baseshot_setorigin>(slot_baseshot_setorigin)
      .method<&fD_baseshot_movetopoint>(slot_baseshot_movetopoint)
      .method<&fC_baseshot_calcEntityDamage>(slot_baseshot_calcEntityDamage)
      .method<&fB_baseshot_particle>(slot_baseshot_particle)
      .method<&fD_baseshot_simpleAnim>(slot_baseshot_simpleAnim)
      .fields(&o_baseshot::owner, &o_baseshot::words)
      .slots(13)
      .add();

  SLclass<o_basesprite>("basesprite", 1)
      .init<&fB_basesprite__666init>()
      .method<&fB_basesprite_particle>(slot_basesprite_particle)
      .slots(6)
      .add();
  SLclass<o_particle>("particle", 1).init<&fB_particle__666init>().fields(&o_particle::parent).slots(5).add();
  SLclass<o_camera>("camera", 1).init<&fB_camera__666init>().slots(5).add();
  SLclass<o_base_nocam>("base_nocam", 1).init<&fB_base_nocam__666init>().fields(&o_base_nocam::vars).slots(5).add();
  SLclass<o_base_nocam_material, o_base_nocam>("base_nocam_material", 1)
      .init<&fB_base_nocam_material__666init>()
      .method<&fC_nocam_addmaterial>(slot_nocam_addmaterial)
      .method<&fC_nocam_findmaterial>(slot_nocam_findmaterial)
      .method<&fJ_nocam_settexture>(slot_nocam_settexture)
      .method<&fD_nocam_setcolor>(slot_nocam_setcolor)
      .method<&fD_nocam_setalpha>(slot_nocam_setalpha)
      .fields(&o_base_nocam_material::materials)
      .slots(10)
      .add();

  SLclass<o_level>("level", 1)
      .init<&fB_level__666init>()
      .method<&fD_level_getString>(slot_level_getString)
      .method<&fD_level_getFixed>(slot_level_getFixed)
      .method<&fD_level_getVector>(slot_level_getVector)
      .method<&fD_level_createEntity>(slot_level_createEntity)
      .method<&fD_level_load>(slot_level_load)
      .method<&fB_level_unload>(slot_level_unload)
      .slots(11)
      .add();
  // The slots given as plain numbers are indices from 0, so the highest, 10, matches the count of
  // 11.
  SLclass<o_netevent, void>("netevent", 1)
      .init<&fD_netevent__666init>()
      .exit<&fB_netevent__666exit>()
      .method<&fC_netevent_register>(SLslot<void(int)>{4})
      .method<&fB_netevent_unregister>(SLslot<void()>{5})
      .method<&fD_netevent_event>(slot_netevent_event)
      .method<&fC_netevent_getfixed>(SLslot<void(int&)>{7})
      .method<&fC_netevent_getfloat>(SLslot<void(float&)>{8})
      .method<&fC_netevent_getflag>(SLslot<void(int&)>{9})
      .method<&fC_netevent_getstring>(SLslot<int(TXslString&)>{10})
      .slots(11)
      .add();
  SLclass<o_light>("light", 1).init<&fB_light__666init>().fields(&o_light::ref).slots(5).add();
  SLclass<o_light_dest, o_light>("light_dest", 1).slots(5).add();
}

}  // namespace
}  // namespace sl_root

// Lets classes outside this file, such as demo_pawn, run the base set-up from an init with other
// parameters. The initAfterLoad slot runs inside it when there is a model, before the derived init
// has filled its own fields.
o_base* GLbaseInit(o_base* self, int model, const r_vector& position, int single) {
  using namespace sl_root;
  return initBase(self, model, position, single);
}

void GLgameAddRootClasses() {
  using namespace sl_root;
  // The static initialiser runs once, so repeated calls add the registrar a single time. The comma
  // expression only supplies a value to initialise with.
  static const bool added = (GLslcppAddClassRegistrar(&registerRootClasses), true);
  (void)added;
}
