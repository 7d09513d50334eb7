// WAV reader: walks the RIFF chunks with every size checked against the bytes that are there.
#include "platform/wav_reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Locates the format and the samples of a WAV without loading the samples. Bytes come through a
// source, either a private copy of a memory block or an open file, and a read that reaches the end
// returns a short count. The header reader walks the chunks over such a source and takes a short
// count as an error or as the end of the walk. On success the caller gets an offset and a frame
// count for its own reads from the same source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  uint64_t size() const override { return bytes_.size(); }
  size_t read(uint64_t offset, uint8_t* out, size_t bytes) override {
    if (offset >= bytes_.size()) return 0;
    const size_t n = size_t(std::min<uint64_t>(bytes, bytes_.size() - offset));
    std::memcpy(out, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Owns the file handle and closes it on destruction. The size is the one measured at opening, and
// each read seeks first, so no read depends on where the last one stopped.
class FileSource final : public ByteSource {
 public:
  FileSource(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  ~FileSource() override { std::fclose(file_); }
  uint64_t size() const override { return size_; }
  size_t read(uint64_t offset, uint8_t* out, size_t bytes) override {
    if (offset >= size_ || std::fseek(file_, long(offset), SEEK_SET) != 0) return 0;
    return std::fread(out, 1, bytes, file_);
  }

 private:
  std::FILE* file_;
  uint64_t size_;
};

// Builds the value byte by byte, so neither host byte order nor alignment matters: 10 00 00 00
// (hex) gives 16.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::unique_ptr<ByteSource> memorySource(std::span<const uint8_t> bytes) {
  return std::make_unique<MemorySource>(bytes);
}

std::unique_ptr<ByteSource> fileSource(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return nullptr;
  }
  // The position is at the end here, so it equals the file's size.
  const long size = std::ftell(file);
  if (size < 0) {
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<FileSource>(file, uint64_t(size));
}

// The offset and frame count are set only on success, but the format may already be filled in when
// a later chunk fails. The walk's limit adds 8 because the RIFF size leaves out its own 8-byte
// header.
bool readWavHeader(ByteSource& source, WavInfo& info, std::string& error) {
  uint8_t riff[12];
  if (source.read(0, riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  // The RIFF size may be wrong in files cut short; the real file size bounds the walk.
  const uint64_t end = std::min<uint64_t>(source.size(), uint64_t(le32(riff + 4)) + 8);
  bool haveFormat = false;
  for (uint64_t at = 12; at + 8 <= end;) {
    uint8_t head[8];
    if (source.read(at, head, 8) != 8) break;
    const uint64_t size = le32(head + 4);
    const uint64_t body = at + 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      // Only the first 16 bytes are needed; a longer format chunk is accepted and its extra bytes
      // are skipped.
      if (size < 16 || body + 16 > end || source.read(body, fmt, 16) != 16) {
        error = "format chunk too short";
        return false;
      }
      const uint16_t tag = le16(fmt), channels = le16(fmt + 2), bits = le16(fmt + 14);
      const uint32_t rate = le32(fmt + 4);
      if (tag != 1) {
        error = "not PCM (format " + std::to_string(tag) + ")";
        return false;
      }
      if ((bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate == 0 || rate > 384000) {
        error = "unsupported PCM: " + std::to_string(bits) + " bits, " + std::to_string(channels) + " channels, " +
                std::to_string(rate) + " Hz";
        return false;
      }
      info.format = {rate, bits, channels};
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      // The frame count below divides by the frame size, which is known only once the format has
      // been read.
      if (!haveFormat) {
        error = "data chunk before the format chunk";
        return false;
      }
      // With 1000 bytes declared, 401 present and 4 bytes per frame, this counts 100 frames and
      // drops the odd byte.
      const uint64_t present = std::min(size, end > body ? end - body : 0);
      info.dataOffset = body;
      info.frames = present / info.format.bytesPerFrame();
      return true;
    }
    // A chunk with body at 20 and size 5 puts the next header at 26. The 64-bit sum cannot wrap,
    // so an oversized chunk just ends the loop.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

}  // namespace platform
