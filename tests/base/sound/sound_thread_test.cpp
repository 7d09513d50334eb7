// Sound repeat thread and lock: wrap-safe timing, the re-entrant lock and its time-out, the real thread.
#include <future>
#include <thread>

#include "sound_fixture.h"

namespace {

using soundtest::SoundTest;

// Checks when a channel's queue moves from sample A to sample B, and what calls do when another
// thread holds the sound lock. The fixture keeps the repeat thread off, so most tests call its
// cycle themselves at chosen times of the manual clock; one test starts the real thread. Samples
// run at 1000 Hz, which makes a count equal to a length in milliseconds. The queue is serviced 100
// ms before the playing entry ends.
constexpr unsigned kThreadA = 0x100, kThreadB = 0x200;

// Holds the sound lock on another thread until let go.
class LockHolder {
 public:
  // The lock is re-entrant, so a take on the test's own thread would merely nest; a second thread
  // is needed to block it. The constructor waits for the promise, so the lock is surely held when
  // it returns.
  LockHolder() {
    thread_ = std::thread([this] {
      CXsoundMutex lock(1);
      held_.set_value();
      release_.get_future().wait();
    });
    held_.get_future().wait();
  }
  ~LockHolder() { letGo(); }
  void letGo() {
    // A second call, such as the destructor's after an explicit letGo, must do nothing, because
    // setting a promise twice throws.
    if (!thread_.joinable()) return;
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> held_, release_;
  std::thread thread_;
};

// A channel whose entry A (length `lengthMs`) ends after one pass and hands over to B.
class SoundTiming : public SoundTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  SoundTiming() : SoundTest(GetParam()) {}
  // Returns with A playing, B queued behind it and the next service time set, all without moving
  // the clock.
  int start(uint32_t lengthMs) {
    samples[kThreadA] = soundtest::pcmSample(1000, lengthMs);
    samples[kThreadB] = soundtest::pcmSample(1000, 1000);
    int h = -1;
    GLsoundAlloc(&h, false, false, false);
    GLsoundSample(h, kThreadA, false);
    GLsoundSample(h, kThreadB, false);  // ends A's endless loop: A plays once
    GLsoundStep();
    GLsoundStep();
    return h;
  }
};

TEST_P(SoundTiming, TheQueueAdvancesOnTimeAcrossClockWraps) {
  const int h = start(1000);
  const uint32_t t0 = now();
  const TXsoundChannelInfo info = GLsoundChannelInfo(h);
  EXPECT_TRUE(info.scheduled);
  // The sum is meant to wrap. Started at 0xFFFFFF00, the clock reads 0xFFFFFF14 after the 20 ms of
  // SetUp, and 900 ms later is 664.
  EXPECT_EQ(info.nextTime, t0 + 900);
  runThread(850);
  EXPECT_EQ(GLsoundChannelInfo(h).ids[0], kThreadA);
  runThread(50);
  EXPECT_EQ(GLsoundChannelInfo(h).ids[0], kThreadB) << "serviced at " << now();
}

// 0xFFFFFC67 + 20 + 900 is 0xFFFFFFFF: a next time that is a time, not "never".
INSTANTIATE_TEST_SUITE_P(StartTimes, SoundTiming, ::testing::Values(1000u, 0u, 0xFFFFFF00u, 0xFFFFFC67u));

class SoundFromZero : public SoundTest {
 protected:
  SoundFromZero() : SoundTest(0) {}
};

TEST_F(SoundFromZero, AShortSampleAtClockStartIsDueAtOnce) {
  samples[kThreadA] = soundtest::pcmSample(1000, 50);
  samples[kThreadB] = soundtest::pcmSample(1000, 1000);
  int h = -1;
  GLsoundAlloc(&h, false, false, false);
  GLsoundSample(h, kThreadA, false);
  GLsoundSample(h, kThreadB, false);
  GLsoundStep();
  GLsoundStep();
  // The clock reads 20 here, so the due time is -30, stored as 0xFFFFFFE2. A plain unsigned
  // comparison would take that for the far future and leave A in place.
  EXPECT_EQ(GLsoundChannelInfo(h).nextTime, now() + 50 - 100) << "50 ms less 100 ms: before the clock's start";
  GLsoundThreadCycle(now());
  EXPECT_EQ(GLsoundChannelInfo(h).ids[0], kThreadB);
}

class SoundLock : public SoundTest {};

TEST_F(SoundLock, NestedTakesOnOneThreadNeverWait) {
  // With a short time-out, a nested take that had to wait would soon show up as a timeout line in
  // the log.
  GLsoundLockTimeout(50);
  samples[kThreadA] = soundtest::pcmSample(1000, 1000);
  samples[kThreadB] = soundtest::pcmSample(1000, 1000);
  int h = -1;
  GLsoundAlloc(&h, false, false, false);
  GLsoundSample(h, kThreadA, false);
  // Sample (1226) -> queue emptying (570) -> queue append (522) -> source from the cache (95).
  GLsoundSample(h, kThreadB, true);
  const TXsoundChannelInfo info = GLsoundChannelInfo(h);
  EXPECT_EQ(info.queueCount, 1);
  EXPECT_EQ(info.ids[0], kThreadB);
  EXPECT_FALSE(log.contains("timeout"));
}

TEST_F(SoundLock, ACycleThatCannotGetTheLockLogsAndChangesNothing) {
  samples[kThreadA] = soundtest::pcmSample(1000, 1000);
  samples[kThreadB] = soundtest::pcmSample(1000, 1000);
  int h = -1;
  GLsoundAlloc(&h, false, false, false);
  GLsoundSample(h, kThreadA, false);
  GLsoundSample(h, kThreadB, false);
  GLsoundStep();
  GLsoundStep();
  // A was due for service at 900 ms, so only the held lock can keep the cycle from moving on.
  clock.advance(1000);
  GLsoundLockTimeout(50);
  {
    LockHolder holder;
    GLsoundThreadCycle(now());
    EXPECT_TRUE(log.contains("xsound: timeout (#864)\n"));
    holder.letGo();
  }
  EXPECT_EQ(GLsoundChannelInfo(h).ids[0], kThreadA) << "nothing changed while the lock was held";
  // The same clock time now succeeds: a cycle that timed out only delays the change to the next
  // one.
  GLsoundThreadCycle(now());
  EXPECT_EQ(GLsoundChannelInfo(h).ids[0], kThreadB);
}

TEST_F(SoundLock, CallsThatTimeOutGiveTheirNothingAnswerButOwnersAreStillUpdated) {
  samples[kThreadA] = soundtest::pcmSample(1000, 1000);
  // The last handle starts at 3 so that the -1 seen later proves the refused call wrote to it.
  int kept = -1, released = -1, freed = -1, refused = 3;
  GLsoundAlloc(&kept, false, false, false);
  GLsoundAlloc(&released, false, false, false);
  GLsoundAlloc(&freed, false, false, false);
  GLsoundSample(released, kThreadA, false);
  GLsoundPlay(kThreadA, 0, 0, 0, false);
  // Release and free set the owners' handles to -1, so copies are kept for looking at the channels
  // afterwards.
  const int releasedChannel = released, freedChannel = freed;
  GLsoundLockTimeout(50);
  LockHolder holder;
  GLsoundAlloc(&refused, false, false, false);
  EXPECT_EQ(refused, -1);
  // The sample was played in this same frame and would count as playing, so false can only come
  // from the time-out.
  EXPECT_FALSE(GLsoundIsPlaying(kThreadA));
  GLsoundRelease(releasedChannel);
  GLsoundFree(freedChannel);
  EXPECT_EQ(released, -1) << "a dying owner's handle is never written later";
  EXPECT_EQ(freed, -1);
  EXPECT_EQ(kept, 0);
  for (const char* site : {"(#1182)", "(#353)", "(#1310)", "(#570)"}) EXPECT_TRUE(log.contains(site)) << site;
  holder.letGo();
  // The loop count of -1 is A's endless loop, still as it was queued.
  EXPECT_EQ(GLsoundChannelInfo(releasedChannel).loops[0], -1) << "the skipped part of the release did not run";
  EXPECT_TRUE(GLsoundChannelInfo(freedChannel).allocated);
}

class SoundThread : public SoundTest {};

TEST_F(SoundThread, TheRealThreadAdvancesAQueueWithoutFramesAndExitJoinsIt) {
  // SetUp started the module with the thread switched off, so it has to be stopped and started
  // again for the thread to run.
  GLsoundExit();
  GLsoundThreadEnable(true);
  ASSERT_TRUE(GLsoundInit(nullptr, nullptr));
  samples[kThreadA] = soundtest::pcmSample(1000, 300);
  samples[kThreadB] = soundtest::pcmSample(1000, 1000);
  int h = -1;
  GLsoundAlloc(&h, false, false, false);
  GLsoundSample(h, kThreadA, false);
  GLsoundSample(h, kThreadB, false);
  GLsoundStep();
  GLsoundStep();
  // A lasts 300 ms and is due at 200, so 250 is late enough. The thread wakes in real time but
  // judges by this clock.
  clock.advance(250);
  bool advanced = false;
  // Polls for at least two seconds before giving up, and calls no GLsoundStep, so the thread alone
  // can bring B forward.
  for (int i = 0; i < 400 && !advanced; ++i) {  // the thread wakes every 50 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    advanced = GLsoundChannelInfo(h).ids[0] == kThreadB;
  }
  EXPECT_TRUE(advanced);
  GLsoundExit();
  EXPECT_FALSE(GLsoundAvailable());
}

TEST_F(SoundThread, AmbientHookRunsFirstInEachFrameWithTheListener) {
  static CXvec3 seen;
  static int calls = 0;
  // The hook is a lambda without captures, so its results go into statics; those outlive the test,
  // and the count must be reset for a repeated run.
  calls = 0;
  GLsoundSetAmbientHook([](CXvec3& listener) {
    seen = listener;
    ++calls;
  });
  GLsoundListener({4, 5, 6}, {}, {0, 0, 1}, {0, -1, 0});
  GLsoundStep();
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(seen.y, 5);
}

}  // namespace
