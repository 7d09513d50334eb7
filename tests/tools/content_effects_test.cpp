// The content build: every model, texture and sample the shot and effect classes name lies in the bundled
// containers as its kind, the figures long enough for the stretch their callers play, the blasts as wide as the
// radius their damage takes from them. Later shots extend the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_flare.h"
#include "model/xspr3_format.h"
#include "quelm_paths.h"
#include "tools/lib/bit/engine_session.h"

namespace {

std::string hex(uint32_t id) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", id);
  return text;
}

enum class Kind { texture, figure, mesh, sample };

// An id a shot or effect class names, what it must be and, for a figure, the animation time its callers reach and
// the box's reach in x (0: any).
struct Named {
  uint32_t id;
  Kind kind;
  float playedTo = 0;
  float boxMaxX = 0;
};

constexpr Named kNamed[] = {
    // welding sparks by colour number, glitter, the yellow bursts, blood bursts
    {0x10000042, Kind::texture},
    {0x10000043, Kind::texture},
    {0x10000044, Kind::texture},
    {0x10000045, Kind::texture},
    {0x10000046, Kind::texture},
    {0x10000047, Kind::texture},
    {0x10000048, Kind::texture},
    {0x10000049, Kind::texture},
    {0x1000004A, Kind::texture},
    // the emitters and the smoke trail
    {0x10030002, Kind::texture},
    {0x10030107, Kind::texture},
    {0x10030202, Kind::texture},
    {0x10030401, Kind::texture},
    {0x10030402, Kind::texture},
    {0x10030403, Kind::texture},
    {0x10030406, Kind::texture},
    {0x10030601, Kind::texture},
    {0x10030602, Kind::texture},
    {0x10030603, Kind::texture},
    // the afterglow's scorch marks
    {0x10051046, Kind::texture},
    {0x10051047, Kind::texture},
    {0x10051048, Kind::texture},
    {0x10051049, Kind::texture},
    {0x1005104A, Kind::texture},
    // blood sprays of the hit reactions, the water ring, the teleport's departure
    {0xA000FE56, Kind::figure, 2.2666667f},
    {0xA000FE57, Kind::figure, 1.4333333f},
    {0xA000FC02, Kind::figure, 0.9f},
    {0xA000FE39, Kind::figure, 0.0f},
    // blasts (their box gives the blast radius), the fire bouncer, the rocket's impact; the small impacts
    {0xA000FD01, Kind::figure, 0.6f, 2.0f},
    {0xA000FD04, Kind::figure, 0.6f, 2.0f},
    {0xA000FD07, Kind::figure, 0.6f, 2.0f},
    {0xA000FD08, Kind::figure, 0.6f, 2.0f},
    {0xA000FE5A, Kind::figure, 0.6f, 2.0f},
    {0xA000FC00, Kind::figure, 1.1f},
    {0xA000E01C, Kind::figure, 0.15f},
    {0xA000E01E, Kind::figure, 0.15f},
    {0xA000E021, Kind::figure, 0.15f},
    // debris: stone chips, crate boards, gore pieces; the launcher's projectiles; the exploding crates
    {0xA000E320, Kind::mesh},
    {0xA000E321, Kind::mesh},
    {0xA000E322, Kind::mesh},
    {0xA000E323, Kind::mesh},
    {0xA000E324, Kind::mesh},
    {0xA000E325, Kind::mesh},
    {0xA0002300, Kind::mesh},
    {0xA0002301, Kind::mesh},
    {0xA0002302, Kind::mesh},
    {0xA0002303, Kind::mesh},
    {0xA0002304, Kind::mesh},
    {0xA0002305, Kind::mesh},
    {0xA0002306, Kind::mesh},
    {0xA0002307, Kind::mesh},
    {0xA0002308, Kind::mesh},
    {0xA0002604, Kind::mesh},
    {0xA0002605, Kind::mesh},
    {0xA0002606, Kind::mesh},
    {0xA000F006, Kind::mesh},
    {0xA000F008, Kind::mesh},
    {0xA000F009, Kind::mesh},
    {0xA000FCBF, Kind::figure, 1.0f},
    {0xA000FCC4, Kind::figure, 1.0f},
    // the effect entities: the lens reflection, the looping fire, the ten decorations
    {0xA000FD15, Kind::figure, 0.0f},
    {0xA000FD40, Kind::figure, 1.0f},
    {0xA000B100, Kind::figure, 0.0f},
    {0xA000B101, Kind::figure, 0.0f},
    {0xA000B102, Kind::figure, 0.0f},
    {0xA000B103, Kind::figure, 0.0f},
    {0xA000B104, Kind::figure, 0.0f},
    {0xA000B105, Kind::figure, 0.0f},
    {0xA000B106, Kind::figure, 0.0f},
    {0xA000B107, Kind::figure, 0.0f},
    {0xA000B108, Kind::figure, 0.0f},
    {0xA000B109, Kind::figure, 0.0f},
    // the marks a blast leaves
    {0x100A0300, Kind::texture},
    {0x100A0303, Kind::texture},
    {0x100A0315, Kind::texture},
    {0x100A0316, Kind::texture},
    {0x100A0317, Kind::texture},
    // glass, debris, the rocket's engine, the blast
    {0x200005F0, Kind::sample},
    {0x200005F1, Kind::sample},
    {0x200005F5, Kind::sample},
    {0x2000069E, Kind::sample},
    {0x20001006, Kind::sample},
    // the block force field a launcher charge leaves
    {0xA000FE30, Kind::figure, 2.5f},
    // the drone's and the enemies' shots and the beams' grey mark
    {0xA000FC22, Kind::mesh},
    {0xA000FC1A, Kind::mesh},
    {0xA000FC1B, Kind::mesh},
    {0xA000FC0E, Kind::mesh},
    {0xA000FC54, Kind::mesh},
    {0xA000FC53, Kind::mesh},
    {0xA000FC23, Kind::mesh},
    {0xA000FD21, Kind::mesh},
    {0x100A0305, Kind::texture},
};

