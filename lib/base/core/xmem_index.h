// Memory cache index: an open-addressing table from an item key (id, sub) to the block offset of its node,
// in front of the cache's hash chains so a hit reads and writes one compact slot instead of a node header.
#pragma once

#include <cstdint>
#include <vector>

class CXmemIndex {
 public:
  struct Slot {
    uint32_t id;
    uint32_t sub;
    uint32_t off;     // block offset of the node; 0 marks an empty slot (offset 0 never holds a node)
    uint32_t length;  // the node's requested size, so a hit need not read the header
    uint32_t stamp;   // use stamp of the last hit not yet written to the header, 0 = none
  };

  // The slot of the key, or nullptr.
  Slot* lookup(uint32_t id, uint32_t sub) {
    if (slots_.empty()) return nullptr;
    for (uint32_t i = home(id, sub);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.off) return nullptr;
      if (s.id == id && s.sub == sub) return &s;
    }
  }
  // The offset stored for the key, 0 when there is none.
  uint32_t find(uint32_t id, uint32_t sub) {
    const Slot* s = lookup(id, sub);
    return s ? s->off : 0;
  }
  // Records a hit: the stamp waits in the slot until takeStamps hands it to the header.
  void stamp(Slot& s, uint32_t now) {
    s.stamp = now;
    stamped_ = true;
  }
  // Points the key at off (a newer item under the same key replaces the older one). Returns the slot it
  // replaced, off 0 when the key was new; a waiting stamp stays only when off is unchanged.
  Slot put(uint32_t id, uint32_t sub, uint32_t off, uint32_t length = 0);
  // Removes the key and returns its slot (off 0 when absent); its slot closes up behind it, so no marker of
  // removal is left.
  Slot erase(uint32_t id, uint32_t sub);
  // Calls give(off, stamp) for every waiting stamp and clears them; nothing when no hit came since the last.
  template <class Give>
  void takeStamps(Give&& give) {
    if (!stamped_) return;
    stamped_ = false;
    for (Slot& s : slots_)
      if (s.off && s.stamp) {
        give(s.off, s.stamp);
        s.stamp = 0;
      }
  }
  void clear();

 private:
  uint32_t home(uint32_t id, uint32_t sub) const {
    const uint64_t h = (uint64_t(id) << 32 | sub) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> shift_);
  }
  void grow();
  void insert(const Slot& slot);

  std::vector<Slot> slots_;
  uint32_t mask_ = 0;
  uint32_t shift_ = 64;
  uint32_t count_ = 0;
  bool stamped_ = false;
};
