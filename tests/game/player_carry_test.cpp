// The player in a running world: beaming away (mode 0) saves the carry-over, asks for the next level and ends
// this one; the next level's player takes it over and keeps it for a restart, over two level changes; beaming
// within a level moves the player; hit and death sounds reach the world's queue at the eye point, the spoken hit
// samples the level's speech queue; a player killed by a shot is revived standing by key 57.
#include <gtest/gtest.h>

#include <set>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/player/sl_player_goodies.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "input/xinput.h"
#include "support/HostHarness.h"

namespace {

struct Running {
  Running() { h.pass(); }
  o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }
  o_levelTest* level() {
    auto* l = SL_new<o_levelTest>(static_cast<TXslObject*>(world()));
    world()->levelObject = l;
    return l;
  }
  // A player made at the level's player start: constructor, start weapons, then the carry-over taken and kept
  // for a restart.
  o_player_beine* arrive(o_levelTest* l, int startwaffen) {
    auto* p = SL_new<o_player_beine>(0, r_vector{0, 0, 0}, r_vector{0, 0, 0}, startwaffen, static_cast<TXslObject*>(l));
    GLplayerAddStartWeapons(*p);
    SL_call(p, slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_laden);
    SL_call(p, slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_sichern_fuer_restart);
    return p;
  }
  testsupport::HostHarness h;
};

TEST(PlayerCarryOver, BeamingAwayCarriesPoolsStocksAndWeaponsOverTwoLevels) {
  Running r;
  o_levelTest* first = r.level();
  o_player_beine* p = r.arrive(first, 0);
  EXPECT_EQ(r.world()->uebernahme[0], 0) << "nothing to take over at the first level";
  p->a_plasma = 40, p->p_plasma = 150;
  p->ez = 70, p->partikel_max = 100, p->partikel = 100;
  p->projektile[3] = 2;
  p->waffe_vorhanden[2] = 1;
  r_vector nowhere{0, 0, 0};
  SL_call(p, slot_player_beine_quelmBeamen, nowhere, 0.0f, 0, 17);
  EXPECT_EQ(r.world()->nextLevel, 17);
  EXPECT_EQ(first->teardownRequested, 1) << "the level ends";
  EXPECT_EQ(r.world()->uebernahme[0], 1);

  o_levelTest* second = r.level();
  o_player_beine* q = r.arrive(second, 0x1);  // weapon 1 from the start: 20 particles more
  EXPECT_EQ(q->a_plasma, 140) << "100 + 40";
  EXPECT_EQ(q->p_plasma, 200) << "100 + 150, held to 200";
  EXPECT_EQ(q->ez, 70);
  EXPECT_EQ(q->partikel_max, 100);
  EXPECT_EQ(q->partikel, 100) << "as saved (120 with the start ammunition) held to its maximum";
  EXPECT_EQ(q->projektile[3], 2);
  EXPECT_EQ(q->waffe_vorhanden[2], 1);
  EXPECT_EQ(q->waffe_vorhanden[1], 0) << "the weapon flags are the saved ones";
  EXPECT_EQ(r.world()->uebernahme[0], 0) << "kept for a restart, no longer valid";
  EXPECT_EQ(second->teardownRequested, 0);

  q->projektile[3] = 5;
  SL_call(q, slot_player_beine_quelmBeamen, nowhere, 0.0f, 0, 18);
  EXPECT_EQ(r.world()->nextLevel, 18);
  EXPECT_EQ(second->teardownRequested, 1);
  o_player_beine* third = r.arrive(r.level(), 0);
  EXPECT_EQ(third->a_plasma, 200) << "100 + 140, held to 200";
  EXPECT_EQ(third->projektile[3], 5);
  EXPECT_EQ(third->waffe_vorhanden[2], 1);
  EXPECT_EQ(third->partikel, 100);
}

TEST(PlayerCarryOver, BeamingWithinTheLevelMovesAndTurnsThePlayer) {
  Running r;
  o_levelTest* l = r.level();
  o_player_beine* p = r.arrive(l, 0);
  r_vector to{4, -2, 9};
  SL_call(p, slot_player_beine_quelmBeamen, to, 135.0f, 1, 0);
  EXPECT_NEAR(p->angles.y, 135, 1e-4);
  EXPECT_EQ(l->teardownRequested, 0);
  EXPECT_EQ(r.world()->nextLevel, 0);
  EXPECT_EQ(r.world()->uebernahme[0], 0) << "nothing saved within the level";
}

