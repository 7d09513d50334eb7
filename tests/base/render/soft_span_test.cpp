// Span-buffer rasterizer: coverage of shared edges (counted by a replaced scan converter), hiding by 1/z,
// see-through triangles, the frame limits, and agreement with a slow per-pixel reference on random scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "render/soft/xrender_soft.h"

namespace {

using namespace XSoft;

// Default fill of a Frame, so a pixel that still has this value was not drawn. It is also what
// Reference::pixel returns where no triangle covers the pixel, and being below 0x4000 it cannot be
// mistaken for a PositionTexture texel.
constexpr uint16_t kSpanBackground = 0x0841;
constexpr uint16_t kGuard = 0xDEAD;
// Width of the border on each side of the frame. Between the end of one line and the start of the
// next lie 16 guard pixels, so a short overrun lands on a guard instead of on a visible pixel.
constexpr int kPad = 8;

// Counts instead of drawing: each pixel of a span goes up by one.
void count_pixels(uint16_t* line, long byte_offset, const sw_span_state*, long count) {
  // The offset arrives in bytes while the line is addressed in 16-bit pixels, hence the halving.
  uint16_t* p = line + byte_offset / 2;
  // On a frame filled with 0 the pixel value becomes the number of spans that covered it: 0 is a
  // gap, 2 is an overlap.
  for (long i = 0; i < count; ++i) ++p[i];
}

// A frame with guard pixels around it, installed as the render target.
class Frame {
 public:
  // The constructor leaves pointers into mem_ in the renderer's globals, so the Frame must stay
  // alive until drawing is finished, and the Frame built last is the target. pitch_ is declared
  // before mem_ because the size of mem_ is computed from it.
  Frame(int w, int h, uint16_t fill = kSpanBackground)
      : w_(w), h_(h), pitch_(w + 2 * kPad), mem_(size_t(pitch_) * size_t(h + 2 * kPad), kGuard) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = fill;
    // Skips the upper border and the left one: with w = 48 the pitch is 64, and pixel (0, 0) is
    // element 8 * 64 + 8 = 520.
    sw_render_buffer_ptr = &mem_[size_t(kPad) * size_t(pitch_) + kPad];
    // The pitch counts pixels and includes both side borders, so it differs from the visible width
    // stored below.
    sw_render_buffer_wpl = pitch_;
    sw_render_buffer_height = h;
    width_compare = w;
    height_compare = h;
  }
  // Takes frame coordinates and checks no range; -1 or width() would give a guard pixel.
  uint16_t& at(int x, int y) { return mem_[size_t(y + kPad) * size_t(pitch_) + size_t(x + kPad)]; }
  int width() const { return w_; }
  int height() const { return h_; }
  // Scans the whole allocation, borders included, and passes over the visible rectangle, where any
  // value is allowed.
  bool guardsIntact() const {
    for (int y = 0; y < h_ + 2 * kPad; ++y)
      for (int x = 0; x < pitch_; ++x) {
        const bool inside = y >= kPad && y < kPad + h_ && x >= kPad && x < kPad + w_;
        if (!inside && mem_[size_t(y) * size_t(pitch_) + size_t(x)] != kGuard) return false;
      }
    return true;
  }

 private:
  int w_, h_, pitch_;
  std::vector<uint16_t> mem_;
};

// w is 1/z, so a larger value is nearer. The colour channels are not set here; tests that depend
// on them go through coloured() or assign r themselves.
sw_vert vert(float x, float y, float w = 0.5f, float s = 0.0f, float t = 0.0f) {
  sw_vert v;
  v.px = x, v.py = y, v.w = w, v.s = s, v.t = t;
  return v;
}

// A colour 0..1 per channel that maps to a distinct 565 pixel.
sw_vert coloured(sw_vert v, uint16_t pixel) {
  // Each channel is divided by its largest value, so full channels give exactly 1: 0xF81F becomes
  // r = 1, g = 0, b = 1.
  v.r = float((pixel >> 11) & 31) / 31.0f;
  v.g = float((pixel >> 5) & 63) / 63.0f;
  v.b = float(pixel & 31) / 31.0f;
  return v;
}

