// Ladders, solid positions and dummies: the global entity plus their flags; the dummy's flag blinks.
#include "game/scripts/world/sl_func_leiter.h"

#include <cmath>

#include "level/xlev1_entity.h"

namespace {

o_func_leiter* fC_func_leiter__666init(o_func_leiter* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->flags |= kLeiterFlags;
  return self;
}

o_func_dummy* fC_func_dummy__666init(o_func_dummy* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->flags |= kLeiterFlags;
  return self;
}

// Shown for half a second, hidden for the next half.
void s1_func_dummy_start(o_func_dummy* self) {
  const auto halves = static_cast<long long>(std::floor(double(self->stateTime) * 2));
  if (halves % 2 == 0)
    self->flags |= kLev1EntityNotDrawn;
  else
    self->flags &= ~kLev1EntityNotDrawn;
}

}  // namespace

void SLregisterLeiter() {
  SLclass<o_func_leiter, o_global_entity>("func_leiter", 1).init<&fC_func_leiter__666init>().add();
  SLclass<o_func_SolidPosition, o_global_entity>("func_SolidPosition", 1).add();
  SLclass<o_func_dummy, o_global_entity>("func_dummy", 1)
      .init<&fC_func_dummy__666init>()
      .state<nullptr, &s1_func_dummy_start>("start")
      .add();
}
