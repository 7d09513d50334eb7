// CD natives on the scripted drive: each against the module's own answer, nothing reaching the drive without
// one, a drive found later by cdinit, and track numbers off the disc refused with a log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../input/input_support.h"
#include "natives/xsl_natives.h"
#include "platform/cdaudio_scripted.h"
#include "platform/clock.h"
#include "sound/xcd.h"

namespace {

using Track = platform::ScriptedCdAudio::Track;
using inputtest::LogCatcher;

// Track 1 is the data track, then music tracks of 3, 2 and 4 seconds.
const std::vector<Track> kDisc = {{false, 0}, {true, 3000}, {true, 2000}, {true, 4000}};

// The CD module keeps its state between tests, so it is shut down on both sides of each one. SetUp
// runs after the members are built and TearDown before they are destroyed, so both shutdowns
// happen with the scripted clock and drive in place.
class CdNatives : public ::testing::Test {
 protected:
  void SetUp() override { GLcdShutdown(); }
  void TearDown() override { GLcdShutdown(); }

  // Counts the recorded drive calls that begin with `prefix`; a match further along the text
  // doesn't count.
  size_t count(const platform::ScriptedCdAudio& d, const std::string& prefix) {
    const auto calls = d.calls();
    return size_t(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }

  // Each backend is declared before the scope that installs it, so on destruction the scope ends
  // first and the seam isn't left pointing at a dead object.
  platform::ManualClock clock{5000};
  platform::ScopedBackend<platform::Clock> scopedClock{platform::clockSeam(), clock};
  platform::ScriptedCdAudio drive{kDisc};
  platform::ScopedBackend<platform::CdAudio> scopedDrive{platform::cdAudioSeam(), drive};
};

TEST_F(CdNatives, QueriesGiveTheModulesAnswers) {
  ASSERT_EQ(fA_cdinit(), 1);
  EXPECT_EQ(fA_cdtracks(), 4);
  // The sum of the music tracks, 3000 + 2000 + 4000; the data track adds 0.
  EXPECT_EQ(fA_cdlength(), 9000);
  const struct { int track, length, audio; } tracks[] = {{1, 0, 0}, {2, 3000, 1}, {3, 2000, 1}, {4, 4000, 1}};
  for (const auto& t : tracks) {
    EXPECT_EQ(fB_cdtracklength(t.track), t.length) << "track " << t.track;
    EXPECT_EQ(fB_cdtracklength(t.track), GLcdLength(t.track)) << "track " << t.track;
    EXPECT_EQ(fB_cdaudiotrack(t.track), t.audio) << "track " << t.track;
  }
}

TEST_F(CdNatives, PlayPauseResumeStopAndTheDoor) {
  fB_cdplay(3);
  EXPECT_TRUE(GLcdState().playing);
  EXPECT_EQ(GLcdState().track, 3);
  EXPECT_EQ(fA_cdchanged(), 0);
  // Track 3 lasts 2000 ms. The clock stands still during the pause, so 500 here and 1600 after the
  // resume make 2100, just past its end.
  clock.advance(500);
  fA_cdpause();
  EXPECT_TRUE(GLcdState().paused);
  fA_cdresume();
  EXPECT_TRUE(GLcdState().playing);
  EXPECT_FALSE(GLcdState().paused);
  clock.advance(1600);  // the rest of track 3 runs out
  EXPECT_EQ(fA_cdchanged(), 1);
  fB_cdplay(2);
  fA_cdstop();
  EXPECT_FALSE(GLcdState().playing);
  EXPECT_EQ(fA_cdchanged(), 0) << "stopped on purpose: nothing to do";
  fA_cdopen();
  EXPECT_EQ(count(drive, "door open"), 1u);
  EXPECT_EQ(fA_cdtracks(), 0) << "no disc while the door is open";
  fA_cdclose();
  EXPECT_EQ(count(drive, "door close"), 1u);
  EXPECT_EQ(fA_cdtracks(), 4);
}

TEST_F(CdNatives, WithoutADriveNothingReachesItAndAllGiveZero) {
  // Replaces the fixture's drive for this test with one that can't be opened.
  platform::ScriptedCdAudio none({}, false);
  platform::ScopedBackend<platform::CdAudio> noDrive(platform::cdAudioSeam(), none);
  EXPECT_EQ(fA_cdinit(), 0);
  // Taken as the baseline: if a later native reached the drive, the count at the end would be
  // higher.
  const size_t opens = none.calls().size();  // the first call and the new try
  EXPECT_EQ(opens, 2u);
  const std::function<int()> natives[] = {
      fA_cdchanged,
      fA_cdtracks,
      fA_cdlength,
      [] { return fB_cdtracklength(2); },
      [] { return fB_cdaudiotrack(2); },
      [] { return fB_cdplay(2), 0; },
      [] { return fA_cdstop(), 0; },
      [] { return fA_cdopen(), 0; },
      [] { return fA_cdclose(), 0; },
      [] { return fA_cdpause(), 0; },
      [] { return fA_cdresume(), 0; },
  };
  for (size_t i = 0; i < std::size(natives); ++i) EXPECT_EQ(natives[i](), 0) << "native " << i;
  EXPECT_EQ(none.calls().size(), opens) << "only cdinit tries the drive again";
  EXPECT_FALSE(GLcdState().playing);
}

TEST_F(CdNatives, CdinitFindsADriveThatComesLater) {
  {
    platform::ScriptedCdAudio none({}, false);
    platform::ScopedBackend<platform::CdAudio> noDrive(platform::cdAudioSeam(), none);
    // This first query makes the module look for a drive and remember that there is none. The
    // fixture's working drive is back after the block, yet queries keep giving 0 until cdinit
    // tries again.
    EXPECT_EQ(fA_cdtracks(), 0);
  }
  EXPECT_EQ(fA_cdtracks(), 0) << "the first call's verdict holds";
  EXPECT_EQ(fA_cdinit(), 1);
  EXPECT_TRUE(drive.isOpen());
  EXPECT_EQ(fA_cdtracks(), 4);
}

TEST_F(CdNatives, TrackNumbersOffTheDiscAreRefusedAndLogged) {
  ASSERT_EQ(fA_cdinit(), 1);
  // The disc has tracks 1 to 4, so these lie just below, just above and far outside the range.
  for (const int track : {0, -1, 5, 255, 0x7FFFFFFF}) {
    // A fresh catcher for each number, so the three lines expected are one from each of the three
    // refused natives.
    LogCatcher log;
    drive.clearCalls();
    EXPECT_EQ(fB_cdtracklength(track), 0) << track;
    EXPECT_EQ(fB_cdaudiotrack(track), 0) << track;
    fB_cdplay(track);
    EXPECT_EQ(count(drive, "play"), 0u) << track;
    EXPECT_FALSE(GLcdState().playing) << track;
    EXPECT_EQ(log.lines().size(), 3u) << track;
    EXPECT_TRUE(log.contains("cdplay: track " + std::to_string(track))) << track;
  }
  // With no tracks the range becomes 1..0, which is empty, so even track 1 is refused.
  drive.setTracks({});  // no disc: no track is valid
  LogCatcher log;
  fB_cdplay(1);
  EXPECT_FALSE(GLcdState().playing);
  EXPECT_TRUE(log.contains("cdplay: track 1 not on the disc (1..0)"));
}

}  // namespace
