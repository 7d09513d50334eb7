// Volume mixer: finding the lines, percent from and to control values of any range, and the game's gain stages.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/mixer.h"
#include "sound/xmixer.h"

namespace {

using platform::MixerControl;
using platform::MixerLine;
using platform::MixerLineKind;
using platform::MixerUnits;
using platform::ScriptedMixer;

// Control limits and values travel as uint32_t whatever their units, so a signed bound is written
// as its bit pattern: -100 becomes 0xFFFFFF9C, and the units field tells how to read it back.
constexpr uint32_t s32(int32_t v) { return uint32_t(v); }

// A speakers destination (id 10) with wave-out (11) and compact-disc (12) sources; controls 100, 101, 102.
ScriptedMixer standardMixer(MixerControl range, uint32_t value) {
  ScriptedMixer m;
  m.destinationLines = {{{10, MixerLineKind::speakers, true},
                         {{11, MixerLineKind::waveOut, true}, {12, MixerLineKind::compactDisc, true}}}};
  for (int i = 0; i < 3; ++i) {
    MixerControl c = range;
    c.id = 100 + i;
    m.controls.emplace_back(10 + i, c);
    m.values.emplace_back(100 + i, value);
  }
  return m;
}

class MixerTest : public ::testing::Test {
 protected:
  void TearDown() override { GLmixerShutdown(); }
};

// Both directions count from the minimum and drop the fraction. 32768 of 65535 is 50.0008 percent
// and reads 50; setting 50 gives 32767.5 and writes 32767. In -10000..-5000, the value -6000 lies
// 4000 of 5000 above the minimum, so it reads 80. A range of no width reads 0 and writes its
// minimum. The whole-word cases need arithmetic wider than 32 bits, as 0x80000000 times 100 does
// not fit.
TEST_F(MixerTest, PercentOfTheControlRange) {
  struct Case {
    const char* what;
    MixerControl range;
    uint32_t value;
    unsigned get;
    unsigned setPercent;
    uint32_t written;
  } cases[] = {
      {"0..65535 at 32768", {0, 0, 65535, MixerUnits::unsignedValue}, 32768, 50, 50, 32767},
      {"0..65535 full", {0, 0, 65535, MixerUnits::unsignedValue}, 65535, 100, 100, 65535},
      {"0..65535 off", {0, 0, 65535, MixerUnits::unsignedValue}, 0, 0, 0, 0},
      {"percent past 100 is held", {0, 0, 65535, MixerUnits::unsignedValue}, 1000, 1, 250, 65535},
      {"unsigned 1000..2000", {0, 1000, 2000, MixerUnits::unsignedValue}, 1250, 25, 75, 1750},
      {"whole unsigned word", {0, 0, 0xFFFFFFFF, MixerUnits::unsignedValue}, 0x80000000, 50, 50, 0x7FFFFFFF},
      {"signed -100..100", {0, s32(-100), 100, MixerUnits::signedValue}, s32(0), 50, 25, s32(-50)},
      {"signed below zero", {0, s32(-10000), s32(-5000), MixerUnits::signedValue}, s32(-6000), 80, 10, s32(-9500)},
      {"whole signed word",
       {0, s32(INT32_MIN), INT32_MAX, MixerUnits::signedValue},
       s32(INT32_MAX),
       100,
       0,
       s32(INT32_MIN)},
      {"maximum equal to minimum", {0, 5, 5, MixerUnits::unsignedValue}, 5, 0, 60, 5},
      {"signed maximum equal to minimum", {0, s32(-3), s32(-3), MixerUnits::signedValue}, s32(-3), 0, 60, s32(-3)},
      {"units that are no level", {0, 0, 100, MixerUnits::other}, 50, 0, 40, 40},
  };
  for (const Case& c : cases) {
    ScriptedMixer m = standardMixer(c.range, c.value);
    platform::ScopedBackend<platform::Mixer> scoped(platform::mixerSeam(), m);
    GLmixerInit();
    // Nothing has been set since GLmixerInit, so the current and the default percent must agree
    // here; the set has to come after this loop.
    for (int line = 0; line < kMixerLines; ++line) {
      EXPECT_EQ(GLmixerGet(line), c.get) << c.what << " line " << line;
      EXPECT_EQ(GLmixerGetDefault(line), c.get) << c.what;
    }
    GLmixerSet(2, c.setPercent);
    ASSERT_EQ(m.sets.size(), 1u) << c.what;
    EXPECT_EQ(m.sets[0], std::pair(102, c.written)) << c.what;
  }
}

TEST_F(MixerTest, MissingMixerLinesAndControlsGiveZeroAndIgnoreSets) {
  ScriptedMixer none;
  none.devices = 0;
  ScriptedMixer noDestination = standardMixer({0, 0, 100, MixerUnits::unsignedValue}, 40);
  // The sources stay in place under this line, but without a usable destination above them they
  // are not found either.
  noDestination.destinationLines[0].line.kind = MixerLineKind::other;
  ScriptedMixer noCdControl = standardMixer({0, 0, 100, MixerUnits::unsignedValue}, 40);
  noCdControl.controls.pop_back();
  ScriptedMixer noWaveLine = standardMixer({0, 0, 100, MixerUnits::unsignedValue}, 40);
  // The first source is wave-out, so index 1 goes missing while index 2 still reads the compact
  // disc: sources are matched by kind, not by position.
  noWaveLine.destinationLines[0].sources.erase(noWaveLine.destinationLines[0].sources.begin());
  struct Case {
    const char* what;
    ScriptedMixer* mixer;
    unsigned expected[3];
  } cases[] = {{"no mixer", &none, {0, 0, 0}},
               {"no speakers, headphones or monitor", &noDestination, {0, 0, 0}},
               {"compact disc without control", &noCdControl, {40, 40, 0}},
               {"no wave-out line", &noWaveLine, {40, 0, 40}}};
  for (const Case& c : cases) {
    platform::ScopedBackend<platform::Mixer> scoped(platform::mixerSeam(), *c.mixer);
    GLmixerInit();
    for (int line = 0; line < kMixerLines; ++line) {
      EXPECT_EQ(GLmixerGet(line), c.expected[line]) << c.what << " line " << line;
      c.mixer->sets.clear();
      GLmixerSet(line, 70);
      // Lines that were found read 40, so a nonzero expectation also marks the lines where exactly
      // one write must arrive. Clearing the list before each set keeps the counts apart.
      EXPECT_EQ(c.mixer->sets.size(), c.expected[line] ? 1u : 0u) << c.what << " line " << line;
    }
  }
  EXPECT_EQ(GLmixerGet(-1), 0u);
  EXPECT_EQ(GLmixerGet(3), 0u);
  EXPECT_EQ(GLmixerGetDefault(7), 0u);
}

TEST_F(MixerTest, DestinationIsSpeakersElseHeadphonesElseMonitorActiveOnly) {
  struct Case {
    const char* what;
    std::vector<MixerLine> destinations;
    int chosen;
  } cases[] = {
      {"speakers first",
       {{1, MixerLineKind::monitor}, {2, MixerLineKind::headphones}, {3, MixerLineKind::speakers}},
       3},
      {"headphones without speakers", {{1, MixerLineKind::monitor}, {2, MixerLineKind::headphones}}, 2},
      {"an inactive speakers line is passed over",
       {{1, MixerLineKind::speakers, false}, {2, MixerLineKind::monitor}},
       2},
      {"the last of a kind", {{1, MixerLineKind::speakers}, {2, MixerLineKind::speakers}}, 2},
  };
  for (const Case& c : cases) {
    ScriptedMixer m;
    for (const MixerLine& d : c.destinations) {
      m.destinationLines.push_back({d, {}});
      // Each control holds ten times its line's id on a 0..100 scale, so the percent that is read
      // names the chosen destination: 30 means id 3.
      m.controls.emplace_back(d.id, MixerControl{d.id, 0, 100, MixerUnits::unsignedValue});
      m.values.emplace_back(d.id, uint32_t(d.id * 10));
    }
    platform::ScopedBackend<platform::Mixer> scoped(platform::mixerSeam(), m);
    GLmixerInit();
    EXPECT_EQ(GLmixerGet(0), unsigned(c.chosen * 10)) << c.what;
  }
}

TEST_F(MixerTest, TheGameMixerSetsTheAudioGainStagesLinearly) {
  platform::ManualClock clock{0};
  platform::ScopedBackend<platform::Clock> scopedClock(platform::clockSeam(), clock);
  platform::NullAudio audio;
  platform::ScopedBackend<platform::Audio> scopedAudio(platform::audioSeam(), audio);
  platform::GainStageMixer gains;
  platform::ScopedBackend<platform::Mixer> scoped(platform::mixerSeam(), gains);
  GLmixerInit();
  for (int line = 0; line < kMixerLines; ++line) EXPECT_EQ(GLmixerGetDefault(line), 100u);
  GLmixerSet(2, 50);
  // 50 percent is written as 32767 of 65535, a gain of 0.49999, hence the tolerance. Index 2
  // drives the stream alone; the master and voices gains stay at 1 until indexes 0 and 1 are set.
  EXPECT_NEAR(audio.stream().gain, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(audio.masterGain(), 1.0f);
  EXPECT_FLOAT_EQ(audio.voicesGain(), 1.0f);
  GLmixerSet(0, 25);
  EXPECT_NEAR(audio.masterGain(), 0.25f, 1e-4);
  GLmixerSet(1, 0);
  EXPECT_EQ(audio.voicesGain(), 0.0f);
  EXPECT_EQ(GLmixerGet(0), 24u);  // 16383 of 65535 reads back just under a quarter
  EXPECT_EQ(GLmixerGet(1), 0u);
  // 32767 of 65535 is 49.999 percent and the fraction is dropped, so a percent that was set can
  // read back one lower.
  EXPECT_EQ(GLmixerGet(2), 49u);
  // The stream keeps its gain across tracks.
  ASSERT_TRUE(audio.open());
  ASSERT_TRUE(audio.streamOpen({22050, 16, 2}));
  EXPECT_NEAR(audio.stream().gain, 0.5f, 1e-4);
}

}  // namespace
