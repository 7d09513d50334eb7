// The camera view's particle pass on the recording driver: a particle object's records are drawn with the count and
// the stride its record vector carries, whatever words a record holds beyond the drawn ones.
#include <gtest/gtest.h>

#include <string>

#include "game/Display.h"
#include "game/Display_view.h"
#include "game/physics.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "render/xrender_rec.h"
#include "support/HostHarness.h"

namespace {

o_camera* cameraAtOrigin() {
  auto* cam = SL_new<o_camera>();
  for (int w = 7; w <= 12; ++w) GLwordFloat(cam, w) = 0;
  cam->w21 = 0.5f;
  cam->w22 = 1000;
  return cam;
}

// The vertices of the particle quads drawn (six a record).
int particleVertices() {
  int n = 0;
  for (const std::string& c : GLrenderRec().calls)
    if (c.rfind("Draw 4 ", 0) == 0) n += std::stoi(c.substr(7));
  return n;
}

int drawnVertices(o_camera* cam) {
  GLdisplayCamBase() = TXcamBase{320, 240, 320, 240, 640.0f / 480.0f};
  GLrenderRec().calls.clear();
  drawCamView(SL_handle(cam), true, 0);
  return particleVertices();
}

TEST(ParticleDraw, SparkAndPuffRecordsAreDrawnWithTheLiveCountAndTheVectorsStride) {
  testsupport::HostHarness h;
  h.pass();
  o_camera* cam = cameraAtOrigin();
  const int before = drawnVertices(cam);
  r_vector ahead{0, 0, 10};
  auto* sparks = static_cast<o_particle_explosion*>(SL_newByName<r_vector&>("particle_gelb", ahead));
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(drawnVertices(cam) - before, 10 * 6) << "ten six-float sparks";
  sparks->particles.shrink(4);
  EXPECT_EQ(drawnVertices(cam) - before, 6 * 6) << "the live count";
  SL_die(sparks);
  SL_collect();

  r_vector drift{0, 0, 0};
  auto* smoke = SL_new<o_particle_rauch, r_vector&, TXslObject*, int, float, r_vector&, int>(ahead, nullptr, 1, 0.2f,
                                                                                             drift, int(0xFF808080u));
  EXPECT_EQ(drawnVertices(cam) - before, 5 * 6) << "five puffs of five words, each with colour and size";
  SL_die(smoke);
  SL_collect();
}

}  // namespace
