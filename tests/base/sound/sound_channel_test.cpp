// Sound channels: taking channels, queues timed by the repeat cycle, the sample cache, bad samples, sound off.
#include <limits>

#include "data/xlanguage.h"
#include "sound_fixture.h"
#include "support/crash_hook.h"

namespace {

using soundtest::SoundTest;

constexpr unsigned kA = 0x100, kB = 0x200, kC = 0x300;

class SoundChannels : public SoundTest {
 protected:
  // One frame starts a channel's queue, the next frame's pass times it.
  void startQueues() {
    GLsoundStep();
    GLsoundStep();
  }
  void SetUp() override {
    SoundTest::SetUp();
    samples[kA] = soundtest::pcmSample(1000, 1000);  // one second each
    samples[kB] = soundtest::pcmSample(1000, 1000);
    samples[kC] = soundtest::adpcmSample(1000, 1000);
  }
  // The channel module keeps the address of this variable and writes -1 into it when the channel
  // is lost, released or freed. It is a member so that it outlives the calls made in a test body.
  int handle = -1;
  int flatChannel() {
    GLsoundAlloc(&handle, false, false, true);
    // Tests keep the returned copy to go on inspecting a channel after a release has set the
    // member to -1. A second call in one test would hand the same variable to two channels.
    return handle;
  }
};

TEST_F(SoundChannels, AllocTakesFreeChannelsFirstThenTheMostAttenuated) {
  int handles[32];
  for (int i = 0; i < 32; ++i) {
    GLsoundAlloc(&handles[i], false, false, false);
    ASSERT_EQ(handles[i], i) << "free channels go first";
    // A queued sample at full volume makes the channel busy and leaves nothing to prefer, so the
    // request after the 32nd has no channel it may take.
    GLsoundSample(handles[i], kA, false);
  }
  // The starting value 7 shows that a refused request writes -1 into the caller's variable and
  // does not leave it alone.
  int extra = 7;
  GLsoundAlloc(&extra, false, false, false);
  EXPECT_EQ(extra, -1) << "32 channels at full volume";
  for (int i = 0; i < 32; ++i) EXPECT_EQ(handles[i], i);

  GLsoundVol(9, -1000, 0);
  // Volumes are hundredths of a dB. Channel 5 at -30 dB is quieter than channel 9 at -10 dB, so it
  // is the one taken, although 9 was lowered first.
  GLsoundVol(5, -3000, 0);
  // The voice id has to be read now; after the channel is taken its queue is empty and the id
  // could no longer be looked up.
  const platform::AudioId oldVoice = GLsoundChannelInfo(5).voices[0];
  GLsoundAlloc(&extra, 1.0f, 50.0f, false, true, false);
  EXPECT_EQ(extra, 5);
  EXPECT_EQ(handles[5], -1) << "the previous owner learns it lost the channel";
  EXPECT_EQ(handles[9], 9);
  const TXsoundChannelInfo info = GLsoundChannelInfo(5);
  EXPECT_TRUE(info.allocated);
  EXPECT_EQ(info.queueCount, 0);
  EXPECT_FLOAT_EQ(info.volume, 0);
  const auto voices = audio.voices();
  EXPECT_EQ(std::count(voices.begin(), voices.end(), oldVoice), 0) << "the taken channel's voice is released";
}

TEST_F(SoundChannels, FreeChannelsGoBeforeAllocatedOnesAndFreeOrReleaseEndOwnership) {
  int a = -1, b = -1, c = -1;
  GLsoundAlloc(&a, false, false, false);
  GLsoundAlloc(&b, false, false, false);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1) << "a channel never allocated goes before one allocated with nothing queued";
  GLsoundSample(b, kA, false);
  // Unlike GLsoundFree, a release only ends the ownership. Channel 1 stays allocated until its
  // queue has played out, which is why the next request gets channel 2.
  GLsoundRelease(b);
  EXPECT_EQ(b, -1);
  EXPECT_TRUE(GLsoundChannelInfo(1).allocated) << "released, it plays out what is queued";
  GLsoundAlloc(&c, false, false, false);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(a, 0);
  GLsoundFree(a);
  EXPECT_EQ(a, -1);
  EXPECT_FALSE(GLsoundChannelInfo(0).allocated);
  c = 5;
  GLsoundFree(1);  // its owner is gone: the stale handle variable is not written
  EXPECT_EQ(c, 5);
}

