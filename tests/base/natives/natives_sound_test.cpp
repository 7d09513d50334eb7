// Sound natives: each one-shot form against the direct call it stands for (same voice state), the 3D
// distance defaults, the channel forms by handle, and the ambient forms against their direct calls.
#include <functional>
#include <string>

#include "../sound/sound_fixture.h"
#include "natives/xsl_natives.h"
#include "sound/xsound_ambient.h"

namespace {

using soundtest::SoundTest;

// Plays sounds through the natives and through the direct calls, and compares the state each
// leaves: the voice of the null audio backend for one-shots, the channel info for channels and the
// source info for ambient sounds. Each pair starts from like conditions, with the sounds cleared
// or the ambient set rebuilt in between, so a difference comes from the native. The last test
// passes bad handles to the channel natives and expects a log line and no effect on the channels.
constexpr unsigned kSoundId = 0x501;

class SoundNatives : public SoundTest {
 protected:
  void SetUp() override {
    // The sample is entered before the base SetUp runs, so it is already there when the sound
    // system is brought up.
    samples[kSoundId] = soundtest::pcmSample(1000, 1000);
    SoundTest::SetUp();
  }
  // The voice the last one-shot started.
  platform::NullAudio::Voice lastShot() {
    const auto shots = GLsoundStats().oneShots;
    EXPECT_FALSE(shots.empty());
    // EXPECT_FALSE does not leave the function, and back() on an empty vector is undefined, so the
    // empty case needs its own answer.
    return shots.empty() ? platform::NullAudio::Voice{} : audio.voice(shots.back().voice);
  }
  // Takes copies of the voices' state, not handles, because the first voice has been cleared by
  // the time the second one is compared.
  void expectSame(const platform::NullAudio::Voice& a, const platform::NullAudio::Voice& b, const char* what) {
    EXPECT_EQ(a.playing, b.playing) << what;
    EXPECT_EQ(a.flat, b.flat) << what;
    EXPECT_FLOAT_EQ(a.gain, b.gain) << what;
    EXPECT_FLOAT_EQ(a.left, b.left) << what;
    EXPECT_FLOAT_EQ(a.right, b.right) << what;
    EXPECT_FLOAT_EQ(a.pitch, b.pitch) << what;
    EXPECT_FLOAT_EQ(a.minDistance, b.minDistance) << what;
    EXPECT_FLOAT_EQ(a.maxDistance, b.maxDistance) << what;
    EXPECT_FLOAT_EQ(a.pos.x, b.pos.x) << what;
  }
};

TEST_F(SoundNatives, OneShotFormsMatchTheirDirectCalls) {
  // Static so that the native lambdas can use them without a capture. The direct 3D lambdas
  // capture p and v, which are locals, by reference.
  static r_vector pos{10, 0, 4}, vel{0, 0, 0};
  const CXvec3 p{10, 0, 4}, v{0, 0, 0};
  struct Case {
    const char* what;
    std::function<void()> native, direct;
  };
  // A distance of 0 asks for the default. play3d with 0 and 0 must equal the direct call with 5
  // and 150, while play3dx with 0 and 60 replaces only the first and gives 5 and 60.
  const Case cases[] = {
      {"play", [] { fB_soundplay(kSoundId); }, [] { GLsoundPlay(kSoundId, 0, 0, 0, true); }},
      {"playnoglobal", [] { fB_soundplaynoglobal(kSoundId); }, [] { GLsoundPlay(kSoundId, 0, 0, 0, true); }},
      {"playvol", [] { fD_soundplayvol(kSoundId, -600, 5000); }, [] { GLsoundPlay(kSoundId, -600, 5000, 0, true); }},
      {"playvolnoglobal", [] { fD_soundplayvolnoglobal(kSoundId, -600, -5000); },
       [] { GLsoundPlay(kSoundId, -600, -5000, 0, true); }},
      {"playfreq", [] { fC_soundplayfreq(kSoundId, 2000); }, [] { GLsoundPlay(kSoundId, 0, 0, 2000, true); }},
      {"playx", [] { fE_soundplayx(kSoundId, -300, 2000, 500); }, [] { GLsoundPlay(kSoundId, -300, 2000, 500, true); }},
      {"play3d defaults", [] { fF_soundplay3d(kSoundId, pos, vel, 0, 0); },
       [&] { GLsoundPlay(kSoundId, p, v, 5.0f, 150.0f, 0, 0, true); }},
      {"play3d", [] { fF_soundplay3d(kSoundId, pos, vel, 2, 40); },
       [&] { GLsoundPlay(kSoundId, p, v, 2, 40, 0, 0, true); }},
      {"play3dx", [] { fH_soundplay3dx(kSoundId, pos, vel, 0, 60, -600, 2000); },
       [&] { GLsoundPlay(kSoundId, p, v, 5.0f, 60, -600, 2000, true); }},
  };
  // With the global volume lowered, a native that applied it differently from its direct call
  // would end with another gain.
  fB_soundglobalvolume(600);  // 6 dB down for global sounds
  for (const Case& c : cases) {
    c.native();
    const auto byNative = lastShot();
    // Cleared after each form, so that the direct call does not start with the native's sound
    // still playing.
    GLsoundClear();
    c.direct();
    expectSame(byNative, lastShot(), c.what);
    GLsoundClear();
  }
  EXPECT_EQ(fA_soundavailable(), 1);
}

TEST_F(SoundNatives, PlayingStopAndChannels) {
  fB_soundplay(kSoundId);
  EXPECT_EQ(fB_soundisplaying(kSoundId), 1);
  // hasplayed is the reverse of isplaying here: 0 while the sound runs and 1 once it has been
  // stopped.
  EXPECT_EQ(fC_soundhasplayed(kSoundId, 0), 0);
  fB_soundstop(kSoundId);
  EXPECT_EQ(fB_soundisplaying(kSoundId), 0);
  EXPECT_EQ(fC_soundhasplayed(kSoundId, 0), 1);

  // Channels: the native forms and the direct calls leave two channels alike.
  int byNative = -1, direct = -1;
  // Both channels are held at the same time, so their handles differ and only their state is
  // compared. The start value of -1 makes the checks below fail if an allocation sets no handle.
  fD_soundalloc(byNative, 0, 0);
  GLsoundAlloc(&direct, false, false, true);
  ASSERT_GE(byNative, 0);
  ASSERT_GE(direct, 0);
  // Both sample natives stand for GLsoundSample and differ in its last argument: true for
  // soundsample, false for soundsamplequeue.
  fC_soundsample(byNative, kSoundId);
  GLsoundSample(direct, kSoundId, true);
  fC_soundsamplequeue(byNative, kSoundId);
  GLsoundSample(direct, kSoundId, false);
  fD_soundvol(byNative, -600, 3000);
  GLsoundVol(direct, -600, 3000);
  fC_soundspeed(byNative, 2.0f);
  GLsoundSpeed(direct, 2.0f);
  const TXsoundChannelInfo n = GLsoundChannelInfo(byNative), d = GLsoundChannelInfo(direct);
  EXPECT_TRUE(n.allocated);
  EXPECT_EQ(n.queueCount, d.queueCount);
  // The whole queue is compared, not just the first queueCount entries, so a leftover past the end
  // counts as a difference too.
  for (int i = 0; i < kSoundQueueLength; ++i) {
    EXPECT_EQ(n.ids[i], d.ids[i]);
    EXPECT_EQ(n.loops[i], d.loops[i]);
  }
  EXPECT_FLOAT_EQ(n.volume, d.volume);
  EXPECT_FLOAT_EQ(n.pan, d.pan);
  EXPECT_FLOAT_EQ(n.speed, d.speed);
  fB_soundfree(byNative);
  EXPECT_FALSE(GLsoundChannelInfo(byNative).allocated);

  // The two sets start from different values, so a getter that writes nothing cannot pass.
  float a = 0, b = 0, c = 0, da = 1, db = 1, dc = 1;
  fD_soundoptionset(1.5f, 2.0f, 0.5f);
  fD_soundoptionget(a, b, c);
  GLsoundListenerOptGet(&da, &db, &dc);
  EXPECT_EQ(a, da);
  EXPECT_EQ(b, db);
  EXPECT_EQ(c, dc);
}

TEST_F(SoundNatives, AmbientFormsMatchTheirDirectCalls) {
  static r_vector pos{20, 30, 40}, to{25, 30, 40}, vel{1, 2, 3};
  static const CXvec3 p{20, 30, 40}, v{1, 2, 3};
  using Add = std::function<int()>;
  using Change = std::function<void(int)>;
  // Each case adds a source and then changes it by the handle that the add returned, once in each
  // form.
  struct Case {
    const char* what;
    Add nativeAdd, directAdd;
    Change nativeChange, directChange;
  };
  const Add nativePlain = [] { return fG_soundambientadd(kSoundId, pos, 0, 0, 0, 10000); };
  const Add directPlain = [] { return GLsoundAmbientAdd(kSoundId, p, false, 5.0f, 150.0f, 10000); };
  const Change none = [](int) {};
  // The flag decides bit 0 of the last argument: 10000 with flag 1 is stored as 10001, and 9001
  // with flag 0 as 9000. Distances of 0 become 5 and 150, as in the 3D one-shots.
  const Case cases[] = {
      {"add with defaults and the flag into bit 0", [] { return fG_soundambientadd(kSoundId, pos, 1, 0, 0, 10000); },
       [] { return GLsoundAmbientAdd(kSoundId, p, true, 5.0f, 150.0f, 10001); }, none, none},
      {"add clears bit 0 without the flag", [] { return fG_soundambientadd(kSoundId, pos, 0, 2, 60, 9001); },
       [] { return GLsoundAmbientAdd(kSoundId, p, false, 2, 60, 9000); }, none, none},
      {"pos", nativePlain, directPlain, [](int h) { fD_soundambientpos(h, to, vel); },
       [](int h) {
         GLsoundAmbientPos(h, {25, 30, 40}, v);
       }},
      {"volume", nativePlain, directPlain, [](int h) { fC_soundambientvolume(h, 7000); },
       [](int h) { GLsoundAmbientVolume(h, 7000); }},
      {"bit switches at once", nativePlain, directPlain, [](int h) { fC_soundambientbit(h, 9); },
       [](int h) { GLsoundAmbientBit(h, 9, true); }},
      {"bitqueue sets the loop", nativePlain, directPlain, [](int h) { fC_soundambientbitqueue(h, 9); },
       [](int h) { GLsoundAmbientBit(h, 9, false); }},
      {"speed", nativePlain, directPlain, [](int h) { fC_soundambientspeed(h, 1.5f); },
       [](int h) { GLsoundAmbientFreq(h, 1.5f); }},
      {"remove", nativePlain, directPlain, [](int h) { fB_soundambientremove(h); },
       [](int h) { GLsoundAmbientRemove(h); }},
      {"clear", nativePlain, directPlain, [](int) { fA_soundambientclear(); }, [](int) { GLsoundAmbientClear(); }},
  };
  // A fresh ambient set for each run makes the first handle 0 in both forms. The source's info is
  // copied out before the exit tears the set down.
  const auto run = [](const Add& add, const Change& change) {
    GLsoundAmbientInit({0, 0, 0}, {100, 100, 100}, 4);
    const int h = add();
    EXPECT_EQ(h, 0);
    change(h);
    const TXsoundAmbient a = GLsoundAmbientInfo(h);
    GLsoundAmbientExit();
    return a;
  };
  for (const Case& c : cases) {
    const TXsoundAmbient n = run(c.nativeAdd, c.nativeChange), d = run(c.directAdd, c.directChange);
    EXPECT_EQ(n.inUse, d.inUse) << c.what;
    EXPECT_EQ(n.volume, d.volume) << c.what;
    EXPECT_EQ(n.loopSample, d.loopSample) << c.what;
    EXPECT_EQ(n.switchSample, d.switchSample) << c.what;
    EXPECT_EQ(n.changed, d.changed) << c.what;
    EXPECT_FLOAT_EQ(n.minDistance, d.minDistance) << c.what;
    EXPECT_FLOAT_EQ(n.maxDistance, d.maxDistance) << c.what;
    EXPECT_FLOAT_EQ(n.speed, d.speed) << c.what;
    EXPECT_FLOAT_EQ(n.position.x, d.position.x) << c.what;
    EXPECT_FLOAT_EQ(n.velocity.y, d.velocity.y) << c.what;
    // The box is compared beside the position, so a native that updated one but not the other,
    // unlike its direct call, would show.
    EXPECT_FLOAT_EQ(n.entry.min.x, d.entry.min.x) << c.what;
  }

  // update: 0 freezes the sources, 1 lets them run again.
  GLsoundAmbientInit({0, 0, 0}, {100, 100, 100}, 4);
  const int h = fG_soundambientadd(kSoundId, pos, 0, 0, 0, 10000);
  // While frozen, an update at the source's own position leaves it without a channel, which reads
  // as -1. After the switch back to 1, the same update gives it one.
  fB_soundambientupdate(0);
  GLsoundAmbientUpdate(p);
  EXPECT_EQ(GLsoundAmbientInfo(h).channel, -1);
  fB_soundambientupdate(1);
  GLsoundAmbientUpdate(p);
  EXPECT_GE(GLsoundAmbientInfo(h).channel, 0);
  GLsoundAmbientExit();
}

TEST_F(SoundNatives, ChannelFormsCheckAndLogTheirHandle) {
  static r_vector pos{1, 2, 3}, vel{0, 0, 0};
  int taken = -1;
  fD_soundalloc(taken, 0, 0);
  ASSERT_GE(taken, 0);
  // The test allocates one channel only, so its neighbour serves as a handle that was not given
  // out.
  const int notTaken = taken + 1;
  struct Case {
    const char* native;
    std::function<void(int)> call;
  };
  const Case cases[] = {
      {"soundsample", [](int h) { fC_soundsample(h, kSoundId); }},
      {"soundsamplequeue", [](int h) { fC_soundsamplequeue(h, kSoundId); }},
      {"soundvol", [](int h) { fD_soundvol(h, -600, 0); }},
      {"soundspeed", [](int h) { fC_soundspeed(h, 2.0f); }},
      {"soundposition", [](int h) { fD_soundposition(h, pos, vel); }},
      {"soundfree", [](int h) { fB_soundfree(h); }},
      {"soundrelease", [](int h) { fB_soundrelease(h); }},
  };
  // The bad handles are one below the range, one just past the last channel, one far beyond it and
  // one not allocated.
  for (const Case& c : cases)
    for (const int bad : {-1, kSoundChannels, 1 << 30, notTaken}) {
      c.call(bad);
      // The log is not cleared between rounds. The native's name and the handle in the text tie
      // the line to this call.
      EXPECT_TRUE(log.contains(std::string(c.native) + ": sound handle " + std::to_string(bad) + " not allocated"))
          << c.native << " " << bad;
      EXPECT_FALSE(GLsoundChannelInfo(notTaken).allocated) << c.native;
    }
  // The bad handles also went to soundfree and soundrelease, so a call that fell back on another
  // channel could have freed this one.
  EXPECT_TRUE(GLsoundChannelInfo(taken).allocated);
  EXPECT_EQ(GLsoundChannelInfo(taken).queueCount, 0) << "nothing reached the taken channel";
}

}  // namespace