// A texture whose texel encodes its own position: (s, t) -> s + 64 t.
struct PositionTexture {
  // The renderer holds a raw pointer into this vector, so the object has to live until
  // flush_spans() has drawn the triangles that use it.
  std::vector<uint16_t> texels;
  int w, h;
  // The factor 64 keeps the two coordinates separable as long as the width is at most 64. Texel
  // (6, 5) is 0x4000 + 6 + 320 = 0x4146; the remainder and quotient by 64 of the part above 0x4000
  // give 6 and 5 back.
  PositionTexture(int log2w, int height) : w(1 << log2w), h(height) {
    for (int t = 0; t < h; ++t)
      for (int s = 0; s < w; ++s) texels.push_back(static_cast<uint16_t>(0x4000 + s + 64 * t));
    // Taken after the last push_back, because growth of the vector would move the texels and leave
    // the pointer dangling.
    sw_texture_ptr = texels.data();
    sw_twidth_log2 = uint32_t(log2w);
    sw_texture_width = w;
    sw_texture_height = h;
    cur_s_width = float(w);
    cur_t_height = float(h);
    // Stays set when the object is gone. A test that wants solid triangles must therefore set
    // texture_mode to 0 after building the texture, not before.
    texture_mode = 1;
  }
};

// The rasterizer keeps its state in globals, so the fixture sets them to the same start before
// each test: solid type 5, no texture, span drawing on. Tests then change just what they need and
// can run in any order.
class SoftSpan : public ::testing::Test {
 protected:
  void SetUp() override {
    fmt = sw_format_from_masks(0xF800, 0x07E0, 0x001F);
    init_color_tints();
    inverse_leftover_lookup_init();
    initialize_function_pointers(0);
    init_span_buffer();
    shade_mode = 3;
    texture_mode = 0;
    do_perspective = 1;
    use_spans = true;
    small_poly_type = big_poly_type = 5;
    // Drops the pointer a previous test may have left to a texture that no longer exists.
    sw_texture_ptr = nullptr;
  }
  // Several tests put their own functions into texture_scanline_functions; this puts the regular
  // ones back.
  void TearDown() override { initialize_function_pointers(0); }
  // Works on copies, so a caller can use the same vertex in several triangles whatever render_poly
  // does with its array.
  static void tri(sw_vert a, sw_vert b, sw_vert c) {
    sw_vert v[3] = {a, b, c};
    render_poly(3, v);
  }
};

// The regular scan converter is replaced by count_pixels, so double coverage shows up as a value
// of 2. Pixels outside the fan may be 0, which is why the whole frame is tested with "at most 1"
// and the centre with "exactly 1".
TEST_F(SoftSpan, TrianglesSharingAnEdgeCoverEachPixelOnce) {
  struct Mode {
    const char* name;
    bool spans;
    unsigned char type;
  };
  const Mode modes[] = {{"spans, solid", true, 5}, {"spans, affine", true, 3}, {"direct, affine", false, 3}};
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> pos(-4.0f, 52.0f), unit(0.0f, 1.0f);
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    for (int round = 0; round < 40; ++round) {
      Frame f(48, 40, 0);
      clear_spans();
      // Undoes the replacement made for the previous mode before the counter is installed for this
      // one.
      initialize_function_pointers(0);
      texture_scanline_functions[m.type] = count_pixels;
      PositionTexture tex(3, 8);
      // Must follow the construction of tex, which switches texturing on.
      if (m.type == 5) texture_mode = 0;
      use_spans = m.spans;
      small_poly_type = big_poly_type = m.type;
      // A fan of four triangles around a centre: every inner edge is shared.
      const sw_vert centre = vert(16.0f + 14.0f * unit(rng), 12.0f + 12.0f * unit(rng));
      // The scaling keeps the corners around the centre: the left ones have x in -1.2 to 15.6, the
      // right ones 32.8 to 49.6, while the centre lies in 16 to 30. Some corners fall outside the
      // 48 x 40 frame, so clamped vertices are covered too.
      const sw_vert ring[4] = {vert(pos(rng) * 0.3f, pos(rng) * 0.2f), vert(pos(rng) * 0.3f + 34.0f, pos(rng) * 0.2f),
                               vert(pos(rng) * 0.3f + 34.0f, pos(rng) * 0.2f + 30.0f),
                               vert(pos(rng) * 0.3f, pos(rng) * 0.2f + 30.0f)};
      for (int i = 0; i < 4; ++i) tri(centre, ring[i], ring[(i + 1) % 4]);
      flush_spans();
      for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) ASSERT_LE(f.at(x, y), 1) << "round " << round << " at " << x << "," << y;
      // The centre's neighbourhood is inside the fan: covered.
      const int cx = int(std::ceil(centre.px)), cy = int(std::ceil(centre.py));
      if (cx > 0 && cy > 0 && cx < f.width() && cy < f.height()) {
        EXPECT_EQ(f.at(cx, cy), 1) << "round " << round;
      }
      ASSERT_TRUE(f.guardsIntact());
    }
  }
}