TEST_F(SoundChannels, AnEndlessLoopEndsAfterThePassInWhichItIsReleased) {
  const int h = flatChannel();
  GLsoundSample(h, kA, false);
  startQueues();
  const platform::AudioId voice = GLsoundChannelInfo(h).voices[0];
  EXPECT_TRUE(audio.voice(voice).looped);
  EXPECT_EQ(GLsoundChannelInfo(h).nextTime, now() + 900) << "100 ms before the end";
  // Pass one ends at 1000 ms and pass two would end at 2000 ms, with the hand-over due 100 ms
  // earlier at 1900. The release at 1500 therefore falls inside the second pass.
  runThread(1500);  // 0.5 s into the second pass
  EXPECT_TRUE(audio.voice(voice).playing);
  GLsoundRelease(h);
  EXPECT_EQ(handle, -1);
  // This reaches 1950 ms, between the hand-over at 1900 and the end of the sound at 2000. The
  // queue is already empty while the source is still heard, so it is counted as draining.
  runThread(450);
  EXPECT_EQ(GLsoundChannelInfo(h).queueCount, 0);
  EXPECT_TRUE(audio.voice(voice).playing) << "the last source plays out";
  EXPECT_EQ(GLsoundStats().draining, 1);
  runThread(100);
  EXPECT_FALSE(audio.voice(voice).playing);
  // At 2050 ms the voice has stopped, but it is the frame step that collects stopped sources and
  // releases them.
  GLsoundStep();
  EXPECT_EQ(GLsoundStats().draining, 0);
  EXPECT_TRUE(audio.voices().empty()) << "a drained source is released once stopped";
}

TEST_F(SoundChannels, ALoopCountGivesThatManyMorePassesThenTheNextSample) {
  const int h = flatChannel();
  // The count means passes after the first one: 2 gives three passes, 0 a single one and -1 no
  // end.
  GLsoundQueue(h, kA, 2);
  GLsoundQueue(h, kB, -1);
  startQueues();
  const platform::AudioId a = GLsoundChannelInfo(h).voices[0];
  // Three passes of one second last 3000 ms. At 2900 the first entry must still be in front, and
  // 100 ms later the second has taken its place.
  runThread(2900);
  EXPECT_EQ(GLsoundChannelInfo(h).ids[0], kA) << "third pass";
  EXPECT_TRUE(audio.voice(a).playing);
  runThread(100);
  const TXsoundChannelInfo info = GLsoundChannelInfo(h);
  ASSERT_EQ(info.queueCount, 1);
  EXPECT_EQ(info.ids[0], kB);
  EXPECT_TRUE(audio.voice(info.voices[0]).playing);
  EXPECT_TRUE(audio.voice(info.voices[0]).looped);
  EXPECT_EQ(audio.voice(a).master, 0u) << "the finished source is released";
}

TEST_F(SoundChannels, AppendingBehindAnEndlessLoopEndsItThenLoopsTheNewSample) {
  const int h = flatChannel();
  GLsoundSample(h, kA, false);
  startQueues();
  runThread(500);
  // Without the immediate flag the new sample goes behind the loop. An endless entry would never
  // make room, so queuing behind it turns its count from -1 to 0.
  GLsoundSample(h, kB, false);
  const platform::AudioId a = GLsoundChannelInfo(h).voices[0];
  EXPECT_FALSE(audio.voice(a).looped) << "switched to single play";
  EXPECT_EQ(GLsoundChannelInfo(h).loops[0], 0);
  // Together with the 500 ms before, this is 900 ms, the hand-over point 100 ms before the first
  // sample ends. The new sample is at the front by then.
  runThread(400);
  const TXsoundChannelInfo info = GLsoundChannelInfo(h);
  ASSERT_EQ(info.queueCount, 1);
  EXPECT_EQ(info.ids[0], kB);
  EXPECT_EQ(info.loops[0], -1);
  EXPECT_TRUE(audio.voice(info.voices[0]).looped);
}

