// Sound one-shots: the 2D and 3D play rules, gains, the per-frame table walk and the is-playing test.
#include <cmath>

#include "sound_fixture.h"

namespace {

using soundtest::SoundTest;

// Plays one-shots through GLsoundPlay on the null device and judges them by two views: the table
// from GLsoundStats, which gives order, ids and count, and the voice the device holds for a table
// entry. Time is the manual clock, so a sample ends only when a test advances it. GLsoundStep
// closes a frame and takes ended one-shots out of the table, and GLsoundStop and GLsoundClear
// leave that removal to it. Ids without an entry in the samples map play the silent default
// sample, which is enough where only gain, pan or pitch is checked.
class SoundOneShots : public SoundTest {
 protected:
  // The voice of the one-shot at `index`, or a default when there is none.
  platform::NullAudio::Voice oneShot(size_t index) {
    const auto shots = GLsoundStats().oneShots;
    return index < shots.size() ? audio.voice(shots[index].voice) : platform::NullAudio::Voice{};
  }
  size_t oneShotCount() { return GLsoundStats().oneShots.size(); }
  // Empties the table between cases. One-shots played in the current frame stay through its first
  // step, so it takes the second step to remove what GLsoundClear stopped.
  void nextFrame() {
    GLsoundClear();
    GLsoundStep();
    GLsoundStep();
  }
};

TEST_F(SoundOneShots, TwoDimensionalPlaysFollowVolumePanAndGlobalRules) {
  // Volume is in hundredths of a decibel: -600 is 6 dB down, gain 0.5, and 6 dB of global
  // attenuation on top makes 12 dB, gain 0.25. Pan runs from -10000 to 10000 and lowers only the
  // far side, so -5000 leaves the right at 0.5.
  struct Case {
    int vol, pan;
    bool global;
    float globalDb;
    bool plays;
    float gain, left, right;
  } cases[] = {
      {0, 0, false, 0, true, 1.0f, 1, 1},
      {-600, 0, false, 0, true, 0.5f, 1, 1},
      {500, 0, false, 0, true, 1.0f, 1, 1},           // above 0 counts as 0
      {-10000, 0, false, 0, true, 9.6124e-6f, 1, 1},  // 2^(-100/6): half the gain per 6 dB
      {-10001, 0, false, 0, false, 0, 0, 0},
      {0, 20000, false, 0, true, 1.0f, 0, 1},  // clamped to full right
      {0, -5000, false, 0, true, 1.0f, 1, 0.5f},
      {-600, 0, true, 6, true, 0.25f, 1, 1},  // the global attenuation adds
      {-600, 0, false, 6, true, 0.5f, 1, 1},  // only under the global flag
  };
  unsigned id = 100;
  for (const Case& c : cases) {
    GLsoundGlobalVolume(c.globalDb);
    // A new id for each case, 101 onwards, keeps the rule against repeats within a frame out of
    // the result.
    GLsoundPlay(++id, c.vol, c.pan, 0, c.global);
    ASSERT_EQ(oneShotCount(), c.plays ? 1u : 0u) << c.vol;
    if (c.plays) {
      const auto v = oneShot(0);
      EXPECT_TRUE(v.playing);
      EXPECT_TRUE(v.flat);
      EXPECT_FALSE(v.looped);
      EXPECT_NEAR(v.gain, c.gain, 1e-5) << c.vol << " " << c.globalDb;
      EXPECT_FLOAT_EQ(v.left, c.left) << c.pan;
      EXPECT_FLOAT_EQ(v.right, c.right) << c.pan;
    }
    nextFrame();
  }
}

TEST_F(SoundOneShots, TheGlobalVolumeReachesPlayingGlobalOneShotsOnly) {
  GLsoundPlay(1, -600, 0, 0, true);
  GLsoundPlay(2, -600, 0, 0, false);
  // The global volume is set after both plays, so the first gain can only fall from 0.5 to 0.25 if
  // playing voices are updated.
  GLsoundGlobalVolume(6);
  EXPECT_NEAR(oneShot(0).gain, 0.25f, 1e-5);
  EXPECT_NEAR(oneShot(1).gain, 0.5f, 1e-5);
}

TEST_F(SoundOneShots, FrequencySetsThePitchAgainstTheSampleRate) {
  samples[5] = soundtest::pcmSample(11025, 500);
  // The pitch is the requested frequency over the sample's rate, 22050 / 11025 = 2. A frequency of
  // 0, as for id 6 below, keeps the sample's own rate.
  GLsoundPlay(5, 0, 0, 22050, false);
  EXPECT_FLOAT_EQ(oneShot(0).pitch, 2.0f);
  GLsoundPlay(6, 0, 0, 0, false);
  EXPECT_FLOAT_EQ(oneShot(1).pitch, 1.0f);
}

TEST_F(SoundOneShots, TheSameIdTwiceInAFramePlaysOnceAndThe33rdIsDropped) {
  samples[1] = soundtest::pcmSample(1000, 5000);
  GLsoundPlay(1, 0, 0, 0, false);
  GLsoundPlay(1, 0, 0, 0, false);
  EXPECT_EQ(oneShotCount(), 1u);
  GLsoundStep();
  GLsoundPlay(1, 0, 0, 0, false);  // a new frame: it may play again
  EXPECT_EQ(oneShotCount(), 2u);
  // Two entries of id 1 are in the table already, so ids 2 to 31 bring it to 32 and ids 32 to 40
  // are refused without pushing out older ones. Each sample lasts five seconds and the clock
  // stands still, so none ends meanwhile.
  for (unsigned id = 2; id <= 40; ++id) {
    samples[id] = soundtest::pcmSample(1000, 5000);
    GLsoundPlay(id, 0, 0, 0, false);
  }
  EXPECT_EQ(oneShotCount(), 32u);
  EXPECT_EQ(GLsoundStats().oneShots.back().id, 31u);
}

TEST_F(SoundOneShots, ThreeDimensionalPlaysNeedTheListenerInRangeAndAddTheDamping) {
  GLsoundListener({1, 2, 3}, {}, {0, 0, 1}, {0, -1, 0});
  dampValue = 6;
  // Listener and source differ only in x, 21 - 1 = 20, so 19.9 is just too short and 20 just
  // reaches.
  GLsoundPlay(1, {21, 2, 3}, {}, 5, 19.9f, 0, 0, false);  // beyond max distance
  EXPECT_EQ(oneShotCount(), 0u);
  GLsoundPlay(1, {21, 2, 3}, {}, 5, 20, -600, 0, false);  // exactly at it
  ASSERT_EQ(oneShotCount(), 1u);
  const auto v = oneShot(0);
  EXPECT_FALSE(v.flat);
  EXPECT_NEAR(v.gain, 0.25f, 1e-5);  // 6 dB volume + 6 dB damping
  EXPECT_FLOAT_EQ(v.pos.x, 21);
  EXPECT_FLOAT_EQ(v.pos.y, -2);  // y and z negated on the way out
  EXPECT_FLOAT_EQ(v.pos.z, -3);
  EXPECT_FLOAT_EQ(v.minDistance, 5);
  EXPECT_FLOAT_EQ(v.maxDistance, 20);
  GLsoundGlobalVolume(6);
  GLsoundStep();
  GLsoundPlay(2, {1, 2, 3}, {}, 5, 20, 300, 0, true);
  EXPECT_NEAR(oneShot(1).gain, 0.25f, 1e-5);  // volume capped at 0, damping 6, global 6: 12 dB
}

TEST_F(SoundOneShots, AFrameRemovesEveryStoppedOneShotEvenAfterAMove) {
  // At 1000 Hz the count is the length in milliseconds, so after 200 ms ids 1 and 3 have ended and
  // id 2 plays on. If the walk fills a freed slot with the last entry, it must look at that slot
  // again, or id 3 would survive the frame.
  samples[1] = soundtest::pcmSample(1000, 100);
  samples[2] = soundtest::pcmSample(1000, 5000);
  samples[3] = soundtest::pcmSample(1000, 100);
  for (unsigned id : {1u, 2u, 3u}) GLsoundPlay(id, 0, 0, 0, false);
  GLsoundStep();  // started this frame: all stay
  EXPECT_EQ(oneShotCount(), 3u);
  clock.advance(200);
  GLsoundStep();
  const auto shots = GLsoundStats().oneShots;
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].id, 2u);
  // The device must hold the survivor's voice alone, so removal from the table also gives the
  // voice back.
  EXPECT_EQ(audio.voices(), std::vector<platform::AudioId>{shots[0].voice});
}