// Counts the coverage of a quad drawn as one polygon, then as two triangles that meet on the
// diagonal q[0] to q[2]. A gap along the diagonal would give 0 and a double hit 2, where the
// single polygon gives 1.
TEST_F(SoftSpan, SolidQuadAsOnePolygonEqualsItsTwoTriangles) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> jitter(0.0f, 6.0f);
  for (int round = 0; round < 30; ++round) {
    const sw_vert q[4] = {vert(2 + jitter(rng), 1 + jitter(rng)), vert(40 + jitter(rng), 2 + jitter(rng)),
                          vert(38 + jitter(rng), 30 + jitter(rng)), vert(1 + jitter(rng), 28 + jitter(rng))};
    Frame whole(48, 40, 0);
    texture_scanline_functions[5] = count_pixels;
    clear_spans();
    // Passes a copy, so the two triangles below start from the same corners.
    sw_vert quad[4] = {q[0], q[1], q[2], q[3]};
    render_poly(4, quad);
    flush_spans();
    std::vector<uint16_t> expected;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) expected.push_back(whole.at(x, y));
    Frame split(48, 40, 0);
    clear_spans();
    tri(q[0], q[1], q[2]);
    tri(q[0], q[2], q[3]);
    flush_spans();
    // The index follows the order in which expected was filled, line by line with 48 pixels each.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) ASSERT_EQ(split.at(x, y), expected[size_t(y * 48 + x)]) << x << "," << y;
  }
}

// The result must depend on 1/z and not on the order of the calls. The near triangle ends at x + y
// = 22 and the far one starts at (8, 8) and ends at x + y = 38: (10, 10) lies in both, (3, 3) in
// the near one alone, (20, 12) in the far one alone.
TEST_F(SoftSpan, NearerTriangleHidesTheFartherInEitherOrder) {
  for (bool nearFirst : {true, false}) {
    Frame f(32, 32);
    clear_spans();
    const auto nearTri = [] {
      tri(coloured(vert(2, 2, 0.9f), 0xF800), coloured(vert(20, 2, 0.9f), 0xF800), coloured(vert(2, 20, 0.9f), 0xF800));
    };
    const auto farTri = [] {
      tri(coloured(vert(8, 8, 0.2f), 0x001F), coloured(vert(30, 8, 0.2f), 0x001F), coloured(vert(8, 30, 0.2f), 0x001F));
    };
    if (nearFirst) {
      nearTri();
      farTri();
    } else {
      farTri();
      nearTri();
    }
    flush_spans();
    EXPECT_EQ(f.at(10, 10), 0xF800) << "overlap";
    EXPECT_EQ(f.at(3, 3), 0xF800);
    EXPECT_EQ(f.at(20, 12), 0x001F);
    EXPECT_EQ(f.at(31, 31), kSpanBackground);
  }
}

TEST_F(SoftSpan, BothWindingsAreDrawnAndZeroAreaIsDropped) {
  Frame f(16, 16);
  tri(coloured(vert(1, 1), 0xFFFF), coloured(vert(10, 1), 0xFFFF), coloured(vert(1, 10), 0xFFFF));
  // Its corners run the other way round from those of the first triangle: the doubled signed areas
  // are 81 and -81.
  tri(coloured(vert(15, 15), 0x07E0), coloured(vert(15, 6), 0x07E0), coloured(vert(6, 15), 0x07E0));
  // Three points on the line y = 14 have no area; such a triangle must not take up an entry, so
  // num_tris stays at 2 below.
  tri(coloured(vert(1, 14), 0x001F), coloured(vert(5, 14), 0x001F), coloured(vert(9, 14), 0x001F));
  EXPECT_EQ(num_tris, 2);
  flush_spans();
  EXPECT_EQ(f.at(2, 2), 0xFFFF);
  EXPECT_EQ(f.at(14, 14), 0x07E0);
}

