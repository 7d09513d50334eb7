// Ambient sound sources on the null device with a manual clock, over a 100-unit box: which sources get
// channels, at what volume, how samples reach the channel queues, and how channels are given back.
#include "sound/xsound_ambient.h"
#include "sound_fixture.h"

namespace {

using soundtest::SoundTest;

constexpr unsigned kLoop = 0x100, kOther = 0x200, kSwitch = 0x300;
const CXvec3 kBoxMin{0, 0, 0}, kBoxMax{100, 100, 100};
const CXvec3 kStill{0, 0, 0};
const CXvec3 kCentre{50, 50, 50};

// The base fixture supplies the sound module, the sample table, the log and the occlusion value.
// This class puts the ambient module on top with at most four channels, so it must be started
// after the base and ended before it.
class SoundAmbient : public SoundTest {
 protected:
  void SetUp() override {
    samples[kLoop] = soundtest::pcmSample(1000, 1000);
    samples[kOther] = soundtest::pcmSample(1000, 1000);
    samples[kSwitch] = soundtest::pcmSample(1000, 500);
    SoundTest::SetUp();
    GLsoundAmbientInit(kBoxMin, kBoxMax, 4);
    // Every sound step runs the update here.
    GLsoundListener(kCentre, kStill, {0, 0, 1}, {0, -1, 0});
  }
  void TearDown() override {
    GLsoundAmbientExit();
    // A test that froze the module with GLsoundAmbientUpdate(false) and stopped early would leave
    // it frozen for the next one; this call lifts the freeze. The bool overload only switches the
    // update on or off, while the overload taking a position runs it.
    GLsoundAmbientUpdate(true);
    SoundTest::TearDown();
  }
  static int channelOf(int h) { return GLsoundAmbientInfo(h).channel; }
  static int heardOf(int h) { return GLsoundAmbientInfo(h).heardVolume; }
  static bool allocated(int channel) { return channel >= 0 && GLsoundChannelInfo(channel).allocated; }
  // The ids queued on a channel, in order.
  static std::vector<unsigned> queueOf(int channel) {
    // The two pointers pick the vector's range constructor, so just the first queueCount ids are
    // copied and unused slots of the queue never reach a comparison.
    const TXsoundChannelInfo info = GLsoundChannelInfo(channel);
    return {info.ids, info.ids + info.queueCount};
  }
  static int add(const CXvec3& pos, float minDistance = 5, float maxDistance = 50, int vol = 10000) {
    return GLsoundAmbientAdd(kLoop, pos, true, minDistance, maxDistance, vol);
  }
};

TEST_F(SoundAmbient, OnlyTheLoudestSourcesHoldChannels) {
  const CXvec3 listener{50, 50, 50};
  int h[6];
  // The sources stand 2, 5, 8, 11, 14 and 17 units from the listener, all inside the maximum of
  // 50. Each would be audible, so the limit of four channels alone decides who gets one.
  for (int i = 0; i < 6; ++i) h[i] = add(listener + CXvec3{2.0f + 3.0f * float(i), 0, 0}, 1, 50);
  GLsoundAmbientUpdate(listener);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(channelOf(h[i]) >= 0, i < 4) << "source " << i;
  // Heard volumes are compared for all six, so they must be worked out for the two sources without
  // a channel as well; the ranking depends on it.
  for (int i = 1; i < 6; ++i) EXPECT_GT(heardOf(h[i - 1]), heardOf(h[i])) << "nearer is louder";

  // The farthest comes nearest: it takes a channel and the fourth loudest gives its up.
  GLsoundAmbientPos(h[5], listener + CXvec3{0, 0, 1}, kStill);
  // Source 5 is now 1 unit away, which makes the order 5, 0, 1, 2, 3, 4. Source 3 falls to fifth
  // place and has to give its channel up within this same update.
  GLsoundAmbientUpdate(listener);
  for (int i : {0, 1, 2, 5}) EXPECT_TRUE(allocated(channelOf(h[i]))) << "source " << i;
  for (int i : {3, 4}) EXPECT_EQ(channelOf(h[i]), -1) << "source " << i;
}

// Between minimum and maximum the volume falls in a straight line: at 27.5 in 5..50 it is 10000 *
// 22.5 / 45 = 5000, and at 48.2 it is 400, under the threshold of 500. Occlusion then takes off
// 100 per dB, so 1000 at distance 45.5 less 6 dB is 400, silent too. The lowest bit of the volume
// is a flag: odd values skip occlusion. Equal distances leave no slope to divide by.
TEST_F(SoundAmbient, HeardVolumeFollowsDistanceAndOcclusion) {
  // Source at x = 30; the listener first stands on it, then `distance` along x.
  struct Case {
    const char* what;
    float distance, minDistance, maxDistance;
    int volume;
    float damp;  // dB
    int heard;   // -1: silent, no channel
  };
  const Case cases[] = {
      {"inside min: full volume", 3, 5, 50, 10000, 0, 10000},
      {"halfway between min and max", 27.5f, 5, 50, 10000, 0, 5000},
      {"exactly at max: silent", 50, 5, 50, 10000, 0, -1},
      {"beyond max", 60, 5, 50, 10000, 0, -1},
      {"below 500: silent", 48.2f, 5, 50, 10000, 0, -1},
      {"odd volume ignores occlusion", 3, 5, 50, 10001, 10, 10001},
      {"even volume is damped", 3, 5, 50, 10000, 10, 9000},
      {"damped below 500: silent", 45.5f, 5, 50, 10000, 6, -1},
      {"min = max: full volume inside", 19, 20, 20, 10000, 0, 10000},
      {"min = max: silent at max", 20, 20, 20, 10000, 0, -1},
      {"min above max: full volume inside max", 10, 30, 20, 8001, 0, 8001},
  };
  const CXvec3 source{30, 50, 50};
  for (const Case& c : cases) {
    GLsoundAmbientInit(kBoxMin, kBoxMax, 4);
    dampValue = c.damp;
    const int h = add(source, c.minDistance, c.maxDistance, c.volume);
    // With the listener on the source it gets a channel first. The silent cases then show a held
    // channel being given up, not just one that was never handed out.
    GLsoundAmbientUpdate(source);
    const int before = channelOf(h);
    GLsoundAmbientUpdate(source + CXvec3{c.distance, 0, 0});
    if (c.heard < 0) {
      EXPECT_EQ(channelOf(h), -1) << c.what;
      if (before >= 0) {
        EXPECT_FALSE(allocated(before)) << c.what << ": the held channel is freed";
      }
    } else {
      // The heard volume keeps a source volume of 10001 as it is, while the channel's attenuation
      // is cut off at 10000: 10001 gives 0 dB there and 8001 gives 19.99 dB.
      EXPECT_EQ(heardOf(h), c.heard) << c.what;
      EXPECT_TRUE(allocated(channelOf(h))) << c.what;
      // A positional channel is given the source's own volume; the device applies the distance.
      EXPECT_FLOAT_EQ(GLsoundChannelInfo(channelOf(h)).volume, float(10000 - std::min(c.volume, 10000)) * 0.01f)
          << c.what;
    }
    GLsoundAmbientExit();
  }
}

TEST_F(SoundAmbient, SamplesReachTheChannelQueue) {
  const CXvec3 at = kCentre;
  const int h = add(at);
  // The last argument chooses the slot: true sets a switch sample that plays once, false replaces
  // the loop sample. This switch is set while the source has no channel yet.
  GLsoundAmbientBit(h, kSwitch, true);
  GLsoundAmbientUpdate(at);
  const int c = channelOf(h);
  ASSERT_GE(c, 0);
  EXPECT_EQ(queueOf(c), std::vector<unsigned>{kLoop}) << "a new channel drops a pending switch sample";
  EXPECT_EQ(GLsoundAmbientInfo(h).switchSample, 0u);

  GLsoundAmbientBit(h, kSwitch, true);
  GLsoundAmbientUpdate(at);
  EXPECT_EQ(queueOf(c), (std::vector<unsigned>{kSwitch, kLoop})) << "switch at once, the loop behind";
  EXPECT_EQ(GLsoundAmbientInfo(h).switchSample, 0u);
  EXPECT_FALSE(GLsoundAmbientInfo(h).changed);

  // The same sample again marks nothing; a new loop sample marks the record once.
  GLsoundAmbientBit(h, kLoop, false);
  // The changed flag stands for work the next update has to do. Setting it for an identical sample
  // would make the update queue the loop again for nothing.
  EXPECT_FALSE(GLsoundAmbientInfo(h).changed);
  GLsoundAmbientBit(h, kOther, false);
  EXPECT_TRUE(GLsoundAmbientInfo(h).changed);
  GLsoundAmbientUpdate(at);
  GLsoundAmbientBit(h, kOther, false);
  EXPECT_FALSE(GLsoundAmbientInfo(h).changed);
  EXPECT_EQ(queueOf(c).back(), kOther);
}

TEST_F(SoundAmbient, ChannelFollowsTheSourcesPositionAndSpeed) {
  const CXvec3 at = kCentre;
  const int h = add(at);
  GLsoundAmbientUpdate(at);
  // The new place is about 10.6 units from the listener, well within 50, so the source stays
  // audible and keeps the channel that is inspected below.
  GLsoundAmbientPos(h, {52, 40, 47}, {1, 2, 3});
  GLsoundAmbientFreq(h, 1.5f);
  GLsoundAmbientUpdate(at);
  GLsoundStep();  // starts the queue
  const platform::NullAudio::Voice v = voiceOf(channelOf(h));
  EXPECT_FLOAT_EQ(v.pos.x, 52);
  EXPECT_FLOAT_EQ(v.pos.y, -40) << "the device's handedness";
  EXPECT_FLOAT_EQ(v.vel.x, 1);
  EXPECT_FLOAT_EQ(v.minDistance, 5);
  EXPECT_FLOAT_EQ(v.maxDistance, 50);
  EXPECT_FLOAT_EQ(GLsoundChannelInfo(channelOf(h)).speed, 1.5f);
}

TEST_F(SoundAmbient, SoundStepRunsTheUpdateAtTheListenerUntilExit) {
  const CXvec3 at{20, 50, 20};
  const int h = add(at);
  GLsoundListener(at, kStill, {0, 0, 1}, {0, -1, 0});
  // No update is called by the test: the step itself must run it, using the position last given to
  // GLsoundListener.
  GLsoundStep();
  const int c = channelOf(h);
  EXPECT_GE(c, 0);
  GLsoundAmbientExit();
  EXPECT_FALSE(allocated(c)) << "exit frees at once";
  EXPECT_EQ(GLsoundAmbientMaxSources(), 0);
  GLsoundStep();  // the hook is gone: nothing left to run
  EXPECT_FALSE(allocated(c));
}

TEST_F(SoundAmbient, ATakenChannelReadsMinusOneAndTheNextUpdateTakesAnother) {
  const CXvec3 at = kCentre;
  // Volume 5000 is 50 dB down. The channel module takes the most attenuated channel once no free
  // one is left, so this one is the first to go.
  const int h = add(at, 5, 50, 5000);  // -50 dB on its channel: the most attenuated one
  GLsoundAmbientUpdate(at);
  const int first = channelOf(h);
  ASSERT_GE(first, 0);
  EXPECT_FLOAT_EQ(GLsoundChannelInfo(first).volume, 50) << "a new channel starts at the source's volume";
  int others[kSoundChannels];
  for (int& o : others) {
    o = -1;
    GLsoundAlloc(&o, false, false, false);
    // Queuing a sample at full volume keeps each new channel busy. Of the 32 requests, 31 find
    // free channels and the last has to take the ambient one.
    if (o >= 0) GLsoundSample(o, kOther, false);
  }
  EXPECT_EQ(channelOf(h), -1) << "the channel module took the ambient channel";
  const auto taker = std::find(others, others + kSoundChannels, first);
  ASSERT_NE(taker, others + kSoundChannels);
  // All channels are held at full volume now, so the update could not get one back. Freeing one
  // makes room, and it is a different channel from the one that was lost.
  GLsoundFree(others[0]);
  GLsoundAmbientUpdate(at);
  EXPECT_GE(channelOf(h), 0);
  EXPECT_NE(channelOf(h), first);
  EXPECT_EQ(*taker, first) << "the new owner keeps its channel";
}

TEST_F(SoundAmbient, ClearReleasesExitFreesAndFalseFreezes) {
  const CXvec3 at = kCentre;
  int h = add(at);
  GLsoundAmbientUpdate(at);
  int c = channelOf(h);
  ASSERT_GE(c, 0);
  GLsoundAmbientClear();
  EXPECT_FALSE(GLsoundAmbientInfo(h).inUse);
  EXPECT_TRUE(allocated(c)) << "released channels play out what is queued";
  EXPECT_EQ(GLsoundChannelInfo(c).loops[0], 0) << "no longer endless";
  EXPECT_EQ(GLsoundAmbientMaxSources(), 4) << "clear keeps the module on";

  h = add(at);
  GLsoundAmbientUpdate(at);
  c = channelOf(h);
  GLsoundAmbientUpdate(false);
  // This point is about 56.6 units from the centre, beyond the maximum of 50. An update that was
  // not frozen would silence the source and free its channel.
  GLsoundAmbientPos(h, {90, 50, 90}, kStill);
  GLsoundAmbientUpdate(at);
  EXPECT_EQ(channelOf(h), c) << "frozen";
  GLsoundAmbientUpdate(true);
  GLsoundAmbientUpdate(at);
  EXPECT_EQ(channelOf(h), -1);
  EXPECT_FALSE(allocated(c));
}

TEST_F(SoundAmbient, ARemovedSourcesChannelEndsAndTheReusedRecordKeepsItsOwn) {
  const CXvec3 at = kCentre;
  const int h = add(at);
  GLsoundAmbientUpdate(at);
  const int old = channelOf(h);
  GLsoundStep();
  GLsoundStep();
  GLsoundAmbientRemove(h);
  EXPECT_EQ(GLsoundChannelInfo(old).loops[0], 0) << "the loop ends after its pass";
  // The loop sample lasts one second, so 1100 ms carry the channel past the end of its last pass.
  runThread(1100);
  EXPECT_EQ(GLsoundChannelInfo(old).queueCount, 0);

  const int again = add(at);
  ASSERT_EQ(again, h) << "the first free record";
  GLsoundAmbientUpdate(at);
  const int mine = channelOf(again);
  ASSERT_GE(mine, 0);
  ASSERT_NE(mine, old);
  // Freeing a channel writes -1 into its owner's variable. Removal must have cut the tie between
  // the old channel and this record, or the record's new channel number would be overwritten here.
  GLsoundFree(old);  // the old channel is taken away, as the channel module does
  EXPECT_EQ(channelOf(again), mine);
}

TEST_F(SoundAmbient, SourcesTheCellWalkNoLongerVisitsLoseTheirChannels) {
  struct Case {
    const char* what;
    void (*change)(int h);
  };
  // Each change takes the source out of the set the cell walk visits, so its volume is not worked
  // out again. The update must still find the channel it holds. In the first case the source
  // reaches 10 units around 85, far from the listener at 15.
  const Case cases[] = {
      {"moved away: its box misses the listener's cell",
       [](int h) {
         GLsoundAmbientPos(h, {85, 50, 85}, kStill);
       }},
      {"loop sample 0", [](int h) { GLsoundAmbientBit(h, 0, false); }},
      {"removed", [](int h) { GLsoundAmbientRemove(h); }},
  };
  const CXvec3 at{15, 50, 15};
  for (const Case& c : cases) {
    GLsoundAmbientInit(kBoxMin, kBoxMax, 4);
    const int h = add(at, 2, 10);
    GLsoundAmbientUpdate(at);
    const int held = channelOf(h);
    ASSERT_GE(held, 0) << c.what;
    c.change(h);
    GLsoundAmbientUpdate(at);
    EXPECT_EQ(channelOf(h), -1) << c.what;
    EXPECT_TRUE(!allocated(held) || GLsoundChannelInfo(held).loops[0] == 0) << c.what << ": no endless loop left";
    GLsoundAmbientExit();
  }
}

TEST_F(SoundAmbient, BadHandlesAndAFullTableAreRefused) {
  const CXvec3 at = kCentre;
  const int live = add({60, 50, 50});
  const int freed = add(at);
  GLsoundAmbientRemove(freed);
  const TXsoundAmbient before = GLsoundAmbientInfo(live);
  // The three handles cover below the table, one past its end, and a valid index whose record is
  // not in use. The last also makes the remove call a second removal of the same record.
  for (int h : {-1, kSoundAmbientRecords, freed}) {
    GLsoundAmbientPos(h, {1, 2, 3}, {4, 5, 6});
    GLsoundAmbientVolume(h, 1);
    GLsoundAmbientFreq(h, 3);
    GLsoundAmbientBit(h, kOther, true);
    GLsoundAmbientRemove(h);
    EXPECT_FALSE(GLsoundAmbientInfo(h).inUse) << h;
    EXPECT_EQ(GLsoundAmbientInfo(h).switchSample, 0u) << h;
  }
  const TXsoundAmbient after = GLsoundAmbientInfo(live);
  EXPECT_TRUE(after.inUse);
  EXPECT_EQ(after.volume, before.volume);
  EXPECT_FLOAT_EQ(after.position.x, before.position.x);

  // One live source already holds a record, so 499 more fill the table of 500, the freed record
  // included.
  for (int i = 0; i < kSoundAmbientRecords - 1; ++i) ASSERT_GE(add(at), 0);
  log.clear();
  EXPECT_EQ(add(at), -1) << "the 501st";
  EXPECT_TRUE(log.contains("500"));
}

TEST_F(SoundAmbient, InitExitAndClearLeaveOtherOwnersChannelsAlone) {
  GLsoundAmbientExit();
  int mine = -1;
  GLsoundAlloc(&mine, false, false, false);
  ASSERT_EQ(mine, 0) << "the channel a zeroed record would name";
  GLsoundAmbientInit(kBoxMin, kBoxMax, 4);
  GLsoundAmbientClear();
  GLsoundAmbientExit();
  EXPECT_EQ(mine, 0);
  EXPECT_TRUE(allocated(0));
  GLsoundFree(mine);
}

TEST_F(SoundAmbient, MoreSourcesThanChannelsAreClamped) {
  log.clear();
  GLsoundAmbientInit(kBoxMin, kBoxMax, 40);
  EXPECT_EQ(GLsoundAmbientMaxSources(), kSoundChannels);
  EXPECT_TRUE(log.contains("40"));
  const CXvec3 at = kCentre;
  int h[kSoundChannels + 1];
  // The sources stand 0 to 16 units away with a minimum of 1. The first three tie at full volume,
  // which does no harm, as the last one is clearly the quietest and all others fit.
  for (int i = 0; i <= kSoundChannels; ++i) h[i] = add(at + CXvec3{0.5f * float(i), 0, 0}, 1, 40);
  GLsoundAmbientUpdate(at);
  for (int i = 0; i < kSoundChannels; ++i) EXPECT_GE(channelOf(h[i]), 0) << i;
  EXPECT_EQ(channelOf(h[kSoundChannels]), -1) << "the quietest";
}

}  // namespace
