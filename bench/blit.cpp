// Speed of the keyed and palettised 256 x 256 blits into 16- and 32-bit buffers, each also as a ratio to a
// memcpy of the same destination bytes ("x_memcpy"), and of CXfont::puts per glyph.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/xmem.h"
#include "render/xfont.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace {

constexpr int kSide = 256;

struct Setup {
  tools::EngineSession session{4u << 20};
  tools::StoredTestEntries entries;
  Setup() {
    entries.serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
    entries.serve(0x20, tools::makeFontKind1(tools::glyphsFrom4x8(2, 1), 16));
  }
};

double memcpyNanos(size_t bytes) {
  std::vector<unsigned char> a(bytes, 1), b(bytes);
  const int reps = 200;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / reps;
}

template <class F>
void runBlit(benchmark::State& state, const TXdxhelpColor& c, F&& blit) {
  Setup setup;
  std::vector<unsigned char> dst(size_t(kSide) * kSide * size_t(c.bpp));
  CXbuf buf(kSide, kSide, dst.data(), unsigned(kSide * c.bpp), c);
  buf.lock();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    blit(buf);
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                    double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
  state.counters["x_memcpy"] = ns / memcpyNanos(dst.size());
}

// Sources: a third of the pixels equal the key (or index 0).
std::vector<unsigned char> source(int bpp) {
  std::vector<unsigned char> s(size_t(kSide) * kSide * size_t(bpp));
  for (size_t i = 0; i < s.size(); ++i) s[i] = (i / size_t(bpp)) % 3 == 0 ? 0 : static_cast<unsigned char>(i * 7 + 1);
  return s;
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

BENCHMARK(BM_Keyed16);
BENCHMARK(BM_Keyed32);
BENCHMARK(BM_Palettised16);
BENCHMARK(BM_Palettised32);
BENCHMARK(BM_FontPutsPerGlyph);

}  // namespace
