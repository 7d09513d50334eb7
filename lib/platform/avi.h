// RIFF AVI writer: one uncompressed 32-bit video stream of bottom-up frames ("00db" chunks), header counts
// patched at close, an "idx1" index.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class AviWriter {
 public:
  AviWriter() = default;
  ~AviWriter() { close(); }
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Creates the file and writes the headers; false (and nothing open) when it cannot be written.
  bool open(const std::string& path, unsigned width, unsigned height, int rate);
  // Appends one frame of width x height 32-bit pixels, bottom row first.
  bool addFrame(const void* pixels);
  // Writes the index, patches the sizes and counts, closes the file.
  bool close();
  bool isOpen() const { return file_ != nullptr; }
  // Bytes the file will have once closed with the frames so far.
  uint64_t projectedSize() const;
  uint64_t frameBytes() const { return uint64_t(width_) * height_ * 4; }
  unsigned frames() const { return unsigned(index_.size()); }

 private:
  bool put(const void* p, size_t n);
  bool putU32(uint32_t v);
  bool patchU32(long at, uint32_t v);

  std::FILE* file_ = nullptr;
  unsigned width_ = 0, height_ = 0;
  uint32_t moviStart_ = 0;       // offset of the "movi" fourcc
  uint32_t moviBytes_ = 0;       // chunk bytes written into the movi list
  std::vector<uint32_t> index_;  // chunk offsets relative to the "movi" fourcc
  bool failed_ = false;
};

}  // namespace platform
