// Locked, bounded view of one cached BIT entry for the 2D code.
#include "render/xrender_entries.h"

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"

// Pins one cached BIT entry and reads its header and payload, low byte first. The constructor
// checks the sizes before it stores and locks the pointer, and the readers test validity or range
// on every call because a cache wipe can null that pointer. The destructor unlocks only a pointer
// that is still set.
CXrenderEntry::CXrenderEntry(unsigned id, unsigned sub, unsigned kind, unsigned cls) : id_(id) {
  auto* p = static_cast<unsigned char*>(GLbitGet(id, sub, kind, cls));
  if (!p) return;
  const size_t length = GLmemLength(p);
  // Byte 0 is the payload's offset; keeping it between 12 and length means length - p[0] cannot
  // wrap.
  if (length < 12 || p[0] < 12 || p[0] > length) D_crash("BIT entry #%08x.%08x damaged", sub, id);
  entry_ = p;
  length_ = length;
  GLmemLock(&entry_);
}

CXrenderEntry::~CXrenderEntry() {
  if (entry_) GLmemUnlock(&entry_);
}

std::span<const unsigned char> CXrenderEntry::payload() const {
  if (!valid()) return {};
  return {entry_ + entry_[0], payloadSize()};
}

uint32_t CXrenderEntry::key() const {
  if (!valid()) return 0;
  return entry_[4] | (entry_[5] << 8) | (entry_[6] << 16) | (uint32_t(entry_[7]) << 24);
}

unsigned CXrenderEntry::u16(size_t off) const {
  if (!has(off, 2)) return 0;
  const unsigned char* p = entry_ + entry_[0] + off;
  return p[0] | (p[1] << 8);
}

uint32_t CXrenderEntry::u32(size_t off) const {
  if (!has(off, 4)) return 0;
  const unsigned char* p = entry_ + entry_[0] + off;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
