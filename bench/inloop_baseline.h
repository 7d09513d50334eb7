// An in-loop baseline for the benchmarks that report a ratio: each iteration times the work and then a
// baseline of the same size on the thread's CPU clock, so both see the same machine load, the same cache state
// and the same build. The work's time is the benchmark's manual time; the ratio is the sum of the work's times
// over the sum of the baseline's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace bench {

inline double threadCpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

class InLoopRatio {
 public:
  // Times work() for the benchmark's manual time.
  template <class Work>
  void work(benchmark::State& state, Work&& w) {
    const double t0 = threadCpuNanos();
    w();
    const double ns = threadCpuNanos() - t0;
    work_ += ns;
    state.SetIterationTime(ns / 1e9);
  }
  // Times the baseline; not part of the manual time.
  template <class Base>
  void base(Base&& b) {
    const double t0 = threadCpuNanos();
    b();
    base_ += threadCpuNanos() - t0;
  }
  double ratio() const { return base_ > 0 ? work_ / base_ : 0.0; }
  double workNanos(double iterations) const { return iterations > 0 ? work_ / iterations : 0.0; }

 private:
  double work_ = 0, base_ = 0;
};

// A memset of a buffer of the frame's size (its own memory, so it leaves the caches as a frame does).
class FrameMemset {
 public:
  explicit FrameMemset(size_t bytes) : buf_(bytes) {}
  void operator()() {
    std::memset(buf_.data(), ++fill_ & 0xFF, buf_.size());
    benchmark::DoNotOptimize(buf_.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<unsigned char> buf_;
  int fill_ = 0;
};

// A memcpy between two buffers of the frame's size.
class FrameMemcpy {
 public:
  explicit FrameMemcpy(size_t bytes) : from_(bytes, 1), to_(bytes) {}
  void operator()() {
    std::memcpy(to_.data(), from_.data(), to_.size());
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<unsigned char> from_, to_;
};

}  // namespace bench
