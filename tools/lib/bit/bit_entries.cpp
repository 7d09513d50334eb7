// Tools: stored BIT entry builders and packers.
#include "tools/lib/bit/bit_entries.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "data/xbit.h"
#include "data/xbitfile.h"
#include "platform/little_endian.h"
#include "sound/xcompress_adpcm.h"

namespace tools {
namespace {

// Builds BIT entries in their stored form. The image, texture, sample and colour builders lay out
// a little-endian prefix and the data, then hand both to makeStoredEntry, directly or through
// storeEntry; it packs the data by method and puts a 10-byte header and the unpacked prefix in
// front. Back-reference streams can also be composed step by step with BackRefStream and expanded
// by plainBackReferenceUnpack. Input of the wrong size is mostly refused with
// std::invalid_argument.
size_t runAt(const Bytes& data, size_t i, size_t limit) {
  size_t n = 1;
  while (i + n < data.size() && n < limit && data[i + n] == data[i]) ++n;
  return n;
}

// Averages 2 x 2 blocks. Sizes round up, so 5 becomes 3, and the clamp repeats the last column or
// row where a block hangs over an odd edge. Adding 2 rounds to nearest: a sum of 6 gives 2.
Bytes halve(const Bytes& src, unsigned w, unsigned h) {
  const unsigned hw = (w + 1) / 2, hh = (h + 1) / 2;
  Bytes out(size_t(hw) * hh);
  for (unsigned y = 0; y < hh; ++y)
    for (unsigned x = 0; x < hw; ++x) {
      unsigned sum = 0;
      for (unsigned dy = 0; dy < 2; ++dy)
        for (unsigned dx = 0; dx < 2; ++dx)
          sum += src[size_t(std::min(2 * y + dy, h - 1)) * w + std::min(2 * x + dx, w - 1)];
      out[size_t(y) * hw + x] = static_cast<uint8_t>((sum + 2) / 4);
    }
  return out;
}

// Halving of multi-byte texels: the top-left texel of each 2 x 2 block (channels are not averaged).
Bytes halveWide(const Bytes& src, unsigned w, unsigned h, unsigned bytes) {
  // No clamp is needed: with a width of 5 the last x is 2, which reads column 4, the final one.
  const unsigned hw = (w + 1) / 2, hh = (h + 1) / 2;
  Bytes out(size_t(hw) * hh * bytes);
  for (unsigned y = 0; y < hh; ++y)
    for (unsigned x = 0; x < hw; ++x)
      for (unsigned b = 0; b < bytes; ++b)
        out[(size_t(y) * hw + x) * bytes + b] = src[(size_t(2 * y) * w + 2 * x) * bytes + b];
  return out;
}

}  // namespace

unsigned textureTexelBytes(uint32_t flags) {
  // Tested first, so this flag wins when two-byte flags are set as well.
  if (flags & 0x80000) return 4;
  if (flags & (0x10000 | 0x20000 | 0x40000 | 0x2)) return 2;
  return 1;
}

// A control byte below 0x80 announces 1 to 128 literal bytes, stored as count - 1; from 0x80 up it
// announces 3 to 130 repeats of the next byte, stored as count - 3. Five A and one B become 82 A
// 00 B. A pair stays literal, as coding it as a run would save nothing.
Bytes runLengthEncode(const Bytes& data) {
  Bytes out, pending;
  auto flush = [&] {
    if (pending.empty()) return;
    out.push_back(static_cast<uint8_t>(pending.size() - 1));
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  };
  for (size_t i = 0; i < data.size();) {
    const size_t r = runAt(data, i, 130);
    if (r >= 3) {
      // Waiting literals must go out before the run, or the bytes would unpack in the wrong order.
      flush();
      out.push_back(static_cast<uint8_t>(0x80 | (r - 3)));
      out.push_back(data[i]);
      i += r;
    } else {
      pending.push_back(data[i++]);
      if (pending.size() == 128) flush();
    }
  }
  flush();
  return out;
}

// Splits into blocks of at most 64 because the count has six bits: 100 bytes become 3F with 64
// bytes, then 23 with 36. Empty input writes nothing. size_ counts unpacked bytes, not those in
// out_.
BackRefStream& BackRefStream::literal(const Bytes& bytes) {
  for (size_t i = 0; i < bytes.size(); i += 64) {
    const size_t n = std::min<size_t>(64, bytes.size() - i);
    out_.push_back(static_cast<uint8_t>(n - 1));
    out_.insert(out_.end(), bytes.begin() + i, bytes.begin() + i + n);
  }
  size_ += static_cast<uint32_t>(bytes.size());
  return *this;
}

// Cuts the run into pieces of 3 to 66 and writes a remainder of one or two as literals: 68 gives
// one run of 66 and two literal bytes.
BackRefStream& BackRefStream::run(uint8_t value, unsigned count) {
  while (count >= 3) {
    const unsigned n = std::min(count, 66u);
    out_.push_back(static_cast<uint8_t>(0xC0 | (n - 3)));
    out_.push_back(value);
    size_ += n;
    count -= n;
  }
  if (count) literal(Bytes(count, value));
  return *this;
}

// The distance counts back from the current end of the unpacked data. The caller keeps it between
// 1 and the bytes produced so far; plainBackReferenceUnpack rejects a stream that breaks this.
BackRefStream& BackRefStream::copy(uint16_t distance, unsigned length) {
  if (length < 4 || length > 67) throw std::invalid_argument("copy length outside 4-67");
  out_.push_back(static_cast<uint8_t>(0x80 | (length - 4)));
  out_.push_back(static_cast<uint8_t>(distance));
  out_.push_back(static_cast<uint8_t>(distance >> 8));
  size_ += length;
  return *this;
}

// The caller sizes out to the expected unpacked length beforehand, and success means that the
// input fills it exactly. The length checks compare against the room left, so neither buffer is
// overrun; after a failure out may be partly written.
bool plainBackReferenceUnpack(const Bytes& in, Bytes& out) {
  size_t i = 0, o = 0;
  while (i < in.size()) {
    const unsigned c = in[i++];
    if (c < 0x80) {
      const size_t n = c + 1;
      if (n > in.size() - i || n > out.size() - o) return false;
      for (size_t k = 0; k < n; ++k) out[o++] = in[i++];
    } else if (c < 0xC0) {
      const size_t n = (c & 0x3F) + 4;
      if (in.size() - i < 2) return false;
      const size_t d = in[i] | in[i + 1] << 8;
      i += 2;
      if (d == 0 || d > o || n > out.size() - o) return false;
      // Copies byte by byte because source and target may overlap: a distance of 1 repeats the
      // last byte n times.
      for (size_t k = 0; k < n; ++k, ++o) out[o] = out[o - d];
    } else {
      const size_t n = (c & 0x3F) + 3;
      if (i == in.size() || n > out.size() - o) return false;
      const uint8_t b = in[i++];
      for (size_t k = 0; k < n; ++k) out[o++] = b;
    }
  }
  return o == out.size();
}

Bytes packRunsAndLiterals(const Bytes& data) {
  BackRefStream s;
  Bytes pending;
  for (size_t i = 0; i < data.size();) {
    // The limit of 66 is the longest single run code, so run never leaves a remainder here.
    const size_t r = runAt(data, i, 66);
    if (r >= 3) {
      s.literal(pending);
      pending.clear();
      s.run(data[i], static_cast<unsigned>(r));
      i += r;
    } else {
      pending.push_back(data[i++]);
    }
  }
  s.literal(pending);
  return s.bytes();
}

Bytes backPack(const Bytes& data, int window) {
  // Worst-case growth is taken as one byte per started block of 64, and the total must fit the int
  // sizes that the packer works with.
  if (data.size() > size_t(std::numeric_limits<int>::max()) - (data.size() + 63) / 64)
    throw std::invalid_argument("too much data to pack");
  Bytes out(GLcompressBackPackBound(data.size()));
  const int n = GLcompressBackPack(0, out.data(), out.size(), int(data.size()), data.data(), window, nullptr);
  out.resize(size_t(n));
  return out;
}

// When unpackedDataSize is given, methods 2 and 3 and those without a case take data as already
// packed and record that size; methods 0, 1 and 4 ignore it.
Bytes makeStoredEntry(uint8_t method, uint8_t kind, uint8_t cls, uint8_t colourIndex, const Bytes& prefix,
                      const Bytes& data, std::optional<uint32_t> unpackedDataSize, int window) {
  Bytes packed;
  uint32_t dataSize = static_cast<uint32_t>(data.size());
  switch (method) {
    case 0:
    case 4:
      packed = data;
      break;
    case 1:
      packed = runLengthEncode(data);
      break;
    case 2:
    case 3:
      packed = unpackedDataSize ? data : backPack(data, window);
      dataSize = unpackedDataSize.value_or(dataSize);
      // Scrambling has to follow packing and covers the packed data alone, leaving header and
      // prefix readable.
      if (method == 3) GLbitScramble(packed.data(), packed.size());
      break;
    default:
      packed = data;
      dataSize = unpackedDataSize.value_or(dataSize);
      break;
  }
  Bytes out = {method, kind, cls, colourIndex};
  // Records the unpacked total, not the stored length: a 24-byte prefix with 1000 data bytes gives
  // 1024 however well the data packs.
  platform::appendLe32(out, static_cast<uint32_t>(prefix.size()) + dataSize);
  platform::appendLe16(out, static_cast<uint32_t>(prefix.size()));
  out.insert(out.end(), prefix.begin(), prefix.end());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

Bytes storeEntry(uint8_t method, uint8_t kind, uint8_t cls, uint8_t colourIndex, const Bytes& prefix, const Bytes& data,
                 int window) {
  return makeStoredEntry(method, kind, cls, colourIndex, prefix, data, std::nullopt, window);
}

// Codes each row as alternating spans of zero and non-zero texels. A zero span is 0x80 | n and a 0
// byte, any other span is n and its texels, and a 0 closes the row: 0 0 5 6 becomes 82 00 02 05 06
// 00. Spans hold 1 to 127 texels, so a control byte of 0 can only mean the row's end.
Bytes runCodeRows(uint16_t width, uint16_t height, const Bytes& texels) {
  Bytes out;
  for (unsigned y = 0; y < height; ++y) {
    const uint8_t* row = texels.data() + size_t(y) * width;
    for (unsigned x = 0; x < width;) {
      unsigned n = 1;
      const bool skip = row[x] == 0;
      while (x + n < width && n < 127 && (row[x + n] == 0) == skip) ++n;
      if (skip) {
        out.push_back(static_cast<uint8_t>(0x80 | n));
        out.push_back(0);
      } else {
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), row + x, row + x + n);
      }
      x += n;
    }
    out.push_back(0);
  }
  return out;
}

