// The project random generator: one sequence for the whole program, 15-bit results (0 .. 32767, as the
// game's formulas assume), seedable so that tests and replays repeat it.
#pragma once

#include <cstdint>

inline constexpr int kRandomMax = 32767;

// Starts the sequence again from a seed (the program starts with seed 1).
void GLrandomSeed(uint32_t seed);
// The next number of the sequence, 0 .. kRandomMax.
int GLrandom();
