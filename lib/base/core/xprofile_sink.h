// Profiling sink: where the cache and the containers report their counters. Does nothing until a profiling
// module installs its functions here.
#pragma once

struct TXprofileSink {
  // Keyed count on a statistics counter ("Memory usage": amount = item length, key = id, sub).
  void (*keyedCount)(const char* counter, unsigned amount, unsigned id, unsigned sub) = nullptr;
  // Adds to the value of a profile bar ("BitLoad [k]").
  void (*barAdd)(const char* bar, int value) = nullptr;
  // Plain count on a statistics counter ("Bitload (byte)").
  void (*count)(const char* counter, unsigned amount) = nullptr;
};

inline TXprofileSink GLprofileSink;

inline void GLprofileSinkKeyed(const char* counter, unsigned amount, unsigned id, unsigned sub) {
  if (GLprofileSink.keyedCount) GLprofileSink.keyedCount(counter, amount, id, sub);
}
inline void GLprofileSinkBar(const char* bar, int value) {
  if (GLprofileSink.barAdd) GLprofileSink.barAdd(bar, value);
}
inline void GLprofileSinkCount(const char* counter, unsigned amount) {
  if (GLprofileSink.count) GLprofileSink.count(counter, amount);
}
