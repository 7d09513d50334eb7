// Clock layer: the steady-clock backend and the layer's backend slot.
#include "platform/clock.h"

#include <chrono>

namespace platform {
namespace {

// Reads the std::chrono clocks for the Clock interface. Milliseconds count from the construction
// of SteadyClock, while ticks are the raw steady clock in nanoseconds, so the two do not share a
// zero point.
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SteadyClock::SteadyClock() : startNs_(nowNs()) {}

// The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days.
uint32_t SteadyClock::milliseconds() { return static_cast<uint32_t>((nowNs() - startNs_) / 1000000); }

uint64_t SteadyClock::ticks() { return static_cast<uint64_t>(nowNs()); }

uint64_t SteadyClock::ticksPerSecond() { return 1000000000; }

int64_t SteadyClock::wallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Seam<Clock>& clockSeam() {
  // Declared before the seam, which is built on it, so it is also destroyed after it.
  static SteadyClock real;
  static Seam<Clock> seam(real);
  return seam;
}

}  // namespace platform