Bytes buildImage(const ImageSpec& desc) {
  if (desc.texels.size() != size_t(desc.width) * desc.height) throw std::invalid_argument("image texel count");
  Bytes header;
  platform::appendLe16(header, desc.width);
  platform::appendLe16(header, desc.height);
  // Width and height take four bytes; the rest of the fixed 24-byte prefix is zero.
  header.resize(24, 0);
  const Bytes data = desc.cls == 3 ? runCodeRows(desc.width, desc.height, desc.texels) : desc.texels;
  return storeEntry(desc.method, 0, desc.cls, desc.colourIndex, header, data);
}

Bytes buildTexture(const TextureSpec& desc) {
  const unsigned bytes = textureTexelBytes(desc.flags);
  if (desc.texels.size() != size_t(desc.width) * desc.height * bytes)
    throw std::invalid_argument("texture texel count");
  std::vector<Bytes> levels = {desc.texels};
  unsigned w = desc.width, h = desc.height;
  for (unsigned l = 1; l < desc.levels; ++l) {
    const unsigned hw = (w + 1) / 2, hh = (h + 1) / 2;
    // given[0] stands for level 1. Levels beyond the given ones are halved from the level before,
    // whether that was given or computed, and the check below holds both kinds to the rounded-up
    // size.
    Bytes next = l - 1 < desc.given.size() ? desc.given[l - 1]
                 : bytes == 1              ? halve(levels.back(), w, h)
                                           : halveWide(levels.back(), w, h, bytes);
    if (next.size() != size_t(hw) * hh * bytes) throw std::invalid_argument("texture level size");
    levels.push_back(std::move(next));
    w = hw;
    h = hh;
  }
  Bytes header;
  platform::appendLe16(header, desc.width);
  platform::appendLe16(header, desc.height);
  platform::appendLe16(header, desc.levels);
  platform::appendLe32(header, desc.flags);
  // Level offsets count from the start of the prefix: 10 fixed bytes plus four per level. An 8 x 8
  // one-byte texture with two levels has them at 18 and 82.
  uint32_t at = 10 + 4u * desc.levels;
  Bytes data;
  for (const Bytes& level : levels) {
    platform::appendLe32(header, at);
    at += static_cast<uint32_t>(level.size());
    data.insert(data.end(), level.begin(), level.end());
  }
  const uint8_t cls = desc.kind == 8 ? 16 : 12;
  return storeEntry(desc.method, desc.kind, cls, desc.colourIndex, header, data);
}

