// `ffield`: a force field at the entity's origin, a sphere or a box, pushing bodies along its force or away from
// its centre, switched by start and stop. It holds at most one engine slot: a further start keeps the field it has.
#include "core/xcrc32.h"
#include "game/scripts/shots/sl_fx_entities.h"
#include "natives/xsl_nat_entity.h"

namespace {

int fixedOr0(int entity, uint32_t key) {
  int value = 0;
  fD_lev1entityfixed(entity, key, value);
  return value;
}

TXforcefield recordOf(const o_ffield* self) {
  TXforcefield f{};
  f.centre[0] = self->pivot.x;
  f.centre[1] = self->pivot.y;
  f.centre[2] = self->pivot.z;
  f.radius = self->radius;
  f.sphere = self->sphere;
  f.radial = self->radial;
  f.additive = self->gravity;
  f.half[0] = self->halfX;
  f.half[1] = self->halfY;
  f.half[2] = self->halfZ;
  f.force[0] = self->dirX;
  f.force[1] = self->dirY;
  f.force[2] = self->dirZ;
  f.falloff = self->falloff;
  return f;
}

// Each start used to add a field and remember only the last slot, so the earlier ones could never be removed
// and the level's 100 slots ran out: the entity holds one.
void fB_ffield_erstelle_Forcefield(o_ffield* self) {
  self->fieldRecord = recordOf(self);
  if (self->fieldSlot < 0) {
    static const TXforcefield placeholder{};
    self->fieldSlot = GLforcefieldAdd(placeholder);  // -1 and a log line when every slot is in use
  }
  if (self->fieldSlot >= 0) GLforcefieldSet(self->fieldSlot, self->fieldRecord);
}

void fB_ffield_deactivateForceField(o_ffield* self) {
  if (self->fieldSlot >= 0) GLforcefieldRemove(self->fieldSlot);
  self->fieldSlot = -1;
}

o_ffield* fC_ffield__666init(o_ffield* self, TXslObject* level) {
  self->fieldSlot = -1;  // before global_entity's init, which runs the after-load step
  fB_global_entity__666init(self, level);
  const int entity = self->index;
  r_vector at{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), at);
  self->pivot = {at.x, at.y, at.z};
  self->radius = float(fixedOr0(entity, GLcrc32("radius"))) / 32;
  self->sphere = fixedOr0(entity, kFfieldSphereKey);
  self->radial = fixedOr0(entity, kFfieldRadialKey);
  self->gravity = fixedOr0(entity, GLcrc32("gravity"));
  self->halfX = float(fixedOr0(entity, kFfieldHalfKeys[0])) / 32;
  self->halfY = float(fixedOr0(entity, kFfieldHalfKeys[1])) / 32;
  self->halfZ = float(fixedOr0(entity, kFfieldHalfKeys[2])) / 32;
  self->dirX = float(fixedOr0(entity, GLcrc32("dir_x"))) / 32;
  self->dirY = float(fixedOr0(entity, GLcrc32("dir_y")) / 32);  // whole units, as the level always had them
  self->dirZ = float(fixedOr0(entity, GLcrc32("dir_z")) / 32);
  self->falloff = float(fixedOr0(entity, GLcrc32("falloff"))) * 0.01f;
  if (fixedOr0(entity, GLcrc32("aktiv"))) SL_call(self, slot_ffield_erstelle_Forcefield);
  return self;
}

void fD_ffield_doTrigger(o_ffield* self, TXslObject* activator, int mode) {
  if (mode == kTrigOpen) return SL_stateset(self, GLcrc32("start"));
  if (mode == kTrigClose) return SL_stateset(self, GLcrc32("stop"));
  fD_global_entity_doTrigger(self, activator, mode);
}

// Removed mid-level (the debugger's kill), it gives its slot back; at a level's end the slots are already free.
void fB_ffield__666exit(o_ffield* self) { fB_ffield_deactivateForceField(self); }

// A slot taken before a save is not in the restored level's table: take one anew for the field it held.
void fB_ffield_initAfterLoad(o_ffield* self) {
  SL_callAs<o_global_entity>(self, slot_initAfterLoad);
  if (self->fieldSlot < 0) return;
  self->fieldSlot = -1;
  fB_ffield_erstelle_Forcefield(self);
}

void s_ffield_start(o_ffield* self) { SL_call(self, slot_ffield_erstelle_Forcefield); }
void s_ffield_stop(o_ffield* self) { SL_call(self, slot_ffield_deactivateForceField); }
void s1_ffield_rest(o_ffield*) {}

}  // namespace

void SLregisterFfield() {
  SLclass<o_ffield, o_global_entity>("ffield", 1)
      .init<&fC_ffield__666init>()
      .exit<&fB_ffield__666exit>()
      .method<&fD_ffield_doTrigger>(slot_baseentity_doTrigger)
      .method<&fB_ffield_initAfterLoad>(slot_initAfterLoad)
      .method<&fB_ffield_erstelle_Forcefield>(slot_ffield_erstelle_Forcefield)
      .method<&fB_ffield_deactivateForceField>(slot_ffield_deactivateForceField)
      .state<&s_ffield_start, &s1_ffield_rest>("start")
      .state<&s_ffield_stop, &s1_ffield_rest>("stop")
      .slots(kGlobalEntitySlots + 3)
      .add();
}
