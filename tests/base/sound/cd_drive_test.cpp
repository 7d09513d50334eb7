// CD music module on the scripted drive: the play, pause and change rules, failures and the first-call guard.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/cdaudio_scripted.h"
#include "platform/clock.h"
#include "sound/xcd.h"

namespace {

using platform::CdTmsf;
using Track = platform::ScriptedCdAudio::Track;

// Track 1 is the data track, then three music tracks of 3, 2 and 4 seconds.
const std::vector<Track> kDriveDisc = {{false, 0}, {true, 3000}, {true, 2000}, {true, 4000}};

// Runs the CD music calls against a scripted drive holding a fixed four-track disc, and checks
// both the module's state and the commands the drive received. Clock and drive sit behind their
// platform seams as fixture members, so they are in place before SetUp and still there in
// TearDown. Time moves when a test advances the manual clock, which makes track ends exact to the
// millisecond. A typical test plays a track, advances the clock, then reads GLcdState, GLcdChanged
// or the drive's call log.
class CdDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the first-call guard, since GLcdInit would otherwise just report an earlier result
    // and not open this test's drive.
    GLcdShutdown();
    ASSERT_TRUE(GLcdInit());
    // Drops the open made by GLcdInit, so the counts in the tests start from zero.
    drive.clearCalls();
  }
  void TearDown() override { GLcdShutdown(); }

  size_t count(const std::string& prefix) {
    const auto calls = drive.calls();
    return size_t(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // Searches the log from its end for the newest play command; the result is empty if there was
  // none.
  std::string lastPlay() {
    const auto calls = drive.calls();
    const auto it =
        std::find_if(calls.rbegin(), calls.rend(), [](const std::string& c) { return c.rfind("play", 0) == 0; });
    return it == calls.rend() ? "" : *it;
  }

  platform::ManualClock clock{5000};
  platform::ScopedBackend<platform::Clock> scopedClock{platform::clockSeam(), clock};
  platform::ScriptedCdAudio drive{kDriveDisc};
  platform::ScopedBackend<platform::CdAudio> scopedDrive{platform::cdAudioSeam(), drive};
};

TEST_F(CdDriveTest, InitOpensOnceLaterCallsOnlyReport) {
  EXPECT_TRUE(GLcdInit());
  EXPECT_EQ(count("open"), 0u);
  GLcdShutdown();
  platform::ScriptedCdAudio none({}, false);
  platform::ScopedBackend<platform::CdAudio> noDrive(platform::cdAudioSeam(), none);
  EXPECT_FALSE(GLcdInit());
  EXPECT_FALSE(GLcdInit());
  EXPECT_EQ(none.calls().size(), 1u);  // the guard holds after a failure too
  // Reinit passes the guard and tries the drive again, hence the second recorded call.
  EXPECT_FALSE(GLcdReinit());
  EXPECT_EQ(none.calls().size(), 2u);
  // Without a drive every call is a quiet no-op.
  GLcdPlay(2);
  EXPECT_FALSE(GLcdState().playing);
  EXPECT_EQ(GLcdTracks(), 0);
  EXPECT_EQ(GLcdLength(), 0);
  EXPECT_TRUE(GLcdChanged());
}

TEST_F(CdDriveTest, PlaysOneTrackTheLastOneToTheEndOfTheDisc) {
  GLcdPlay(2);
  // Positions read track:minute:second:frame. An inner track is bounded by the start of the next
  // one; track 4 has no next one and runs to the end of the disc.
  EXPECT_EQ(lastPlay(), "play 2:00:00:00 -> 3:00:00:00");
  GLcdPlay(4);
  EXPECT_EQ(lastPlay(), "play 4:00:00:00 -> end");
  EXPECT_TRUE(GLcdState().playing);
  EXPECT_EQ(GLcdState().track, 4);
}

TEST_F(CdDriveTest, PlayingTheTrackAlreadyPlayingDoesNotRestartIt) {
  GLcdPlay(2);
  clock.advance(1200);
  GLcdPlay(2);
  EXPECT_EQ(count("play"), 1u);
  EXPECT_EQ(drive.position(), CdTmsf::at(2, 1200));
  // Another track does start.
  GLcdPlay(3);
  EXPECT_EQ(count("play"), 2u);
}

TEST_F(CdDriveTest, ChangedTurnsTrueWhenTheTrackEndsAndFalseAfterStop) {
  GLcdPlay(3);  // 2 s
  struct Step {
    uint32_t advanceMs;
    bool changed;
  } steps[] = {{0, false}, {1000, false}, {999, false}, {1, true}, {500, true}};
  // The steps add up to 0, 1000, 1999, 2000 and 2500 ms against a 2000 ms track, so the change
  // shows exactly at its end and stays until GLcdStop.
  for (const Step& s : steps) {
    clock.advance(s.advanceMs);
    EXPECT_EQ(GLcdChanged(), s.changed) << "after " << clock.milliseconds() - 5000 << " ms";
  }
  // The track stopped at the start of the next one, not beyond.
  EXPECT_EQ(drive.position(), CdTmsf::start(4));
  GLcdStop();
  EXPECT_FALSE(GLcdChanged());
  clock.advance(3000);
  EXPECT_FALSE(GLcdChanged());
}

TEST_F(CdDriveTest, PauseTwiceThenResumeResumesOnceFromTheFirstPause) {
  GLcdPlay(4);
  clock.advance(1500);
  GLcdPause();
  EXPECT_TRUE(GLcdState().paused);
  EXPECT_FALSE(GLcdState().playing);
  EXPECT_EQ(GLcdState().pausedPosition, CdTmsf::at(4, 1500).pack());
  EXPECT_FALSE(GLcdChanged());  // stopped while not playing: nothing to do
  clock.advance(700);
  GLcdPause();
  EXPECT_EQ(GLcdState().pausedPosition, CdTmsf::at(4, 1500).pack());
  GLcdResume();
  GLcdResume();
  // One play from GLcdPlay and one from the first resume; the second resume sends nothing.
  EXPECT_EQ(count("play"), 2u);
  EXPECT_EQ(lastPlay(), "play 4:00:01:37 -> end");  // 1.5 s = 1 s and 37.5 frames
  EXPECT_TRUE(GLcdState().playing);
  // The rest of the track, 2.5 s, plays out.
  clock.advance(2480);
  // Resuming at frame 37 of 75 means 1493 ms, not 1500, so about 2507 ms remain: 2480 falls short
  // and 2520 is past the end.
  EXPECT_FALSE(GLcdChanged());
  clock.advance(40);
  EXPECT_TRUE(GLcdChanged());
}

TEST_F(CdDriveTest, ResumeOfAnInnerTrackEndsAtTheNextTrack) {
  GLcdPlay(2);
  clock.advance(500);
  GLcdPause();
  GLcdResume();
  EXPECT_EQ(lastPlay(), "play 2:00:00:37 -> 3:00:00:00");
}

TEST_F(CdDriveTest, PauseWhoseDriveCannotTellThePositionChangesNothing) {
  GLcdPlay(2);
  // The position has to be known before the drive is stopped, or there would be nothing to resume
  // from; the pause is dropped and the music goes on.
  drive.setFailing("position", true);
  GLcdPause();
  EXPECT_TRUE(GLcdState().playing);
  EXPECT_FALSE(GLcdState().paused);
  EXPECT_EQ(count("stop"), 0u);
}

TEST_F(CdDriveTest, AFailedPlayLeavesPlayingClearSoNothingChangesEveryFrame) {
  struct Case {
    int track;
    const char* why;
  } cases[] = {{0, "track 0"}, {5, "past the last"}, {1, "the data track"}, {-3, "negative"}, {300, "past 255"}};
  for (const Case& c : cases) {
    GLcdStop();
    GLcdPlay(c.track);
    EXPECT_FALSE(GLcdState().playing) << c.why;
    EXPECT_FALSE(GLcdChanged()) << c.why;
  }
  drive.setFailing("play", true);
  GLcdPlay(2);
  EXPECT_FALSE(GLcdState().playing);
  EXPECT_FALSE(GLcdChanged());
}

TEST_F(CdDriveTest, ChangedIsTrueForDriveErrorsOpenDoorAndNoDisc) {
  GLcdPlay(2);
  EXPECT_FALSE(GLcdChanged());
  drive.setFailing("mode", true);
  EXPECT_TRUE(GLcdChanged());
  drive.setFailing("mode", false);
  GLcdOpen(true);
  // Opening the door clears playing, yet the next check is true: an absent disc counts as a change
  // even when nothing plays.
  EXPECT_FALSE(GLcdState().playing);
  EXPECT_TRUE(GLcdChanged());
  EXPECT_EQ(GLcdTracks(), 0);
  GLcdOpen(false);
  EXPECT_FALSE(GLcdChanged());  // stopped, nothing playing
  drive.setTracks({});
  EXPECT_TRUE(GLcdChanged());  // no disc: not ready
}

TEST_F(CdDriveTest, DiscQueriesGiveZeroOnErrors) {
  EXPECT_EQ(GLcdTracks(), 4);
  // 3000 + 2000 + 4000 ms; the data track adds nothing.
  EXPECT_EQ(GLcdLength(), 9000);
  EXPECT_EQ(GLcdLength(3), 2000);
  EXPECT_EQ(GLcdLength(1), 0);
  EXPECT_EQ(GLcdLength(9), 0);
  EXPECT_FALSE(GLcdIsAudio(1));
  EXPECT_TRUE(GLcdIsAudio(2));
  EXPECT_FALSE(GLcdIsAudio(0));
  drive.setFailing("mediaPresent", true);
  EXPECT_EQ(GLcdTracks(), 0);
  drive.setFailing("mediaPresent", false);
  drive.setFailing("length", true);
  drive.setFailing("trackLength", true);
  drive.setFailing("isAudio", true);
  EXPECT_EQ(GLcdLength(), 0);
  EXPECT_EQ(GLcdLength(2), 0);
  EXPECT_FALSE(GLcdIsAudio(2));
}

TEST_F(CdDriveTest, CloseEndsPlayingAndLaterCallsDoNothing) {
  GLcdPlay(2);
  GLcdClose();
  EXPECT_FALSE(drive.isOpen());
  EXPECT_FALSE(GLcdState().playing);
  GLcdPlay(3);
  // Still the one play from before the close: the module does not pass play 3 to a closed drive
  // until GLcdReinit opens it again.
  EXPECT_EQ(count("play"), 1u);
  EXPECT_TRUE(GLcdReinit());
  GLcdPlay(3);
  EXPECT_EQ(count("play"), 2u);
}

}  // namespace
