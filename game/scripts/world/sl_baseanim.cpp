// `baseanim`: named sequences of the animated model and the shot frames fired by the animation step.
#include "game/scripts/world/sl_baseanim.h"

#include <algorithm>

#include "game/physics/physics.h"
#include "model/xspr3_anim.h"

namespace {

void fB_baseanim_clear_shtFrames(o_baseanim* self) {
  for (int i = 0; i < kBaseanimShotFrames; ++i) self->shotFrameDone[i] = 0;
}

void fB_baseanim_createCurrentShot(o_baseanim*) {}

// Start and end of the sequence go to the animation range (words 19 and 20).
void setRange(o_baseanim* self, float start, float end) {
  GLwordFloat(self, 19) = start;
  GLwordFloat(self, 20) = end;
}

void fC_baseanim_setAnimSeq(o_baseanim* self, uint32_t key) {
  float start = 0, end = 0;
  unsigned flags = 0;
  if (!GLspr3GetSequence(unsigned(self->model), key, start, end, flags))
    SL_fatal("Base &0xffff=%i hat diese Sequenz [~%i] nicht!", self->model, int32_t(key));
  setRange(self, start, end);
}

int fC_baseanim_setAnim(o_baseanim* self, uint32_t key) {
  float start = 0, end = 0;
  unsigned flags = 0;
  if (!GLspr3GetSequence(unsigned(self->model), key, start, end, flags)) return 0;
  setRange(self, start, end);
  self->flags &= ~(kBaseTouchTriggers | kBaseSequenceEnded);
  if (flags & 1)
    self->flags &= ~kBaseHoldAtEnd;
  else
    self->flags |= kBaseHoldAtEnd;
  return 1;
}

}  // namespace

o_baseanim* fE_baseanim__666init(o_baseanim* self, int model, r_vector origin, int value) {
  GLbaseInit(self, model, origin, value);
  fB_baseanim_clear_shtFrames(self);
  self->lastShotFrame = -1;
  return self;
}

// One shot per step at most: the highest armed frame inside [from, to] (either way round).
void fD_baseanim_animate(o_baseanim* self, float from, float to) {
  const float low = from <= to ? from : to, high = from <= to ? to : from;
  for (int i = std::min(self->lastShotFrame, kBaseanimShotFrames - 1); i >= 0; --i) {
    const float t = self->shotFrameTime[i];
    if (t < low || t > high || self->shotFrameDone[i]) continue;
    self->shotFrameDone[i] = 1;
    SL_call(self, slot_baseanim_createCurrentShot);
    return;
  }
}

void SLregisterBaseanim() {
  SLclass<o_baseanim, o_basetrigger>("baseanim", 1)
      .init<&fE_baseanim__666init>()
      .method<&fD_baseanim_animate>(slot_base_animate)
      .method<&fB_baseanim_clear_shtFrames>(slot_baseanim_clear_shtFrames)
      .method<&fB_baseanim_createCurrentShot>(slot_baseanim_createCurrentShot)
      .method<&fC_baseanim_setAnimSeq>(slot_baseanim_setAnimSeq)
      .method<&fC_baseanim_setAnim>(slot_baseanim_setAnim)
      .slots(kBaseanimSlots)
      .add();
}
