// The camera view's particle pass on the recording driver: a particle object's records are drawn with the count and
// the stride its record vector carries, whatever words a record holds beyond the drawn ones, in each emitter layout,
// in the frame of the object they follow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "game/host/Display.h"
#include "game/host/Display_view.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "natives/xsl_nat_lev1load.h"
#include "render/xrender_rec.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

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

// The first vertex of each particle quad drawn: screen x, y and colour.
struct Corner {
  float x, y;
  uint32_t colour;
};
std::vector<Corner> particleCorners() {
  std::vector<Corner> out;
  for (const std::string& c : GLrenderRec().calls) {
    if (c.rfind("Draw 4 ", 0) != 0) continue;
    for (size_t at = c.find(" ("); at != std::string::npos; at = c.find(" (", at + 1)) {
      Corner k{};
      float z = 0, w = 0;
      unsigned colour = 0;
      if (std::sscanf(c.c_str() + at, " (%g,%g,%g,%g,%x", &k.x, &k.y, &z, &w, &colour) == 5) {
        k.colour = colour;
        out.push_back(k);
      }
      for (int skip = 0; skip < 5 && at != std::string::npos; ++skip) at = c.find(" (", at + 1);
      if (at == std::string::npos) break;
    }
  }
  return out;
}

std::vector<Corner> drawnCorners(o_camera* cam) {
  GLdisplayCamBase() = TXcamBase{320, 240, 320, 240, 640.0f / 480.0f};
  GLrenderRec().calls.clear();
  drawCamView(SL_handle(cam), true, 0);
  return particleCorners();
}

// Grows the emitter's records as its own record type (the vector takes its stride from the first growth).
template <class E>
void growRecords(o_particle* e, int n) {
  static_cast<E*>(e)->particles.grow(n);
}

// An emitter of the kind 10 ahead of the camera with n records of its layout, each at x = index, coloured by index.
o_particle* emitterWith(const char* kind, int n) {
  auto* e = static_cast<o_particle*>(fB_createParticle(int(GLcrc32(kind))));
  e->position = {0, 0, 10};
  if (std::string(kind) == "dummy")
    growRecords<o_part_dummy>(e, n);
  else if (std::string(kind) == "testeffekt")
    growRecords<o_part_testeffekt>(e, n);
  else
    growRecords<o_part_steam2>(e, n);
  auto* records = reinterpret_cast<SLvec<float>*>(reinterpret_cast<int32_t*>(e) + 27);
  const int stride = int(SL_vector_header(records->off)->stride);
  for (int i = 0; i < n; ++i) {
    float* r = records->data() + size_t(i) * size_t(stride);
    r[0] = float(i), r[1] = 0, r[2] = 0;
    const uint32_t colour = 0xFF000000u | uint32_t(i + 1);
    if (e->colour == 0xFFFFFFFFu) std::memcpy(&r[3], &colour, 4);
    if (e->size < 0) r[4] = 0.25f;
  }
  return e;
}

TEST(ParticleDraw, EveryRecordLayoutIsDrawnWithItsCountStrideAndColours) {
  testsupport::HostHarness h;
  h.pass();
  o_camera* cam = cameraAtOrigin();
  const size_t before = drawnCorners(cam).size();
  const struct {
    const char* kind;
    bool ownColour;
  } layouts[] = {{"dummy", true}, {"testeffekt", false}, {"steam2", true}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.kind);
    o_particle* e = emitterWith(l.kind, 3);
    const std::vector<Corner> corners = drawnCorners(cam);
    ASSERT_EQ(corners.size() - before, 3u) << "three records";
    // Drawn from the last record to the first.
    const Corner& last = corners[before];
    const Corner& first = corners[before + 2];
    EXPECT_GT(last.x, first.x);
    EXPECT_EQ(first.colour, l.ownColour ? 0xFF000001u : e->colour);
    EXPECT_EQ(last.colour, l.ownColour ? 0xFF000003u : e->colour);
    SL_die(e);
    SL_collect();
  }
}

TEST(ParticleDraw, ARunningEmitterIsDrawnWithItsLiveCount) {
  testsupport::HostHarness h;
  h.pass();
  o_camera* cam = cameraAtOrigin();
  const size_t before = drawnCorners(cam).size();
  auto* e = static_cast<o_particle*>(fB_createParticle(int(GLcrc32("steam2"))));
  e->position = {0, 0, 10};
  for (int i = 0; i < 10; ++i) h.pass();
  const int live = SL_vector_size(reinterpret_cast<SLvec<float>*>(reinterpret_cast<int32_t*>(e) + 27)->off);
  ASSERT_GT(live, 0);
  EXPECT_EQ(drawnCorners(cam).size() - before, size_t(live));
}

TEST(ParticleDraw, AParentTurnedAQuarterTurnTurnsTheRecords) {
  testsupport::HostHarness h;
  h.pass();
  o_camera* cam = cameraAtOrigin();
  const size_t before = drawnCorners(cam).size();
  o_particle* e = emitterWith("steam2", 1);
  e->position = {0, 0, 0};
  float* r = reinterpret_cast<SLvec<float>*>(reinterpret_cast<int32_t*>(e) + 27)->data();
  r[0] = 2;  // two to the side of its frame's origin
  auto* parent = SL_new<o_base>(0, r_vector{0, 0, 10}, 0);
  e->parent = parent;
  const std::vector<Corner> straight = drawnCorners(cam);
  ASSERT_EQ(straight.size() - before, 1u);
  parent->angles.y = 90;
  const std::vector<Corner> turned = drawnCorners(cam);
  ASSERT_EQ(turned.size() - before, 1u);
  // The square's first corner lies half a width left of its centre: straight, the centre is well right of the
  // screen's middle; turned, the record lies along the view and its centre is on the middle column.
  const float straightLeft = straight[before].x, turnedLeft = turned[before].x;
  EXPECT_GT(straightLeft, 330.0f);
  EXPECT_LT(turnedLeft, 320.0f);
  EXPECT_GT(turnedLeft, 280.0f);
}

TEST(ParticleDraw, DrawFlagBitOneDrawsAnEmitterInTheCamerasOwnBlock) {
  testsupport::HostHarness h;
  h.pass();
  // Room "near" holds the camera; room "apart" is reached by no portal, so its block is not drawn.
  constexpr uint32_t kLevel = 0x00006280;
  const CXvec3 kRoomSize{256, 128, 256};
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  for (const auto& [name, lo] : {std::pair<const char*, CXvec3>{"near", {0, -128, 0}}, {"apart", {512, -128, 0}}})
    b.addRoom({.name = name, .planes = tools::lev1BoxPlanes(lo, lo + kRoomSize), .material = "stone", .medium = ""});
  const tools::Lev1TestEntries served(kLevel, b.build());
  fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
  o_camera* cam = cameraAtOrigin();
  GLwordFloat(cam, 10) = 128, GLwordFloat(cam, 11) = -56, GLwordFloat(cam, 12) = 16;
  // The emitter stands in "apart"; its one record lies in front of the camera in "near".
  o_particle* e = emitterWith("steam2", 1);
  e->position = {640, -56, 128};
  reinterpret_cast<SLvec<float>*>(reinterpret_cast<int32_t*>(e) + 27)->data()[0] = -512;
  e->drawFlags = 0;
  EXPECT_EQ(drawnCorners(cam).size(), 0u) << "its own block is not in view";
  e->drawFlags = 2;
  EXPECT_EQ(drawnCorners(cam).size(), 1u) << "drawn in the camera's block";
  SL_die(e);
  SL_collect();
  fA_lev1unload();
}

}  // namespace
