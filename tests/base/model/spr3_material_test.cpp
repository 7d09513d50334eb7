// Model materials by surface key: a mesh's own, an animated object's first mesh that has it, and the override
// record's layout.
#include <gtest/gtest.h>

#include "core/xcrc32.h"
#include "model/xspr3_material.h"
#include "spr3_fixture.h"

namespace {

const uint32_t kCrateKey = GLcrc32("crate");
const uint32_t kMetalKey = GLcrc32("metal");

class Spr3Material : public spr3test::Spr3Test {};

TEST_F(Spr3Material, MeshMaterialByKeyIsCopiedWhole) {
  served().obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  TXobj3Material m{};
  ASSERT_TRUE(GLspr3GetMaterialValues(tools::kSampleCrateId, kCrateKey, m));
  EXPECT_EQ(m.key, kCrateKey);
  const CXobj3View view = GLspr3GetObj3(tools::kSampleCrateId);
  const TXobj3Material stored = view.material(0);
  EXPECT_EQ(std::memcmp(&m, &stored, sizeof m), 0);
  TXobj3Material untouched{};
  untouched.key = 7;
  EXPECT_FALSE(GLspr3GetMaterialValues(tools::kSampleCrateId, kMetalKey, untouched));
  EXPECT_EQ(untouched.key, 7u);
}

TEST_F(Spr3Material, AnimatedObjectsLookThroughTheirMeshes) {
  served().obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  served().spr3(tools::kSampleFigureId, tools::spr3SampleFigure().build());
  TXobj3Material m{};
  EXPECT_TRUE(GLspr3GetMaterialValuesSpr(tools::kSampleFigureId, kCrateKey, m));
  EXPECT_EQ(m.key, kCrateKey);
  EXPECT_FALSE(GLspr3GetMaterialValuesSpr(tools::kSampleFigureId, kMetalKey, m));
  // A mesh id goes to the mesh itself.
  EXPECT_TRUE(GLspr3GetMaterialValuesSpr(tools::kSampleCrateId, kCrateKey, m));
  // The entry is unlocked again afterwards.
  for (const TXmemNodeInfo& n : GLmemNodes()) {
    if (n.used && n.id == tools::kSampleFigureId && n.sub == 0) {
      EXPECT_EQ(n.hardLock, 0);
    }
  }
}

}  // namespace
