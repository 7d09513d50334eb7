// Palettised blit rows with the palette in AVX-512 registers: the palette's byte planes (kept with each
// converted palette) and the row loop over a block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Byte b of each of the 256 colours in plane b, aligned for whole-register loads.
struct TXblitPalPlanes {
  alignas(64) uint8_t bytes[4][256];
};

TXblitPalPlanes GLblitPalPlanes(const std::array<uint32_t, 256>& pal);
// `count` rows of n indices (`step` bytes apart) into 2- or 4-byte pixels (`pitch` bytes apart); index 0 left
// alone when key0. Only where GLblitHasAvx512().
void GLblitPalRowsAvx512(unsigned char* d, size_t pitch, const unsigned char* s, size_t step, int n, int count,
                         int bytes, const TXblitPalPlanes& planes, bool key0);
