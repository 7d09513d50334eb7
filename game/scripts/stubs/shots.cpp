// Stand-in for the shots issue (subsystem 9), which replaces this file: an `Explosion` with its init that lives
// one frame and draws nothing, and the `explobox` (a `base` whose model stays 0) with its name id, health and
// damage.
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

struct o_Explosion : o_loadsaveobject {
  r_vector position;
  int32_t sprite, sound;
  float maxDamage, minDamage;
  SLref<> attacker;
};

o_Explosion* fG_Explosion__666init(o_Explosion* self, r_vector& position, int sprite, int sound, float maxDamage,
                                   float minDamage, TXslObject* attacker) {
  D_safelog("stub: Explosion\n");
  self->position = position;
  self->sprite = sprite, self->sound = sound;
  self->maxDamage = maxDamage, self->minDamage = minDamage;
  self->attacker = attacker;
  return self;
}

void s1_Explosion_start(o_Explosion* self) {
  SL_die(self);
  SL_exit();
}

o_explobox* fG_explobox__666init(o_explobox* self, int model, r_vector& origin, r_vector& angles, int movable,
                                 float position) {
  D_safelog("stub: explobox model %08x movable %i position %g\n", unsigned(model), movable, double(position));
  self->position = {origin.x, origin.y, origin.z};
  self->angles = {angles.x, angles.y, angles.z};
  self->scale = {1, 1, 1};
  self->ambient = -1;
  return self;
}

}  // namespace

void SLregisterShotStubs() {
  SLclass<o_explobox, o_base>("explobox", 3).init<&fG_explobox__666init>().add();
  SLclass<o_Explosion>("Explosion", 4)
      .init<&fG_Explosion__666init>()
      .state<nullptr, &s1_Explosion_start>("start")
      .fields(&o_Explosion::attacker)
      .add();
}
