// Tools: Netpbm and WAV readers, and the WAV writer, for the content sources.
#include "tools/lib/bitmake/bitmake_sources.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tools {
namespace bitmake_sources {
namespace {

// Converts picture and sound files held in memory to and from plain sample arrays. parsePicture
// walks a Netpbm header through PnmReader, whose position then marks where binary samples begin;
// parseWav walks RIFF chunks until it meets the sound data, and makeWav writes the same layout
// back. Malformed input ends in bad, which throws with the source's name in front.
[[noreturn]] void bad(const std::string& what, const std::string& why) { throw std::runtime_error(what + ": " + why); }

// Reads the header and text fields of a Netpbm file.
class PnmReader {
 public:
  PnmReader(const Bytes& file, const std::string& what) : file_(file), what_(what) {}

  // Skips white space and comments, then reads decimal digits. End of file, a sign or a value too
  // large for unsigned all end in the same error.
  unsigned number() {
    skipSpace();
    unsigned value = 0;
    const char* begin = reinterpret_cast<const char*>(file_.data()) + pos_;
    const char* end = reinterpret_cast<const char*>(file_.data()) + file_.size();
    const auto [next, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || next == begin) bad(what_, "number expected at byte " + std::to_string(pos_));
    pos_ += size_t(next - begin);
    return value;
  }
  // The single white-space byte between header and binary data.
  void endHeader() {
    // Exactly one byte is skipped, because the first binary sample may itself have the value of a
    // space or newline.
    if (pos_ >= file_.size() || !std::isspace(file_[pos_])) bad(what_, "header not ended by white space");
    ++pos_;
  }
  size_t pos() const { return pos_; }

 private:
  // A '#' comment runs to the end of its line; the newline is then skipped as white space.
  void skipSpace() {
    while (pos_ < file_.size()) {
      if (file_[pos_] == '#') {
        while (pos_ < file_.size() && file_[pos_] != '\n') ++pos_;
      } else if (std::isspace(file_[pos_])) {
        ++pos_;
      } else {
        break;
      }
    }
  }

  // Both references are kept, not copied, so the file and its name must outlive the reader.
  const Bytes& file_;
  const std::string& what_;
  // Starts behind the two-byte type mark, which parsePicture has already looked at.
  size_t pos_ = 2;
};

// The caller must make sure four bytes exist at the offset. The cast on the top byte keeps its
// shift out of the sign bit of int.
uint32_t u32le(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16le(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

void put16(Bytes& out, unsigned v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace
}  // namespace bitmake_sources

Picture parsePicture(const Bytes& file, const std::string& what) {
  using namespace bitmake_sources;
  if (file.size() < 2 || file[0] != 'P' || !std::strchr("2356", file[1])) bad(what, "not a P2, P3, P5 or P6 file");
  const char type = char(file[1]);
  Picture p;
  p.channels = type == '3' || type == '6' ? 3 : 1;
  PnmReader r(file, what);
  p.width = r.number();
  p.height = r.number();
  const unsigned maxValue = r.number();
  if (!p.width || !p.height || p.width > 4096 || p.height > 4096) bad(what, "size outside 1-4096");
  if (!maxValue || maxValue > 255) bad(what, "maximum value outside 1-255");
  // The size limits above keep this at 4096 * 4096 * 3 = 50331648 samples at most.
  const size_t count = size_t(p.width) * p.height * p.channels;
  if (type == '5' || type == '6') {
    r.endHeader();
    if (file.size() - r.pos() < count) bad(what, "picture data cut short");
    p.samples.assign(file.begin() + std::ptrdiff_t(r.pos()), file.begin() + std::ptrdiff_t(r.pos() + count));
  } else {
    p.samples.reserve(count);
    for (size_t i = 0; i < count; ++i) p.samples.push_back(uint8_t(r.number()));
  }
  // Samples are not scaled to 255: with a maximum of 15 they stay in 0-15.
  for (const uint8_t s : p.samples)
    if (s > maxValue) bad(what, "sample above the maximum value");
  return p;
}

Sound parseWav(const Bytes& file, const std::string& what) {
  using namespace bitmake_sources;
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    bad(what, "not a RIFF WAVE file");
  Sound s;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = u32le(file, at + 4);
    const size_t body = at + 8;
    // Compared by subtraction, so a huge size cannot overflow a sum; the loop condition guarantees
    // that body is within the file.
    if (size > file.size() - body) bad(what, "chunk cut short");
    if (std::memcmp(&file[at], "fmt ", 4) == 0) {
      if (size < 16) bad(what, "format chunk too short");
      if (u16le(file, body) != 1) bad(what, "not PCM");
      if (u16le(file, body + 2) != 1) bad(what, "not mono");
      s.rate = u32le(file, body + 4);
      s.bits = u16le(file, body + 14);
      if (s.bits != 8 && s.bits != 16) bad(what, "not 8 or 16 bits");
      if (!s.rate || s.rate > 65535) bad(what, "rate outside 1-65535");
      haveFormat = true;
    } else if (std::memcmp(&file[at], "data", 4) == 0) {
      // The sample width comes from the format chunk, so that chunk has to be first.
      if (!haveFormat) bad(what, "data before format");
      if (s.bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -128, 128 becomes 0 and 255 becomes
        // 127.
        for (size_t i = 0; i < size; ++i) s.samples.push_back(int16_t(int(file[body + i]) - 128));
      } else {
        for (size_t i = 0; i + 1 < size; i += 2) s.samples.push_back(int16_t(u16le(file, body + i)));
      }
      return s;
    }
    // Chunks start at even offsets, so an odd size has a pad byte it does not count: a 5-byte body
    // moves on by 6.
    at = body + size + (size & 1);
  }
  bad(what, "no data chunk");
}

Bytes makeWav(const Sound& sound) {
  using namespace bitmake_sources;
  Bytes data;
  for (const int16_t v : sound.samples) {
    if (sound.bits == 8)
      data.push_back(uint8_t(v + 128));
    else
      put16(data, uint16_t(v));
  }
  Bytes out = {'R', 'I', 'F', 'F'};
  // The 36 is 4 for "WAVE", 24 for the format chunk and 8 for the data chunk's header. Three data
  // bytes give 36 + 3 + 1 = 40, while the data chunk's own size stays 3.
  put32(out, uint32_t(36 + data.size() + (data.size() & 1)));
  for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
  put32(out, 16);
  // Format 1 (PCM) and one channel, the values parseWav insists on.
  put16(out, 1);
  put16(out, 1);
  put32(out, sound.rate);
  put32(out, sound.rate * (sound.bits / 8));
  put16(out, sound.bits / 8);
  put16(out, sound.bits);
  for (char c : std::string("data")) out.push_back(uint8_t(c));
  put32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  return out;
}

// An empty file gives empty Bytes and no error; the parsers then reject it by size.
Bytes readSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tools
