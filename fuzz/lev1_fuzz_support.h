// Fuzz support for the level targets: the input split into a level entry and its entity entry, the validation
// pass under a fatal hook that throws (and traps once validation has accepted the level: a fault after that is a
// hole in the validation), and a stream of arguments drawn from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "debug/lib/libmain.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"

namespace lev1fuzz {

inline bool validated = false;
struct Rejected {};

inline void onCrash(const char*, ...) {
  if (validated) __builtin_trap();
  throw Rejected{};
}
inline void quiet(const char*, ...) {}

// u32 level length, the level entry, then the entity entry. The level is copied to word-aligned memory.
struct Input {
  std::vector<uint32_t> words;
  std::span<uint8_t> level;
  std::vector<uint8_t> entities;

  bool split(const uint8_t* data, size_t size) {
    if (size < 4) return false;
    uint32_t levelSize;
    std::memcpy(&levelSize, data, 4);
    if (levelSize > size - 4) return false;
    words.assign((levelSize + 3) / 4, 0);
    if (levelSize) std::memcpy(words.data(), data + 4, levelSize);
    level = std::span<uint8_t>(reinterpret_cast<uint8_t*>(words.data()), levelSize);
    entities.assign(data + 4 + levelSize, data + size);
    return true;
  }

  // The engine's checks of both entries; true (and `validated` set) when they accept them.
  bool validate() const {
    D_crash = onCrash;
    validated = false;
    try {
      GLlev1Validate(0x1000, level);
      const CXlev1View view(level);
      GLlev1CheckVersion(view.header());
      GLlev1ValidateEntities(0x1100, entities, view);
    } catch (const Rejected&) {
      return false;
    }
    validated = true;
    return true;
  }
};

// Writes one input in the form `Input::split` reads (the seed programs' corpus files).
inline void writeInput(const std::string& path, std::span<const uint8_t> level, std::span<const uint8_t> entities) {
  const uint32_t size = uint32_t(level.size());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(&size), 4);
  file.write(reinterpret_cast<const char*>(level.data()), std::streamsize(level.size()));
  file.write(reinterpret_cast<const char*>(entities.data()), std::streamsize(entities.size()));
}

// Numbers drawn from the input: mostly within a range, sometimes raw bit patterns (NaN, infinities).
class Stream {
 public:
  Stream(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 1099511628211ull;
  }
  uint32_t next() {
    state_ ^= state_ << 13, state_ ^= state_ >> 7, state_ ^= state_ << 17;
    return uint32_t(state_ >> 16);
  }
  float number(float lo, float hi) {
    if (next() % 32 == 0) {
      const uint32_t bits = next();
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    return lo + (hi - lo) * float(next() % 65536) / 65535.0f;
  }
  // A point of the level's box grown by `margin` on every side.
  CXvec3 point(const TXlev1& h, float margin) {
    return {number(h.boxMin[0] - margin, h.boxMax[0] + margin), number(h.boxMin[1] - margin, h.boxMax[1] + margin),
            number(h.boxMin[2] - margin, h.boxMax[2] + margin)};
  }

 private:
  uint64_t state_ = 1469598103934665603ull;
};

}  // namespace lev1fuzz