TEST_F(SoundOneShots, StopAndClearMarkOneShotsThatTheFrameThenRemoves) {
  samples[1] = soundtest::pcmSample(1000, 5000);
  samples[2] = soundtest::pcmSample(1000, 5000);
  GLsoundPlay(1, 0, 0, 0, false);
  GLsoundPlay(2, 0, 0, 0, false);
  GLsoundStop(1);
  // Stopping silences the voice at once but leaves its entry in place, so index 1 still means id 2
  // here.
  EXPECT_FALSE(oneShot(0).playing);
  EXPECT_TRUE(oneShot(1).playing);
  GLsoundStep();
  GLsoundStep();
  EXPECT_EQ(oneShotCount(), 1u);
  GLsoundClear();
  GLsoundStep();
  EXPECT_EQ(oneShotCount(), 0u);
}

TEST_F(SoundOneShots, IsPlayingTurnsFalseAfterThePercentageForBothFormats) {
  samples[1] = soundtest::pcmSample(1000, 1000);
  samples[2] = soundtest::adpcmSample(1000, 1000);
  for (unsigned id : {1u, 2u}) {
    GLsoundPlay(id, 0, 0, 0, false);
    EXPECT_TRUE(GLsoundIsPlaying(id)) << "started this frame";
    GLsoundStep();
    clock.advance(790);
    // 790 of 1000 ms is 79 percent: still playing under the default limit but past an explicit 78.
    // At 810 ms the default has been passed, while 81 has not.
    EXPECT_TRUE(GLsoundIsPlaying(id)) << id;
    EXPECT_FALSE(GLsoundIsPlaying(id, 78)) << id;
    clock.advance(20);
    EXPECT_FALSE(GLsoundIsPlaying(id)) << id;
    EXPECT_TRUE(GLsoundIsPlaying(id, 81)) << id;
    EXPECT_TRUE(audio.voice(GLsoundStats().oneShots.back().voice).playing) << "still audible";
    EXPECT_FALSE(GLsoundIsPlaying(id + 10));
  }
}

TEST_F(SoundOneShots, TheStartupOneShotPlaysTheSilentDefaultSample) {
  // SetUp has already played out the start-up one-shot, so the module is started again to see it
  // in the table.
  GLsoundExit();
  audio.clearCalls();
  ASSERT_TRUE(GLsoundInit(nullptr, nullptr));
  const auto shots = GLsoundStats().oneShots;
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].id, 0xFFFFFFFEu);
  EXPECT_TRUE(log.contains("A3D sound module active\n"));
  EXPECT_TRUE(log.contains("HW fl:00000000 oc:0 mins:0 maxs:0 max2:0 max3:0\n"));
  EXPECT_TRUE(log.contains("SW fl:00000000"));
  EXPECT_TRUE(log.contains("Fallback 0\n"));
}

}  // namespace