TEST(PlayerSounds, HitsAndDeathReachTheWorldsQueueAndTheSpokenHitsTheSpeechQueue) {
  Running r;
  o_levelTest* l = r.level();
  o_player_beine* p = r.arrive(l, 0);
  p->position = {1, -1, 2};
  std::set<int32_t> queued, spoken;
  for (int i = 0; i < 200; ++i) {
    l->pendingSoundCount = 0;
    l->speechQueue.clear();
    l->speechSample = 0;
    p->treffer_sound_bis = 0;
    SL_call(p, slot_player_beine_hitSoundSpielen);
    for (int k = 0; k < l->pendingSoundCount; ++k) {
      const r_pendingSound& q = l->pendingSounds[k];
      if (q.mode == 1) {  // the level's speech channel
        spoken.insert(q.sound);
        continue;
      }
      queued.insert(q.sound);
      EXPECT_EQ(q.volume, -10);
      EXPECT_FLOAT_EQ(q.position.y, -1 - 1.6f) << "at the eye point";
    }
    for (int k = 0; k < l->speechQueue.size(); ++k) spoken.insert(l->speechQueue[k].sample);
  }
  const std::set<int32_t> said{0x20001300, 0x20001301};
  std::set<int32_t> played;
  for (int i = 0; i < 8; ++i) played.insert(int32_t(kPlayerHitSamples[i]));
  EXPECT_EQ(queued, played) << "full health: draws 0..7 are played";
  EXPECT_EQ(spoken, said) << "full health: draws 8 and 9 are spoken";

  l->pendingSoundCount = 0;
  SL_call(p, slot_player_beine_hitSoundSpielen);
  EXPECT_EQ(l->pendingSoundCount, 0) << "within the repeat time: no new hit sound";

  l->pendingSoundCount = 0;
  SL_call(p, slot_player_beine_deathSoundSpielen);
  ASSERT_EQ(l->pendingSoundCount, 1);
  const std::set<int32_t> deaths(std::begin(kPlayerDeathSamples), std::end(kPlayerDeathSamples));
  EXPECT_TRUE(deaths.count(l->pendingSounds[0].sound));
  p->wassertiefe = 1.8f;
  l->pendingSoundCount = 0;
  SL_call(p, slot_player_beine_deathSoundSpielen);
  ASSERT_EQ(l->pendingSoundCount, 1);
  EXPECT_EQ(l->pendingSounds[0].sound, 0x20001311) << "deep in water";
}

TEST(PlayerDeath, DyingByAShotThenKey57RevivesThePlayerStanding) {
  Running r;
  o_levelTest* l = r.level();
  o_player_beine* p = r.arrive(l, 0);
  r_vector at{0, -1, 3};
  o_person* enemy = SL_new<o_person>(0, at, 0);
  auto* shot = SL_new<o_quelm_shot>(0, at, static_cast<TXslObject*>(enemy));
  shot->damage = 400;
  SL_call(p, slot_base_touchedShot, static_cast<TXslObject*>(shot));
  EXPECT_EQ(p->stateCrc, GLcrc32("ai_death"));
  unsigned t = 5000;
  GLslcppStepObject(p, t += 33);
  p->flags |= kBaseSequenceEnded;  // the animation step's mark at the sequence's end
  GLslcppStepObject(p, t += 33);
  GLslcppStepObject(p, t += 33);
  ASSERT_EQ(p->stateCrc, GLcrc32("ai_dead"));
  ASSERT_EQ(p->tot, 1);
  GLinputGet()[57] = 1;
  GLslcppStepObject(p, t += 33);  // the dead keys: key 57
  GLinputGet()[57] = 0;
  GLslcppStepObject(p, t += 33);
  EXPECT_EQ(p->tot, 0);
  EXPECT_EQ(p->a_plasma, 100);
  EXPECT_EQ(p->p_plasma, 100);
  EXPECT_EQ(p->stateCrc, GLcrc32("z_wait")) << "standing again";
  EXPECT_TRUE(p->flags & kPlayerOwnView);
}

}  // namespace
