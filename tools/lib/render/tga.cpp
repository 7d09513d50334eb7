// TGA reading with bounded reads, writing, and image comparison.
#include "tools/lib/render/tga.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "render/xrender_window.h"

namespace tools {

// Decodes TGA bytes into pixels and writes pixels as plain or run-length files; it also compares
// two decoded images. readTga pulls its fields through a Reader whose failure flag stays set, so
// one test can follow a group of reads, and readTgaFile just feeds it a whole file. For a
// comparison, compareImages counts the pixels whose channelDistance is above the tolerance, and
// imagesMatch weighs that count against an allowed share of the image. Alpha takes no part in the
// comparison.
int channelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8) d = std::max(d, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
  return d;
}
namespace {

// A cursor over the bytes that never moves past their end. A read beyond it gives 0 and clears ok_
// for good, so callers may read on and test ok() later.
class Reader {
 public:
  explicit Reader(std::span<const unsigned char> d) : d_(d) {}
  bool ok() const { return ok_; }
  unsigned u8() {
    if (at_ >= d_.size()) {
      ok_ = false;
      return 0;
    }
    return d_[at_++];
  }
  unsigned u16() {
    // The low byte is read in a statement of its own because the operands of | have no fixed
    // evaluation order.
    const unsigned lo = u8();
    return lo | (u8() << 8);
  }
  void skip(size_t n) {
    // Comparing with the bytes left, not at_ + n with the size, keeps a huge n from wrapping
    // around.
    if (n > d_.size() - at_)
      ok_ = false, at_ = d_.size();
    else
      at_ += n;
  }

 private:
  std::span<const unsigned char> d_;
  size_t at_ = 0;
  bool ok_ = true;
};

uint32_t readColour(Reader& r, unsigned bits) {
  switch (bits) {
    case 8: {
      const unsigned v = r.u8();
      return 0xFF000000u | v << 16 | v << 8 | v;
    }
    case 15:
    case 16: {
      const unsigned v = r.u16();
      // Widens 5 bits to 8 so that 31 becomes 255 and 16 becomes 131. The top bit of the 16 is
      // ignored and the pixel is opaque.
      auto c = [](unsigned x) { return (x & 31) * 255 / 31; };
      return 0xFF000000u | c(v >> 10) << 16 | c(v >> 5) << 8 | c(v);
    }
    case 24: {
      // Declarators in one declaration are evaluated left to right, which gives the stored order
      // blue, green, red.
      const unsigned b = r.u8(), g = r.u8(), rr = r.u8();
      return 0xFF000000u | rr << 16 | g << 8 | b;
    }
    case 32: {
      const unsigned b = r.u8(), g = r.u8(), rr = r.u8(), a = r.u8();
      return a << 24 | rr << 16 | g << 8 | b;
    }
    default:
      return 0;
  }
}

}  // namespace

// `out` stays untouched when a header check fails. If the data runs out later, it holds the size
// and any palette but no pixels.
bool readTga(std::span<const unsigned char> data, TgaImage& out, std::string& error) {
  Reader r(data);
  const unsigned idLength = r.u8(), mapType = r.u8(), type = r.u8();
  const unsigned mapStart = r.u16(), mapLength = r.u16(), mapBits = r.u8();
  r.u16(), r.u16();
  const unsigned w = r.u16(), h = r.u16(), bits = r.u8(), descriptor = r.u8();
  if (!r.ok()) return error = "header cut short", false;
  const bool mapped = type == 1 || type == 9, rle = type == 9 || type == 10;
  if (type != 1 && type != 2 && type != 9 && type != 10)
    return error = "unsupported image type " + std::to_string(type), false;
  if (mapped && (mapType != 1 || bits != 8)) return error = "colour-mapped image without an 8-bit map", false;
  if (!mapped && bits != 15 && bits != 16 && bits != 24 && bits != 32) return error = "unsupported pixel size", false;
  // Applies to true-colour images too: a map they carry must still be read to reach the pixels
  // behind it.
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return error = "bad map", false;
  // A packet of at least two bytes gives at most 128 pixels: larger images cannot be in the data.
  const uint64_t pixelBytes = mapped ? 1 : (bits + 7) / 8;
  if (uint64_t(w) * h > (uint64_t(1) << 24)) return error = "image too large", false;
  // Tested before anything is allocated, so a tiny file cannot claim a huge image: 100 run-length
  // bytes allow at most 6400 pixels. The header counts as data here, so this is a rough bound and
  // the exact test follows the decoding.
  if (rle ? uint64_t(w) * h > 64 * uint64_t(data.size()) : uint64_t(w) * h * pixelBytes > data.size())
    return error = "pixel data cut short", false;
  r.skip(idLength);
  out = TgaImage{};
  out.width = w, out.height = h, out.type = type, out.bits = bits;
  if (mapType == 1) {
    // Indices count from 0 whatever mapStart is, so the entries below it exist as opaque black.
    out.palette.assign(mapStart + mapLength, 0xFF000000u);
    for (unsigned i = 0; i < mapLength; ++i) out.palette[mapStart + i] = readColour(r, mapBits);
  }
  const size_t count = size_t(w) * h;
  std::vector<uint32_t> px;
  std::vector<unsigned char> idx;
  px.reserve(count);
  auto readPixel = [&]() {
    if (mapped) {
      const unsigned i = r.u8();
      idx.push_back(static_cast<unsigned char>(i));
      // An index beyond the palette shows as opaque black, but is still recorded as it was read.
      px.push_back(i < out.palette.size() ? out.palette[i] : 0xFF000000u);
    } else {
      px.push_back(readColour(r, bits));
    }
  };
  while (px.size() < count && r.ok()) {
    if (!rle) {
      readPixel();
      continue;
    }
    const unsigned head = r.u8();
    // The last packet may claim more than is left: 0x85 means 6 pixels, but only 4 are taken when
    // 4 are missing. Packets may run across rows.
    const size_t n = std::min<size_t>((head & 0x7F) + 1, count - px.size());
    if (head & 0x80) {
      readPixel();
      for (size_t k = 1; k < n; ++k) {
        px.push_back(px.back());
        if (mapped) idx.push_back(idx.back());
      }
    } else {
      for (size_t k = 0; k < n; ++k) readPixel();
    }
  }
  if (!r.ok() || px.size() < count) return error = "pixel data cut short", false;
  const bool topFirst = descriptor & 0x20;
  out.pixels.resize(count);
  if (mapped) out.indices.resize(count);
  for (unsigned y = 0; y < h; ++y) {
    // Rows stored bottom first are turned over: with h = 3, output row 0 comes from stored row 2.
    const size_t src = size_t(topFirst ? y : h - 1 - y) * w;
    std::copy_n(px.begin() + std::ptrdiff_t(src), w, out.pixels.begin() + std::ptrdiff_t(size_t(y) * w));
    if (mapped) std::copy_n(idx.begin() + std::ptrdiff_t(src), w, out.indices.begin() + std::ptrdiff_t(size_t(y) * w));
  }
  return true;
}

