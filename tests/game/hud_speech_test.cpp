// The speech channels: speakers kept apart by channel (own channels or the one shared), the kind's rules (once,
// remaining count, minimum interval + 2 s, random or in-turn samples), kinds outside the tables silent, channels
// the level locks into the future, a new level freeing the channels and a random kind without samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/menu/sl_speech2.h"
#include "level_fx_fixture.h"
#include "sound/xsound_record.h"

namespace hud_speech_test {

std::vector<unsigned>& played() {
  static std::vector<unsigned> p;
  return p;
}
void recordPlay(unsigned id, const CXvec3*) { played().push_back(id); }

constexpr int kKind = 4;  // entry 3 of the tables
constexpr unsigned kSampleA = 0x20000901, kSampleB = 0x20000902, kSampleC = 0x20000903;

class Speech : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    loadOneRoom({});
    played().clear();
    GLsoundSetPlayRecorder(&recordPlay);
    speech_ = static_cast<o_speech2*>(SL_create(GLslcppClassFind(GLcrc32("speech2"))));
    clock_->levelTime = 100;
  }
  void TearDown() override {
    GLsoundSetPlayRecorder(nullptr);
    LevelFx::TearDown();
  }
  // A test enemy whose definition speaks kind kKind: enabled, `count` plays left, its samples, every `interval` s.
  o_baseenemy* speaker(int channels, int count = 5, std::vector<unsigned> samples = {kSampleA}, bool random = false,
                       float interval = 0) {
    auto* e = static_cast<o_baseenemy*>(SL_create(GLslcppClassFind(GLcrc32("baseenemy"))));
    e->speechSetting1 = channels;
    const int k = kKind - 1;
    e->speechTable1[k] = 1;
    e->speechTable2[k] = count;
    e->speechTable3[k] = random ? 1 : 0;
    samples.resize(3, 0);
    e->speechTable4[k] = int32_t(samples[0]), e->speechTable5[k] = int32_t(samples[1]);
    e->speechTable6[k] = int32_t(samples[2]);
    e->speechTable8[k] = interval;
    return e;
  }
  int say(o_baseenemy* e, int kind = kKind) {
    r_vector at{e->position.x, e->position.y, e->position.z};
    SL_call(speech_, slot_speech2_play_snd, kind, at, static_cast<TXslObject*>(e));
    return speech_->granted;
  }
  void later(float seconds) { clock_->levelTime += seconds; }

  o_speech2* speech_ = nullptr;
};

TEST_F(Speech, EnemiesWithOwnChannelsGetDifferentOnesAndASixthWaitsUntilOneIsFifteenSecondsOld) {
  std::vector<int> channels;
  for (int i = 0; i < 5; ++i) {
    channels.push_back(say(speaker(5)));
    later(0.1f);
  }
  EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4, 5}));
  o_baseenemy* sixth = speaker(5);
  EXPECT_EQ(say(sixth), 0);
  later(14.0f);
  EXPECT_EQ(say(sixth), 0) << "14.5 s after the first";
  later(1.0f);
  EXPECT_EQ(say(sixth), 1) << "the first channel is more than 15 s old";
}

TEST_F(Speech, EnemiesWithoutChannelsShareTheFirstWhileNoOtherSpeaks) {
  EXPECT_EQ(say(speaker(0)), 1);
  later(1.0f);
  EXPECT_EQ(say(speaker(0)), 0) << "the first still speaks";
  later(15.0f);
  EXPECT_EQ(say(speaker(0)), 1) << "a channel busy for more than 15 s is freed";
}

