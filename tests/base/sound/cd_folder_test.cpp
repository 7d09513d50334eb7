// CD music module on a music folder of generated WAV and Ogg tracks, played into the null audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/xmem.h"
#include "data/xbit.h"
#include "platform/audio.h"
#include "platform/cdaudio_folder.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "sound/xcd.h"
#include "sound/xsound_a3d.h"
#include "sound_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/sound/music_track.h"

namespace {

// Ogg tracks play through the real decoder in these tests.
[[maybe_unused]] const bool oggDecoderRegistered = (platform::registerOggDecoder(), true);

using platform::CdTmsf;
using tools::MusicFileFormat;

// Checks the CD music module on a folder of generated tracks, from file names and decoding to the
// stream queued on a null audio device. This helper turns note lengths into a track description
// with a new pitch per note, and the fixture writes the resulting files before a test calls
// GLcdInit, because the folder is read at open. Most of the timing comes from a manual clock:
// msUntilChanged polls GLcdChanged in 50 ms frames, and that polling also keeps the stream fed, as
// the fixture's drive has no feeder thread.
tools::MusicTrackSpec notes(std::initializer_list<uint32_t> lengths, uint32_t rate, uint16_t channels,
                            uint16_t bits = 16) {
  tools::MusicTrackSpec desc;
  desc.rate = rate;
  desc.channels = channels;
  desc.bits = bits;
  int pitch = 0;
  for (const uint32_t ms : lengths) desc.notes.push_back({pitch++, false, ms});
  return desc;
}

// music/: no track 1 (data), 2 WAV 1234 ms stereo, 3 Ogg 1500 ms mono, no track 4, 5 WAV 8-bit mono 800 ms.
class CdFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("music/track02.wav", tools::makeMusicTrack(notes({600, 634}, 22050, 2), MusicFileFormat::wav));
    // The mixed-case name has to be found as track 3 all the same.
    dir.write("music/Track03.OGG", tools::makeMusicTrack(notes({1000, 500}, 22050, 1), MusicFileFormat::ogg));
    dir.write("music/track05.wav", tools::makeMusicTrack(notes({800}, 11025, 1, 8), MusicFileFormat::wav));
    dir.write("music/readme.txt", std::string_view("not a track"));
    // Leaves GLcdInit to the tests, so that one can put another drive behind the seam first.
    GLcdShutdown();
  }
  void TearDown() override { GLcdShutdown(); }

  // Frames of 50 ms until GLcdChanged turns true; the time it took.
  uint32_t msUntilChanged(uint32_t limit = 10000) {
    // Asks before advancing, so the result is the first multiple of 50 at or after the end: 1250
    // for a track of 1234 ms.
    for (uint32_t ms = 0; ms <= limit; ms += 50) {
      if (GLcdChanged()) return ms;
      clock.advance(50);
    }
    // The largest value, so a track that does not end fails the upper bounds in the tests.
    return ~0u;
  }

  testsupport::TempDir dir;
  // Declared after dir and before the drive: the relative folder name resolves inside the
  // temporary directory, and the old working directory returns before that directory is removed.
  testsupport::ScopedWorkingDir cwd{dir.path()};
  platform::ManualClock clock{1000};
  platform::ScopedBackend<platform::Clock> scopedClock{platform::clockSeam(), clock};
  platform::NullAudio audio;
  platform::ScopedBackend<platform::Audio> scopedAudio{platform::audioSeam(), audio};
  platform::FolderCdAudio drive{"music", false};
  platform::ScopedBackend<platform::CdAudio> scopedDrive{platform::cdAudioSeam(), drive};
  soundtest::LogCapture log;
};

TEST_F(CdFolderTest, CountsTracksAndTheirLengthsToTheMillisecond) {
  ASSERT_TRUE(GLcdInit());
  // The count is the highest track number, so the gaps at 1 and 4 are included.
  EXPECT_EQ(GLcdTracks(), 5);
  struct Case {
    int track;
    bool audio;
    int ms;
  } cases[] = {{1, false, 0}, {2, true, 1234}, {3, true, 1500}, {4, false, 0}, {5, true, 800}, {6, false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GLcdIsAudio(c.track), c.audio) << c.track;
    EXPECT_EQ(GLcdLength(c.track), c.ms) << c.track;
  }
  EXPECT_EQ(GLcdLength(), 1234 + 1500 + 800);
}