TEST_F(SoundChannels, AFifthQueuedSampleIsRefusedAndLogged) {
  const int h = flatChannel();
  samples[0x400] = soundtest::pcmSample(1000, 10);
  samples[0x500] = soundtest::pcmSample(1000, 10);
  // The queue has room for four entries, so 0x400 takes the last place and 0x500 is refused.
  // Sample ids appear in the log in hexadecimal.
  for (unsigned id : {kA, kB, kC, 0x400u, 0x500u}) GLsoundSample(h, id, false);
  const TXsoundChannelInfo info = GLsoundChannelInfo(h);
  EXPECT_EQ(info.queueCount, 4);
  EXPECT_EQ(info.ids[3], 0x400u);
  EXPECT_TRUE(log.contains("queue full, sample 500 refused"));
  GLsoundSample(h, kB, false);  // already queued: nothing
  EXPECT_EQ(GLsoundChannelInfo(h).queueCount, 4);
  GLsoundSample(h, kA, true);  // now: empties the queue first
  EXPECT_EQ(GLsoundChannelInfo(h).queueCount, 1);
}

// At pitch 2 a one-second sample lasts 500 ms, and less the 100 ms lead the next entry is due
// after 400. Working the time out again with pitch 3 would give 233 ms, although the device still
// plays at 2, and the queue would move on too early.
TEST_F(SoundChannels, TheNextTimeDividesByThePitchTheEntryStartedWith) {
  const int h = flatChannel();
  GLsoundSample(h, kC, false);  // ADPCM: seconds per byte are halved, the master holds 16-bit samples
  GLsoundSpeed(h, 2.0f);
  startQueues();
  const uint32_t t0 = now();
  EXPECT_EQ(GLsoundChannelInfo(h).nextTime, t0 + 400) << "half the length less 100 ms";
  EXPECT_FLOAT_EQ(voiceOf(h).pitch, 2.0f);
  clock.advance(200);
  GLsoundSpeed(h, 3.0f);  // stored, reaches the device with the next sample; the rest runs at 2.0
  EXPECT_EQ(GLsoundChannelInfo(h).nextTime, t0 + 400);
  EXPECT_FLOAT_EQ(GLsoundChannelInfo(h).speed, 3.0f);
  EXPECT_FLOAT_EQ(voiceOf(h).pitch, 2.0f);
}

// The speed divides the length of a pass. Zero, a negative value or NaN would give a next time
// without meaning, so the last good speed, the time and the voice's pitch all have to stay as they
// were.
TEST_F(SoundChannels, SpeedsThatAreNotPositiveAndFiniteAreRefusedAndLogged) {
  const int h = flatChannel();
  GLsoundSample(h, kC, false);
  GLsoundSpeed(h, 2.0f);
  startQueues();
  const uint32_t next = GLsoundChannelInfo(h).nextTime;
  for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    GLsoundSpeed(h, bad);
    EXPECT_FLOAT_EQ(GLsoundChannelInfo(h).speed, 2.0f) << bad;
    EXPECT_EQ(GLsoundChannelInfo(h).nextTime, next) << bad;
    EXPECT_FLOAT_EQ(voiceOf(h).pitch, 2.0f) << bad;
  }
  EXPECT_TRUE(log.contains("speed nan refused"));
  EXPECT_TRUE(log.contains("speed -1 refused"));
}

