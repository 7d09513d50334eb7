// Locked, bounded view of one BIT entry in the memory cache (12-byte entry header, then the payload), through
// which the 2D code (blits, fonts, palettes) reads images, textures, fonts and colour tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CXrenderEntry {
 public:
  // No entry.
  CXrenderEntry() = default;
  // Fetches (id, sub) with GLbitGet as kind/cls and keeps it locked in the cache while the view lives. A missing
  // entry gives an empty view when GLbitNoError is set (GLbitGet is fatal otherwise); an entry too short for its
  // header is fatal, naming the id.
  CXrenderEntry(unsigned id, unsigned sub, unsigned kind, unsigned cls);
  ~CXrenderEntry();
  // The cache records the address of the locked pointer, so a view never moves.
  CXrenderEntry(const CXrenderEntry&) = delete;
  CXrenderEntry& operator=(const CXrenderEntry&) = delete;

  unsigned id() const { return id_; }
  // The entry's first byte (its header) in the cache; null for none.
  const unsigned char* data() const { return entry_; }
  // False for no entry, and after a wipe of the cache took the entry away.
  bool valid() const { return entry_ != nullptr; }
  unsigned kind() const { return valid() ? entry_[1] : 255; }
  unsigned cls() const { return valid() ? entry_[2] : 255; }
  unsigned palette() const { return valid() ? entry_[3] : 255; }
  uint32_t key() const;
  unsigned bpp() const { return valid() ? entry_[8] : 0; }
  std::span<const unsigned char> payload() const;
  // Writable payload (the texels of a texture buffer).
  unsigned char* payloadData() const { return valid() ? entry_ + entry_[0] : nullptr; }
  // Payload reads; out of range gives 0.
  unsigned u8(size_t off) const { return has(off, 1) ? entry_[entry_[0] + off] : 0; }
  unsigned u16(size_t off) const;
  uint32_t u32(size_t off) const;
  // True when [off, off + len) lies inside the payload.
  bool has(size_t off, size_t len) const {
    const size_t n = payloadSize();
    return valid() && off <= n && len <= n - off;
  }

 private:
  size_t payloadSize() const { return valid() ? length_ - entry_[0] : 0; }

  unsigned id_ = 0;
  unsigned char* entry_ = nullptr;  // locked in the cache; nulled by a wipe
  size_t length_ = 0;
};
