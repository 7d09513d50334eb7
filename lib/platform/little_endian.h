// Little-endian bytes: a bounded reader whose error is sticky (read on, check once at the end), and the
// appenders and loads the file writers and readers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

inline uint16_t loadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t loadLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

inline void appendLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void appendLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads values in order from a span. A read past the end gives 0, reads nothing and marks the reader failed
// for good, so a parser reads a whole record and checks ok() once.
class LeReader {
 public:
  explicit LeReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t u8() { return take(1) ? bytes_[pos_ - 1] : 0; }
  uint16_t u16() { return take(2) ? loadLe16(bytes_.data() + pos_ - 2) : 0; }
  uint32_t u32() { return take(4) ? loadLe32(bytes_.data() + pos_ - 4) : 0; }
  // The next n bytes (empty, and failed, when fewer are left).
  std::span<const uint8_t> bytes(size_t n) {
    return take(n) ? bytes_.subspan(pos_ - n, n) : std::span<const uint8_t>();
  }
  void skip(size_t n) { take(n); }
  // Moves to an offset; past the end fails.
  void seek(size_t at) {
    if (at > bytes_.size())
      failed_ = true;
    else
      pos_ = at;
  }

  bool ok() const { return !failed_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }

 private:
  bool take(size_t n) {
    if (failed_ || n > bytes_.size() - pos_) {
      failed_ = true;
      return false;
    }
    pos_ += n;
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace platform
