// Mixer natives on the scripted mixer: the three lines in percent as the module gives them, percent held to
// 0..100 on the way in, and line numbers outside 0..2 refused with a log line.
#include <gtest/gtest.h>

#include "../input/input_support.h"
#include "natives/xsl_natives.h"
#include "platform/mixer.h"
#include "sound/xmixer.h"

namespace {

using inputtest::LogCatcher;
using platform::MixerControl;
using platform::MixerLineKind;
using platform::MixerUnits;
using platform::ScriptedMixer;

// A speakers destination (id 10) with wave-out (11) and compact-disc (12) sources; controls 100..102 over
// 0..1000 at 200, 500 and 900.
class MixerNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer.destinationLines = {{{10, MixerLineKind::speakers, true},
                               {{11, MixerLineKind::waveOut, true}, {12, MixerLineKind::compactDisc, true}}}};
    const uint32_t values[] = {200, 500, 900};
    for (int i = 0; i < 3; ++i) {
      mixer.controls.emplace_back(10 + i, MixerControl{100 + i, 0, 1000, MixerUnits::unsignedValue});
      mixer.values.emplace_back(100 + i, values[i]);
    }
    // The defaults are read here, so the scripted lines, controls and values must be in place
    // before this call.
    GLmixerInit();
  }
  void TearDown() override { GLmixerShutdown(); }

  ScriptedMixer mixer;
  // Declared after the mixer, so it is destroyed first and the backend never outlasts the object
  // it points to. TearDown runs earlier still, with the backend in place.
  platform::ScopedBackend<platform::Mixer> scoped{platform::mixerSeam(), mixer};
};

TEST_F(MixerNatives, LinesInPercentAndTheDefaultsReadAtStart) {
  const int expected[] = {20, 50, 90};
  for (int line = 0; line < kMixerLines; ++line) {
    EXPECT_EQ(fB_mixerget(line), expected[line]) << line;
    EXPECT_EQ(fB_mixergetdefault(line), expected[line]) << line;
  }
  fC_mixerset(1, 30);
  ASSERT_EQ(mixer.sets.size(), 1u);
  EXPECT_EQ(mixer.sets[0], std::pair(101, 300u));
  EXPECT_EQ(fB_mixergetdefault(1), 50) << "the default stays what was read at start";
}

TEST_F(MixerNatives, PercentIsHeldToTheRange) {
  const struct {
    int percent;
    // The extreme values must be clamped before scaling: 2147483647 times 1000 would overflow an
    // int.
    uint32_t written;
  } cases[] = {{0, 0}, {100, 1000}, {-5, 0}, {-2147483647 - 1, 0}, {101, 1000}, {2147483647, 1000}};
  for (const auto& c : cases) {
    mixer.sets.clear();
    fC_mixerset(2, c.percent);
    ASSERT_EQ(mixer.sets.size(), 1u) << c.percent;
    EXPECT_EQ(mixer.sets[0], std::pair(102, c.written)) << c.percent;
  }
}

TEST_F(MixerNatives, LinesOutsideTheThreeAreRefusedAndLogged) {
  for (const int line : {-1, 3, 4096, -2147483647 - 1}) {
    LogCatcher log;
    mixer.sets.clear();
    EXPECT_EQ(fB_mixerget(line), 0) << line;
    EXPECT_EQ(fB_mixergetdefault(line), 0) << line;
    fC_mixerset(line, 50);
    EXPECT_TRUE(mixer.sets.empty()) << line;
    // One line from each of the three calls, the two reads and the refused write.
    EXPECT_EQ(log.lines().size(), 3u) << line;
    EXPECT_TRUE(log.contains("mixerset: mixer line " + std::to_string(line))) << line;
  }
}

}  // namespace
