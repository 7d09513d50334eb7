// Profile bars and statistics: bar history, the counter kinds over frames, the log and the sink the cache and the
// containers count through.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "core/xprofile_bar.h"
#include "core/xprofile_stat.h"
#include "platform/clock.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Drives profile bars and statistics counters frame by frame and checks what they keep, what they
// report and what the log says. The fixture starts statistics with a fake environment and a
// temporary folder, and resets them afterwards, so counter ids begin at 0 in each test. Counters
// collect during a frame and _GLprofileStatFlush closes it; queries answer from flushed frames.
// Bars have a step call of their own and are linked into a list while they exist.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override { startStats(true); }
  void TearDown() override { GLprofileStatReset(); }
  // Resets first, so a test can call it again to restart in another state after SetUp. The
  // environment is a local that is gone on return, so GLprofileStatStart has to take what it needs
  // during the call.
  void startStats(bool on) {
    GLprofileStatReset();
    platform::FakeEnvironment env;
    // The word "stat" turns recording on; without it the counters stay idle.
    if (on) env.set("GLOPTIONS", "nosound stat");
    env.setUserName("erika");
    GLprofileStatStart(env, dir.path().string());
  }
  testsupport::TempDir dir;
};

// At file scope because recordIndex receives only the index. It outlives a test, so the test
// clears it before making a bar.
std::vector<int> seenIndices;
void recordIndex(int index) { seenIndices.push_back(index); }

TEST_F(Profile, BarShowsTheMeanOfItsLastFiveFramesAndCallsBackWithTheNewIndex) {
  seenIndices.clear();
  CXprofileBar bar("Test bar", 0, 10, 1, recordIndex);
  for (int v = 1; v <= 5; ++v) {
    // Added, not assigned, to show that a step returns value to 0: the history holds 1, 2, 3, 4, 5
    // with mean 3. Without that it would hold 1, 3, 6, 10, 15 with mean 7.
    bar.value += float(v);
    GLprofileBarStep();
  }
  EXPECT_FLOAT_EQ(bar.average(), 3.0f);
  // Six calls for five steps: one with 0 when the bar is made, then one per step, wrapping from 4
  // to 0.
  EXPECT_EQ(seenIndices, (std::vector<int>{0, 1, 2, 3, 4, 0}));
  bar.value = 10;
  GLprofileBarStep();  // the 1 leaves the history
  // (10 + 2 + 3 + 4 + 5) / 5 = 4.8.
  EXPECT_FLOAT_EQ(bar.average(), 4.8f);
}

TEST_F(Profile, BarsListInConstructionOrderAndLeaveTheListWhenDestroyed) {
  auto names = [] {
    std::vector<std::string> out;
    for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b)) out.push_back(b->name);
    return out;
  };
  // Bars made elsewhere in the program may already be listed, so the test compares with this state
  // and not with an empty list.
  const auto before = names();
  {
    CXprofileBar a("zeta", 0, 1, 0, nullptr);
    CXprofileBar b("Alpha", 0, 1, 0, nullptr);
    auto with = before;
    with.push_back("zeta");
    with.push_back("Alpha");
    EXPECT_EQ(names(), with);
  }
  EXPECT_EQ(names(), before);
}

