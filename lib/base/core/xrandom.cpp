// The project random generator: a 32-bit linear congruential sequence whose bits 16..30 are the result.
#include "core/xrandom.h"

#include <vector>

namespace {
uint32_t gState = 1;
// Values a test asked for, played before the sequence goes on (empty in the game).
std::vector<int> gPlayBack;
size_t gPlayed = 0;
}  // namespace

void GLrandomSeed(uint32_t seed) { gState = seed; }

int GLrandom() {
  if (gPlayed < gPlayBack.size()) return gPlayBack[gPlayed++];
  gState = gState * 214013u + 2531011u;
  return int((gState >> 16) & uint32_t(kRandomMax));
}

void GLrandomPlayBack(std::span<const int> values) {
  gPlayBack.clear();
  gPlayed = 0;
  for (const int v : values) gPlayBack.push_back(v < 0 ? 0 : v > kRandomMax ? kRandomMax : v);
}