// Type 8 counts and type 5 draws nothing, so each count in the frame comes from the see-through
// triangle. That one is registered first, so in the "behind" case a later opaque triangle must
// still remove its spans from the overlap.
TEST_F(SoftSpan, SeeThroughTriangleGetsSpansOnlyInFrontOfTheOpaqueOne) {
  struct Case {
    const char* name;
    float seeThroughW, opaqueW;
    uint16_t overlapCount;
  };
  const Case cases[] = {{"behind", 0.2f, 0.8f, 0}, {"in front", 0.8f, 0.2f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f(32, 32, 0);
    clear_spans();
    texture_scanline_functions[8] = count_pixels;
    texture_scanline_functions[5] = [](uint16_t*, long, const sw_span_state*, long) {};
    PositionTexture tex(3, 8);
    small_poly_type = big_poly_type = 8;
    tri(vert(0, 0, c.seeThroughW), vert(24, 0, c.seeThroughW), vert(0, 24, c.seeThroughW));
    // The opaque triangle is solid; tex remains in scope because the see-through one is drawn in
    // flush_spans().
    texture_mode = 0;
    small_poly_type = big_poly_type = 5;
    tri(vert(6, 6, c.opaqueW), vert(31, 6, c.opaqueW), vert(6, 31, c.opaqueW));
    flush_spans();
    EXPECT_EQ(f.at(8, 8), c.overlapCount) << "overlap";
    EXPECT_EQ(f.at(2, 2), 1) << "see-through alone";
    EXPECT_EQ(f.at(20, 12), 0) << "opaque alone";
  }
}

TEST_F(SoftSpan, TriangleLimitCapsTheCountAndDrawsWhatWasRegistered) {
  Frame f(32, 8);
  // Slivers inside one line cover no line, so they need no edges: only the triangle limit applies.
  for (int i = 0; i < kMaxSpanTris + 1; ++i) tri(vert(1.1f, 0.2f), vert(5.1f, 0.3f), vert(2.1f, 0.9f));
  // One triangle more than fits was submitted, and the surplus one is dropped without moving the
  // counter past the limit.
  EXPECT_EQ(num_tris, kMaxSpanTris);
  EXPECT_EQ(num_edges, 0);
  flush_spans();
  EXPECT_TRUE(f.guardsIntact());
}

// A triangle is registered with all its edges or not at all; with part of them, a span could start
// at one edge and have no partner to end it.
TEST_F(SoftSpan, EdgeLimitDropsTheWholeTriangle) {
  Frame f(64, 64);
  const int full = kMaxSpanEdges / 3;  // triangles of three edges that fit
  for (int i = 0; i < full; ++i) tri(vert(1, 1, 0.5f), vert(20, 2, 0.5f), vert(3, 30, 0.5f));
  EXPECT_EQ(num_edges, 3L * full);
  const long trisBefore = num_tris;
  tri(vert(30, 1), vert(60, 3), vert(33, 40));  // needs three edges, one more than is left
  EXPECT_EQ(num_tris, trisBefore);
  EXPECT_EQ(num_edges, 3L * full);
  flush_spans();
  // (45, 10) is inside the dropped triangle and to the right of the registered ones, whose x ends
  // at 20.
  EXPECT_EQ(f.at(45, 10), kSpanBackground);
  EXPECT_TRUE(f.guardsIntact());
}

TEST_F(SoftSpan, SpanLimitEndsTheFrameEarlyWithoutWritingOutside) {
  struct Case {
    int height;
    long limit;
  };
  // The limit grows with the height in integer arithmetic: 768 lines give 30000, 1080 give 42187
  // and 2160 give 84375.
  const Case cases[] = {{768, 30000}, {1080, 30000 * 1080 / 768}, {2160, 30000 * 2160 / 768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Frame f(100, c.height);
    clear_spans();
    EXPECT_EQ(span_limit(), c.limit);
    // Side-by-side tall strips: one span per strip and line, more than the limit allows.
    const int strips = 50;
    for (int i = 0; i < strips; ++i) {
      const float x0 = float(i * 2), x1 = float(i * 2 + 2), h = float(c.height);
      tri(coloured(vert(x0, 0), 0xF81F), coloured(vert(x1, 0), 0xF81F), coloured(vert(x0, h), 0xF81F));
      tri(coloured(vert(x1, 0), 0xF81F), coloured(vert(x1, h), 0xF81F), coloured(vert(x0, h), 0xF81F));
    }
    flush_spans();
    EXPECT_EQ(num_spans, c.limit);
    EXPECT_EQ(f.at(1, 0), 0xF81F);
    EXPECT_EQ(f.at(1, c.height - 1), kSpanBackground) << "lines past the limit keep their contents";
    EXPECT_TRUE(f.guardsIntact());
  }
}

TEST_F(SoftSpan, VerticesOffScreenAreClampedToTheFrame) {
  // Each vertex is clamped on its own: the triangle becomes (0, 0), (20, 0), (0, 12).
  Frame f(20, 12);
  tri(coloured(vert(-50, -50), 0xFFE0), coloured(vert(400, -20), 0xFFE0), coloured(vert(-10, 300), 0xFFE0));
  flush_spans();
  EXPECT_EQ(f.at(0, 0), 0xFFE0);
  EXPECT_EQ(f.at(8, 6), 0xFFE0);
  // The original triangle would cover this pixel. The clamped one does not, since 19/20 + 11/12 is
  // more than 1; for (8, 6) the sum is 0.9.
  EXPECT_EQ(f.at(19, 11), kSpanBackground);
  EXPECT_TRUE(f.guardsIntact());
}

TEST_F(SoftSpan, TinyTrianglesTakeTheTexelOfTheirFirstVertex) {
  Frame f(16, 16);
  PositionTexture tex(3, 8);
  small_poly_type = big_poly_type = 3;
  // Doubled area 4: texel (6, 5) of the first vertex everywhere, though the others lie on texel (0, 0).
  tri(vert(2.0f, 2.0f, 0.5f, 6.0f / 7.0f, 5.0f / 7.0f), vert(4.0f, 2.0f), vert(2.0f, 4.0f));
  flush_spans();
  EXPECT_EQ(f.at(2, 2), 0x4000 + 6 + 64 * 5);
  // Half way to the second vertex, interpolation would give texel column 3 instead of 6.
  EXPECT_EQ(f.at(3, 2), 0x4000 + 6 + 64 * 5);
}

// Compares the two drawing paths with each other, not with a known image: the same vertices,
// texture and type go through both.
TEST_F(SoftSpan, DirectDrawingMatchesSpanDrawingPixelForPixel) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> X(-5.0f, 70.0f), Y(-5.0f, 50.0f), U(0.0f, 1.0f);
  for (unsigned char type : {3, 4, 8, 12}) {
    SCOPED_TRACE(int(type));
    for (int round = 0; round < 10; ++round) {
      sw_vert v[3];
      for (auto& x : v) x = vert(X(rng), Y(rng), 0.2f + U(rng), U(rng), U(rng));
      std::vector<uint16_t> images[2];
      for (bool spans : {true, false}) {
        Frame f(64, 48);
        clear_spans();
        PositionTexture tex(4, 16);
        // Scatters texels equal to sw_holy_color over the texture, so both paths must also treat
        // that value alike. Changing elements in place leaves sw_texture_ptr valid.
        for (size_t i = 0; i < tex.texels.size(); i += 7) tex.texels[i] = 0x0042;
        sw_holy_color = 0x0042;
        use_spans = spans;
        small_poly_type = big_poly_type = type;
        render_poly(3, v);
        flush_spans();
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) images[spans].push_back(f.at(x, y));
        ASSERT_TRUE(f.guardsIntact());
      }
      ASSERT_EQ(images[0], images[1]) << "round " << round;
    }
  }
}

