// The drone's content as the game loads it: the body and head figures draw every shape of their meshes, carry the
// attachment points the drone's code queries and the merge point the head rides on, and hold a sequence at every
// stretch of the timeline the code plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/xbit.h"
#include "game/scripts/drone/sl_drohne.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "quelm_paths.h"
#include "tools/lib/bit/engine_session.h"

namespace content_drone_test {

std::string idText(uint32_t id) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", id);
  return text;
}

class ContentDrone : public testing::Test {
 protected:
  void SetUp() override {
    GLspr3Init();
    const std::filesystem::path bit = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
    const std::string path = (bit / "models.bit").string();
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built with the game program)";
    GLbitFilePath(path.c_str());
  }
  tools::EngineSession session_;
  tools::ThrowOnFatal fatal_;
};

// A part draws one sub-object of its mesh: a figure whose parts miss a shape shows only a piece of itself.
TEST_F(ContentDrone, BodyAndHeadDrawEveryShapeOfTheirMeshes) {
  for (const uint32_t id : {uint32_t(kDroneModel), uint32_t(kDroneHeadModel)}) {
    SCOPED_TRACE(idText(id));
    const CXspr3View model = GLspr3GetSpr3(id);
    ASSERT_TRUE(model.valid());
    uint32_t offsets[kSpr3MaxParts];
    const int parts = model.partOffsets(0, offsets);
    for (uint32_t slot = 0; slot < model.meshCount(); ++slot) {
      const CXobj3View mesh = GLspr3GetObj3(model.meshId(slot));
      ASSERT_TRUE(mesh.valid());
      for (uint32_t sub = 0; sub < mesh.header().subCount; ++sub) {
        bool drawn = false;
        for (int i = 0; i < parts; ++i) {
          const TXspr3FrameObj p = model.part(offsets[i]);
          drawn = drawn || (!p.marker() && p.mesh == slot && p.sub == sub);
        }
        EXPECT_TRUE(drawn) << "mesh " << idText(model.meshId(slot)) << " sub-object " << sub;
      }
    }
  }
}

// Points 1 to 4 of the body (ray, head seat, lightning, photon gun) and the head's muzzle exist at every time the
// code plays; the head rides on merge point 0.
TEST_F(ContentDrone, AttachmentPointsAndTheHeadsMergePointAtEveryPlayedTime) {
  const struct {
    uint32_t model;
    unsigned key;
  } points[] = {{uint32_t(kDroneModel), 1},
                {uint32_t(kDroneModel), 2},
                {uint32_t(kDroneModel), 3},
                {uint32_t(kDroneModel), 4},
                {uint32_t(kDroneHeadModel), 1}};
  for (const float t : {kDroneIdle.start, kDroneWalk.start + 0.5f, kDroneRun.start, kDroneLook[1].start, 28.4f}) {
    for (const auto& p : points)
      EXPECT_TRUE(GLspr3DoesCheckExist(p.model, t, p.key)) << idText(p.model) << " point " << p.key << " at " << t;
    const CXspr3View body = GLspr3GetSpr3(uint32_t(kDroneModel));
    uint32_t offsets[kSpr3MaxParts];
    const int parts = body.partOffsets(GLspr3CurrentFrame(body, t), offsets);
    bool merge = false;
    for (int i = 0; i < parts; ++i) {
      const TXspr3FrameObj o = body.part(offsets[i]);
      merge = merge || (o.marker() && o.texKey == kSpr3MarkMerge && o.sub == 0);
    }
    EXPECT_TRUE(merge) << "at " << t;
  }
}

// Every stretch the drone's states and shots play is a sequence of the figure, so its end is reached where the
// code expects it.
TEST_F(ContentDrone, EveryPlayedStretchIsASequenceOfTheFigure) {
  const CXspr3View model = GLspr3GetSpr3(uint32_t(kDroneModel));
  ASSERT_TRUE(model.valid());
  uint32_t count = 0, offset = 0;
  ASSERT_TRUE(model.table(0, count, offset));
  const TXdroneSequence played[] = {
      kDroneIdle,
      kDroneWalk,
      kDroneRun,
      kDroneLook[0],
      kDroneLook[1],
      kDroneHit[0],
      kDroneHit[1],
      kDroneHit[2],
      kDroneHit[3],
      kDroneDeath[0],
      kDroneDeath[1],
      // the shots: all three, the head's both, mortar and laser, the photon gun, the second laser, the lightning
      {26.3333f, 26.6f},
      {26.6667f, 26.8667f},
      {27.0f, 27.2f},
      {27.3333f, 27.5333f},
      {27.6667f, 27.8667f},
      {28.0f, 28.2f},
      {28.3333f, 28.5333f},
  };
  for (const TXdroneSequence& p : played) {
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
      const TXspr3Sequence s = model.sequence(offset, i);
      found = found || (std::abs(s.start - p.start) < 2e-3f && std::abs(s.end - p.end) < 2e-3f);
    }
    EXPECT_TRUE(found) << p.start << " .. " << p.end;
  }
  EXPECT_GE(model.duration() + 1e-4f, kDroneRun.end);
}

}  // namespace content_drone_test
