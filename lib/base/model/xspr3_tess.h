// The constant normal tables of the models: an icosahedron subdivided four times (2562 unit vectors), the first
// 162 of them forming the small table, plus the face lists of each subdivision and a nearest-entry lookup.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "math/xvector.h"

inline constexpr int kSpr3Tess4Count = 2562;
inline constexpr int kSpr3Tess2Count = 162;

// The 2562-entry table; its first 162 entries are the 162-entry table.
std::span<const CXvec3> GLspr3tess4();
std::span<const CXvec3> GLspr3tess2();

// The triangles of subdivision level 0..4 (20 x 4^level), as indices into GLspr3tess4 (level n uses only the
// first 10 x 4^n + 2 entries).
const std::vector<std::array<uint16_t, 3>>& GLspr3tessFaces(int level);

// Index of the entry nearest in direction to n among the first count entries (162 or 2562); ties keep the lower.
int GLspr3tessNearest(const CXvec3& n, int count);
