// The beam effect of the drone's arrival and departure: its model at a place, for a fixed time.
#include "game/scripts/drone/sl_drohne_beam.h"

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"

namespace {

o_drohne_beam* fB_drohne_beam__666init(o_drohne_beam* self, r_vector& at) {
  GLbaseInit(self, kDroneBeamModel, at, 0);
  r_spritevar& v = self->vars.push();
  v.var = 0;
  v.value = 1.0f;
  return self;
}

void s1_drohne_beam_start(o_drohne_beam* self) {
  self->zeit += SL_curdeltatime;
  if (self->zeit > kDroneBeamSeconds) SL_die(self);
}

}  // namespace

void SLregisterDroneBeam() {
  if (GLslcppClassFind(GLcrc32("drohne_beam"))) return;
  SLclass<o_drohne_beam, o_base>("drohne_beam", 3)
      .init<&fB_drohne_beam__666init>()
      .state<nullptr, &s1_drohne_beam_start>("start")
      .add();
}
