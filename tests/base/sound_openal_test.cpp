// Sound module on the real OpenAL Soft backend, run headless through its null output driver.
#include <cstdlib>

#include "platform/audio_openal.h"
#include "sound_fixture.h"

namespace {

// Plays a 2D sound, a 3D sound and a two-entry queue through one OpenAL session, using the same
// generated tone for every id. The driver variable is set before the backend is created, and the
// test is skipped if initialisation fails. After two steps the queue's first id must be current
// with its follower scheduled.
TEST(SoundOnOpenAl, PlaysTwoDimensionalThreeDimensionalAndQueuedSamplesHeadless) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  platform::OpenAlAudio openal;
  platform::ScopedBackend<platform::Audio> scoped(platform::audioSeam(), openal);
  soundtest::LogCapture log;
  // 2205 samples at 22050 Hz last 100 ms; the odd count also covers the pad code.
  const std::vector<uint8_t> tone = soundtest::adpcmSample(22050, 2205);
  GLsoundThreadEnable(true);
  GLsoundSetSampleSource([&tone](unsigned) -> std::span<const uint8_t> { return tone; });
  if (!GLsoundInit(nullptr, nullptr)) GTEST_SKIP() << "OpenAL Soft null driver not available";
  EXPECT_TRUE(log.contains("SW fl:"));
  GLsoundListener({}, {}, {0, 0, 1}, {0, -1, 0});
  GLsoundPlay(1, -300, 5000, 0, true);
  GLsoundPlay(2, {3, 0, 0}, {}, 1, 50, 0, 0, true);
  EXPECT_TRUE(GLsoundIsPlaying(1));
  int h = -1;
  GLsoundAlloc(&h, false, false, true);
  ASSERT_EQ(h, 0);
  GLsoundQueue(h, 3, 1);
  GLsoundQueue(h, 4, 0);
  GLsoundStep();
  GLsoundStep();
  EXPECT_EQ(GLsoundChannelInfo(h).ids[0], 3u);
  EXPECT_TRUE(GLsoundChannelInfo(h).scheduled);
  GLsoundRelease(h);
  EXPECT_EQ(h, -1);
  GLsoundExit();
  EXPECT_FALSE(GLsoundAvailable());
  GLsoundSetSampleSource(nullptr);
}

}  // namespace
