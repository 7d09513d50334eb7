// Audio layer: the null device's clock-driven voices and stream, and the OpenAL backend rendered by loopback.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio_openal.h"
#include "platform/clock.h"
#include "support/devices.h"

namespace {

using platform::AudioFormat;
using platform::AudioId;
using platform::AudioVec;

// Checks two audio backends through the same calls: a master holds the samples, duplicates of it
// are the voices that play, and a stream takes queued data. On the null device time moves only
// when a test advances the manual clock, so positions are compared exactly. On OpenAL it moves as
// render() mixes frames, so those tests compare channel energies and allow some slack in a running
// position. An id of 0 means failure in both.
std::vector<uint8_t> pcm8(size_t samples) {
  std::vector<uint8_t> data(samples);
  for (size_t i = 0; i < samples; ++i) data[i] = uint8_t(128 + 100 * std::sin(i * 0.3));
  return data;
}

class NullAudioTest : public ::testing::Test {
 protected:
  // Declared before scopedClock, which refers to it, and so destroyed after it.
  platform::ManualClock clock{1000};
  platform::ScopedBackend<platform::Clock> scopedClock{platform::clockSeam(), clock};
  platform::NullAudio audio;
  AudioId master = 0;

  void SetUp() override {
    ASSERT_TRUE(audio.open());
    const auto data = pcm8(1000);  // 1000 samples at 1000 Hz: one second
    master = audio.createMaster({1000, 8, 1}, data.data(), data.size());
    ASSERT_NE(master, 0u);
  }
};

TEST_F(NullAudioTest, TheDeviceStaysOpenUntilEveryUserClosed) {
  ASSERT_TRUE(audio.open());  // a second user (the fixture is the first)
  EXPECT_EQ(audio.users(), 2);
  // Users are counted: the first close leaves one, and only the last close drops the masters.
  audio.close();
  EXPECT_TRUE(audio.isOpen());
  EXPECT_EQ(audio.masterCount(), 1u) << "the other user's master stays";
  audio.close();
  EXPECT_FALSE(audio.isOpen());
  EXPECT_EQ(audio.masterCount(), 0u);
  audio.close();  // one close too many changes nothing
  EXPECT_EQ(audio.users(), 0);
  // A device built with false fails to open, and the failed open adds no user.
  platform::NullAudio none(false);
  EXPECT_FALSE(none.open());
  EXPECT_EQ(none.users(), 0);
}

TEST_F(NullAudioTest, PositionsAdvanceWithTheClockTimesThePitch) {
  struct Case {
    float pitch;
    bool looped;
    uint32_t ms;
    uint32_t position;
    bool playing;
  } cases[] = {
      {1.0f, false, 250, 250, true},    {2.0f, false, 250, 500, true}, {0.5f, false, 500, 250, true},
      {1.0f, false, 1200, 1000, false}, {1.0f, true, 1200, 200, true}, {2.0f, true, 700, 400, true},
  };
  // The position is milliseconds times pitch, as the master holds one byte per millisecond. A
  // single voice halts at the end, so 1200 gives 1000. A looped one wraps: 700 ms at pitch 2 is
  // 1400, which gives 400.
  for (const Case& c : cases) {
    const AudioId v = audio.duplicate(master);
    audio.setPitch(v, c.pitch);
    audio.play(v, c.looped);
    clock.advance(c.ms);
    EXPECT_EQ(audio.position(v), c.position) << c.pitch << " " << c.looped << " " << c.ms;
    EXPECT_EQ(audio.playing(v), c.playing);
    audio.releaseVoice(v);
  }
}

TEST_F(NullAudioTest, AStoppedVoiceHoldsItsPlaceAndAFinishedOneRestarts) {
  const AudioId v = audio.duplicate(master);
  audio.play(v, false);
  clock.advance(300);
  audio.stop(v);
  clock.advance(300);
  EXPECT_EQ(audio.position(v), 300u);
  clock.advance(0);
  // Play resumes at 300, so 800 ms more passes the end at 1000. Had it begun again from 0, the
  // voice would still be playing at 800.
  audio.play(v, false);
  clock.advance(800);
  EXPECT_FALSE(audio.playing(v));
  audio.play(v, false);
  clock.advance(100);
  EXPECT_EQ(audio.position(v), 100u);
}

TEST_F(NullAudioTest, SixteenBitPositionsAreInBytesAndVoicesReadTheirMaster) {
  // Every byte is 1, so a sum over the bytes played equals their number: 100 ms is 100 samples, or
  // 200 bytes.
  const std::vector<uint8_t> data(2000, 1);
  const AudioId wide = audio.createMaster({1000, 16, 1}, data.data(), data.size());
  const AudioId v = audio.duplicate(wide);
  audio.play(v, false);
  clock.advance(100);
  EXPECT_EQ(audio.position(v), 200u);
  EXPECT_EQ(audio.voice(v).checksum, 200u);
}

TEST_F(NullAudioTest, RefusesBadMastersAndUnknownIds) {
  const uint8_t odd[3] = {};
  // Three bytes do not divide into 16-bit samples.
  EXPECT_EQ(audio.createMaster({1000, 16, 1}, odd, 3), 0u);
  // Two bytes would be one whole stereo frame, so it is the second channel that is refused.
  EXPECT_EQ(audio.createMaster({1000, 8, 2}, odd, 2), 0u);
  EXPECT_EQ(audio.createMaster({0, 8, 1}, odd, 2), 0u);
  EXPECT_EQ(audio.createMaster({1000, 12, 1}, odd, 3), 0u);
  EXPECT_EQ(audio.duplicate(9999), 0u);
  audio.play(9999, true);  // ignored
  EXPECT_FALSE(audio.playing(9999));
  platform::NullAudio missing(false);
  EXPECT_FALSE(missing.open());
  EXPECT_EQ(missing.createMaster({1000, 8, 1}, odd, 3), 0u);
}

TEST_F(NullAudioTest, TheStreamPlaysWhatIsQueuedAndNoMore) {
  ASSERT_TRUE(audio.streamOpen({1000, 16, 2}));
  // A frame is 2 channels of 2 bytes, so 4000 bytes last 1000 frames, or one second.
  const std::vector<uint8_t> second(4000);
  audio.streamQueue(second.data(), second.size());
  clock.advance(600);
  EXPECT_EQ(audio.streamPosition(), 600u);
  // Pending counts bytes while the position counts frames: 400 frames left times 4 is 1600.
  EXPECT_EQ(audio.streamPending(), 1600u);
  clock.advance(600);
  // 1200 ms have passed, but the position stops at the 1000 frames queued.
  EXPECT_EQ(audio.streamPosition(), 1000u);
  audio.setStreamGain(0.5f);
  EXPECT_FLOAT_EQ(audio.stream().gain, 0.5f);
  audio.streamStop();
  EXPECT_EQ(audio.streamPosition(), 0u);
  // After a stop the stream takes no data until it is opened again.
  EXPECT_FALSE(audio.streamQueue(second.data(), 4));
}

// OpenAL through its loopback device: a known number of frames is mixed and measured per channel.
class OpenAlLoopback : public ::testing::Test {
 protected:
  static constexpr uint32_t kRate = 22050;
  platform::OpenAlAudio audio{platform::OpenAlAudio::Output::loopback, kRate};
  AudioId master = 0;