// No kind is declared when an id is taken: the function that counts decides it, and
// _GLprofileStatCount with two extra words gives a keyed counter instead of a plain one.
TEST_F(Profile, KindsOverTwoFrames) {
  const int maxId = GLprofileStatGetId("max");
  const int countId = GLprofileStatGetId("count");
  const int useId = GLprofileStatGetId("use");
  const int keyedId = GLprofileStatGetId("keyed");
  struct Frame {
    int maxValue, count;
    std::vector<std::pair<int, int>> uses;  // (a, b)
    int keyedAmount;
  } const frames[] = {
      {7, 5, {{1, 2}, {1, 2}, {3, 4}}, 10},
      {4, 9, {{1, 2}, {5, 6}}, 3},
  };
  for (const Frame& f : frames) {
    _GLprofileStatMax(maxId, f.maxValue);
    _GLprofileStatCount(countId, f.count);
    for (const auto& [a, b] : f.uses) {
      _GLprofileStatUse(useId, a, b);
      // The amount is added once per use: 3 * 10 = 30 in the first frame and 2 * 3 = 6 in the
      // second, hence maximum 30, total 36 and last 6.
      _GLprofileStatCount(keyedId, f.keyedAmount, a, b);
    }
    _GLprofileStatFlush();
  }
  struct Expect {
    int id, kind, maximum, total, last;
    std::map<uint64_t, int> keys;
  } const expected[] = {
      {maxId, kProfileStatMax1, 7, 0, 7, {}},
      {countId, kProfileStatCount, 9, 14, 9, {}},
      {useId,
       kProfileStatUse,
       INT32_MIN,
       0,
       0,
       {{GLprofileStatKey(1, 2), 2}, {GLprofileStatKey(3, 4), 1}, {GLprofileStatKey(5, 6), 1}}},
      {keyedId,
       kProfileStatKeyed,
       30,
       36,
       6,
       {{GLprofileStatKey(1, 2), 2}, {GLprofileStatKey(3, 4), 1}, {GLprofileStatKey(5, 6), 1}}},
  };
  for (const Expect& e : expected) {
    const TXprofileStat* s = GLprofileStatRecord(e.id);
    ASSERT_NE(s, nullptr);
    SCOPED_TRACE(s->name);
    EXPECT_EQ(s->kind, e.kind);
    EXPECT_EQ(s->maximum, e.maximum);
    EXPECT_EQ(s->total, e.total);
    EXPECT_EQ(GLprofileStatQuery(e.id), e.last);
    // Copied into an ordered map so that the comparison does not depend on the order in which the
    // record holds its keys.
    const std::map<uint64_t, int> keys(s->totalKeys.begin(), s->totalKeys.end());
    EXPECT_EQ(keys, e.keys);
    EXPECT_TRUE(s->frameKeys.empty());
  }
  EXPECT_EQ(GLprofileStatFrames(), 2);
}

TEST_F(Profile, KeysAreBuiltFromTheTwoUnsignedWords) {
  // The first word is the low half and the second the high half. Both must be widened as unsigned:
  // sign extension of -1 would overwrite the 0x12 above it.
  EXPECT_EQ(GLprofileStatKey(-1, 0x12), 0x00000012FFFFFFFFull);
  EXPECT_EQ(GLprofileStatKey(5, int(0x80000000u)), 0x8000000000000005ull);
  const int id = GLprofileStatGetId("keys");
  _GLprofileStatUse(id, -2, 7);
  _GLprofileStatFlush();
  EXPECT_EQ(GLprofileStatRecord(id)->totalKeys.count(0x7FFFFFFFEull), 1u);
}

TEST_F(Profile, UnflushedAndInvalidCountersQueryZeroAndInvalidIdsAreIgnored) {
  const int id = GLprofileStatGetId("fresh");
  _GLprofileStatCount(id, 5);
  // The 5 still belongs to the open frame; a query reports it only after the flush below.
  EXPECT_EQ(GLprofileStatQuery(id), 0);
  // One below the range, the first id past the 50 counters, and one far beyond.
  for (const int bad : {-1, 50, 1000}) {
    EXPECT_EQ(GLprofileStatQuery(bad), 0);
    _GLprofileStatMax(bad, 1);
    _GLprofileStatCount(bad, 1);
    _GLprofileStatUse(bad, 1, 2);
    _GLprofileStatCount(bad, 1, 2, 3);
  }
  _GLprofileStatFlush();
  EXPECT_EQ(GLprofileStatQuery(id), 5);
}

TEST_F(Profile, TheFiftyFirstCounterIsRefusedAndLogged) {
  for (int i = 0; i < kProfileStatMax; ++i) ASSERT_EQ(GLprofileStatGetId(("c" + std::to_string(i)).c_str()), i);
  testsupport::LogCapture log;
  EXPECT_EQ(GLprofileStatGetId("extra"), -1);
  EXPECT_TRUE(log.contains("extra"));
}