TEST_F(SoundChannels, VolumePanAndPositionReachThePlayingVoice) {
  int h = -1;
  GLsoundAlloc(&h, 2.0f, 40.0f, false, false, true);
  GLsoundSample(h, kA, false);
  GLsoundPosition(h, {1, 2, 3}, {4, 5, 6});
  // The gain is 2 to the power of dB / 6, so -600, which is -6 dB, gives 0.5.
  GLsoundVol(h, -600, 0);
  GLsoundStep();
  // The voice is fetched as a copy, a snapshot of this moment. Checks after later changes must
  // call voiceOf again.
  auto v = voiceOf(h);
  EXPECT_FALSE(v.flat);
  EXPECT_NEAR(v.gain, 0.5f, 1e-5);
  // Y and z change sign on the way to the device, for positions and velocities alike, while x
  // stays.
  EXPECT_FLOAT_EQ(v.pos.y, -2);
  EXPECT_FLOAT_EQ(v.vel.z, -6);
  EXPECT_FLOAT_EQ(v.minDistance, 2);
  EXPECT_FLOAT_EQ(v.maxDistance, 40);
  GLsoundVol(h, -20000, 0);
  // -100 dB halves the gain every 6 dB: 2^(-100/6) = 9.6124e-6; 6 dB more global damping halves it again.
  EXPECT_NEAR(voiceOf(h).gain, 9.6124e-6f, 1e-9) << "clamped to -10000";
  // The global damping is given in whole dB and adds to the channel's own. The limit of -10000
  // applies to the channel volume alone, so the sum may go below it.
  GLsoundGlobalVolume(6);
  EXPECT_NEAR(voiceOf(h).gain, 4.8062e-6f, 1e-9);
  GLsoundPosition(h, {1.0005f, 2, 3}, {4, 5, 6});
  EXPECT_FLOAT_EQ(voiceOf(h).pos.x, 1) << "moves under 0.001 are not sent";
  GLsoundPosition(h, {7, 2, 3}, {4, 5, 6});
  EXPECT_FLOAT_EQ(voiceOf(h).pos.x, 7);
}

TEST_F(SoundChannels, TheCacheEvictsTheOldestUnusedSampleAt200Entries) {
  for (unsigned id = 1; id <= 200; ++id) {
    samples[id] = soundtest::pcmSample(1000, 10);
    GLsoundPlay(id, 0, 0, 0, false);
    // A sample that a voice still plays cannot be evicted. Clearing every 30 sounds ends the
    // one-shots, and the steps after it let their voices go, so older samples become unused.
    if (id % 30 == 0) GLsoundClear(), GLsoundStep(), GLsoundStep();
  }
  GLsoundClear();
  GLsoundStep();
  GLsoundStep();
  // The start-up sample came first; touch it so that sample 1 is the oldest.
  GLsoundPlay(0xFFFFFFFE, 0, 0, 0, false);
  // With the start-up sample, 201 different ids have been played by now, yet the count stays at
  // 200.
  EXPECT_EQ(GLsoundStats().cacheEntries, 200);
  samples[201] = soundtest::pcmSample(1000, 10);
  GLsoundPlay(201, 0, 0, 0, false);
  const auto ids = GLsoundStats().cacheIds;
  EXPECT_EQ(ids.size(), 200u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1u), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0xFFFFFFFEu), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 201u), 1);
}

TEST_F(SoundChannels, PassingFourMebibytesEvictsTheOldestUnusedSamples) {
  for (unsigned id = 1; id <= 6; ++id) {
    // Each sample takes 1 MiB, so the limit is passed after a few of them, long before the limit
    // on entries matters.
    samples[id] = soundtest::pcmSample(22050, 1 << 20);
    GLsoundPlay(id, 0, 0, 0, false);
    GLsoundClear();
    GLsoundStep();
    GLsoundStep();
    // Age counts from the last use, not from loading. Playing sample 1 again after 4 makes it
    // younger than 2, which is why 2 goes and 1 stays.
    if (id == 4) GLsoundPlay(1, 0, 0, 0, false), GLsoundClear(), GLsoundStep(), GLsoundStep();  // 1 is fresh again
  }
  const auto stats = GLsoundStats();
  // The total may exceed the limit by one sample, here 1 MiB.
  EXPECT_LE(stats.cacheBytes, kSoundCacheBytes + (1u << 20));
  for (unsigned id : {1u, 4u, 5u, 6u}) EXPECT_EQ(std::count(stats.cacheIds.begin(), stats.cacheIds.end(), id), 1) << id;
  for (unsigned id : {2u, 0xFFFFFFFEu})
    EXPECT_EQ(std::count(stats.cacheIds.begin(), stats.cacheIds.end(), id), 0) << id;
}

