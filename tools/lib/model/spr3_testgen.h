// Tools: serves model entries built in memory as BIT entries through a generator, for tests, fuzzing and benchmarks.
#pragma once

#include <cstdint>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

// While alive, GLbitGet of a served id makes the entry (header + data) in the cache; the after-load generators
// (the model validation among them) run on it as on an entry read from a file.
class Spr3TestEntries {
 public:
  Spr3TestEntries();
  ~Spr3TestEntries();
  Spr3TestEntries(const Spr3TestEntries&) = delete;
  Spr3TestEntries& operator=(const Spr3TestEntries&) = delete;

  // Serves data under id as kind/cls (replacing what was served; a cached copy is dropped).
  void serve(uint32_t id, uint8_t kind, uint8_t cls, const Bytes& data);
  void obj3(uint32_t id, const Bytes& data);
  void spr3(uint32_t id, const Bytes& data);
};

}  // namespace tools
