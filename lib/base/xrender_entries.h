// Where the 2D code (blits, fonts, palettes) gets BIT entries in memory form: a 12-byte entry header, then the
// payload. The memory cache serves them once it is wired in; tests and tools install an in-memory source.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "platform/seam.h"

class CXrenderEntries {
 public:
  virtual ~CXrenderEntries() = default;
  // The whole entry (header and payload), or empty when there is none.
  virtual std::span<unsigned char> get(unsigned id, unsigned sub) = 0;
  // Keeps the entry in memory (and at its address) until the matching unlock.
  virtual void lock(unsigned id, unsigned sub) = 0;
  virtual void unlock(unsigned id, unsigned sub) = 0;
};

platform::Seam<CXrenderEntries>& GLrenderEntrySeam();
inline CXrenderEntries& GLrenderEntries() { return GLrenderEntrySeam().get(); }

// Entries held in memory, with lock counts (tests, tools, fuzzers).
class CXrenderEntryMap final : public CXrenderEntries {
 public:
  void put(unsigned id, unsigned sub, std::vector<unsigned char> bytes) { entries_[{id, sub}] = std::move(bytes); }
  void remove(unsigned id, unsigned sub) { entries_.erase({id, sub}); }
  std::span<unsigned char> get(unsigned id, unsigned sub) override;
  void lock(unsigned id, unsigned sub) override { ++locks_[{id, sub}]; }
  void unlock(unsigned id, unsigned sub) override { --locks_[{id, sub}]; }
  int locks(unsigned id, unsigned sub) const;

 private:
  std::map<std::pair<unsigned, unsigned>, std::vector<unsigned char>> entries_;
  std::map<std::pair<unsigned, unsigned>, int> locks_;
};

// Bounded view of one entry: header fields and little-endian payload reads that check the length.
class TXrenderEntry {
 public:
  TXrenderEntry() = default;
  TXrenderEntry(unsigned id, std::span<const unsigned char> bytes);
  // Fetches (id, sub); a missing entry or one too short for its header is fatal, naming the id.
  static TXrenderEntry fetch(unsigned id, unsigned sub);

  unsigned id() const { return id_; }
  bool valid() const { return valid_; }
  unsigned kind() const { return bytes_.size() > 1 ? bytes_[1] : 255; }
  unsigned cls() const { return bytes_.size() > 2 ? bytes_[2] : 255; }
  unsigned palette() const { return bytes_.size() > 3 ? bytes_[3] : 255; }
  uint32_t key() const;
  unsigned bpp() const { return bytes_.size() > 8 ? bytes_[8] : 0; }
  std::span<const unsigned char> payload() const { return payload_; }
  // Payload reads; out of range gives 0.
  unsigned u8(size_t off) const { return off < payload_.size() ? payload_[off] : 0; }
  unsigned u16(size_t off) const;
  uint32_t u32(size_t off) const;
  // True when [off, off + len) lies inside the payload.
  bool has(size_t off, size_t len) const { return off <= payload_.size() && len <= payload_.size() - off; }

 private:
  unsigned id_ = 0;
  bool valid_ = false;
  std::span<const unsigned char> bytes_;
  std::span<const unsigned char> payload_;
};
