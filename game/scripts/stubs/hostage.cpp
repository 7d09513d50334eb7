// Stand-in for "Hostages and ambient creatures", which replaces this file: `hostage` below `person` with what the
// drone reaches: health (dead at 0 or below), the follow mark, and the beaming out it starts, which fires the
// hostage's targets.
#include "game/scripts/stubs/hostage.h"

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_entity_helpers.h"

namespace {

o_hostage* fF_hostage__666init(o_hostage* self, int model, r_vector& origin, r_vector& angles) {
  D_safelog("stub: hostage\n");
  fE_person__666init(self, model, origin, 0);
  self->angles = {angles.x, angles.y, angles.z};
  self->health = kHostageStartHealth;
  return self;
}

void fB_hostage_aktiviereBeamen(o_hostage* self) {
  self->beam = self;
  fC_execTrigger(self, self->targets);
}

void fE_hostage_inflictDamage(o_hostage* self, TXslObject*, float amount, int) {
  if (amount > 0 && amount < 1e9f) self->health -= int32_t(amount);
}

bool hostageDead(const TXslObject* o) { return static_cast<const o_hostage*>(o)->health <= 0; }

}  // namespace

void SLregisterHostageStub() {
  if (GLslcppClassFind(GLcrc32("hostage"))) return;
  SLregisterPerson();
  SLclass<o_hostage, o_person>("hostage", 3)
      .init<&fF_hostage__666init>()
      .method<&fE_hostage_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_hostage_aktiviereBeamen>(slot_hostage_aktiviereBeamen)
      .fields(&o_hostage::beam, &o_hostage::targets)
      .add();
  GLisDeadAddRule("hostage", &hostageDead);
}