TEST_F(CdFolderTest, TrackZeroPastTheLastOrNotAudioFailsAndLeavesPlayingClear) {
  ASSERT_TRUE(GLcdInit());
  for (const int track : {0, 6, 1, 4}) {
    GLcdPlay(track);
    EXPECT_FALSE(GLcdState().playing) << track;
    EXPECT_FALSE(GLcdChanged()) << track;
    EXPECT_FALSE(audio.stream().open) << track;
  }
}

TEST_F(CdFolderTest, ATrackFeedsTheMusicStreamAndChangedTurnsTrueAtItsEnd) {
  ASSERT_TRUE(GLcdInit());
  struct Case {
    int track;
    uint32_t rate;
    uint16_t bits, channels;
    uint32_t ms;
  } cases[] = {{2, 22050, 16, 2, 1234}, {3, 22050, 16, 1, 1500}, {5, 11025, 8, 1, 800}};
  for (const Case& c : cases) {
    // The byte sum below must cover this track alone.
    audio.clearCalls();
    GLcdPlay(c.track);
    ASSERT_TRUE(GLcdState().playing) << c.track;
    const auto stream = audio.stream();
    ASSERT_TRUE(stream.open);
    EXPECT_EQ(stream.format.rate, c.rate);
    EXPECT_EQ(stream.format.bits, c.bits);
    EXPECT_EQ(stream.format.channels, c.channels);
    // About a second is queued ahead, not the whole track.
    EXPECT_GE(stream.queued, size_t(c.rate) * stream.format.bytesPerFrame() * 3 / 4);
    const uint32_t took = msUntilChanged();
    EXPECT_GE(took, c.ms) << c.track;
    EXPECT_LE(took, c.ms + 50) << c.track;
    // Every frame of the track went to the stream, once.
    size_t queued = 0;
    // The prefix is 12 characters long; the number after it is the size in bytes.
    for (const std::string& call : audio.calls())
      if (call.rfind("streamQueue ", 0) == 0) queued += std::stoul(call.substr(12));
    // Milliseconds round up to whole sample frames: 1234 ms at 22050 Hz is 27209.7, so 27210
    // frames, or 108840 bytes at 4 bytes each.
    EXPECT_EQ(queued, (uint64_t(c.ms) * c.rate + 999) / 1000 * stream.format.bytesPerFrame()) << c.track;
    GLcdStop();
  }
}

// The sound module and the music share the audio device: a sound start and stop leaves a playing track alone.
TEST_F(CdFolderTest, ATrackPlaysOnThroughASoundInitAndExit) {
  GLmemInit(1 << 20);
  GLbitNoError = true;  // no start-up sample here
  ASSERT_TRUE(GLcdInit());
  GLcdPlay(2);
  ASSERT_TRUE(GLcdState().playing);
  GLsoundThreadEnable(false);
  ASSERT_TRUE(GLsoundInit(nullptr, nullptr));
  GLsoundExit();
  GLsoundThreadEnable(true);
  // The music still uses the device, so the sound module's exit must not close it.
  EXPECT_TRUE(audio.isOpen());
  EXPECT_TRUE(audio.stream().open);
  EXPECT_TRUE(GLcdState().playing);
  const uint32_t took = msUntilChanged();
  EXPECT_GE(took, 1234u);
  EXPECT_LE(took, 1234u + 50);
  GLcdShutdown();
  EXPECT_FALSE(audio.isOpen()) << "the last user closed the device";
  // This flag is global and would carry over into later tests.
  GLbitNoError = false;
  GLbitExit();
  GLmemExit();
}

TEST_F(CdFolderTest, TheLastTrackPlaysToTheEndAnInnerOneStopsAtItsOwnEnd) {
  ASSERT_TRUE(GLcdInit());
  GLcdPlay(2);
  EXPECT_LE(msUntilChanged(), 1234u + 50);
  // The position stays within track 2; playback has not run on into track 3.
  EXPECT_EQ(drive.position()->track, 2);
  GLcdPlay(5);
  EXPECT_LE(msUntilChanged(), 800u + 50);
}