TEST_F(SoundChannels, TheCacheNeverEvictsAMasterThatAVoicePlays) {
  // The oldest sample is held by a looped channel; then more than 4 MiB of other samples pass through.
  const int h = flatChannel();
  samples[kA] = soundtest::pcmSample(1000, 1 << 20);
  GLsoundSample(h, kA, false);
  GLsoundStep();
  for (unsigned id = 1; id <= 6; ++id) {
    samples[id] = soundtest::pcmSample(22050, 1 << 20);
    GLsoundPlay(id, 0, 0, 0, false);
    // The clear ends the one-shots only. The looped channel plays on, so its sample stays in use
    // although it is the oldest of the large ones.
    GLsoundClear();
    GLsoundStep();
    GLsoundStep();
    samples.erase(id);
  }
  const auto stats = GLsoundStats();
  EXPECT_LE(stats.cacheBytes, kSoundCacheBytes + (1u << 20));
  EXPECT_EQ(std::count(stats.cacheIds.begin(), stats.cacheIds.end(), kA), 1);
  clock.advance(3000);  // the looped voice reads its master's data as it plays (ASan would see a freed one)
  EXPECT_TRUE(voiceOf(h).playing);
  EXPECT_GT(voiceOf(h).checksum, 0u);
}

TEST_F(SoundChannels, ACacheOfSamplesAllInUsePassesItsBoundsWithALogLine) {
  for (unsigned id = 1; id <= 6; ++id) {
    samples[id] = soundtest::pcmSample(1000, 1 << 20);
    // Nothing is cleared in between, and 1 MiB at 1000 samples a second plays for more than 17
    // minutes. All six stay in use, so the cache has to grow to 6 MiB and must not drop one.
    GLsoundPlay(id, 0, 0, 0, false);
  }
  EXPECT_EQ(GLsoundStats().cacheEntries, 6);  // the unused start-up sample went first
  EXPECT_TRUE(log.contains("xsound: sample cache over its bounds"));
  EXPECT_EQ(GLsoundStats().oneShots.size(), 6u);
}

TEST_F(SoundChannels, AnOddCountAdpcmSampleDecodesToExactlyItsSamples) {
  for (uint32_t count : {999u, 1000u, 1u}) {
    const std::vector<uint8_t> payload = soundtest::rawAdpcmPayload(1000, count);
    TXsoundSampleInfo info;
    ASSERT_TRUE(GLsoundSampleParse(payload, info));
    const std::vector<uint8_t> pcm = GLsoundSampleDecode(info);
    ASSERT_EQ(pcm.size(), size_t(count) * 2);
    // A byte holds two codes, so the decoder yields an even number of samples: 999 codes take 500
    // bytes and give 1000 samples. The surplus one is at the front, so the result must start at
    // index 1 and end with the last sample.
    std::vector<short> all((count + 1) / 2 * 2);
    GLcompressADPCM4to16bitMono(info.data.data(), int((count + 1) / 2), all.data());
    const short last = all.back();
    EXPECT_EQ(short(pcm[pcm.size() - 2] | pcm.back() << 8), last) << count;
    const short first = all[all.size() - count];
    EXPECT_EQ(short(pcm[0] | pcm[1] << 8), first) << count;
  }
  const std::vector<uint8_t> signedPcm = {0xE8, 0x03, 0, 2, 0, 0, 0, 0x80, 0x7F};
  TXsoundSampleInfo info;
  ASSERT_TRUE(GLsoundSampleParse(signedPcm, info));
  // The conversion adds 128 to each sample: the lowest signed value 0x80 becomes 0x00 and the
  // highest, 0x7F, becomes 0xFF.
  EXPECT_EQ(GLsoundSampleDecode(info), (std::vector<uint8_t>{0x00, 0xFF})) << "signed to unsigned 8-bit";
}

