// The player's damage under the motion pass: an enemy's shot flies into the player and takes shield and health
// through the shot's damage; a killing shot from the front plays the front death sequence to its end, the player
// rests in `ai_dead` where its blood pool is laid after a second and the body lies still after two, and further
// shots do nothing.
#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

namespace {

void registerPlayer() {
  SLregisterPlayerClasses();
  SLregisterQuelmShot();
  SLregisterEnemies();
}

class MotionPlayerDamage : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddTriggerClasses();
    static const bool added = (GLslcppAddClassRegistrar(&registerPlayer), true);
    (void)added;
    load(tools::lev1MotionRoom({.gravity = 0}));
    // The player faces +z (yaw 0) with its feet on the floor; the enemy stands 6 units ahead.
    player_ = SL_new<o_player_beine>(int(motiontest::kBodyModel), r_vector{8, tools::kLev1MotionFloor, 8},
                                     r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
    r_vector at{8, tools::kLev1MotionFloor, 14};
    enemy_ = SL_newByName<r_vector&, int>("baseenemy", at, int(motiontest::kBodyModel));
  }
  // A shot from the enemy's chest towards the player.
  uint32_t fire(float damage) {
    auto* s = SL_new<o_quelm_shot>(0, r_vector{8, -1.4f, 13}, enemy_);
    GLshotVelocity(s) = {0, 0, -50};
    s->damage = damage;
    return SL_handle(s);
  }
  int framesUntilGone(uint32_t shot, int limit) {
    for (int i = 1; i <= limit; ++i) {
      frame(33);
      if (!SL_resolve(shot)) return i;
    }
    return 0;
  }

  o_player_beine* player_ = nullptr;
  TXslObject* enemy_ = nullptr;
};

TEST_F(MotionPlayerDamage, AnEnemyShotTakesTwoThirdsFromTheShieldAndAThirdFromHealth) {
  EXPECT_GT(framesUntilGone(fire(30.5f), 30), 0) << "the shot ends at the player";
  EXPECT_EQ(player_->p_plasma, 80);
  EXPECT_EQ(player_->a_plasma, 90);
  EXPECT_EQ(player_->letzter_angreifer.get(), enemy_);
  EXPECT_EQ(player_->tot, 0);
}

TEST_F(MotionPlayerDamage, AKillingShotFromTheFrontPlaysTheFrontSequenceIntoAiDead) {
  player_->p_plasma = 0;
  EXPECT_GT(framesUntilGone(fire(400), 30), 0);
  EXPECT_EQ(player_->moerder.get(), enemy_);
  EXPECT_FLOAT_EQ(GLwordFloat(player_, 19), 18.333f) << "the front sequence";
  EXPECT_FLOAT_EQ(GLwordFloat(player_, 20), 19.733f);
  EXPECT_EQ(player_->tot, 1);
  int frames = 0;
  while (player_->stateCrc != GLcrc32("ai_dead") && frames < 120) {
    frame(33);
    ++frames;
  }
  EXPECT_EQ(player_->stateCrc, GLcrc32("ai_dead")) << "after the sequence's 1.4 s";
  EXPECT_GT(frames, 30) << "not before the sequence ran";
  frame(33);  // the state's entry
  EXPECT_EQ(player_->blutlache_an, 1) << "the blood pool starts";
  frames = 0;
  while (player_->blutlache_an && frames < 60) {
    frame(33);
    ++frames;
  }
  EXPECT_EQ(player_->blutlache_an, 0) << "laid after a second";
  EXPECT_GE(frames, 25);
  for (int i = 0; i < 35; ++i) frame(33);
  EXPECT_TRUE(player_->flags & kPlayerNoPhysics) << "the body lies still after 2 s";
  const int health = player_->a_plasma;
  EXPECT_GT(framesUntilGone(fire(50), 30), 0);
  EXPECT_EQ(player_->a_plasma, health) << "the dead take no damage";
  EXPECT_EQ(player_->stateCrc, GLcrc32("ai_dead"));
}

}  // namespace