TEST_F(SoftSpan, LitTrianglesUseTheirLightAndTheTintTheyWereRegisteredWith) {
  struct Case {
    const char* name;
    float light;
    bool redTint;
    uint16_t texel, pixel;
  };
  const Case cases[] = {{"full light", 1.0f, false, 0xFFFF, 0xFFFF},
                        {"no light", 0.0f, false, 0xFFFF, 0x0000},
                        {"full light, red tint", 1.0f, true, 0xFFFF, 0xF800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    init_color_tints();
    const unsigned red = register_color_tint(1.0f, 0.0f, 0.0f);
    Frame f(16, 16);
    clear_spans();
    PositionTexture tex(2, 4);
    // One colour everywhere, so the result does not depend on which texel is read.
    std::fill(tex.texels.begin(), tex.texels.end(), c.texel);
    set_color_tint(c.redTint ? red : 0);
    small_poly_type = big_poly_type = 1;
    sw_vert a = vert(0, 0), b = vert(16, 0), d = vert(0, 16);
    // The light travels in the r channel alone.
    a.r = b.r = d.r = c.light;
    tri(a, b, d);
    // Set back before the spans are drawn: the red case passes only if the triangle kept the tint
    // that was current when it was registered.
    set_color_tint(0);
    flush_spans();
    EXPECT_EQ(f.at(3, 3), c.pixel);
  }
}

// Random triangles of every textured type, coordinates far outside 0..1 and 1/w near zero. Types that write the
// texel as it is read get a texture between guard texels, and no pixel may show a guard value; the others read a
// texture of exactly its size, which the sanitizer build watches. Nothing is written outside the frame.
TEST_F(SoftSpan, RandomTrianglesNeverReadOutsideTheTexture) {
  constexpr uint16_t kTexGuard = 0xFACE;
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> X(-20.0f, 84.0f), Y(-20.0f, 68.0f), C(-3.0f, 4.0f), W(0.0001f, 2.0f);
  init_color_tints();
  for (unsigned char type : {1, 2, 3, 4, 8, 9, 10, 11, 12, 13}) {
    SCOPED_TRACE(int(type));
    for (bool spans : {true, false}) {
      for (int round = 0; round < 20; ++round) {
        // Sizes run from 1 x 1 to 16 x 20, so textures of a single column or row occur as well.
        const uint32_t log2w = rng() % 5, w = 1u << log2w, h = 1 + rng() % 20;
        const bool writesTexel = type == 3 || type == 4 || type == 8 || type == 12;
        const uint32_t guard = writesTexel ? 64 : 0;
        std::vector<uint16_t> storage(w * h + 2 * guard, kTexGuard);
        // There are at most 320 texels, giving values 0xF000 to 0xF13F, so the guard value cannot
        // occur inside the texture.
        for (uint32_t i = 0; i < w * h; ++i) storage[guard + i] = static_cast<uint16_t>(0xF000 | (i & 0x0FFF));
        Frame f(64, 48);
        clear_spans();
        sw_texture_ptr = storage.data() + guard;
        sw_twidth_log2 = log2w;
        sw_texture_width = int32_t(w);
        sw_texture_height = int32_t(h);
        cur_s_width = float(w);
        cur_t_height = float(h);
        texture_mode = 1;
        sw_holy_color = 0xF001;
        use_spans = spans;
        small_poly_type = big_poly_type = type;
        sw_vert v[3];
        for (auto& x : v) {
          x = vert(X(rng), Y(rng), W(rng), C(rng), C(rng));
          // Brings the light into 0 to 1, as C runs from -3 to 4.
          x.r = std::abs(C(rng)) / 4.0f;
        }
        render_poly(3, v);
        flush_spans();
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) ASSERT_NE(f.at(x, y), kTexGuard) << (spans ? "spans " : "direct ") << round;
        ASSERT_TRUE(f.guardsIntact());
      }
    }
  }
}

