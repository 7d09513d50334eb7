// Tools: builders of stored BIT entries (images, textures, samples, colour tables and lookups) and the
// simple packers the builders and tests use.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

// Method-1 run-length stream: literal codes 0x00-0x7F (1-128 bytes), run codes 0x80-0xFF (3-130 repeats).
Bytes runLengthEncode(const Bytes& data);

// Hand-built method-2 stream for tests and benchmarks; tracks how many bytes it unpacks to.
class BackRefStream {
 public:
  BackRefStream& literal(const Bytes& bytes);               // split into codes of at most 64 bytes
  BackRefStream& run(uint8_t value, unsigned count);        // 3-66 repeats per code
  BackRefStream& copy(uint16_t distance, unsigned length);  // 4-67 bytes per code
  const Bytes& bytes() const { return out_; }
  uint32_t unpackedSize() const { return size_; }

 private:
  Bytes out_;
  uint32_t size_ = 0;
};

// A method-2 stream of runs and literals only (no copies), for hand-made fixtures.
Bytes packRunsAndLiterals(const Bytes& data);

// Method 2 decoded one token at a time with byte loops: the reference the engine's decoder is checked against.
// False on damage, exactly where the engine's decoder refuses.
bool plainBackReferenceUnpack(const Bytes& in, Bytes& out);

// The packer's window when a caller names none: small enough to keep builds fast.
inline constexpr int kDefaultPackWindow = 4096;

// A method-2 stream made by the engine's back-reference packer.
Bytes backPack(const Bytes& data, int window = kDefaultPackWindow);

// A stored entry. Methods 0 and 4 store data, 1 run-length encodes it, 2 and 3 pack it with the
// back-reference packer (3 is then scrambled). Given the size it unpacks to, data is taken as an already
// packed stream instead.
Bytes makeStoredEntry(uint8_t method, uint8_t kind, uint8_t cls, uint8_t colourIndex, const Bytes& prefix,
                      const Bytes& data, std::optional<uint32_t> unpackedDataSize = std::nullopt,
                      int window = kDefaultPackWindow);

// A stored entry whose data is packed by method.
Bytes storeEntry(uint8_t method, uint8_t kind, uint8_t cls, uint8_t colourIndex, const Bytes& prefix, const Bytes& data,
                 int window = kDefaultPackWindow);

struct ImageSpec {
  uint8_t cls = 2;  // 2 and 4 plain, 3 run-coded
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes texels;  // 8-bit colour indices, row by row
  uint8_t colourIndex = 255;
  uint8_t method = 0;
};
// Kind 0 image: the 24-byte image header is the prefix.
Bytes buildImage(const ImageSpec& desc);
// The row codes of a class-3 image: 1-127 texels follow; 0x80|n with one byte skips n texels of index 0.
Bytes runCodeRows(uint16_t width, uint16_t height, const Bytes& texels);

struct TextureSpec {
  uint8_t kind = 4;  // 4 texture, 8 font
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t levels = 1;
  uint32_t flags = 0;        // 0x10000 565, 0x20000 1555, 0x40000 4444, 0x80000 8888 texels; 2 (index, alpha) pairs
  Bytes texels;              // level 0, textureTexelBytes(flags) per texel
  std::vector<Bytes> given;  // levels 1.. when given; box-filtered from the level above otherwise
  uint8_t colourIndex = 255;
  uint8_t method = 0;
};
Bytes buildTexture(const TextureSpec& desc);
// Bytes of one texel for texture flags: 4 for 8-8-8-8, 2 for the 16-bit kinds and (index, alpha), else 1.
unsigned textureTexelBytes(uint32_t flags);

struct SampleSpec {
  uint16_t rate = 22050;
  std::vector<int8_t> pcm8;    // format 0: stored as they are
  std::vector<int16_t> pcm16;  // used when pcm8 is empty: format 1, ADPCM-coded
  uint8_t method = 0;
};
// Kind 2 class 9: u16 rate, u8 format (0 8-bit signed PCM, 1 4-bit ADPCM), u32 sample count, then the data.
// An odd ADPCM input gets the encoder's leading zero sample, which the stored (even) count includes.
Bytes buildSample(const SampleSpec& desc);

inline constexpr uint32_t colourTableId(unsigned index) { return 0xFFFF0400u + index; }
// Kind 1 class 0: 256 red, green, blue triples.
Bytes buildColourTable(const Bytes& rgb768);
// Kind 5 class 13: the 768-byte lookup palette, then per colour index i the table mapping colour table i
// to the nearest lookup colour.
Bytes buildColourLookup(const Bytes& lookup768, const std::vector<Bytes>& colourTables);

}  // namespace tools
