// Text in the 3D scene on the recording driver: bitmap-font states and clipped glyph quads, mesh glyphs through the
// model drawing, widths, wrapped heights, line offsets by alignment, spaces and counts past the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../render/render_fixture.h"
#include "model/xfont3.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "render/xdxhelp.h"
#include "tools/lib/model/mesh_font.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/render/font_entries.h"

namespace {

// The two bitmap fonts share glyphs and layout and differ in one texture flag, so a test that runs
// both checks the blending choice alone.
constexpr unsigned kAlphaFont = 0x300, kOpaqueFont = 0x301, kMeshFont = 0x00302b00;
constexpr int kLine = 6;  // bitmap line height; every glyph 4 wide, so glyph n sits at (n % 32 x 4, n / 32 x 6)
// The image holds 32 glyphs of 4 texels across and five rows of 6 texels down, so expected texture
// coordinates divide by 127 and 29.
constexpr float kImageW = 128, kImageH = 30;

// Each glyph is the same filled block of 4 x 6 texels, so drawn glyphs can be told apart by
// position and texture rectangle but not by shape.
std::vector<tools::GlyphBitmap> squareGlyphs() {
  return std::vector<tools::GlyphBitmap>(kFontGlyphs, {4, tools::Bytes(4 * kLine, 1)});
}

// One vertex as read back from the recorder's text; the specular colour is parsed to get past it
// and then dropped.
struct Font3Vertex {
  float sx, sy, sz, rhw;
  unsigned color;
  float tu, tv;
};

// Rebuilds the bitmap quads from the recorded draw calls, one inner vector per triangle fan in
// drawing order. Other primitive types are skipped.
std::vector<std::vector<Font3Vertex>> fans() {
  std::vector<std::vector<Font3Vertex>> out;
  for (const std::string& call : GLrenderRec().callsNamed("Draw ")) {
    int type = 0, n = 0, used = 0;
    // %n stores how many characters were read, which is where the vertex list starts.
    std::sscanf(call.c_str(), "Draw %d %d%n", &type, &n, &used);
    if (type != kPrimTriangleFan) continue;
    const char* p = call.c_str() + used;
    std::vector<Font3Vertex> fan;
    for (int i = 0; i < n; ++i) {
      Font3Vertex v{};
      unsigned specular = 0;
      int len = 0;
      std::sscanf(p, " (%g,%g,%g,%g,%x,%x,%g,%g)%n", &v.sx, &v.sy, &v.sz, &v.rhw, &v.color, &specular, &v.tu, &v.tv,
                  &len);
      p += len;
      fan.push_back(v);
    }
    out.push_back(fan);
  }
  return out;
}

// The top left corner of a quad, whatever order clipping left its vertices in.
Font3Vertex corner(const std::vector<Font3Vertex>& quad) {
  // The smallest x and the smallest y are taken separately, so they may come from different
  // vertices. The remaining fields are those of the first vertex and say nothing about the corner.
  Font3Vertex c = quad.at(0);
  for (const Font3Vertex& v : quad) c.sx = std::min(c.sx, v.sx), c.sy = std::min(c.sy, v.sy);
  return c;
}

// Serves the three fonts from memory and swaps the driver table for the recorder, so each test
// checks the text of the calls that puts makes.
class Font3 : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    GLspr3Init();
    entries.serve(kAlphaFont, tools::makeFontKind8(squareGlyphs(), kLine, 4, 255, kTexFlagKey0));
    entries.serve(kOpaqueFont, tools::makeFontKind8(squareGlyphs(), kLine, 4, 255, 0));
    meshes.obj3(kMeshFont, tools::makeMeshFont());
    // The driver table is global: it is saved before the recorder replaces it, and TearDown puts
    // it back so that later tests don't draw into the recorder.
    saved_ = GLrenderFunc;
    GLrenderRecReset();
    GLrenderFunc = GLrenderRecTable();
    // The eye at the origin looking along +z, 64 x 48: object units at distance 10 are 3.2 pixels.
    GLvectorCameraSetup(camera_, {0, 0, 0}, {0, 0, 0}, {0, 0, 64, 48}, 1, 100);
    at(0, 0, 10);
  }
  void TearDown() override {
    GLrenderFunc = saved_;
    GLrenderRecReset();
  }
  // Moves the text's origin; the camera stays where SetUp put it.
  void at(float x, float y, float z) { place_.init(CXmat4::T(CXvec3(x, y, z)), &camera_); }
  // Screen x of object x at distance 10.
  static float screenX(float x) { return x * 3.2f + 32; }

  tools::Spr3TestEntries meshes;
  TXrenderFunc saved_{};
  CXmatCamera camera_{};
  CXmatTransform3 place_{};
};

