// The content build for network play: the three persons a network game shows and the character page previews, and
// the multiplayer pages' frames, list arrows and colour slider, each in the bundled containers as the kind the
// game draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "model/xspr3_format.h"
#include "quelm_paths.h"
#include "tools/lib/bit/engine_session.h"

namespace content_network {

std::string idText(uint32_t id) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", id);
  return text;
}

constexpr uint32_t kPlayerLegs = 0xA000F010, kPlayerUpper = 0xA000F011;

struct Person {
  const char* name;
  uint32_t body, upper;
};
constexpr Person kPersons[] = {
    {"QUELM", 0xA000CC01, 0xA000CC00}, {"QUELM GIRL", 0xA000CB81, 0xA000CB80}, {"HUNTER", 0xA000CB01, 0xA000CB00}};

std::set<uint32_t> materialKeys(const CXspr3View& figure) {
  std::set<uint32_t> keys;
  for (uint32_t slot = 0; slot < figure.meshCount(); ++slot) {
    const CXobj3View mesh = GLspr3GetObj3(figure.meshId(slot));
    if (!mesh.valid()) continue;
    for (uint32_t m = 0; m < mesh.header().materialCount; ++m) keys.insert(mesh.material(m).key);
  }
  return keys;
}

// Every sub-object of every mesh of the figure has a part that draws it (a part draws one shape).
void expectEveryShapeDrawn(const CXspr3View& figure) {
  uint32_t offsets[kSpr3MaxParts];
  const int parts = figure.partOffsets(0, offsets);
  for (uint32_t slot = 0; slot < figure.meshCount(); ++slot) {
    const CXobj3View mesh = GLspr3GetObj3(figure.meshId(slot));
    ASSERT_TRUE(mesh.valid()) << "mesh slot " << slot;
    for (uint32_t sub = 0; sub < mesh.header().subCount; ++sub) {
      bool drawn = false;
      for (int i = 0; i < parts; ++i) {
        const TXspr3FrameObj p = figure.part(offsets[i]);
        drawn = drawn || (!p.marker() && p.mesh == slot && p.sub == sub);
      }
      EXPECT_TRUE(drawn) << "mesh " << idText(figure.meshId(slot)) << " sub-object " << sub;
    }
  }
}

// Every sequence of `model` lies in `figure` at the same place on the timeline.
void expectSequencesOf(const CXspr3View& model, const CXspr3View& figure) {
  uint32_t modelCount = 0, modelOffset = 0, count = 0, offset = 0;
  ASSERT_TRUE(model.table(0, modelCount, modelOffset));
  ASSERT_TRUE(figure.table(0, count, offset));
  for (uint32_t i = 0; i < modelCount; ++i) {
    const TXspr3Sequence wanted = model.sequence(modelOffset, i);
    bool found = false;
    for (uint32_t j = 0; j < count; ++j) {
      const TXspr3Sequence s = figure.sequence(offset, j);
      if (s.key != wanted.key) continue;
      found = true;
      EXPECT_NEAR(s.start, wanted.start, 1e-4f) << idText(s.key);
      EXPECT_NEAR(s.end, wanted.end, 1e-4f) << idText(s.key);
    }
    EXPECT_TRUE(found) << "sequence " << idText(wanted.key);
  }
}

class ContentNetwork : public testing::Test {
 protected:
  void SetUp() override {
    GLspr3Init();
    const std::filesystem::path bit = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
    for (const char* name : {"models.bit", "menu.bit"}) {
      const std::string path = (bit / name).string();
      ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built with the game program)";
      GLbitFilePath(path.c_str());
    }
  }
  tools::EngineSession session_;
  tools::ThrowOnFatal fatal_;
};

// The game paints a network player's clothes by the materials "farbe1" .. "farbe3" and steps the body and upper
// body to the times it steps the player's own figure; the character page loops the body from 80 to 99.
TEST_F(ContentNetwork, EveryPersonIsAFigurePairWithTheColourMaterialsAndThePlayersSequences) {
  const CXspr3View legs = GLspr3GetSpr3(kPlayerLegs), upperModel = GLspr3GetSpr3(kPlayerUpper);
  ASSERT_TRUE(legs.valid());
  ASSERT_TRUE(upperModel.valid());
  for (const Person& p : kPersons) {
    SCOPED_TRACE(p.name);
    const CXspr3View body = GLspr3GetSpr3(p.body), upper = GLspr3GetSpr3(p.upper);
    ASSERT_TRUE(body.valid()) << idText(p.body);
    ASSERT_TRUE(upper.valid()) << idText(p.upper);
    const std::set<uint32_t> bodyKeys = materialKeys(body), upperKeys = materialKeys(upper);
    EXPECT_TRUE(bodyKeys.count(GLcrc32("farbe1"))) << "trousers";
    EXPECT_TRUE(bodyKeys.count(GLcrc32("farbe2"))) << "boots";
    EXPECT_TRUE(upperKeys.count(GLcrc32("farbe3"))) << "shirt";
    EXPECT_GE(body.duration() + 1e-4f, 99.0f) << "the preview's loop";
    expectSequencesOf(legs, body);
    expectSequencesOf(upperModel, upper);
    expectEveryShapeDrawn(body);
    expectEveryShapeDrawn(upper);
  }
}

TEST_F(ContentNetwork, TheMultiplayerPagesPiecesLoadAndDrawEveryShape) {
  const struct {
    const char* what;
    uint32_t id;
    bool figure;
  } pieces[] = {{"name frame", 0x00050DC0, true},  {"options frame", 0x00050DC1, true},
                {"list up", 0xA0002334, true},     {"list down", 0xA0002335, true},
                {"slider bar", 0xA0002332, false}, {"slider knob", 0xA0002333, false}};
  for (const auto& piece : pieces) {
    SCOPED_TRACE(piece.what);
    ASSERT_TRUE(GLbitGetType(piece.id, 0, nullptr, nullptr)) << idText(piece.id);
    if (!piece.figure) {
      EXPECT_TRUE(GLspr3GetObj3(piece.id).valid());
      continue;
    }
    const CXspr3View figure = GLspr3GetSpr3(piece.id);
    ASSERT_TRUE(figure.valid());
    expectEveryShapeDrawn(figure);
  }
}

}  // namespace content_network
