// The project random generator: a 32-bit linear congruential sequence whose bits 16..30 are the result.
#include "core/xrandom.h"

namespace {
uint32_t gState = 1;
}  // namespace

void GLrandomSeed(uint32_t seed) { gState = seed; }

int GLrandom() {
  gState = gState * 214013u + 2531011u;
  return int((gState >> 16) & uint32_t(kRandomMax));
}
