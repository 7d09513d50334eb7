// Model materials by surface key: a mesh's own, an animated object's first mesh that has it, and the override
// record's layout.
#include <gtest/gtest.h>

#include "core/xcrc32.h"
#include "model/xspr3_material.h"
#include "spr3_fixture.h"
#include "support/crash_hook.h"

namespace {

// Looks up model materials by surface key and installs override tables. The lookup tests serve a
// crate and a figure that uses it, and compare what is copied out with what the mesh stores. The
// override tests run without the fixture and act on one global table, so each of them ends by
// removing it.
const uint32_t kMaterialCrateKey = GLcrc32("crate");
const uint32_t kMaterialMetalKey = GLcrc32("metal");

class Spr3Material : public spr3test::Spr3Test {};

TEST_F(Spr3Material, MeshMaterialByKeyIsCopiedWhole) {
  served().obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  TXobj3Material m{};
  ASSERT_TRUE(GLspr3GetMaterialValues(tools::kSampleCrateId, kMaterialCrateKey, m));
  EXPECT_EQ(m.key, kMaterialCrateKey);
  const CXobj3View view = GLspr3GetObj3(tools::kSampleCrateId);
  const TXobj3Material stored = view.material(0);
  // The comparison covers the whole record, so a field left out of the copy would show even though
  // the key matches.
  EXPECT_EQ(std::memcmp(&m, &stored, sizeof m), 0);
  TXobj3Material untouched{};
  // A key that is not found must leave the caller's record alone, which the marker value 7 makes
  // visible.
  untouched.key = 7;
  EXPECT_FALSE(GLspr3GetMaterialValues(tools::kSampleCrateId, kMaterialMetalKey, untouched));
  EXPECT_EQ(untouched.key, 7u);
}

TEST_F(Spr3Material, AnimatedObjectsLookThroughTheirMeshes) {
  served().obj3(tools::kSampleCrateId, tools::spr3SampleCrate().build());
  // The figure holds no materials of its own, so the crate it refers to has to be served as well
  // for the lookup to succeed.
  served().spr3(tools::kSampleFigureId, tools::spr3SampleFigure().build());
  TXobj3Material m{};
  EXPECT_TRUE(GLspr3GetMaterialValuesSpr(tools::kSampleFigureId, kMaterialCrateKey, m));
  EXPECT_EQ(m.key, kMaterialCrateKey);
  EXPECT_FALSE(GLspr3GetMaterialValuesSpr(tools::kSampleFigureId, kMaterialMetalKey, m));
  // A mesh id goes to the mesh itself.
  EXPECT_TRUE(GLspr3GetMaterialValuesSpr(tools::kSampleCrateId, kMaterialCrateKey, m));
  // The entry is unlocked again afterwards.
  for (const TXmemNodeInfo& n : GLmemNodes()) {
    if (n.used && n.id == tools::kSampleFigureId && n.sub == 0) {
      EXPECT_EQ(n.hardLock, 0);
    }
  }
}

}  // namespace

namespace {

// The key 0x1234 comes back in the expected messages as "?/1234".
TXobj3MaterialExt override(uint32_t texture, uint32_t texType) {
  TXobj3MaterialExt m{};
  m.material.key = 0x1234;
  m.material.texture = texture;
  m.material.texType = texType;
  return m;
}

TEST(Spr3MaterialOverride, TextureAndTextureTypeMustAgree) {
  // There is no fixture here, so the hook is set up in the test itself. It makes a fatal error
  // throw, which is what crashOf catches.
  testsupport::ThrowingCrashHook hook;
  // The low four bits of texType hold the type as a signed number: 0x30 counts as type 0 and 0xF
  // as -1. A texture needs a type above 0, and type 0 needs no texture.
  struct {
    const char* name;
    TXobj3MaterialExt m;
    const char* crash;
  } const cases[] = {
      {"textured, type 1", override(0x00500001, 1), ""},
      {"untextured, type 0", override(0, 0x30), ""},
      {"textured, type 0", override(0x00500001, 0), "set surf w/o tex to tex 00500001 (surf name ?/1234)"},
      {"textured, type -1", override(0x00500001, 0xF), "set surf w/o tex to tex 00500001 (surf name ?/1234)"},
      {"untextured, type 1", override(0, 1), "set surf w/ tex to no-tex (surf name ?/1234)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry under test is the second one, after a valid first, so the check has to go through
    // the whole table.
    TXobj3MaterialExt table[2] = {override(0x00500002, 1), c.m};
    EXPECT_EQ(spr3test::crashOf([&] { GLspr3SetMaterial(2, table); }), c.crash);
  }
  GLspr3SetMaterial(0, nullptr);
}

TEST(Spr3MaterialOverride, InstalledUntilRemoved) {
  TXobj3MaterialExt table[1] = {override(0x00500001, 1)};
  GLspr3SetMaterial(1, table);
  EXPECT_EQ(GLspr3MaterialOverrideCount(), 1);
  ASSERT_NE(GLspr3MaterialOverrides(), nullptr);
  EXPECT_EQ(GLspr3MaterialOverrides()[0].material.texture, 0x00500001u);
  // A count of 0 removes the table even when a pointer is passed along with it.
  GLspr3SetMaterial(0, table);
  EXPECT_EQ(GLspr3MaterialOverrideCount(), 0);
  EXPECT_EQ(GLspr3MaterialOverrides(), nullptr);
}

}  // namespace
