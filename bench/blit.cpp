// Speed of the keyed and palettised 256 x 256 blits into 16- and 32-bit buffers (palettised also from a BIT
// entry, converted once), each also as a ratio to a memcpy of the same destination bytes timed in the same loop
// ("x_memcpy"); 500 small sprites clipped at the edges, per sprite; and CXfont::puts per glyph.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "core/xmem.h"
#include "render/xfont.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace bench_blit {
namespace {

constexpr int kSide = 256;

// Entries served from memory: the palette, a font, and palettised images of the sources below (ids 0x30 on:
// the 256 x 256 one, then the sprite sides 16 to 64).
struct Setup {
  tools::EngineSession session{4u << 20};
  tools::StoredTestEntries entries;
  Setup();
  ~Setup() { GLblitFlushPalettes(); }
};

using Clock = std::chrono::steady_clock;

double nanosSince(Clock::time_point t0) { return std::chrono::duration<double, std::nano>(Clock::now() - t0).count(); }

// Each iteration times the blit and a memcpy of the destination bytes alike, so both see the same caches.
template <class F>
void runBlit(benchmark::State& state, const TXdxhelpColor& c, F&& blit) {
  Setup setup;
  std::vector<unsigned char> dst(size_t(kSide) * kSide * size_t(c.bpp));
  std::vector<unsigned char> copyFrom(dst.size(), 1), copyTo(dst.size());
  CXbuf buf(kSide, kSide, dst.data(), unsigned(kSide * c.bpp), c);
  buf.lock();
  double blitNs = 0, copyNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    blit(buf);
    benchmark::ClobberMemory();
    blitNs += nanosSince(t0);
    t0 = Clock::now();
    std::memcpy(copyTo.data(), copyFrom.data(), copyTo.size());
    benchmark::DoNotOptimize(copyTo.data());
    benchmark::ClobberMemory();
    copyNs += nanosSince(t0);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
  if (copyNs > 0) state.counters["x_memcpy"] = blitNs / copyNs;
}

// Sources: about a third of the pixels, picked by a seeded random pattern, equal the key (or index 0).
std::vector<unsigned char> source(int bpp, int width = kSide, int height = kSide) {
  std::mt19937 random(17);
  std::vector<unsigned char> s(size_t(width) * size_t(height) * size_t(bpp));
  for (size_t px = 0; px < s.size() / size_t(bpp); ++px) {
    const bool clear = random() % 3 == 0;
    for (int b = 0; b < bpp; ++b)
      s[px * size_t(bpp) + size_t(b)] = clear ? 0 : static_cast<unsigned char>(random() | 1);
  }
  return s;
}

constexpr unsigned kImageId = 0x30;

Setup::Setup() {
  GLblitFlushPalettes();
  entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
  entries.serve(0x20, tools::makeFontKind1(tools::glyphsFrom4x8(2, 1), 16));
  const auto imageOf = [](int side) {
    return tools::buildImage({.cls = 2,
                              .width = uint16_t(side),
                              .height = uint16_t(side),
                              .texels = source(1, side, side),
                              .colourIndex = 3});
  };
  entries.serve(kImageId, imageOf(kSide));
  for (int k = 0; k < 4; ++k) entries.serve(kImageId + 1 + unsigned(k), imageOf(16 * (k + 1)));
}

void BM_Keyed16(benchmark::State& state) {
  const auto src = source(2);
  runBlit(state, GLdxhelpColor565(), [&](CXbuf& b) {
    GLblit(b, CXpoint{0, 0}, src.data(), kSide * 2, kSide, kSide * 2, 0);
  });
}
void BM_Keyed32(benchmark::State& state) {
  const auto src = source(4);
  runBlit(state, GLdxhelpColor8888(), [&](CXbuf& b) {
    GLblit(b, CXpoint{0, 0}, src.data(), kSide * 4, kSide, kSide * 4, 0);
  });
}
void BM_Palettised16(benchmark::State& state) {
  const auto src = source(1);
  runBlit(state, GLdxhelpColor565(), [&](CXbuf& b) {
    GLblitPal(b, CXpoint{0, 0}, src.data(), kSide, kSide, kSide, 3);
  });
}
void BM_Palettised32(benchmark::State& state) {
  const auto src = source(1);
  runBlit(state, GLdxhelpColor8888(), [&](CXbuf& b) {
    GLblitPal(b, CXpoint{0, 0}, src.data(), kSide, kSide, kSide, 3);
  });
}

// 500 sprites of 16x16 to 64x64 at seeded places on a 640x480 buffer, some clipped at every edge.
struct Sprite {
  CXpoint at;
  int side;
  const std::vector<unsigned char>* pixels;
};

template <class F>
void runSprites(benchmark::State& state, const TXdxhelpColor& c, int srcBpp, F&& blit) {
  Setup setup;
  std::vector<unsigned char> dst(size_t(640) * 480 * size_t(c.bpp));
  CXbuf buf(640, 480, dst.data(), unsigned(640 * c.bpp), c);
  buf.lock();
  std::vector<std::vector<unsigned char>> images;
  for (const int side : {16, 32, 48, 64}) images.push_back(source(srcBpp, side, side));
  std::mt19937 random(23);
  std::vector<Sprite> sprites;
  for (int i = 0; i < 500; ++i) {
    const int pick = int(random() % 4), side = 16 * (pick + 1);
    sprites.push_back({CXpoint{int(random() % (640 + side)) - side / 2, int(random() % (480 + side)) - side / 2}, side,
                       &images[size_t(pick)]});
  }
  for (auto _ : state) {
    for (const Sprite& s : sprites) blit(buf, s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sprites.size()));
}

void BM_Sprites16(benchmark::State& state) {
  runSprites(state, GLdxhelpColor565(), 2,
             [](CXbuf& b, const Sprite& s) { GLblit(b, s.at, s.pixels->data(), s.side * 2, s.side, s.side * 2, 0); });
}
void BM_SpritesPalettised16(benchmark::State& state) {
  runSprites(state, GLdxhelpColor565(), 1,
             [](CXbuf& b, const Sprite& s) { GLblitPal(b, s.at, s.pixels->data(), s.side, s.side, s.side, 3); });
}

void BM_EntrySpritesPalettised16(benchmark::State& state) {
  runSprites(state, GLdxhelpColor565(), 1,
             [](CXbuf& b, const Sprite& s) { GLblit(b, s.at, kImageId + unsigned(s.side / 16), 0); });
}

void BM_FontPutsPerGlyph(benchmark::State& state) {
  Setup setup;
  std::vector<uint16_t> dst(640 * 32);
  CXbuf buf(640, 32, dst.data(), 1280, GLdxhelpColor565());
  buf.lock();
  CXfont font(0x20, 3);
  const char* text = "The quick brown fox jumps over the lazy dog 0123456789";
  const int64_t glyphs = int64_t(std::strlen(text));
  for (auto _ : state) {
    benchmark::DoNotOptimize(font.puts(buf, CXpoint{0, 4}, text));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * glyphs);
}

// The same palettised image as a BIT entry: converted to the buffer's format once, then drawn keyed.
void BM_EntryPalettised16(benchmark::State& state) {
  runBlit(state, GLdxhelpColor565(), [](CXbuf& b) { GLblit(b, CXpoint{0, 0}, kImageId, 0); });
}
void BM_EntryPalettised32(benchmark::State& state) {
  runBlit(state, GLdxhelpColor8888(), [](CXbuf& b) { GLblit(b, CXpoint{0, 0}, kImageId, 0); });
}

BENCHMARK(BM_Keyed16);
BENCHMARK(BM_Keyed32);
BENCHMARK(BM_Palettised16);
BENCHMARK(BM_Palettised32);
BENCHMARK(BM_EntryPalettised16);
BENCHMARK(BM_EntryPalettised32);
BENCHMARK(BM_Sprites16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesPalettised16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EntrySpritesPalettised16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontPutsPerGlyph);

}  // namespace
}  // namespace bench_blit
