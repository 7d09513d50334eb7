// Clock layer: the millisecond timer and the high-resolution counter the engine reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/seam.h"

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since program start; wraps like a 32-bit counter.
  virtual uint32_t milliseconds() = 0;
  // High-resolution counter and its frequency in ticks per second.
  virtual uint64_t ticks() = 0;
  virtual uint64_t ticksPerSecond() = 0;
  // Calendar time in seconds since 1970 (UTC), for dated file names.
  virtual int64_t wallSeconds() = 0;
};

// The real clock: std::chrono's steady clock, counted from the first use.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  uint32_t milliseconds() override;
  uint64_t ticks() override;
  uint64_t ticksPerSecond() override;
  int64_t wallSeconds() override;

 private:
  int64_t startNs_;
};

// A clock the test sets and advances by hand. The counter runs at 1 MHz and moves with the milliseconds.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t startMs = 0) : ms_(startMs), ticks_(uint64_t(startMs) * 1000) {}
  uint32_t milliseconds() override { return ms_.load(); }
  uint64_t ticks() override { return ticks_.load(); }
  uint64_t ticksPerSecond() override { return 1000000; }
  // Starts at 0 (1970-01-01 00:00:00 UTC) until set.
  int64_t wallSeconds() override { return wall_.load(); }
  void setWallSeconds(int64_t seconds) { wall_ = seconds; }

  void set(uint32_t ms) { ms_ = ms; }
  void advance(uint32_t ms) {
    ms_ += ms;
    ticks_ += uint64_t(ms) * 1000;
  }
  void setTicks(uint64_t ticks) { ticks_ = ticks; }
  void advanceTicks(uint64_t ticks) { ticks_ += ticks; }

 private:
  std::atomic<uint32_t> ms_;
  std::atomic<uint64_t> ticks_;
  std::atomic<int64_t> wall_{0};
};

Seam<Clock>& clockSeam();
inline Clock& clock() { return clockSeam().get(); }

}  // namespace platform
