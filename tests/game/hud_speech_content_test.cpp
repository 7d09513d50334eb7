// The demo's enemy voices as content/game/demo.enemy gives them: the fighting kinds speak the kinds the enemies use
// (1 seen, 4 shot at from afar, 7 hit, 9 up again, 10 heard) in turn, drawing no random numbers (a draw would move
// every later random choice of the demo), other kinds stay silent, and the creatures and hostages say nothing.
// Read through the enemy factory's key lookup; skipped while the demo's definitions carry no speech keys.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xconfig.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/menu/sl_speech2.h"
#include "level_fx_fixture.h"
#include "quelm_paths.h"
#include "sound/xsound_record.h"

namespace hud_speech_content_test {

constexpr uint32_t kOn = 0x90B320E8u, kCount = 0x2D9D36DDu, kRandom = 0xB4946767u, kSampleA = 0x6230AFDBu,
                   kSampleB = 0x7727ABA3u, kSampleC = 0x8F962931u, kInterval = 0x7E86544Bu;
const std::vector<const char*> kSpeaking = {"bishop", "crawler", "golem", "nasty", "zoxer", "bigboy", "hunter"};
const std::vector<const char*> kSilent = {"banzai", "swarm", "stubo", "geisel"};
const std::set<int> kUsedKinds = {1, 4, 7, 9, 10};

std::vector<unsigned>& played() {
  static std::vector<unsigned> p;
  return p;
}
void recordPlay(unsigned id, const CXvec3*) { played().push_back(id); }

int fixed(const char* def, uint32_t key, int kind) { return fD_enemyGenGetFixed(GLcrc32(def), key, kind); }

class SpeechContent : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    loadOneRoom({});
    GLconfigExtRead(kEnemyBank, (std::string(QUELM_SOURCE_DIR) + "/content/game/*.enemy").c_str());
    played().clear();
    GLsoundSetPlayRecorder(&recordPlay);
    clock_->levelTime = 100;
  }
  void TearDown() override {
    GLsoundSetPlayRecorder(nullptr);
    LevelFx::TearDown();
  }
  static bool served() {
    for (const char* def : kSpeaking)
      if (fixed(def, kOn, 1) != 0) return true;
    return false;
  }
  // A base enemy with the speech tables of a definition, as the factory fills them.
  static o_baseenemy* speakerOf(const char* def) {
    auto* e = static_cast<o_baseenemy*>(SL_create(GLslcppClassFind(GLcrc32("baseenemy"))));
    e->speechSetting1 = fixed(def, 0x220A19ABu, 0);
    for (int k = 0; k < kEnemySpeechKinds; ++k) {
      e->speechTable1[k] = fixed(def, kOn, k + 1);
      e->speechTable2[k] = fixed(def, kCount, k + 1);
      e->speechTable3[k] = fixed(def, kRandom, k + 1);
      e->speechTable4[k] = fixed(def, kSampleA, k + 1);
      e->speechTable5[k] = fixed(def, kSampleB, k + 1);
      e->speechTable6[k] = fixed(def, kSampleC, k + 1);
      e->speechTable8[k] = fD_enemyGenGetFloat(GLcrc32(def), kInterval, k + 1);
    }
    return e;
  }
};

TEST_F(SpeechContent, TheDemoEnemiesSpeakInTurnAndOtherKindsStaySilent) {
  if (!served()) GTEST_SKIP() << "content/game/demo.enemy has no speech values yet";
  std::set<int> voices;
  for (const char* def : kSpeaking) {
    SCOPED_TRACE(def);
    for (int kind = 1; kind <= kEnemySpeechKinds; ++kind) {
      SCOPED_TRACE("kind " + std::to_string(kind));
      EXPECT_EQ(fixed(def, kOn, kind) != 0, kUsedKinds.contains(kind));
      EXPECT_EQ(fixed(def, kRandom, kind), 0) << "in turn: no random draws";
      if (kUsedKinds.contains(kind)) {
        EXPECT_NE(fixed(def, kSampleA, kind), 0);
      }
    }
    voices.insert(fixed(def, kSampleA, 1));
    voices.insert(fixed(def, kSampleB, 1));
  }
  EXPECT_EQ(voices.size(), 2 * kSpeaking.size()) << "a call and a cry of its own per kind";
  for (const char* def : kSilent)
    for (int kind = 1; kind <= kEnemySpeechKinds; ++kind) EXPECT_EQ(fixed(def, kOn, kind), 0) << def;

  // A bishop that sees the player three times, 16 s apart (the shared channel free again, past the interval):
  // its call, its cry, its call, then nothing; a kind it does not use says nothing.
  auto* speech = static_cast<o_speech2*>(SL_create(GLslcppClassFind(GLcrc32("speech2"))));
  o_baseenemy* bishop = speakerOf("bishop");
  const auto say = [&](int kind) {
    r_vector at{0, 0, 0};
    SL_call(speech, slot_speech2_play_snd, kind, at, static_cast<TXslObject*>(bishop));
    clock_->levelTime += 16;
  };
  say(2);
  for (int i = 0; i < 4; ++i) say(1);
  const unsigned call = unsigned(fixed("bishop", kSampleA, 1)), cry = unsigned(fixed("bishop", kSampleB, 1));
  EXPECT_EQ(played(), (std::vector<unsigned>{call, cry, call}));
}

}  // namespace hud_speech_content_test