class ContentEffects : public testing::Test {
 protected:
  void SetUp() override {
    GLspr3Init();
    const std::filesystem::path bit = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
    for (const char* name : {"models.bit", "effects.bit"}) {
      const std::string path = (bit / name).string();
      ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built with the game program)";
      GLbitFilePath(path.c_str());
    }
  }
  tools::EngineSession session_;
  tools::ThrowOnFatal fatal_;
};

TEST_F(ContentEffects, EveryIdTheEffectClassesNameLoadsAsItsKind) {
  for (const Named& n : kNamed) {
    SCOPED_TRACE(hex(n.id));
    unsigned kind = 0, cls = 0;
    ASSERT_TRUE(GLbitGetType(n.id, 0, &kind, &cls));
    if (n.kind == Kind::texture) {
      EXPECT_EQ(kind, unsigned(kBitKindTexture));
      EXPECT_EQ(cls, unsigned(kBitClassTexture));
      EXPECT_NE(GLbitGet(n.id, 0, kBitKindTexture, kBitClassTexture), nullptr);
      EXPECT_NE(GLlev1TextureFlags(n.id) & kTextureTranslucent, 0u) << "drawn blended, its shape from its alpha";
    } else if (n.kind == Kind::figure) {
      const CXspr3View model = GLspr3GetSpr3(n.id);
      ASSERT_TRUE(model.valid());
      EXPECT_GE(model.duration() + 1e-4f, n.playedTo);
      EXPECT_GE(model.frameCount(), 2u);
      for (uint32_t slot = 0; slot < model.meshCount(); ++slot)
        EXPECT_TRUE(GLspr3GetObj3(model.meshId(slot)).valid()) << "mesh slot " << slot;
      if (n.boxMaxX > 0) {
        EXPECT_NEAR(model.header().boxMax[0], n.boxMaxX, 0.01f) << "the blast radius its damage takes";
      }
    } else if (n.kind == Kind::mesh) {
      EXPECT_TRUE(GLspr3GetObj3(n.id).valid());
    } else {
      EXPECT_EQ(kind, unsigned(kBitKindSample));
    }
  }
}

}  // namespace

namespace {

// The level exit stands on the fourth key's figure: it unfolds, settles and then stands, each a sequence the
// exit plays by its key.
TEST_F(ContentEffects, TheExitsFigureHasItsThreeSequencesInOrder) {
  const CXspr3View model = GLspr3GetSpr3(0xA000B119);
  ASSERT_TRUE(model.valid());
  uint32_t count = 0, offset = 0;
  ASSERT_TRUE(model.table(0, count, offset));
  const struct {
    uint32_t key;
    float start, end;
  } expected[] = {{GLcrc32("aufklappen"), 0.0f, 1.0f}, {0x1BD08E52u, 1.0f, 1.5f}, {GLcrc32("stehen"), 2.0f, 3.0f}};
  for (const auto& e : expected) {
    SCOPED_TRACE(hex(e.key));
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
      const TXspr3Sequence s = model.sequence(offset, i);
      if (s.key != e.key) continue;
      found = true;
      EXPECT_NEAR(s.start, e.start, 1e-4f);
      EXPECT_NEAR(s.end, e.end, 1e-4f);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace

namespace {

// A part draws one sub-object of its mesh, and a mesh text writes each shape as a sub-object of its own: a figure
// that draws fewer shapes than its meshes hold shows a piece of itself (the fire one flat flame, seen edge-on a
// line).
TEST_F(ContentEffects, EveryFigureDrawsEveryShapeOfItsMeshes) {
  for (const Named& n : kNamed) {
    if (n.kind != Kind::figure) continue;
    SCOPED_TRACE(hex(n.id));
    const CXspr3View model = GLspr3GetSpr3(n.id);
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
        EXPECT_TRUE(drawn) << "mesh " << hex(model.meshId(slot)) << " sub-object " << sub;
      }
    }
  }
}

// The block force field is played by four keys: built up, raised, standing (repeated) and torn down.
TEST_F(ContentEffects, TheBlockFieldsFigureHasItsFourSequences) {
  const CXspr3View model = GLspr3GetSpr3(0xA000FE30);
  ASSERT_TRUE(model.valid());
  uint32_t count = 0, offset = 0;
  ASSERT_TRUE(model.table(0, count, offset));
  for (const uint32_t key : {0x49A29E8Eu, GLcrc32("feldaufbau"), 0xB893A843u, 0xD9CEF39Bu}) {
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) found = found || model.sequence(offset, i).key == key;
    EXPECT_TRUE(found) << hex(key);
  }
}

}  // namespace
