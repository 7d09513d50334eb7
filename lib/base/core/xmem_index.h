// Memory cache index: an open-addressing table from an item key (id, sub) to the block offset of its node,
// in front of the cache's hash chains so a hit reads one compact slot instead of a node header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CXmemIndex {
 public:
  // 16 bytes, so four slots share a cache line and none straddles two.
  struct alignas(16) Slot {
    uint64_t key;     // id in the high word, sub in the low word
    uint32_t off;     // block offset of the node; 0 marks an empty slot (offset 0 never holds a node)
    uint32_t length;  // the node's requested size, so a hit need not read the header
  };
  static_assert(sizeof(Slot) == 16);

  // What a put or erase took out of a slot: off 0 when the key was absent.
  struct Taken {
    uint32_t off;
    uint32_t stamp;  // use stamp still waiting for that node, 0 = none
  };

  static uint64_t keyOf(uint32_t id, uint32_t sub) { return uint64_t(id) << 32 | sub; }

  // The slot of the key, or nullptr. The key is compared first, so a hit in its home slot costs one compare.
  const Slot* lookup(uint32_t id, uint32_t sub) const {
    if (slots_.empty()) return nullptr;
    const uint64_t key = keyOf(id, sub);
    for (uint32_t i = home(key);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.key == key) return s.off ? &s : nullptr;
      if (!s.off) return nullptr;
    }
  }
  // The offset stored for the key, 0 when there is none.
  uint32_t find(uint32_t id, uint32_t sub) const {
    const Slot* s = lookup(id, sub);
    return s ? s->off : 0;
  }
  // Records a hit on a slot lookup returned: the stamp waits beside the slot until takeStamps hands it to the
  // header. Stamps live in their own array, so the read of a hit stays on the slot's line.
  void stamp(const Slot& s, uint32_t now) {
    stamps_[std::size_t(&s - slots_.data())] = now;
    stamped_ = true;
  }
  // Points the key at off (a newer item under the same key replaces the older one). Returns what it replaced;
  // a waiting stamp stays only when off is unchanged.
  Taken put(uint32_t id, uint32_t sub, uint32_t off, uint32_t length = 0);
  // Removes the key and returns what it held; its slot closes up behind it, so no marker of removal is left.
  Taken erase(uint32_t id, uint32_t sub);
  // Calls give(off, stamp) for every waiting stamp and clears them; nothing when no hit came since the last.
  template <class Give>
  void takeStamps(Give&& give) {
    if (!stamped_) return;
    stamped_ = false;
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (stamps_[i]) {
        if (slots_[i].off) give(slots_[i].off, stamps_[i]);
        stamps_[i] = 0;
      }
  }
  void clear();

 private:
  uint32_t home(uint64_t key) const { return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void grow();
  void insert(const Slot& slot, uint32_t stamp);

  std::vector<Slot> slots_;
  std::vector<uint32_t> stamps_;  // beside slots_, same index
  uint32_t mask_ = 0;
  uint32_t shift_ = 64;
  uint32_t count_ = 0;
  bool stamped_ = false;
};