// The whole state list is compared, order included, so a state repeated for the second glyph would
// fail. The font with the key flag also expects an alpha test, the other one only a blend call.
TEST_F(Font3, BitmapFontSetsItsStatesOnceByImageKind) {
  const struct {
    unsigned id;
    std::vector<std::string> blend;
  } cases[] = {
      {kAlphaFont, {"StateAlphaBlend 5 6", "StateAlphaTest 5 8"}},
      {kOpaqueFont, {"StateAlphaBlend 2 1"}},
  };
  for (const auto& c : cases) {
    CXfont3 f;
    f.setBit(c.id);
    ASSERT_TRUE(f.isBitmapFont());
    // Dropping what setBit may have recorded leaves only the calls made by puts.
    GLrenderRec().calls.clear();
    f.puts(place_, "AB", 0);
    char texture[64];
    std::snprintf(texture, sizeof texture, "StateTexture %08x 0", c.id);
    std::vector<std::string> want = {"StateSpecular 0", "StateZWrite 1",      "StateTexAddress 1", texture,
                                     "StateZRead 4",    "StateVertexAlpha 0", "StateShading 0"};
    want.insert(want.end(), c.blend.begin(), c.blend.end());
    std::vector<std::string> states;
    // rfind with position 0 is a prefix test; it leaves the draw calls out of the comparison.
    for (const auto& call : GLrenderRec().calls)
      if (call.rfind("State", 0) == 0) states.push_back(call);
    EXPECT_EQ(states, want) << std::hex << c.id;
  }
}

TEST_F(Font3, BitmapGlyphsAreQuadsWithTheirImageRectangle) {
  CXfont3 f;
  f.setBit(kAlphaFont);
  // Spacing is a fraction of the glyph's width, here 0.5 x 4 = 2. The returned advance includes it
  // after the last glyph too, giving 12, while width() leaves it off and gives 10.
  EXPECT_FLOAT_EQ(f.puts(place_, "AB", 0.5f), 4 + 2 + 4 + 2);
  const auto drawn = fans();
  ASSERT_EQ(drawn.size(), 2u);
  const struct {
    int glyph;
    float left;
  } glyphs[] = {{CXfont3::conv('A'), 0}, {CXfont3::conv('B'), 6}};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto& q = drawn[k];
    ASSERT_EQ(q.size(), 4u);
    // The glyph number picks the column by its remainder and the row by its quotient; number 33,
    // for example, would start at texel (4, 6).
    const float gx = float(glyphs[k].glyph % 32 * 4), gy = float(glyphs[k].glyph / 32 * kLine);
    EXPECT_NEAR(q[0].sx, screenX(glyphs[k].left), 1e-3);
    EXPECT_NEAR(q[1].sx, screenX(glyphs[k].left + 4), 1e-3);
    // The two aspect factors cancel, leaving 6 x 3.2 = 19.2 pixels.
    EXPECT_NEAR(q[2].sy - q[0].sy, kLine * 3.2f * 48 / 64 * 64 / 48, 1e-3) << "y down, the line height";
    EXPECT_FLOAT_EQ(q[0].rhw, 0.1f);
    EXPECT_EQ(q[0].color, 0xFFFFFFFFu);
    // The drivers show texel (size - 1) x u + 0.5 rounded down: the quad's corners lie half a texel before the
    // glyph's edges, so its four columns show the glyph's four texels and none of the next glyph's.
    EXPECT_NEAR(q[0].tu, (gx - 0.5f) / (kImageW - 1), 1e-5);
    // For a glyph in column 1, gx is 4 and u runs from 3.5/127 to 7.5/127, which the rule above
    // turns into texels 4 to 7.
    EXPECT_NEAR(q[2].tu, (gx + 4 - 0.5f) / (kImageW - 1), 1e-5);
    EXPECT_NEAR(q[0].tv, (gy - 0.5f) / (kImageH - 1), 1e-5) << "v by the image height";
    EXPECT_NEAR(q[2].tv, (gy + kLine - 0.5f) / (kImageH - 1), 1e-5);
  }
}

// At distance 10 the view reaches 10 units to each side. A glyph placed at x = 20 is therefore
// outside, while one at x = 8 covers 8 to 12 and is cut in the middle.
TEST_F(Font3, GlyphsAreClippedToTheView) {
  const struct {
    const char* what;
    CXvec3 place;
    int fans;
    bool clipped;
  } cases[] = {
      {"in view", {0, 0, 10}, 1, false},
      {"wholly behind the near plane", {0, 0, 0.5f}, 0, false},
      {"behind the eye", {0, 0, -5}, 0, false},
      {"wholly right of the view", {20, 0, 10}, 0, false},
      {"across the right edge", {8, 0, 10}, 1, true},
  };
  CXfont3 f;
  f.setBit(kAlphaFont);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    at(c.place.x, c.place.y, c.place.z);
    GLrenderRec().calls.clear();
    f.puts(place_, "A", 0);
    const auto drawn = fans();
    ASSERT_EQ(int(drawn.size()), c.fans);
    if (drawn.empty()) continue;
    for (const Font3Vertex& v : drawn[0]) EXPECT_LE(v.sx, 64 + 1e-3f);
    if (c.clipped) {
      float rightmost = 0;
      for (const Font3Vertex& v : drawn[0]) rightmost = std::max(rightmost, v.tu);
      // The bound is the uncut right edge of a glyph in column 1, 7.5/127; a cut that moved x but
      // kept u would reach it and squeeze the image.
      EXPECT_LT(rightmost, (4.0f + 4 - 0.5f) / (kImageW - 1)) << "the cut edge's u is interpolated";
    }
  }
}

