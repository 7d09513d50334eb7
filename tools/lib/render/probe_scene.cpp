// Tools: the render probe scene and its textures.
#include "tools/lib/render/probe_scene.h"

#include <cstring>
#include <vector>

#include "render/xdxhelp.h"
#include "render/xrender.h"
#include "tools/lib/bit/bit_entries.h"

namespace tools {
namespace {

// Red equals the index, so no two entries are alike; green falls as red rises and blue repeats
// every 64. Index 100 gives 100, 155, 144.
Bytes probePalette() {
  Bytes rgb(768, 0);
  for (int i = 1; i < 256; ++i) {
    rgb[size_t(3 * i)] = uint8_t(i);
    rgb[size_t(3 * i + 1)] = uint8_t(255 - i);
    rgb[size_t(3 * i + 2)] = uint8_t((i * 4) & 255);
  }
  return rgb;
}

Bytes texture(uint16_t w, uint16_t h, uint32_t flags, const Bytes& texels) {
  return buildTexture({.kind = 4,
                       .width = w,
                       .height = h,
                       .levels = 1,
                       .flags = flags,
                       .texels = texels,
                       .given = {},
                       .colourIndex = kProbePalette,
                       .method = 0});
}

// The index counts 16-bit texels, not bytes, and the buffer must already have its full size.
void put16(Bytes& b, size_t i, uint16_t v) { std::memcpy(&b[2 * i], &v, 2); }
void put32(Bytes& b, size_t i, uint32_t v) { std::memcpy(&b[4 * i], &v, 4); }

// A cell of the 4 x 2 grid in screen units, inset a little.
struct Cell {
  float x0, y0, x1, y1;
};
// Cells 0 to 3 form the upper row, 4 to 7 the lower. At 640 x 480 cell 5 starts at (160, 240) and,
// a tenth smaller on each side, spans 176..304 by 264..456.
Cell cell(unsigned width, unsigned height, int i) {
  const float w = float(width) / 4, h = float(height) / 2;
  const float x = float(i % 4) * w, y = float(i / 4) * h;
  return {x + w * 0.1f, y + h * 0.1f, x + w * 0.9f, y + h * 0.9f};
}

// The struct is filled by position: desc is last in the parameters to have a default, but goes in
// before u and v.
D3DTLVERTEX vtx(float x, float y, float z, float rhw, uint32_t c, float u, float v, uint32_t desc = 0xFF000000u) {
  return {x, y, z, rhw, c, desc, u, v};
}

// The corners run top left, bottom left, top right, bottom right, so the strip's two triangles
// share a diagonal and cover the cell. Cells that layer two quads draw the lower one at z 0.6 and
// the upper at 0.4.
void quad(const Cell& c, uint32_t colour, float z = 0.5f) {
  D3DTLVERTEX v[4] = {vtx(c.x0, c.y0, z, 1, colour, 0, 0), vtx(c.x0, c.y1, z, 1, colour, 0, 1),
                      vtx(c.x1, c.y0, z, 1, colour, 1, 0), vtx(c.x1, c.y1, z, 1, colour, 1, 1)};
  GLrenderFunc.Draw(kPrimTriangleStrip, v, 4);
}

// State set for one cell would carry over into the next, so each cell starts from here. The second
// texture stage is not reset here; cell 6 clears it itself.
void defaults() {
  GLrenderFunc.StateTexture(0, 0);
  GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
  // With -1 as the reference even alpha 0 is greater and passes, so nothing is cut out until a
  // cell raises it.
  GLrenderFunc.StateAlphaTest(kCmpGreater, -1);
  GLrenderFunc.StateShading(true);
  GLrenderFunc.StateCulling(false);
  GLrenderFunc.StateVertexAlpha(false);
  GLrenderFunc.StateTexAddress(0);
}

}  // namespace

void serveProbeEntries(StoredTestEntries& entries) {
  entries.serve(GLdxhelpPaletteId(kProbePalette), buildColourTable(probePalette()));
  // The lookup an 8-bit driver displays with: the probe palette itself for every colour index.
  entries.serve(kProbeLookup, buildColourLookup(probePalette(), std::vector<Bytes>(kProbePalette + 1, probePalette())));
  // Squares are 4 texels wide, 8 to a side; the one at the top left has an even sum and gets
  // 0xFF2040C0.
  Bytes checker(32 * 32 * 4);
  for (size_t y = 0; y < 32; ++y)
    for (size_t x = 0; x < 32; ++x) put32(checker, y * 32 + x, ((x / 4 + y / 4) & 1) ? 0xFFE0E0E0u : 0xFF2040C0u);
  entries.serve(kProbeChecker, texture(32, 32, kTexFlag8888, checker));
  // Index 0 falls on the diagonals where x + y is a multiple of 5. The other texels run from 40 to
  // 190 by column, so none of them becomes the key by accident.
  Bytes keyed(16 * 16);
  for (size_t y = 0; y < 16; ++y)
    for (size_t x = 0; x < 16; ++x) keyed[y * 16 + x] = (x + y) % 5 == 0 ? 0 : uint8_t(40 + 10 * x);
  entries.serve(kProbeKeyed, texture(16, 16, kTexFlagKey0, keyed));
  // Alpha is the top nibble and rises with x from 0 to 15, while green rises with y; the texel at
  // x = 15, y = 0 is 0xFF04.
  Bytes alpha(16 * 16 * 2);
  for (size_t y = 0; y < 16; ++y)
    for (size_t x = 0; x < 16; ++x) put16(alpha, y * 16 + x, uint16_t(x << 12 | 0xF << 8 | y << 4 | 0x4));
  entries.serve(kProbeAlpha, texture(16, 16, kTexFlag4444, alpha));
  Bytes light(16 * 16 * 2);
  for (size_t y = 0; y < 16; ++y)
    for (size_t x = 0; x < 16; ++x) {
      // Brightness peaks at 24 in columns 7 and 8 and drops by 3 a column to 3 at both edges.
      // Green has six bits against five for red and blue, so it gets 2 * v to keep the colour near
      // grey.
      const unsigned v = unsigned(24 - (x > 7 ? x - 8 : 7 - x) * 3);
      put16(light, y * 16 + x, uint16_t(v << 11 | (2 * v) << 5 | v));
    }
  entries.serve(kProbeLight, texture(16, 16, kTexFlag565, light));
}

void drawProbeScene(unsigned width, unsigned height) {
  GLrenderFunc.globalFilter(0);
  GLrenderFunc.Clear(false);
  GLrenderFunc.Begin();
  defaults();
  // 0: perspective: a floor receding to the top, w growing with depth.
  {
    const Cell c = cell(width, height, 0);
    const float mid = (c.x0 + c.x1) / 2, half = (c.x1 - c.x0) / 2;
    // The top edge has a quarter of the bottom's rhw, so it counts as four times as far away.
    // Halfway up the left edge a perspective-correct v is 0.5 / 0.625 = 0.8; a driver that ignores
    // rhw would show 0.5 there.
    D3DTLVERTEX v[4] = {
        vtx(mid - half * 0.3f, c.y0, 0.9f, 0.25f, 0xFFFFFFFFu, 0, 0), vtx(c.x0, c.y1, 0.1f, 1.0f, 0xFFFFFFFFu, 0, 1),
        vtx(mid + half * 0.3f, c.y0, 0.9f, 0.25f, 0xFFFFFFFFu, 1, 0), vtx(c.x1, c.y1, 0.1f, 1.0f, 0xFFFFFFFFu, 1, 1)};
    GLrenderFunc.StateTexture(kProbeChecker, 0);
    GLrenderFunc.Draw(kPrimTriangleStrip, v, 4);
  }
  // 1: keyed: index 0 is cut out by the alpha test.
  defaults();
  GLrenderFunc.StateTexture(kProbeKeyed, 0);
  // Raising the reference from -1 to 0 is what drops the texels with alpha 0. Nothing is drawn
  // beneath, so the cleared background shows through the holes.
  GLrenderFunc.StateAlphaTest(kCmpGreater, 0);
  quad(cell(width, height, 1), 0xFFFFFFFFu);
  // 2: texture alpha over a red quad.
  defaults();
  // The red quad has to come first, as the blend mixes the texture with what is already in the
  // target.
  quad(cell(width, height, 2), 0xFFC02020u, 0.6f);
  GLrenderFunc.StateTexture(kProbeAlpha, 0);
  GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
  quad(cell(width, height, 2), 0xFFFFFFFFu, 0.4f);
  // 3: flat: a triangle of three colours drawn in the first one's.
  defaults();
  {
    const Cell c = cell(width, height, 3);
    D3DTLVERTEX v[3] = {vtx(c.x0, c.y0, 0.5f, 1, 0xFFFF8000u, 0, 0), vtx(c.x0, c.y1, 0.5f, 1, 0xFF00FF00u, 0, 0),
                        vtx(c.x1, c.y1, 0.5f, 1, 0xFF0000FFu, 0, 0)};
    GLrenderFunc.StateShading(false);
    GLrenderFunc.Draw(kPrimTriangleList, v, 3);
  }
  // 4: blended: vertex alpha across a quad over blue.
  defaults();
  {
    const Cell c = cell(width, height, 4);
    quad(c, 0xFF2020C0u, 0.6f);
    // All four corners are the same yellow and differ in alpha alone, 0 on the left and 255 on the
    // right, so the cell should go from blue to yellow.
    D3DTLVERTEX v[4] = {vtx(c.x0, c.y0, 0.4f, 1, 0x00FFFF00u, 0, 0), vtx(c.x0, c.y1, 0.4f, 1, 0x00FFFF00u, 0, 1),
                        vtx(c.x1, c.y0, 0.4f, 1, 0xFFFFFF00u, 1, 0), vtx(c.x1, c.y1, 0.4f, 1, 0xFFFFFF00u, 1, 1)};
    GLrenderFunc.StateVertexAlpha(true);
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GLrenderFunc.Draw(kPrimTriangleStrip, v, 4);
  }
  // 5: additive light over grey.
  defaults();
  quad(cell(width, height, 5), 0xFF303030u, 0.6f);
  GLrenderFunc.StateTexture(kProbeLight, 0);
  // Both factors are one, so the texture's dark edges still add a little and the middle columns
  // add most; the grey below is never dimmed.
  GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendOne);
  quad(cell(width, height, 5), 0xFFFFFFFFu, 0.4f);
  // 6: two stages: checker added to the diffuse colour, then modulated twice by the light.
  defaults();
  GLrenderFunc.StateTexture(kProbeChecker, 0);
  GLrenderFunc.StateSet(1);
  GLrenderFunc.StateTexture2(1, kProbeLight, 0);
  quad(cell(width, height, 6), 0xFF202020u);
  // Without this the light texture would stay bound to stage 1, which defaults() does not touch.
  GLrenderFunc.StateTexture2(1, 0, 0);
  // 7: culled: the clockwise triangle disappears, the other one stays.
  defaults();
  {
    const Cell c = cell(width, height, 7);
    const float mx = (c.x0 + c.x1) / 2;
    // With y down, top left to top middle to bottom left runs clockwise. The two triangles lie in
    // separate halves of the cell, so any red there shows that culling failed or took the wrong
    // side.
    D3DTLVERTEX cw[3] = {vtx(c.x0, c.y0, 0.5f, 1, 0xFFFF0000u, 0, 0), vtx(mx, c.y0, 0.5f, 1, 0xFFFF0000u, 0, 0),
                         vtx(c.x0, c.y1, 0.5f, 1, 0xFFFF0000u, 0, 0)};
    D3DTLVERTEX ccw[3] = {vtx(mx, c.y0, 0.5f, 1, 0xFF00C0C0u, 0, 0), vtx(mx, c.y1, 0.5f, 1, 0xFF00C0C0u, 0, 0),
                          vtx(c.x1, c.y0, 0.5f, 1, 0xFF00C0C0u, 0, 0)};
    GLrenderFunc.StateCulling(true);
    GLrenderFunc.Draw(kPrimTriangleList, cw, 3);
    GLrenderFunc.Draw(kPrimTriangleList, ccw, 3);
  }
  // Turns culling off again, so that later drawing does not inherit cell 7's state.
  defaults();
  GLrenderFunc.End();
}

}  // namespace tools