  void SetUp() override {
    if (!audio.open()) {
      // Without the device the tests are skipped, unless the environment demands audio; then they
      // fail.
      if (testsupport::audioRequired()) FAIL() << "OpenAL loopback device not available (QUELM_REQUIRE_AUDIO is set)";
      GTEST_SKIP() << "OpenAL loopback device not available";
    }
    // A 0.1 s 16-bit tone at 441 Hz.
    std::vector<int16_t> tone(kRate / 10);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(20000 * std::sin(2 * M_PI * 441 * i / kRate));
    master = audio.createMaster({kRate, 16, 1}, reinterpret_cast<const uint8_t*>(tone.data()), tone.size() * 2);
    ASSERT_NE(master, 0u);
    // The listener as the sound module hands it: engine front (0, 0, 1), up (0, -1, 0), y and z negated.
    audio.setListener({}, {}, {0, 0, -1}, {0, 1, 0});
  }

  // Energy of the left and right channel over `frames` frames.
  std::pair<double, double> render(int frames) {
    // Left and right samples alternate, two floats to a frame.
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_TRUE(audio.render(out.data(), frames));
    double l = 0, r = 0;
    // A plain sum of squares, not a mean, so the thresholds in the tests depend on how many frames
    // are rendered.
    for (int i = 0; i < frames; ++i) l += out[2 * i] * out[2 * i], r += out[2 * i + 1] * out[2 * i + 1];
    return {l, r};
  }
};

TEST_F(OpenAlLoopback, FullRightPanIsLouderRight) {
  for (const auto& [left, right, rightLouder] : {std::tuple{1.0f, 0.0f, false}, std::tuple{0.0f, 1.0f, true}}) {
    const AudioId v = audio.duplicate(master);
    audio.setFlat(v, true);
    audio.setPan(v, left, right);  // pan +10000 gives (0, 1)
    audio.play(v, false);
    // 1102 frames are half of the 2205-frame tone, so the voice sounds throughout the measurement.
    const auto [l, r] = render(kRate / 20);
    EXPECT_GT(l + r, 1.0);
    // Louder means more than twice the energy, and the next check asks the same of the other side.
    EXPECT_EQ(r > 2 * l, rightLouder) << l << " " << r;
    EXPECT_EQ(l > 2 * r, !rightLouder) << l << " " << r;
    audio.releaseVoice(v);
  }
}

TEST_F(OpenAlLoopback, APositionOnTheListenersRightIsLouderRight) {
  // Engine x grows to the right of a camera that looks along +z with y down; the module hands (x, -y, -z).
  for (const float x : {5.0f, -5.0f}) {
    const AudioId v = audio.duplicate(master);
    // A voice that is not flat is placed by its position instead of by pan.
    audio.setFlat(v, false);
    audio.setPosition(v, {x, 0, 0});
    audio.setDistances(v, 1, 100);
    audio.play(v, false);
    const auto [l, r] = render(kRate / 20);
    // The voice lies beyond the near distance of 1, so the floor is far lower than for the flat
    // voice.
    EXPECT_GT(l + r, 0.01);
    if (x > 0)
      EXPECT_GT(r, 2 * l);
    else
      EXPECT_GT(l, 2 * r);
    audio.releaseVoice(v);
  }
}

TEST_F(OpenAlLoopback, ALoopedVoicePlaysPastItsLengthASingleOneStops) {
  const AudioId single = audio.duplicate(master);
  const AudioId looped = audio.duplicate(master);
  audio.play(single, false);
  audio.play(looped, true);
  render(kRate / 4);  // 0.25 s: more than two lengths
  EXPECT_FALSE(audio.playing(single));
  EXPECT_TRUE(audio.playing(looped));
  // Positions are in bytes and wrap at the master's length, 2205 samples or 4410 bytes. Without
  // wrapping, 5512 frames would give 11024.
  EXPECT_LT(audio.position(looped), uint32_t(kRate / 10 * 2));
  audio.setGain(single, 0);
  audio.stop(looped);
  const auto [l, r] = render(kRate / 20);
  // Exactly zero, since one voice has ended and the other is stopped.
  EXPECT_EQ(l + r, 0.0);
}

TEST_F(OpenAlLoopback, TheStreamCountsPlayedFrames) {
  ASSERT_TRUE(audio.streamOpen({kRate, 16, 2}));
  // 2205 frames of 4 bytes; queued twice, they make 4410 frames.
  const std::vector<uint8_t> silence(size_t(kRate / 10) * 4);
  ASSERT_TRUE(audio.streamQueue(silence.data(), silence.size()));
  ASSERT_TRUE(audio.streamQueue(silence.data(), silence.size()));
  render(kRate / 20);
  const uint64_t frames = audio.streamPosition();
  // The count may lag behind the 1102 frames rendered, but must be past half of them and never
  // ahead.
  EXPECT_GT(frames, uint64_t(kRate / 40));
  EXPECT_LE(frames, uint64_t(kRate / 20));
  render(kRate / 4);
  // 6614 frames have been rendered by now, yet only the 4410 queued are counted.
  EXPECT_EQ(audio.streamPosition(), uint64_t(kRate / 10 * 2));
  EXPECT_EQ(audio.streamPending(), 0u);
}

TEST_F(OpenAlLoopback, StreamGainSetBeforeTheStreamOpensIsKept) {
  // The mixer sets the music line whenever the user moves it, also while no track is playing.
  std::vector<int16_t> tone(size_t(kRate / 10) * 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(20000 * std::sin(i * 0.1));
  const auto* bytes = reinterpret_cast<const uint8_t*>(tone.data());
  // Silence comes first, so the second pass also shows that a gain of 0 does not stick.
  for (const float gain : {0.0f, 1.0f}) {
    audio.setStreamGain(gain);
    ASSERT_TRUE(audio.streamOpen({kRate, 16, 2}));
    ASSERT_TRUE(audio.streamQueue(bytes, tone.size() * 2));
    const auto [l, r] = render(kRate / 40);
    EXPECT_EQ(l + r > 1.0, gain > 0) << gain << ": " << l + r;
    // Closes the stream, so the next pass again sets its gain while none is open.
    audio.streamStop();
  }
}

}  // namespace
