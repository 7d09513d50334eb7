// Sound module on the real OpenAL Soft backend, run headless through its null output driver, with its samples
// read from a container file.
#include <cstdlib>

#include "core/xmem.h"
#include "data/xbit.h"
#include "platform/audio_openal.h"
#include "sound_fixture.h"
#include "support/devices.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/sound/sample_sources.h"

namespace {

// Runs the module from container file to device without the shared fixture, so the test itself
// installs the backend, starts the memory cache and undoes both the cache and the container module
// at the end. The driver variable is set before the OpenAL object exists, so that OpenAL finds it
// when it opens a device. Four short tones then serve a 2D play, a 3D play and a two-entry queue,
// with the repeat thread running.
TEST(SoundOnOpenAl, PlaysTwoDimensionalThreeDimensionalAndQueuedSamplesHeadless) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  platform::OpenAlAudio openal;
  platform::ScopedBackend<platform::Audio> scoped(platform::audioSeam(), openal);
  soundtest::LogCapture log;
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd(dir.path());
  std::vector<tools::BitEntry> entries;
  for (uint32_t id = 1; id <= 4; ++id)
    entries.push_back(
        {id,
         1,
         tools::buildSample({.rate = 22050, .pcm8 = {}, .pcm16 = tools::toneSamples(22050, 440, 100), .method = 2}),
         {}});
  ASSERT_TRUE(tools::writeFile(dir.file("sounds.bit"), tools::writeReleaseBit(entries)));
  GLmemInit(8 << 20);
  GLbitFilePath("sounds.bit");
  GLsoundThreadEnable(true);
  // A failed start must still shut down the container module and the cache before the test leaves,
  // whether it fails or is skipped.
  if (!GLsoundInit(nullptr, nullptr)) {
    GLbitExit();
    GLmemExit();
    if (testsupport::audioRequired()) FAIL() << "OpenAL Soft null driver not available (QUELM_REQUIRE_AUDIO is set)";
    GTEST_SKIP() << "OpenAL Soft null driver not available";
  }
  EXPECT_TRUE(log.contains("SW fl:"));
  GLsoundListener({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, -1, 0});
  GLsoundPlay(1, -300, 5000, 0, true);
  GLsoundPlay(2, {3, 0, 0}, {0, 0, 0}, 1, 50, 0, 0, true);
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
  // The release gets the handle by value, yet h becomes -1, because GLsoundAlloc was given its
  // address.
  GLsoundRelease(h);
  EXPECT_EQ(h, -1);
  GLsoundExit();
  EXPECT_FALSE(GLsoundAvailable());
  for (const std::string& line : log.lines())  // only the start-up sample is missing
    EXPECT_TRUE(line.find("not found") == std::string::npos || line.find("fffffffe") != std::string::npos) << line;
  GLbitExit();
  GLmemExit();
}

}  // namespace
