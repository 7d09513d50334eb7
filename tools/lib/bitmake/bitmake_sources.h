// Tools: readers and writers of the small source formats the content is made from (PPM/PGM pictures,
// PCM WAV sounds). Readers throw std::runtime_error with a clear message on bad input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  unsigned channels = 1;  // 1 grey (PGM), 3 RGB (PPM)
  Bytes samples;          // row by row, 8 bits each
};

// Netpbm P2, P3, P5 and P6 with a maximum value up to 255 ("#" comments allowed in the header).
Picture parsePicture(const Bytes& file, const std::string& what);

struct Sound {
  unsigned rate = 0;
  unsigned bits = 8;             // 8 (unsigned in the file) or 16 (signed)
  std::vector<int16_t> samples;  // mono; 8-bit samples as -128..127
};

// RIFF WAVE, PCM format 1, one channel, 8 or 16 bits.
Sound parseWav(const Bytes& file, const std::string& what);
Bytes makeWav(const Sound& sound);

// Reads a whole file; throws when it cannot.
Bytes readSource(const std::string& path);

}  // namespace tools