Bytes buildSample(const SampleSpec& desc) {
  // Any 8-bit data takes precedence; otherwise the 16-bit samples are packed two to a byte. An odd
  // count rounds up, so 5 samples fill 3 bytes and the header records 6.
  const bool adpcm = desc.pcm8.empty();
  Bytes data;
  if (adpcm) {
    data.resize((desc.pcm16.size() + 1) / 2);
    GLcompressADPCM16to4bitMono(desc.pcm16.data(), static_cast<int>(desc.pcm16.size()), data.data());
  } else {
    for (const int8_t s : desc.pcm8) data.push_back(static_cast<uint8_t>(s));
  }
  Bytes header;
  platform::appendLe16(header, desc.rate);
  header.push_back(adpcm ? 1 : 0);
  platform::appendLe32(header, static_cast<uint32_t>(adpcm ? data.size() * 2 : data.size()));
  return storeEntry(desc.method, 2, 9, 255, header, data);
}

Bytes buildColourTable(const Bytes& rgb768) {
  if (rgb768.size() != 768) throw std::invalid_argument("colour table needs 768 bytes");
  return makeStoredEntry(0, 1, 0, 255, {}, rgb768);
}

// Appends to the lookup 256 indices per colour table, each naming the lookup colour nearest to
// that table colour by squared RGB distance. Two tables give 768 + 512 = 1280 bytes.
Bytes buildColourLookup(const Bytes& lookup768, const std::vector<Bytes>& colourTables) {
  if (lookup768.size() != 768) throw std::invalid_argument("colour lookup needs 768 bytes");
  Bytes data = lookup768;
  for (const Bytes& table : colourTables) {
    if (table.size() != 768) throw std::invalid_argument("colour table needs 768 bytes");
    for (int c = 0; c < 256; ++c) {
      int best = 0;
      long bestDistance = -1;
      for (int l = 0; l < 256; ++l) {
        long d = 0;
        for (int k = 0; k < 3; ++k) {
          const long diff = long(table[3 * c + k]) - lookup768[3 * l + k];
          d += diff * diff;
        }
        // The -1 start lets the first candidate in, and the strict comparison keeps the lowest
        // index on a tie: distances of 4 at indices 3 and 7 give 3.
        if (bestDistance < 0 || d < bestDistance) {
          bestDistance = d;
          best = l;
        }
      }
      data.push_back(static_cast<uint8_t>(best));
    }
  }
  return makeStoredEntry(0, 5, 13, 255, {}, data);
}

}  // namespace tools