TEST_F(Speech, TheKindsRulesDecideWhatPlays) {
  struct Case {
    const char* name;
    int count;
    float interval;
    std::vector<float> gaps;  // seconds before each further try
    std::vector<unsigned> expected;
    bool enabledAfter;
  };
  const std::vector<Case> cases = {
      {"count 0 plays once", 0, 0, {16, 16}, {kSampleA}, false},
      {"a remaining count of 2 plays twice", 2, 0, {16, 16}, {kSampleA, kSampleA}, false},
      {"within interval + 2 s nothing plays", 5, 20, {16, 7}, {kSampleA, kSampleA}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    played().clear();
    // One channel (busy for 15 s after each play) and one sample chosen at random, so only the rules decide.
    o_baseenemy* e = speaker(1, c.count, {kSampleA}, true, c.interval);
    say(e);
    for (const float gap : c.gaps) {
      later(gap);
      say(e);
    }
    EXPECT_EQ(played(), c.expected);
    EXPECT_EQ(e->speechTable1[kKind - 1] != 0, c.enabledAfter);
    later(40);
  }
}

TEST_F(Speech, InTurnPlaysTheSamplesInOrderThenDisablesAndRandomChoosesAmongThem) {
  o_baseenemy* turn = speaker(1, 10, {kSampleA, kSampleB, kSampleC});
  for (int i = 0; i < 4; ++i) {
    say(turn);
    later(16);
  }
  EXPECT_EQ(played(), (std::vector<unsigned>{kSampleA, kSampleB, kSampleC}));
  EXPECT_EQ(turn->speechTable1[kKind - 1], 0) << "the turn passed the last sample";

  played().clear();
  GLrandomSeed(7);
  o_baseenemy* random = speaker(1, 100, {kSampleA, kSampleB}, true);
  for (int i = 0; i < 20; ++i) {
    say(random);
    later(16);
  }
  ASSERT_EQ(played().size(), 20u);
  bool sawA = false, sawB = false;
  for (const unsigned id : played()) sawA |= id == kSampleA, sawB |= id == kSampleB;
  EXPECT_TRUE(sawA && sawB) << "both samples chosen";
}

TEST_F(Speech, KindsOutsideTheTablesAndDisabledKindsStaySilentAndFreeTheirChannel) {
  o_baseenemy* e = speaker(1);
  for (const int kind : {0, 11, 3}) {
    say(e, kind);
    EXPECT_EQ(speech_->channelTime[0], 0.0f) << "kind " << kind;
  }
  EXPECT_TRUE(played().empty());
}

// Mends: the level's lock sets the channels into the future and they stay busy until then; a new level object
// frees the channels (its game time starts again at 0); a random kind without samples plays nothing.
TEST_F(Speech, LockedChannelsWaitANewLevelFreesThemAndARandomKindWithoutSamplesIsSilent) {
  for (float& t : speech_->channelTime) t = clock_->levelTime + 30;
  o_baseenemy* e = speaker(5);
  EXPECT_EQ(say(e), 0);
  later(20);
  EXPECT_EQ(say(e), 0) << "still before the lock's end";

  now_ += 10;
  GLslcppStepObject(speech_, now_);  // the channels belong to this level now
  for (float& t : speech_->channelTime) t = 500;
  now_ += 10;
  GLslcppStepObject(speech_, now_);
  EXPECT_EQ(speech_->channelTime[0], 500.0f) << "the same level keeps them";
  auto* next = SL_new<o_levelTest>(static_cast<TXslObject*>(nullptr));
  next->flags |= 1;
  world_->levelObject = next;
  next->levelTime = 1;
  now_ += 10;
  GLslcppStepObject(speech_, now_);
  for (const float t : speech_->channelTime) EXPECT_EQ(t, 0.0f);
  world_->levelObject = clock_;

  played().clear();
  o_baseenemy* mute = speaker(1, 5, {}, true);
  say(mute);
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(speech_->channelTime[0], 0.0f) << "the channel is free again";
}

// The enemies raise their speech events (seen, shot at from afar, hit, woken, heard) through one helper: each
// reaches the world's speech channels, which play the kind's sample at the enemy; a kind the definition leaves
// silent plays nothing.
TEST_F(Speech, AnEnemysSpeechEventPlaysThroughTheWorldsChannels) {
  SLregisterSpeech2();  // the game's speech function, as the game registers it
  world_->speechObject = speech_;
  o_baseenemy* e = speaker(0, 5, {kSampleB});
  GLenemySpeech(e, kKind);
  EXPECT_EQ(played(), (std::vector<unsigned>{kSampleB}));
  EXPECT_NE(speech_->channelTime[0], 0.0f) << "the shared channel is taken";
  later(20);
  GLenemySpeech(e, 7);
  EXPECT_EQ(played().size(), 1u) << "kind 7 is not enabled in this definition";
  world_->speechObject = nullptr;
  GLenemySpeech(e, kKind);
  EXPECT_EQ(played().size(), 1u) << "no speech channels, no speech";
}

}  // namespace hud_speech_test