TEST_F(CdFolderTest, PauseAndResumeContinueFromThePosition) {
  ASSERT_TRUE(GLcdInit());
  GLcdPlay(3);
  // Twelve frames of 50 ms put the pause near 600 ms, with a GLcdChanged call in each frame to
  // keep the stream fed.
  for (int i = 0; i < 12; ++i) {
    clock.advance(50);
    ASSERT_FALSE(GLcdChanged());
  }
  GLcdPause();
  // The null device counts whole sample frames per call: allow one CD frame either side.
  const CdTmsf paused = CdTmsf::unpack(GLcdState().pausedPosition);
  EXPECT_EQ(paused.track, 3);
  // A CD frame is 1/75 s, about 13.3 ms, so 14 allows one either way.
  EXPECT_NEAR(double(paused.offsetMs()), 600.0, 14.0);
  EXPECT_FALSE(audio.stream().open);
  // Far longer than the 900 ms left, to show that paused time does not use up the track.
  clock.advance(5000);
  EXPECT_FALSE(GLcdChanged());
  GLcdResume();
  ASSERT_TRUE(GLcdState().playing);
  EXPECT_EQ(drive.position(), paused);
  const uint32_t took = msUntilChanged();
  EXPECT_GE(took, 1500 - paused.offsetMs());
  EXPECT_LE(took, 1500 - paused.offsetMs() + 50);
}

TEST_F(CdFolderTest, TheDoorTakesTheDiscAwayUntilItCloses) {
  ASSERT_TRUE(GLcdInit());
  GLcdPlay(2);
  GLcdOpen(true);
  EXPECT_FALSE(audio.stream().open);
  EXPECT_EQ(GLcdTracks(), 0);
  EXPECT_TRUE(GLcdChanged());
  GLcdOpen(false);
  EXPECT_EQ(GLcdTracks(), 5);
  // The disc is back, but opening the door ended the playing, so there is no change to report.
  EXPECT_FALSE(GLcdChanged());
}

TEST_F(CdFolderTest, TheFolderIsReadAtOpenAndAtReinit) {
  ASSERT_TRUE(GLcdInit());
  dir.write("music/track07.ogg", std::string_view("OggS but not really"));
  EXPECT_EQ(GLcdTracks(), 5);
  EXPECT_TRUE(GLcdReinit());
  // Track 7 raises the count although it cannot be decoded and track 6 does not exist.
  EXPECT_EQ(GLcdTracks(), 7);
  EXPECT_FALSE(GLcdIsAudio(7));
  EXPECT_TRUE(log.contains("track07.ogg: not an Ogg Vorbis stream"));
}

TEST_F(CdFolderTest, AnEmptyFolderIsNoDisc) {
  platform::FolderCdAudio empty{"nothing-here", false};
  platform::ScopedBackend<platform::CdAudio> scoped{platform::cdAudioSeam(), empty};
  // A missing folder still opens as a drive, just one with no disc in it, so init succeeds.
  ASSERT_TRUE(GLcdInit());
  EXPECT_EQ(GLcdTracks(), 0);
  EXPECT_TRUE(GLcdChanged());
  GLcdPlay(2);
  EXPECT_FALSE(GLcdState().playing);
}

TEST_F(CdFolderTest, TheFeederThreadKeepsTheStreamFedWithoutCalls) {
  platform::FolderCdAudio threaded{"music", true};
  platform::ScopedBackend<platform::CdAudio> scoped{platform::cdAudioSeam(), threaded};
  ASSERT_TRUE(GLcdInit());
  GLcdPlay(3);  // 1.5 s, mono 16-bit: a second is queued at once
  // 33075 frames of 2 bytes, 66150 in all; the first second takes 44100 of them.
  const size_t whole = 1500 * 22050 / 1000 * 2;
  ASSERT_LT(audio.stream().queued, whole);
  clock.advance(800);  // a long frame: most of the queue is heard and no call comes
  bool refilled = false;
  // The feeder runs in real time while the manual clock stands still, so this waits up to about 3
  // s for it.
  for (int i = 0; i < 300 && !refilled; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reaching the whole size after 800 ms were heard works because queued counts all bytes handed
    // over, not those still waiting.
    refilled = audio.stream().queued == whole;
  }
  EXPECT_TRUE(refilled);
}

}  // namespace
