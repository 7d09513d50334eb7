// Entry source of the 2D code and the bounded entry view.
#include "base/xrender_entries.h"

#include "debug/lib/libmain.h"

namespace {

// Until the memory cache is wired in, no entries exist.
class NoEntries final : public CXrenderEntries {
 public:
  // An empty span fails the 12-byte check in the TXrenderEntry constructor, so a fetch answered
  // from here reaches D_crash.
  std::span<unsigned char> get(unsigned, unsigned) override { return {}; }
  void lock(unsigned, unsigned) override {}
  void unlock(unsigned, unsigned) override {}
};

}  // namespace

platform::Seam<CXrenderEntries>& GLrenderEntrySeam() {
  // Declared before the seam, so it is constructed first and destroyed last.
  static NoEntries none;
  static platform::Seam<CXrenderEntries> seam(none);
  return seam;
}

std::span<unsigned char> CXrenderEntryMap::get(unsigned id, unsigned sub) {
  const auto it = entries_.find({id, sub});
  if (it == entries_.end()) return {};
  return it->second;
}

int CXrenderEntryMap::locks(unsigned id, unsigned sub) const {
  const auto it = locks_.find({id, sub});
  return it == locks_.end() ? 0 : it->second;
}

TXrenderEntry::TXrenderEntry(unsigned id, std::span<const unsigned char> bytes) : id_(id), bytes_(bytes) {
  // Byte 0 is the header length: with 16 in a 40-byte entry, the payload is the last 24 bytes. A
  // header filling the whole entry is still valid, with an empty payload.
  if (bytes.size() < 12 || bytes[0] < 12 || bytes[0] > bytes.size()) return;
  payload_ = bytes.subspan(bytes[0]);
  valid_ = true;
}

TXrenderEntry TXrenderEntry::fetch(unsigned id, unsigned sub) {
  TXrenderEntry e(id, GLrenderEntries().get(id, sub));
  if (!e.valid()) D_crash("BIT entry #%08x.%08x fehlt oder ist beschädigt", sub, id);
  return e;
}

uint32_t TXrenderEntry::key() const {
  // Reads the header, not the payload, and checks the size itself because the constructor also
  // keeps bytes it rejects.
  if (bytes_.size() < 8) return 0;
  // Little-endian; the top byte is widened first, as shifting a promoted int by 24 could reach the
  // sign bit.
  return bytes_[4] | (bytes_[5] << 8) | (bytes_[6] << 16) | (uint32_t(bytes_[7]) << 24);
}

// Offsets count from the payload start; out of range gives 0, just like a stored 0.
unsigned TXrenderEntry::u16(size_t off) const { return has(off, 2) ? payload_[off] | (payload_[off + 1] << 8) : 0; }

uint32_t TXrenderEntry::u32(size_t off) const {
  if (!has(off, 4)) return 0;
  return payload_[off] | (payload_[off + 1] << 8) | (payload_[off + 2] << 16) | (uint32_t(payload_[off + 3]) << 24);
}
