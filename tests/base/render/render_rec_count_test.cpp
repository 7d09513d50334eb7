// The recording driver's counting mode: calls, primitives, vertices and state changes added up, nothing logged.
#include <gtest/gtest.h>

#include <vector>

#include "render/xrender_rec.h"

namespace {

// Calls the recording driver's table directly, without starting a driver, and checks the sums kept
// in counting mode. The draws cover each primitive type with its own rule for turning vertices
// into primitives; then counting is switched off and the next call is logged as text again.
TEST(RenderRecCounting, AddsUpCallsPrimitivesVerticesAndStates) {
  GLrenderRecReset();
  GLrenderRec().counting = true;
  const TXrenderFunc f = GLrenderRecTable();
  std::vector<D3DTLVERTEX> v(8);
  std::vector<unsigned short> idx = {0, 1, 2, 2, 1, 3, 4, 5, 6};
  struct {
    int type;
    unsigned long elements;
    uint64_t primitives;
  } const draws[] = {{kPrimTriangleList, 6, 2}, {kPrimTriangleStrip, 5, 3}, {kPrimTriangleFan, 2, 0},
                     {kPrimLineList, 4, 2},     {kPrimLineStrip, 4, 3},     {kPrimPointList, 3, 3}};
  uint64_t primitives = 0, vertices = 0;
  for (const auto& d : draws) {
    f.Draw(d.type, v.data(), d.elements);
    primitives += d.primitives;
    vertices += d.elements;
  }
  // Nine indices make three triangles, but the vertices added are the 7 passed in, not the 9
  // indices.
  f.DrawIndex(kPrimTriangleList, v.data(), 7, idx.data(), idx.size());
  f.StateZWrite(true);
  f.StateAlphaBlend(5, 6);
  f.alphaSort(2);
  f.Clear(false);
  const TXrenderRecCounts& c = GLrenderRec().counts;
  EXPECT_EQ(c.calls, std::size(draws) + 5);
  EXPECT_EQ(c.primitives, primitives + 3);
  EXPECT_EQ(c.vertices, vertices + 7);
  // StateZWrite, StateAlphaBlend and alphaSort count as state changes; Clear counts only as a
  // call.
  EXPECT_EQ(c.stateChanges, 3u);
  EXPECT_TRUE(GLrenderRec().calls.empty());

  GLrenderRec().counting = false;
  f.StateZWrite(false);
  EXPECT_EQ(GLrenderRec().calls, std::vector<std::string>{"StateZWrite 0"});
  EXPECT_EQ(GLrenderRec().counts.calls, c.calls);
  GLrenderRecReset();
}

}  // namespace
