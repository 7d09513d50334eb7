// The content build: every texture the sample level and the sample models name is in the built containers as a
// texture, so the demo draws no missing surfaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "data/xbit.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "quelm_paths.h"
#include "tools/lib/bit/engine_session.h"

namespace {

// Opens the built demo, level and model containers in one engine session, gathers the texture ids
// named by one level and by each entry of the mesh kind, then requests every gathered id as a
// texture. A map from texture id to a description of its user joins the two halves, so a failure
// says which material, flare or environment slot wanted the texture. The containers have to be
// open before the level load and the enumeration, which both look entries up in them.
constexpr unsigned kLevelId = 0x10;
constexpr unsigned kMeshKind = 9;

std::string textureHex(uint32_t id) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", id);
  return text;
}

TEST(ContentTextures, EveryTextureTheLevelAndTheModelsNameLoadsAsATexture) {
  const std::filesystem::path bit = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
  tools::EngineSession session;
  tools::ThrowOnFatal fatal;
  GLspr3Init();
  GLlev1Init();
  for (const char* name : {"demo.bit", "levels.bit", "models.bit"}) {
    const std::string path = (bit / name).string();
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built with the game program)";
    GLbitFilePath(path.c_str());
  }

  // Texture id -> who names it.
  std::map<uint32_t, std::string> named;
  TXlev1Loaded level;
  GLlev1Load(kLevelId, kLevelId + 256, level);
  ASSERT_TRUE(level.level.valid());
  const auto materials = level.level.materials();
  // A texture id of zero means none is set. emplace keeps the first user, so a texture shared by
  // materials 0 and 3 is reported as level material 0.
  for (uint32_t i = 0; i < materials.size(); ++i)
    if (materials[i].texture) named.emplace(materials[i].texture, "level material " + std::to_string(i));
  const auto flares = level.level.flares();
  for (uint32_t i = 0; i < flares.size(); ++i)
    if (flares[i].texture) named.emplace(flares[i].texture, "level lens flare " + std::to_string(i));
  // The map holds copied ids and its own strings, so the level can go before the textures are
  // checked.
  GLlev1Unload(level);

  int meshes = 0;
  unsigned id = 0;
  for (int i = 0; GLbitEnum(i, id); ++i) {
    unsigned kind = 0, cls = 0;
    if (!GLbitGetType(id, 0, &kind, &cls) || kind != kMeshKind) continue;
    const CXobj3View mesh = GLspr3GetObj3(id);
    ASSERT_TRUE(mesh.valid()) << textureHex(id);
    ++meshes;
    for (uint32_t m = 0; m < mesh.header().materialCount; ++m) {
      const TXobj3Material mat = mesh.material(m);
      if (mat.texture) named.emplace(mat.texture, "mesh " + textureHex(id) + " material " + std::to_string(m));
      if (mat.envTexture) named.emplace(mat.envTexture, "mesh " + textureHex(id) + " environment " + std::to_string(m));
    }
  }
  EXPECT_GE(meshes, 5) << "the crate, the pickup and the walker's parts";
  ASSERT_FALSE(named.empty());

  // With this flag set, a texture that cannot be had comes back as null, so the loop reports each
  // one instead of ending at the first.
  GLbitNoError = true;
  for (const auto& [texture, who] : named)
    EXPECT_NE(GLbitGet(texture, 0, kBitKindTexture, kBitClassTexture), nullptr) << textureHex(texture) << " of " << who;
  GLbitNoError = false;
}

}  // namespace
