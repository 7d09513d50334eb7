// Memory cache index: an open-addressing table from an item key (id, sub) to the block offset of its node,
// in front of the cache's hash chains so a hit reads one compact slot instead of walking node headers.
#pragma once

#include <cstdint>
#include <vector>

class CXmemIndex {
 public:
  // The offset stored for the key, 0 when there is none (offset 0 never holds a node).
  uint32_t find(uint32_t id, uint32_t sub) const {
    if (slots_.empty()) return 0;
    for (uint32_t i = home(id, sub);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.off || (s.id == id && s.sub == sub)) return s.off;
    }
  }
  // Points the key at off (a newer item under the same key replaces the older one).
  void put(uint32_t id, uint32_t sub, uint32_t off);
  // Removes the key; its slot closes up behind it, so no marker of removal is left.
  void erase(uint32_t id, uint32_t sub);
  void clear();

 private:
  struct Slot {
    uint32_t id;
    uint32_t sub;
    uint32_t off;
  };
  uint32_t home(uint32_t id, uint32_t sub) const {
    const uint64_t h = (uint64_t(id) << 32 | sub) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> shift_);
  }
  void grow();

  std::vector<Slot> slots_;
  uint32_t mask_ = 0;
  uint32_t shift_ = 64;
  uint32_t count_ = 0;
};