// These types must be turned away before registration, hence the check of num_tris ahead of the
// flush and of the pixel after it.
TEST_F(SoftSpan, PolyTypesWithoutFunctionsDrawNothing) {
  for (unsigned char type : {0, 6, 16, 255}) {
    Frame f(16, 16);
    clear_spans();
    small_poly_type = big_poly_type = type;
    tri(coloured(vert(0, 0), 0xFFFF), coloured(vert(15, 0), 0xFFFF), coloured(vert(0, 15), 0xFFFF));
    EXPECT_EQ(num_tris, 0) << int(type);
    flush_spans();
    EXPECT_EQ(f.at(2, 2), kSpanBackground) << int(type);
  }
}

// ---- slow reference ----

struct RefTri {
  // Positions are stored as clamped to the frame, w is 1/z, and s and t run from 0 to 1 across the
  // texture.
  float x[3], y[3], w[3], s[3], t[3];
  uint16_t colour;
  bool textured;
};

// Per pixel (x, y) at integer positions: inside when on the inner side of all three edges; the largest 1/z wins.
// Textured triangles give the texel coordinate by exact perspective, clamped half a texel inside.
struct Reference {
  std::vector<RefTri> tris;
  int texW = 1, texH = 1;

  // Tests on which side of each edge the point lies by the sign of a cross product. The first
  // non-zero sign sets the direction, so both windings work. For (0, 0), (4, 0), (0, 4) the point
  // (1, 1) gives 4, 8, 4 and is inside; (5, 1) gives 4, then -8, and is outside.
  static bool inside(const RefTri& r, float px, float py) {
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      const float e = (r.x[j] - r.x[i]) * (py - r.y[i]) - (r.y[j] - r.y[i]) * (px - r.x[i]);
      if (e == 0) continue;
      if (sign == 0) sign = e;
      if ((e > 0) != (sign > 0)) return false;
    }
    return true;
  }
  // l1 and l2 are the weights of vertices 1 and 2; vertex 0 has the rest. For (0, 0), (4, 0), (0,
  // 4) and the point (1, 2), d is 16, l1 is 0.25 and l2 is 0.5.
  static void bary(const RefTri& r, float px, float py, float& l1, float& l2) {
    // Twice the signed area. It is 0 when clamping has flattened a triangle; the weights are then
    // NaN for a point that inside() accepts, and the comparison with bestZ in pixel() fails, so
    // the triangle is not chosen.
    const float d = (r.x[1] - r.x[0]) * (r.y[2] - r.y[0]) - (r.x[2] - r.x[0]) * (r.y[1] - r.y[0]);
    l1 = ((px - r.x[0]) * (r.y[2] - r.y[0]) - (r.x[2] - r.x[0]) * (py - r.y[0])) / d;
    l2 = ((r.x[1] - r.x[0]) * (py - r.y[0]) - (px - r.x[0]) * (r.y[1] - r.y[0])) / d;
  }
  static float lerp(const float* v, float l1, float l2) { return v[0] + l1 * (v[1] - v[0]) + l2 * (v[2] - v[0]); }
  // Distance to the nearest of the three segments, not to their endless lines: u is the foot of
  // the perpendicular, limited to the segment. An edge of length 0 counts as a point.
  static float edgeDistance(const RefTri& r, float px, float py) {
    float best = 1e9f;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      const float dx = r.x[j] - r.x[i], dy = r.y[j] - r.y[i];
      const float len2 = dx * dx + dy * dy;
      float u = len2 > 0 ? ((px - r.x[i]) * dx + (py - r.y[i]) * dy) / len2 : 0;
      u = std::clamp(u, 0.0f, 1.0f);
      best = std::min(best, std::hypot(px - (r.x[i] + u * dx), py - (r.y[i] + u * dy)));
    }
    return best;
  }
  // The expected pixel, or -1 when the pixel is within a pixel of an edge.
  int pixel(int x, int y, int& texS, int& texT) const {
    const float px = float(x), py = float(y);
    const RefTri* best = nullptr;
    float bestZ = -1e30f, l1b = 0, l2b = 0;
    for (const RefTri& r : tris) {
      // Comes before the inside test and applies to hidden triangles as well, so pixels just
      // outside an edge are left out of the comparison too.
      if (edgeDistance(r, px, py) < 1.0f) return -1;
      if (!inside(r, px, py)) continue;
      float l1, l2;
      bary(r, px, py, l1, l2);
      const float z = lerp(r.w, l1, l2);
      if (z > bestZ) best = &r, bestZ = z, l1b = l1, l2b = l2;
    }
    if (!best) return kSpanBackground;
    if (!best->textured) return best->colour;
    float s[3], t[3];
    for (int i = 0; i < 3; ++i) {
      // Multiplied by 1/z because s/z, unlike s, is linear on the screen; the division by bestZ
      // below undoes it per pixel. With texW = 16, s = 0 maps to 0.5, s = 0.5 to 8 and s = 1 to
      // 15.5.
      s[i] = std::clamp((float(texW) - 1) * best->s[i] + 0.5f, 0.5f, float(texW) - 0.5f) * best->w[i];
      t[i] = std::clamp((float(texH) - 1) * best->t[i] + 0.5f, 0.5f, float(texH) - 0.5f) * best->w[i];
    }
    // The clamped values are positive, so the cast rounds down to the texel that contains the
    // point.
    texS = int(lerp(s, l1b, l2b) / bestZ);
    texT = int(lerp(t, l1b, l2b) / bestZ);
    return 0x4000 + texS + 64 * texT;
  }
};

