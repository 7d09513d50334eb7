// Engine time base.
#include "core/xtime.h"

#include "core/xmem.h"
#include "platform/clock.h"

namespace {
// Time is read from the real clock while stepMs is 0, otherwise from a counter that moves only
// when GLtimeStep is called.
unsigned stepMs = 0;
unsigned steppedMs = 0;
}  // namespace

unsigned GLtimeGet() { return stepMs ? steppedMs : platform::clock().milliseconds(); }

void GLtimeDelta(int step) {
  stepMs = static_cast<unsigned>(step);
  if (stepMs) steppedMs = platform::clock().milliseconds();
}

void GLtimeStep() {
  steppedMs += stepMs;
  GLmemTick();
}
