// The content build: the loading screen's heart monitor (three animated models and two tones) lies in the
// bundled containers in the form the loading screen plays it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/xbit.h"
#include "model/xspr3_format.h"
#include "quelm_paths.h"
#include "tools/lib/bit/engine_session.h"

namespace {

std::string hexOf(uint32_t id) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", id);
  return text;
}

class ContentLoadingScreen : public testing::Test {
 protected:
  void SetUp() override {
    GLspr3Init();
    const std::filesystem::path bit = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
    for (const char* name : {"game.bit", "models.bit"}) {
      const std::string path = (bit / name).string();
      ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built with the game program)";
      GLbitFilePath(path.c_str());
    }
  }
  tools::EngineSession session_;
  tools::ThrowOnFatal fatal_;
};

// The loading screen plays each model from 0 to a third of a second, one frame after another, and swaps the
// model by phase (beating, nearly loaded, flat).
TEST_F(ContentLoadingScreen, MonitorModelsAreAnimatedOverAThirdOfASecondWithTheirMeshes) {
  for (const uint32_t id : {0xA000FD80u, 0xA000FD81u, 0xA000FD82u}) {
    const CXspr3View model = GLspr3GetSpr3(id);
    ASSERT_TRUE(model.valid()) << hexOf(id);
    EXPECT_GE(model.frameCount(), 3u) << hexOf(id);
    EXPECT_NEAR(model.duration(), 1.0f / 3.0f, 0.001f) << hexOf(id);
    EXPECT_GT(model.frameTime(model.frameCount() - 1), model.frameTime(0)) << hexOf(id);
    ASSERT_GE(model.meshCount(), 1u);
    for (uint32_t slot = 0; slot < model.meshCount(); ++slot)
      EXPECT_TRUE(GLspr3GetObj3(model.meshId(slot)).valid()) << hexOf(id) << " mesh slot " << slot;
  }
}

// 0x20001053: the beat, played once a beat; 0x20001054: the flat line, repeated: both short tones.
TEST_F(ContentLoadingScreen, MonitorTonesAreShortSamples) {
  for (const uint32_t id : {0x20001053u, 0x20001054u}) {
    unsigned kind = 0, cls = 0;
    ASSERT_TRUE(GLbitGetType(id, 0, &kind, &cls)) << hexOf(id);
    EXPECT_EQ(kind, unsigned(kBitKindSample)) << hexOf(id);
    EXPECT_EQ(cls, unsigned(kBitClassSample)) << hexOf(id);
    const auto* entry = static_cast<const uint8_t*>(GLbitGet(id, 0, kBitKindSample, kBitClassSample));
    ASSERT_NE(entry, nullptr) << hexOf(id);
    // The payload after the entry header: u16 rate, u8 format, u32 sample count.
    const uint8_t* payload = entry + entry[0];
    uint16_t rate = 0;
    uint32_t count = 0;
    std::memcpy(&rate, payload, 2);
    std::memcpy(&count, payload + 3, 4);
    ASSERT_GT(rate, 0u) << hexOf(id);
    const double seconds = double(count) / rate;
    EXPECT_GT(seconds, 0.05) << hexOf(id);
    EXPECT_LT(seconds, 1.0) << hexOf(id);
  }
}

}  // namespace
