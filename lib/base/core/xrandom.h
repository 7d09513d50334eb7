// The project random generator: one sequence for the whole program, 15-bit results (0 .. 32767, as the
// game's formulas assume), seedable so that tests and replays repeat it.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kRandomMax = 32767;

// Starts the sequence again from a seed (the program starts with seed 1).
void GLrandomSeed(uint32_t seed);
// The next number of the sequence, 0 .. kRandomMax.
int GLrandom();

// A test seam: the next calls of GLrandom return these values (each kept within 0 .. kRandomMax) in order, then
// the sequence goes on from where it stood; a new call replaces what is left of the last. An empty list ends the
// play-back.
void GLrandomPlayBack(std::span<const int> values);