TEST_F(Profile, WithoutStatNothingIsRecordedAndNoLogWritten) {
  // SetUp has already started with recording on, so this restarts with it off. Ids can still be
  // taken, but counting, flushing and exit leave no trace.
  startStats(false);
  EXPECT_FALSE(GLprofileStat);
  const int id = GLprofileStatGetId("count");
  _GLprofileStatCount(id, 4);
  _GLprofileStatFlush();
  EXPECT_EQ(GLprofileStatQuery(id), 0);
  EXPECT_EQ(GLprofileStatFrames(), 0);
  _GLprofileStatExit();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "stat"));
}

TEST_F(Profile, LogListsCountersByNameIgnoringCaseWithTheirKeys) {
  const int b = GLprofileStatGetId("beta");
  const int a = GLprofileStatGetId("Alpha");
  // Differs from "Alpha" only in case yet is a counter of its own; as it never counts, the log
  // shows dashes for it.
  const int never = GLprofileStatGetId("alpha");
  const int keys = GLprofileStatGetId("Keys");
  const int keyed = GLprofileStatGetId("keyed count");
  (void)never;
  _GLprofileStatMax(a, 12);
  _GLprofileStatCount(b, 6);
  // A second word of 0x80000000 is left out of the log, which prints just 00000010. As the high
  // half it also sorts this key after 0x20/0x3, although 0x10 is the smaller first word.
  _GLprofileStatUse(keys, 0x10, int(0x80000000u));
  _GLprofileStatUse(keys, 0x20, 0x3);
  _GLprofileStatCount(keyed, 8, 0x30, 0x1);
  _GLprofileStatFlush();
  // Beta now has 6 + 2 = 8 over two frames, average 4. The keyed counter also averages 4, since
  // its 8 is divided by all frames and not just the one it counted in.
  _GLprofileStatCount(b, 2);
  _GLprofileStatFlush();
  const std::string expected =
      "Gamelib stats\n=============\n\n"
      "EXE:  /opt/quelm/quelm\n"
      "User: erika\n\n"
      "2 frames, 3 seconds total, 1750.000 ms per frame\n\n"
      "Alpha       12 (max total)\n"
      "alpha       ---\n"
      "beta        6 (max/frame), 8 total, 4 avg\n"
      "keyed count 8 (max/frame), 8 total, 4 avg\n"
      "            00000030/00000001 (1)\n"
      "Keys        00000020/00000003 (1)\n"  // by the whole key, high word first
      "            00000010 (1)\n";
  // 3500 ms are shown as 3 whole seconds, while the time per frame keeps the fraction: 3500 / 2 =
  // 1750.
  EXPECT_EQ(GLprofileStatLogText("/opt/quelm/quelm", "erika", 3500), expected);
}

TEST_F(Profile, LogWithoutFramesDividesByNothing) {
  _GLprofileStatCount(GLprofileStatGetId("count"), 3);
  const std::string text = GLprofileStatLogText("p", "u", 1200);
  EXPECT_NE(text.find("0 frames, 1 seconds total, 0.000 ms per frame\n"), std::string::npos);
  // Without a flush the total already holds the 3, but the maximum is still at its starting value:
  // totals grow with the call, maxima at the end of a frame.
  EXPECT_NE(text.find("count -2147483648 (max/frame), 3 total, 0 avg\n"), std::string::npos);
}

TEST_F(Profile, ExitWritesTheLogInAFolderOfTheDayNamedByTheTime) {
  platform::ManualClock clock(1000);
  platform::ScopedBackend<platform::Clock> useClock(platform::clockSeam(), clock);
  // Must be in place before statistics start again, so that the start time comes from this clock;
  // advancing it by 2000 ms then gives the 2 seconds in the log.
  startStats(true);
  clock.setWallSeconds(1700000000);
  clock.advance(2000);
  _GLprofileStatFlush();
  _GLprofileStatExit();
  const std::time_t when = 1700000000;
  std::tm local{};
  // The folder and file are named in local time, so the expected path is built in the machine's
  // own zone.
  localtime_r(&when, &local);
  char day[32], time[32];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  std::strftime(time, sizeof time, "%H-%M-%S.log", &local);
  const std::string text = testsupport::readFile(dir.path() / "stat" / day / time);
  EXPECT_NE(text.find("User: erika\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1 frames, 2 seconds total, 2000.000 ms per frame"), std::string::npos) << text;
}

}  // namespace