TEST_F(Font3, WidthsAndHeights) {
  CXfont3 bitmap, mesh;
  bitmap.setBit(kAlphaFont);
  mesh.setBit(kMeshFont);
  ASSERT_FALSE(mesh.isBitmapFont());
  const float meshA = mesh.width("A", 0);
  // With a zero width the mesh space case below would compare 0 with 0 and prove nothing.
  ASSERT_GT(meshA, 0);
  const struct {
    const char* what;
    const CXfont3* font;
    const char* text;
    float spacing;
    // -1 measures the whole text; other values limit the number of characters.
    int n;
    float width;
  } cases[] = {
      {"one glyph: no spacing", &bitmap, "A", 3, -1, 4},
      {"two glyphs and one spacing", &bitmap, "AB", 0.5f, -1, 4 + 4 + 2},
      {"empty", &bitmap, "", 1, -1, 0},
      {"n counts", &bitmap, "ABCD", 0, 2, 8},
      {"n past the text is the text", &bitmap, "AB", 0, 9, 8},
      {"n zero", &bitmap, "AB", 1, 0, 0},
      {"a mesh space is a quarter of A", &mesh, " ", 0, -1, meshA / 4},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.font->width(c.text, c.spacing, c.n), c.width) << c.what;
  EXPECT_FLOAT_EQ(bitmap.height('A'), kLine);
  CXvec3 min, max;
  // A mesh glyph is a sub-object of the font's model, and its height is the top y bound of that
  // object's box.
  GLspr3GetObjSize(kMeshFont, CXfont3::conv('y'), min, max);
  EXPECT_FLOAT_EQ(mesh.height('y'), max.y);
}

// Lines break at spaces, and the spaces at a break make no line of their own. Ten letters without
// a space stay on one line though they are 40 wide. A blank line between two newlines counts, but
// a newline at the end adds nothing.
TEST_F(Font3, WrappedHeightCountsLines) {
  CXfont3 f;
  f.setBit(kAlphaFont);
  // Each character takes 4 + 0 spacing; a width of 20 holds five.
  const struct {
    const char* text;
    float width;
    int lines;
  } cases[] = {
      {"", 20, 0},           {"AB", 20, 1},          {"AB\nCD", 20, 2},
      {"AB\n\nCD", 20, 3},   {"AAAA BBBB", 20, 2},   {"AAAA    BBBB", 20, 2},
      {"AAAAAAAAAA", 20, 1}, {"AA AA AA AA", 20, 2}, {"AB\n", 20, 1},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(f.height(c.text, c.width, 0, 0), float(c.lines * kLine)) << c.text;
}

TEST_F(Font3, MultiLineOffsetsByAlignment) {
  CXfont3 f;
  f.setBit(kAlphaFont);
  const struct {
    unsigned flags;
    float secondLineX;  // "BB" (8 wide) in a width of 20
  } cases[] = {{0, 0}, {kFont3Right, 12}, {kFont3Centre, 6}};
  // Starting at x = -10 puts the left margin at screen x 0, so a right-aligned line ends at the
  // screen's edge.
  at(-10, 0, 10);  // the width of 20 spans the screen
  for (const auto& c : cases) {
    GLrenderRec().calls.clear();
    // This form of puts returns the height used, two lines of 6, and not the advance.
    EXPECT_FLOAT_EQ(f.puts(20, place_, "AAAA  BB", c.flags, 0), 2 * kLine);
    const auto drawn = fans();
    ASSERT_EQ(drawn.size(), 6u) << "spaces at the break are skipped";
    // The first four quads are the A's, so quad 4 is the first B. Centred, it starts at 6 - 10 =
    // -4, which is screen x 19.2.
    EXPECT_NEAR(corner(drawn[4]).sx, screenX(c.secondLineX - 10), 1e-3) << c.flags;
    EXPECT_NEAR(corner(drawn[4]).sy - corner(drawn[0]).sy, kLine * 3.2f, 1e-3) << "one line down";
  }
}

TEST_F(Font3, MeshGlyphsDrawThroughTheModelDrawing) {
  CXfont3 f;
  f.setBit(kMeshFont);
  const float a = f.width("A", 0);
  GLrenderRec().calls.clear();
  // Each A advances by its width plus one more width of spacing, so two of them give 4a.
  EXPECT_FLOAT_EQ(f.puts(place_, "AA", 1), 4 * a);
  const size_t twoGlyphs = GLrenderRec().callsNamed("DrawIndex").size();
  EXPECT_GE(twoGlyphs, 2u);
  EXPECT_TRUE(fans().empty()) << "no bitmap quads";

  GLrenderRec().calls.clear();
  // Spacing is taken from the width of A even for a space: each one advances a/4 + a/2, in all
  // 2.25a.
  EXPECT_FLOAT_EQ(f.puts(place_, "   ", 0.5f), 3 * (a / 4 + a / 2)) << "spaces advance";
  EXPECT_TRUE(GLrenderRec().callsNamed("DrawIndex").empty()) << "and draw nothing";
}

}  // namespace