bool readTgaFile(const std::string& path, TgaImage& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return error = "cannot open " + path, false;
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return readTga(data, out, error);
}

bool writeTgaFile(const std::string& path, unsigned width, unsigned height, const std::vector<uint32_t>& pixels) {
  return GLrenderWriteTga32(path, width, height, pixels);
}

bool writeTgaRunLengthFile(const std::string& path, unsigned width, unsigned height,
                           const std::vector<uint32_t>& pixels) {
  // Too few pixels would make the row pointers below run past the vector; surplus ones are
  // ignored.
  if (pixels.size() < size_t(width) * height) return false;
  std::vector<unsigned char> b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  b.push_back(static_cast<unsigned char>(width)), b.push_back(static_cast<unsigned char>(width >> 8));
  b.push_back(static_cast<unsigned char>(height)), b.push_back(static_cast<unsigned char>(height >> 8));
  b.push_back(32), b.push_back(0x28);  // top row first, 8 alpha bits
  const auto put = [&](uint32_t p) {
    // Lowest byte first gives blue, green, red, alpha, the order readColour expects for 32 bits.
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(p >> (8 * k)));
  };
  // Packets stay inside a row: a run of up to 128 equal pixels, else up to 128 pixels as they are.
  for (unsigned y = 0; y < height; ++y) {
    const uint32_t* row = pixels.data() + size_t(y) * width;
    for (unsigned x = 0; x < width;) {
      unsigned run = 1;
      while (x + run < width && run < 128 && row[x + run] == row[x]) ++run;
      if (run > 1) {
        b.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
        put(row[x]);
        x += run;
        continue;
      }
      // A raw packet stops before a pixel that equals its successor, leaving that pair to a run. A
      // B C C C becomes a raw packet of 2 (0x01) and a run of 3 (0x82).
      unsigned raw = 1;
      while (x + raw < width && raw < 128 && (x + raw + 1 >= width || row[x + raw] != row[x + raw + 1])) ++raw;
      b.push_back(static_cast<unsigned char>(raw - 1));
      for (unsigned i = 0; i < raw; ++i) put(row[x + i]);
      x += raw;
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may be written only then.
  return std::fclose(f) == 0 && ok;
}

size_t compareImages(const TgaImage& a, const TgaImage& b, std::vector<uint32_t>& diff, int tolerance) {
  diff.assign(a.pixels.size(), 0xFF000000u);
  if (a.width != b.width || a.height != b.height) {
    // With unequal sizes there is no pixel pairing, so diff is all white in the size of a and the
    // larger pixel count is returned.
    diff.assign(a.pixels.size(), 0xFFFFFFFFu);
    return std::max(a.pixels.size(), b.pixels.size());
  }
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (channelDistance(a.pixels[i], b.pixels[i]) > tolerance) {
      diff[i] = 0xFFFFFFFFu;
      ++n;
    } else {
      // A quarter of the brightness; the mask drops bits shifted in from the neighbouring channel.
      // A value of 200 becomes 50.
      diff[i] = 0xFF000000u | ((a.pixels[i] >> 2) & 0x3F3F3F);
    }
  }
  return n;
}

// Multiplying instead of dividing lets an empty image (0 of 0) match.
bool imagesMatch(size_t beyond, size_t total, double fraction) { return double(beyond) <= fraction * double(total); }

}  // namespace tools
