// Memory cache index: insertion with doubling at half load, and removal by shifting later slots back.
#include "core/xmem_index.h"

#include <cstddef>

namespace {
// Keeps the slot array and the stamp array in step while keys are added, replaced and removed. put
// and erase probe linearly from the key's home slot and return the old offset with its waiting
// stamp, which would otherwise be lost. Growth keeps at least half the slots empty, and an empty
// slot is what ends a probe for an absent key.
constexpr uint32_t kFirstBits = 10;
}  // namespace

CXmemIndex::Taken CXmemIndex::put(uint32_t id, uint32_t sub, uint32_t off, uint32_t length) {
  // The first put makes 1024 slots. With 512 keys stored, 2 * 513 exceeds 1024, so the table
  // doubles, even if the key is already present.
  if (2 * (count_ + 1) > slots_.size()) grow();
  const uint64_t key = keyOf(id, sub);
  for (uint32_t i = home(key);; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (s.off && s.key != key) continue;
    const Taken old{s.off, s.off ? stamps_[i] : 0};
    if (!s.off) ++count_;
    s = {key, off, length};
    // A stamp belongs to the node, so a new offset starts without one.
    if (old.off != off) stamps_[i] = 0;
    return old;
  }
}

CXmemIndex::Taken CXmemIndex::erase(uint32_t id, uint32_t sub) {
  if (slots_.empty()) return {};
  const uint64_t key = keyOf(id, sub);
  uint32_t i = home(key);
  for (;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (!s.off) return {};
    if (s.key == key) break;
  }
  const Taken old{slots_[i].off, stamps_[i]};
  // Moves each later slot of the cluster into the hole when its home does not lie between hole and slot.
  uint32_t hole = i;
  for (uint32_t j = (i + 1) & mask_; slots_[j].off; j = (j + 1) & mask_) {
    const uint32_t h = home(slots_[j].key);
    // With the hole at 5 and a slot at 7, home 4 gives 3 >= 2 and the slot moves; home 6 gives 1
    // >= 2 and it stays, because a probe from 6 would miss it at 5.
    if (((j - h) & mask_) >= ((j - hole) & mask_)) {
      slots_[hole] = slots_[j];
      stamps_[hole] = stamps_[j];
      hole = j;
    }
  }
  slots_[hole] = {};
  stamps_[hole] = 0;
  --count_;
  return old;
}

void CXmemIndex::clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  stamps_.clear();
  stamps_.shrink_to_fit();
  mask_ = 0;
  shift_ = 64;
  count_ = 0;
  stamped_ = false;
}

void CXmemIndex::insert(const Slot& slot, uint32_t stamp) {
  for (uint32_t i = home(slot.key);; i = (i + 1) & mask_)
    if (!slots_[i].off) {
      slots_[i] = slot;
      stamps_[i] = stamp;
      ++count_;
      return;
    }
}

void CXmemIndex::grow() {
  std::vector<Slot> old;
  std::vector<uint32_t> oldStamps;
  old.swap(slots_);
  oldStamps.swap(stamps_);
  const uint32_t bits = old.empty() ? kFirstBits : 64 - shift_ + 1;
  slots_.assign(std::size_t(1) << bits, Slot{});
  stamps_.assign(std::size_t(1) << bits, 0);
  mask_ = (uint32_t(1) << bits) - 1;
  shift_ = 64 - bits;
  count_ = 0;
  for (std::size_t i = 0; i < old.size(); ++i)
    if (old[i].off) insert(old[i], oldStamps[i]);
}