TEST_F(SoftSpan, AgreesWithTheReferenceAwayFromEdges) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> X(-10.0f, 90.0f), Y(-10.0f, 70.0f), U(0.0f, 1.0f);
  for (int scene = 0; scene < 24; ++scene) {
    SCOPED_TRACE(scene);
    const bool textured = scene % 2 == 1;
    Frame f(80, 60);
    clear_spans();
    Reference ref;
    PositionTexture tex(4, 12);
    ref.texW = 16;
    ref.texH = 12;
    // Overrides the mode set by tex, which is built for solid scenes too.
    texture_mode = textured ? 1 : 0;
    small_poly_type = textured ? 3 : 5;
    big_poly_type = textured ? 4 : 5;
    // Depth bands keep the triangles from passing through each other.
    for (int i = 0; i < 8; ++i) {
      RefTri r;
      r.textured = textured;
      // The eight colours reach at most 0x2CE7, below the texel range, and none equals the
      // background.
      r.colour = static_cast<uint16_t>(0x1000 + 0x0421 * i);
      sw_vert v[3];
      for (int k = 0; k < 3; ++k) {
        // Triangle i has 1/z from 0.1 + 0.1 i to 0.05 above that, so the bands leave gaps and no
        // two triangles tie in depth.
        r.x[k] = X(rng), r.y[k] = Y(rng), r.w[k] = 0.1f + 0.1f * float(i) + 0.05f * U(rng);
        r.s[k] = U(rng), r.t[k] = U(rng);
        v[k] = coloured(vert(r.x[k], r.y[k], r.w[k], r.s[k], r.t[k]), r.colour);
      }
      const float area = (r.y[1] - r.y[0]) * (r.x[2] - r.x[0]) - (r.y[2] - r.y[0]) * (r.x[1] - r.x[0]);
      if (std::abs(area) < 40.0f) continue;  // thin slivers are all edge
      // Gives the reference the same per-vertex clamping as the renderer, which receives the
      // original coordinates in v. The area test above uses the unclamped ones, and a triangle it
      // rejects goes to neither side.
      for (int k = 0; k < 3; ++k) r.x[k] = std::clamp(r.x[k], 0.0f, 80.0f), r.y[k] = std::clamp(r.y[k], 0.0f, 60.0f);
      ref.tris.push_back(r);
      render_poly(3, v);
    }
    flush_spans();
    int compared = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        int s = 0, t = 0;
        const int want = ref.pixel(x, y, s, t);
        if (want < 0) continue;
        ++compared;
        const uint16_t got = f.at(x, y);
        // Texels may differ by one in each direction. If either value is below the texel range,
        // such as the background, the exact comparison applies, so a hole in a triangle still
        // fails.
        if (textured && want >= 0x4000 && got >= 0x4000) {
          const int gs = (got - 0x4000) % 64, gt = (got - 0x4000) / 64;
          ASSERT_LE(std::abs(gs - s), 1) << x << "," << y;
          ASSERT_LE(std::abs(gt - t), 1) << x << "," << y;
        } else {
          ASSERT_EQ(got, want) << x << "," << y;
        }
      }
    // Guards against a scene in which nearly every one of the 4800 pixels is left out for being
    // close to an edge.
    EXPECT_GT(compared, 1000);
    EXPECT_TRUE(f.guardsIntact());
  }
}

}  // namespace
