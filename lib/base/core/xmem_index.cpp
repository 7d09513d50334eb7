// Memory cache index: insertion with doubling at half load, and removal by shifting later slots back.
#include "core/xmem_index.h"

#include <cstddef>

namespace {
constexpr uint32_t kFirstBits = 10;
}  // namespace

CXmemIndex::Slot CXmemIndex::put(uint32_t id, uint32_t sub, uint32_t off, uint32_t length) {
  if (2 * (count_ + 1) > slots_.size()) grow();
  for (uint32_t i = home(id, sub);; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (s.off && (s.id != id || s.sub != sub)) continue;
    const Slot old = s;
    if (!s.off) ++count_;
    s = {id, sub, off, length, old.off == off ? old.stamp : 0};
    return old;
  }
}

CXmemIndex::Slot CXmemIndex::erase(uint32_t id, uint32_t sub) {
  if (slots_.empty()) return {};
  uint32_t i = home(id, sub);
  for (;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (!s.off) return {};
    if (s.id == id && s.sub == sub) break;
  }
  const Slot old = slots_[i];
  // Moves each later slot of the cluster into the hole when its home does not lie between hole and slot.
  uint32_t hole = i;
  for (uint32_t j = (i + 1) & mask_; slots_[j].off; j = (j + 1) & mask_) {
    const uint32_t h = home(slots_[j].id, slots_[j].sub);
    if (((j - h) & mask_) >= ((j - hole) & mask_)) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = {};
  --count_;
  return old;
}

void CXmemIndex::clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  mask_ = 0;
  shift_ = 64;
  count_ = 0;
  stamped_ = false;
}

void CXmemIndex::insert(const Slot& slot) {
  for (uint32_t i = home(slot.id, slot.sub);; i = (i + 1) & mask_)
    if (!slots_[i].off) {
      slots_[i] = slot;
      ++count_;
      return;
    }
}

void CXmemIndex::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  const uint32_t bits = old.empty() ? kFirstBits : 64 - shift_ + 1;
  slots_.assign(std::size_t(1) << bits, Slot{});
  mask_ = (uint32_t(1) << bits) - 1;
  shift_ = 64 - bits;
  count_ = 0;
  for (const Slot& s : old)
    if (s.off) insert(s);
}
