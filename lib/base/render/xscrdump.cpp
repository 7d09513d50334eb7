// Screen dumps (run-length TGA) and AVI capture.
#include "render/xscrdump.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "debug/lib/libmain.h"
#include "platform/avi.h"
#include "platform/files.h"

namespace xscrdump {
namespace {

// Writes screen pictures as run-length TGA files and collects frames into an AVI. Both dump
// functions build the whole file in memory, header first and then rows from the bottom up through
// the shared row encoder, and write it in one go. The capture lives in one static object: Begin
// opens the file and registers a crash handler, Add converts and appends a frame, starting a
// follow-on file when the size limit nears, and Close ends it. Add does nothing unless a capture
// is open.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void put16(std::vector<unsigned char>& v, unsigned x) {
  v.push_back(static_cast<unsigned char>(x));
  v.push_back(static_cast<unsigned char>(x >> 8));
}

// Builds the 18-byte header. Mapped images use type 9 with 256 palette entries of 24 bits and
// 8-bit pixels; the others use type 10 with 24-bit pixels and no palette.
std::vector<unsigned char> tgaHeader(bool mapped, unsigned w, unsigned h) {
  std::vector<unsigned char> v = {0, static_cast<unsigned char>(mapped ? 1 : 0),
                                  static_cast<unsigned char>(mapped ? 9 : 10)};
  put16(v, 0);
  put16(v, mapped ? 256 : 0);
  v.push_back(mapped ? 24 : 0);
  put16(v, 0);
  put16(v, 0);
  put16(v, w);
  put16(v, h);
  v.push_back(mapped ? 8 : 24);
  v.push_back(0);  // rows bottom to top
  return v;
}

bool writeAll(const char* name, const char* fallbackPrefix, const std::vector<unsigned char>& bytes) {
  const std::string n = name ? std::string(name) : GLscrdumpGenName(fallbackPrefix, ".tga");
  File f(std::fopen(platform::resolveForCreate(n).c_str(), "wb"));
  if (!f) {
    D_safelog("scrdump: kann \"%s\" nicht anlegen\n", n.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  // release hands the file over so that the deleter cannot close it again, and the explicit fclose
  // reports errors that appear only when buffered data is flushed.
  const bool closed = std::fclose(f.release()) == 0;
  if (!ok || !closed) {
    D_safelog("scrdump: Schreibfehler in \"%s\"\n", n.c_str());
    return false;
  }
  return true;
}

// Assembles the value byte by byte, low byte first, which works at any alignment and for 3-byte
// pixels: bytes 1F F8 give 0xF81F.
uint32_t loadPixel(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

// Capture state.
struct Capture {
  platform::AviWriter avi;
  std::string file, stem;
  unsigned w = 0, h = 0;
  int rate = 0;
  unsigned nImage = 0;
  std::vector<uint32_t> frame;
  std::array<uint32_t, 3 * 256> table{};
  std::array<uint32_t, 3> mask{}, shift{};
  // 1 GiB unless GLscrdumpAVISetLimit changes it.
  uint64_t limit = uint64_t(1) << 30;
};
Capture& cap() {
  static Capture c;
  return c;
}

// Lets a crash still finish the AVI file, so the frames taken so far are not lost with it.
void closeOnCrash() { GLscrdumpAVIClose(); }

bool openFile(const std::string& name) {
  Capture& c = cap();
  if (!c.avi.open(platform::resolveForCreate(name), c.w, c.h, c.rate)) {
    D_safelog("scrdump: kann \"%s\" nicht anlegen\n", name.c_str());
    return false;
  }
  // Set only once the file is open, so the name never points at one that failed to open.
  c.file = name;
  return true;
}

// Prepares one 256-entry table per channel that turns a raw channel value into its 8-bit level,
// already shifted into 0xRRGGBB. Six-bit green with loss 2 and shift 5 has mask 0x7E0 and 64
// levels; value 32 becomes 32 * 255 / 63 = 129, stored as 0x8100. Scaling by 255 makes the highest
// value full white.
void buildTables(const TXdxhelpColor& colour) {
  Capture& c = cap();
  const int shifts[3] = {colour.rShift, colour.gShift, colour.bShift};
  const int losses[3] = {colour.rLoss, colour.gLoss, colour.bLoss};
  for (int ch = 0; ch < 3; ++ch) {
    c.mask[ch] = (255u >> losses[ch]) << shifts[ch];
    c.shift[ch] = unsigned(shifts[ch]);
    const unsigned levels = 1u << (8 - losses[ch]);
    for (unsigned v = 0; v < 256; ++v)
      c.table[ch * 256 + v] = v < levels ? (v * 255 / (levels - 1)) << (16 - 8 * ch) : 0;
  }
}

}  // namespace
}  // namespace xscrdump

std::string GLscrdumpGenName(const char* prefix, const char* suffix) {
  char buf[512];
  for (int n = 1;; ++n) {
    // Three digits up to 999, six from 1000 on, so the names run dump999, dump001000. The name is
    // only found to be free here; no file is created.
    std::snprintf(buf, sizeof buf, n < 1000 ? "%s%03i%s" : "%s%06i%s", prefix, n, suffix);
    if (!platform::resolveExisting(buf)) return buf;
  }
}

// Packets start with a count byte: 0x80 plus length - 1 for a run, followed by one pixel, or just
// length - 1 for literal pixels. The one-byte pixels A A A B C give 82 A 01 B C. Packets end with
// the row, since each call flushes what is left.
void GLscrdumpEncodeRow(const unsigned char* row, unsigned count, unsigned size, std::vector<unsigned char>& out) {
  unsigned literalStart = 0, literal = 0;
  auto flush = [&] {
    if (!literal) return;
    out.push_back(static_cast<unsigned char>(literal - 1));
    out.insert(out.end(), row + size_t(literalStart) * size, row + size_t(literalStart + literal) * size);
    literal = 0;
  };
  for (unsigned i = 0; i < count;) {
    unsigned run = 1;
    // 128 is the most that the 7-bit count can hold; longer runs continue in a further packet.
    while (i + run < count && run < 128 && std::memcmp(row + size_t(i) * size, row + size_t(i + run) * size, size) == 0)
      ++run;
    if (run >= 2) {
      // Pending literals come before this run in the row, so they must be written first.
      flush();
      out.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
      out.insert(out.end(), row + size_t(i) * size, row + size_t(i + 1) * size);
      i += run;
      continue;
    }
    if (!literal) literalStart = i;
    if (++literal == 128) flush();
    ++i;
  }
  flush();
}

bool GLscrdumpDumpTGA(const void* pixels, unsigned width, unsigned height, unsigned pitch, const TXdxhelpColor& c,
                      const char* name) {
  using namespace xscrdump;
  const int bytes = c.bpp;
  if (bytes < 2 || bytes > 4 || width > 0xFFFF || height > 0xFFFF) {
    D_safelog("scrdump: %i Bytes pro Pixel werden nicht geschrieben\n", bytes);
    return false;
  }
  std::vector<unsigned char> out = tgaHeader(false, width, height);
  std::vector<unsigned char> row(size_t(width) * 3);
  const auto* src = static_cast<const unsigned char*>(pixels);
  // Counts down to row 0 without the unsigned index wrapping, and matches the bottom-up order in
  // the header.
  for (unsigned y = height; y-- > 0;) {
    const unsigned char* s = src + size_t(y) * pitch;
    for (unsigned x = 0; x < width; ++x) {
      const uint32_t p = loadPixel(s + size_t(x) * bytes, bytes);
      // TGA wants blue, green, red. The cast drops bits of higher channels: 565 white, 0xFFFF,
      // shifted for green gives 0x1FFC, of which 0xFC stays.
      row[3 * x] = static_cast<unsigned char>((p >> c.bShift) << c.bLoss);
      row[3 * x + 1] = static_cast<unsigned char>((p >> c.gShift) << c.gLoss);
      row[3 * x + 2] = static_cast<unsigned char>((p >> c.rShift) << c.rLoss);
    }
    GLscrdumpEncodeRow(row.data(), width, 3, out);
  }
  return writeAll(name, ".\\dump", out);
}

bool GLscrdumpDumpTGA(const void* pixels, unsigned width, unsigned height, unsigned pitch,
                      const unsigned char* rgbPalette, const char* name) {
  using namespace xscrdump;
  if (width > 0xFFFF || height > 0xFFFF) return false;
  std::vector<unsigned char> out = tgaHeader(true, width, height);
  for (int i = 0; i < 256; ++i) {
    // The palette comes in as R, G, B and is stored as B, G, R.
    out.push_back(rgbPalette[3 * i + 2]);
    out.push_back(rgbPalette[3 * i + 1]);
    out.push_back(rgbPalette[3 * i]);
  }
  const auto* src = static_cast<const unsigned char*>(pixels);
  for (unsigned y = height; y-- > 0;) GLscrdumpEncodeRow(src + size_t(y) * pitch, width, 1, out);
  return writeAll(name, ".\\dump", out);
}

bool GLscrdumpAVIBegin(unsigned width, unsigned height, int rate, const char* name) {
  using namespace xscrdump;
  // Ends a running capture before its size and rate are overwritten.
  GLscrdumpAVIClose();
  Capture& c = cap();
  c.w = width, c.h = height, c.rate = rate, c.nImage = 0;
  // Follow-on files are numbered after the given name without ".avi", or as further dumps.
  std::string n = name ? std::string(name) : GLscrdumpGenName(".\\dump", ".avi");
  // A given "film.avi" has the stem "film", so its follow-on file is film001.avi if that name is
  // free.
  c.stem = !name ? ".\\dump" : n.size() > 4 && n.compare(n.size() - 4, 4, ".avi") == 0 ? n.substr(0, n.size() - 4) : n;
  if (!openFile(n)) return false;
  c.frame.assign(size_t(width) * height, 0);
  D_addcrash(closeOnCrash, "scrdump avi", false);
  return true;
}

bool GLscrdumpAVIActive() {
  using namespace xscrdump;
  return cap().avi.isOpen();
}

void GLscrdumpAVIAdd(const void* pixels, unsigned pitch, const TXdxhelpColor& colour) {
  using namespace xscrdump;
  Capture& c = cap();
  if (!c.avi.isOpen()) return;
  // Built once per capture, as nImage runs on across follow-on files; all frames must therefore
  // have the colour format of the first.
  if (c.nImage == 0) buildTables(colour);
  const auto* src = static_cast<const unsigned char*>(pixels);
  for (unsigned y = 0; y < c.h; ++y) {
    // Frames are stored bottom row first, so the source is read from its last row upwards.
    const unsigned char* s = src + size_t(c.h - 1 - y) * pitch;
    uint32_t* d = c.frame.data() + size_t(y) * c.w;
    if (colour.bpp == 2) {
      for (unsigned x = 0; x < c.w; ++x) {
        const uint32_t p = loadPixel(s + 2 * x, 2);
        d[x] = c.table[(p & c.mask[0]) >> c.shift[0]] | c.table[256 + ((p & c.mask[1]) >> c.shift[1])] |
               c.table[512 + ((p & c.mask[2]) >> c.shift[2])];
      }
    } else if (colour.bpp == 4) {
      std::memcpy(d, s, size_t(c.w) * 4);
    }
    // The fourth byte is opaque alpha: decoders that read it would otherwise show a transparent frame.
    for (unsigned x = 0; x < c.w; ++x) d[x] |= 0xFF000000u;
  }
  // Checks before adding, so the file changes while the frame still fits. Requiring a frame in the
  // file stops a limit smaller than one frame from opening file after file.
  if (c.avi.projectedSize() + c.avi.frameBytes() + 24 > c.limit && c.avi.frames() > 0) {
    c.avi.close();
    if (!openFile(GLscrdumpGenName(c.stem.c_str(), ".avi"))) {
      GLscrdumpAVIClose();
      return;
    }
  }
  if (!c.avi.addFrame(c.frame.data())) {
    D_safelog("scrdump: Schreibfehler in \"%s\", Aufnahme beendet\n", c.file.c_str());
    GLscrdumpAVIClose();
    return;
  }
  ++c.nImage;
}

void GLscrdumpAVIClose() {
  using namespace xscrdump;
  Capture& c = cap();
  const bool wasOpen = c.avi.isOpen();
  c.avi.close();
  // clear keeps the capacity; shrink_to_fit asks for the memory to be given back between captures.
  c.frame.clear();
  c.frame.shrink_to_fit();
  c.file.clear();
  if (wasOpen) D_removecrash(closeOnCrash);
}

void GLscrdumpAVISetLimit(uint64_t bytes) {
  using namespace xscrdump;
  // Begin and Close do not reset the limit; a change during a capture applies from the next frame.
  cap().limit = bytes;
}

std::string GLscrdumpAVIFile() {
  using namespace xscrdump;
  // Names the file being written now, which changes when a follow-on file starts; empty when no
  // capture is running.
  return cap().file;
}
