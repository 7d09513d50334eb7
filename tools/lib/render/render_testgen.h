// Tools: serves stored BIT entries built in memory (images, textures, fonts, colour tables) through a generator,
// so tests, fuzzers and benchmarks load them with GLbitGet as from a container file (unpacking and display
// conversion included).
#pragma once

#include <cstdint>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

// Priority of the generator: after the engine's own generators, before the loose-file generator.
inline constexpr int kStoredTestGeneratorPriority = 9995;

// While alive, GLbitGet of a served id makes the entry from its stored form in the cache under (id, 0), and
// requests with another sub reuse that item, as for entries of container files. Needs the memory cache.
class StoredTestEntries {
 public:
  StoredTestEntries();
  ~StoredTestEntries();
  StoredTestEntries(const StoredTestEntries&) = delete;
  StoredTestEntries& operator=(const StoredTestEntries&) = delete;

  // Serves a stored entry (10-byte header, prefix, packed data) under id, replacing what was served; a cached
  // copy is dropped.
  StoredTestEntries& serve(uint32_t id, const Bytes& stored);
  // Serves nothing more under id; a cached copy is dropped.
  void remove(uint32_t id);
};

}  // namespace tools