TEST_F(SoundChannels, DamagedSamplesAreFatalWithTheirId) {
  // The hook turns a fatal error into an exception, so that the test can go through all damaged
  // payloads and read the message of each.
  testsupport::ThrowingCrashHook hook;
  auto with = [](std::vector<uint8_t> p, size_t size) {
    p.resize(size);
    return p;
  };
  // Sizes are checked against the count in the header. For the last entry, rounding 0xFFFFFFFF
  // codes up to bytes in 32 bits, as (n + 1) / 2, gives 0, and a payload of any length would seem
  // long enough.
  const std::vector<std::vector<uint8_t>> damaged = {
      {0x44, 0xAC, 0, 1},                                  // shorter than the header
      with(soundtest::header(0, 0, 4), 11),                // rate 0
      with(soundtest::header(22050, 2, 4), 11),            // unknown format
      with(soundtest::header(22050, 0, 10), 16),           // 10 samples, 9 bytes
      with(soundtest::header(22050, 1, 11), 12),           // 11 codes need 6 bytes
      with(soundtest::header(22050, 1, 0xFFFFFFFF), 100),  // a count that wraps
  };
  unsigned id = 0xABC0;
  for (const auto& payload : damaged) {
    // Each payload gets its own id, so the message can be matched to its case.
    samples[++id] = payload;
    try {
      GLsoundPlay(id, 0, 0, 0, false);
      ADD_FAILURE() << "no fatal error for " << std::hex << id;
    } catch (const testsupport::CrashError& e) {
      char text[40];
      std::snprintf(text, sizeof text, "sample %x damaged", id);
      EXPECT_STREQ(e.what(), text);
    }
  }
  GLsoundPlay(kA, 0, 0, 0, false);  // the lock was let go on the way out
  EXPECT_EQ(GLsoundStats().oneShots.size(), 1u);
}

TEST_F(SoundChannels, HandlesOutsideTheChannelTableAreIgnored) {
  // Calls made while the sound module started are dropped, so the empty list at the end covers the
  // bad handles alone.
  audio.clearCalls();
  for (int h : {-1, 32, 1000, -5}) {
    GLsoundSample(h, kA, true);
    GLsoundQueue(h, kA, 2);
    GLsoundVol(h, 0, 0);
    GLsoundSpeed(h, 2);
    GLsoundPosition(h, {1, 1, 1}, {});
    GLsoundFree(h);
    GLsoundRelease(h);
    EXPECT_FALSE(GLsoundChannelInfo(h).allocated);
  }
  EXPECT_TRUE(audio.calls().empty());
}

TEST_F(SoundChannels, WithNosoundEveryCallIsANoOp) {
  GLsoundExit();
  // The option is looked for when sound is started, so the running module is shut down first and
  // the start below must report false.
  environment.set("GLOPTIONS", "stat nosound");
  audio.clearCalls();
  EXPECT_FALSE(GLsoundInit(nullptr, nullptr));
  EXPECT_FALSE(GLsoundAvailable());
  int h = 7;
  GLsoundAlloc(&h, false, false, false);
  GLsoundAlloc(&h, 1, 2, false, false, false);
  // With sound off the variable is not written at all, unlike a refused request with sound on,
  // which stores -1. Callers must therefore set their handle to -1 themselves.
  EXPECT_EQ(h, 7);
  GLsoundSample(0, kA, true);
  GLsoundPlay(kA, 0, 0, 0, true);
  GLsoundPlay(kA, {}, {}, 1, 100, 0, 0, true);
  EXPECT_FALSE(GLsoundIsPlaying(kA));
  GLsoundStep();
  GLsoundListener({}, {}, {}, {});
  GLsoundGlobalVolume(3);
  GLsoundThreadCycle(now());
  GLsoundExit();
  EXPECT_TRUE(audio.calls().empty());
  EXPECT_TRUE(notices.notices().empty());
  environment.unset("GLOPTIONS");
}

TEST_F(SoundChannels, WithoutADeviceOneLineSaysWhyNoBoxWaitsAndSoundStaysOff) {
  GLsoundExit();
  platform::NullAudio none(false);
  platform::ScopedBackend<platform::Audio> scoped(platform::audioSeam(), none);
  // The capture wraps the start alone, and the text is compared as a whole below, so a second line
  // on standard error would fail the test.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GLsoundInit(nullptr, nullptr));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(GLsoundAvailable());
  EXPECT_TRUE(notices.notices().empty()) << "no box may hold the start";
  EXPECT_EQ(said, "quelm: no sound: no audio device; the game plays on without sound\n");
}

}  // namespace
