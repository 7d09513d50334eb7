// Water splashes: the ring's animation window by kind, its end in the pass in which the host's motion pass flags the
// animation's end, and the ripples of the player's legs and of the enemies by mode, depth and level time.
#include <optional>
#include <vector>

#include "core/xrandom.h"
#include "core/xtime.h"
#include "game/physics/moves.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/shots/sl_wassersplash.h"
#include "model/xspr3_format.h"
#include "platform/clock.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

// A test enemy with the two fields the enemy ripples read (a name no issue registers).
struct o_splashtest_enemy : o_base {
  // Ripples are placed at position.y minus this depth: an enemy at y -3 with depth 0.5 gets its
  // ring at -3.5.
  float waterDepth;
  // Level time in seconds before which no further ring is made; the ripple functions move it
  // forward themselves.
  float nextSplashTime;
};

namespace {

// Sets no field, so enemy() has to fill in place, depth and ripple time before a ripple function
// reads them.
o_splashtest_enemy* splashtestInit(o_splashtest_enemy* self) { return self; }

class Splashes : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    GLspr3Init();
    models_.emplace();
    tools::Spr3Builder m;
    m.box({-1, -0.1f, -1}, {1, 0.1f, 1});
    for (int i = 0; i < 28; ++i) m.frame({float(i) / 30.0f, {}});  // 0 .. 0.9 s
    models_->spr3(kSplashModel, m.build());
    // The class is added only while its name is not found, so the SetUp of a later test does not
    // register it twice.
    if (!GLslcppClassFind(GLcrc32("splashtest_enemy")))
      SLclass<o_splashtest_enemy, o_base>("splashtest_enemy", 1).init<&splashtestInit>().add();
    SLregisterEnemySplashes<o_splashtest_enemy>();
  }
  void TearDown() override {
    // Objects go first, while the model entries still exist; the order is that of SetUp reversed.
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  // Every live splash, in creation order.
  static std::vector<o_wassersplash*> splashes() {
    std::vector<o_wassersplash*> out;
    for (int i = 0; i < GLslcppObjectCount(); ++i) {
      TXslObject* o = GLslcppEnumObject(i);
      // The enumeration also covers objects of other classes, so the class test has to come before
      // the cast.
      if (o && !(o->flags & 1) && GLslcppObjectIsA(o, "wassersplash")) out.push_back(static_cast<o_wassersplash*>(o));
    }
    return out;
  }
  static void clearSplashes() {
    // Walks a copied list, so ending a splash does not disturb the enumeration that found it.
    for (o_wassersplash* s : splashes()) SL_die(s);
    SL_collect();
  }
  o_player_beine* legs(int medium, float depth) {
    auto* p = SL_new<o_player_beine>(0, r_vector{4, -2, 6}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
    p->medium = medium;
    p->wassertiefe = depth;
    // Zero lies behind the clock's 5 s, so the first ripple call is due at once.
    p->wellen_zeit = 0;
    return p;
  }
  o_splashtest_enemy* enemy(float depth) {
    auto* e = SL_new<o_splashtest_enemy>();
    e->position = {10, -3, 20};
    e->waterDepth = depth;
    e->nextSplashTime = 0;
    return e;
  }
  static float levelTime() { return float(GLtimeGet()) * 0.001f; }

  platform::ManualClock clock_{5000};
  // Takes clock_ in its constructor, so clock_ must stay declared above it: members are built in
  // the order of declaration.
  platform::ScopedBackend<platform::Clock> scopedClock_{platform::clockSeam(), clock_};
  std::optional<tools::Spr3TestEntries> models_;
};

// Reads the object's memory as an array of floats: word 18 is the current animation time, 19 the
// window's first time and 20 its last. A field added ahead of them would shift these indices.
float word(const o_base* b, int i) { return reinterpret_cast<const float*>(b)[i]; }

TEST_F(Splashes, TheKindChoosesTheAnimationWindow) {
  // Kind 0 runs from 1/30 s to 20/30 s, kind 1 goes on from there to 0.9 s, and kind 7 gets an
  // all-zero window.
  const struct {
    int kind;
    float time, first, last;
  } cases[] = {{0, 0.033333335f, 0.033333335f, 0.6666667f}, {1, 0.6666667f, 0.6666667f, 0.9f}, {7, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* s = static_cast<o_wassersplash*>(SL_newByName("wassersplash", r_vector{1, 2, 3}, c.kind));
    ASSERT_NE(s, nullptr) << "made by name with the place by value, as persons make it";
    EXPECT_EQ(uint32_t(s->model), kSplashModel);
    EXPECT_EQ(s->position.y, 2.0f);
    EXPECT_EQ(s->scale.x, 1.0f);
    EXPECT_EQ(s->ambient, -1);
    EXPECT_EQ(word(s, 18), c.time);
    EXPECT_EQ(word(s, 19), c.first);
    EXPECT_EQ(word(s, 20), c.last);
    EXPECT_EQ(s->flags & 0x804Au, 0x4Au) << "0x02, 0x08, 0x40 set, bit 15 clear";
    EXPECT_FLOAT_EQ(s->entry.min.y, 1.9f) << "the grid box is the model's box around the place";
  }
}

TEST_F(Splashes, ASplashEndsInTheStepThatSeesTheEndFlag) {
  auto* s = static_cast<o_wassersplash*>(SL_newByName("wassersplash", r_vector{0, 0, 0}, kSplashRipple));
  const uint32_t handle = SL_handle(s);
  GLslcppStepObjects(5000, 1, 6);
  ASSERT_NE(SL_resolve(handle), nullptr);
  // Set by hand, because this test steps the objects directly and does not run calcMoves.
  s->flags |= kSplashAnimationEnded;
  GLslcppStepObjects(5033, 1, 6);
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

TEST_F(Splashes, UnderTheMotionPassARippleEndsOnceItsAnimationPassedPointNine) {
  auto* s = static_cast<o_wassersplash*>(SL_newByName("wassersplash", r_vector{0, 0, 0}, kSplashRipple));
  const uint32_t handle = SL_handle(s);
  int gone = 0;
  float last = 0;
  // The limit of 40 ends the loop if the splash stays alive; gone is then still 0 and fails the
  // check against 9.
  for (int frame = 1; frame <= 40 && !gone; ++frame) {
    clock_.advance(33);
    calcMoves(0);
    // Resolved anew in each frame, since the pointer s may no longer be used once the splash has
    // ended.
    if (auto* o = static_cast<o_wassersplash*>(SL_resolve(handle)))
      last = word(o, 18);
    else
      gone = frame;
  }
  // The first pass steps it once (its animation starts with the next); then 0.2333 s at 33 ms take 8 passes.
  EXPECT_NEAR(gone, 9, 1);
  // Seven advances of 33 ms reach 0.6667 + 0.231 = 0.8977 s, still inside the window; the eighth
  // would pass 0.9.
  EXPECT_GT(last, 0.85f);
  EXPECT_LE(last, 0.9f);
}

TEST_F(Splashes, ThePlayerRipplesOnlyInWaterModesAndInItsDepthWindow) {
  // Both ends of the depth window belong to it: 0.1 and 1.6 make a ring, 0.05 and 1.61 do not.
  // Modes 0 and 4 make none even at a depth that suits the others.
  const struct {
    int medium;
    float depth;
    bool ring;
  } cases[] = {{0, 1.0f, false},  {1, 1.0f, true}, {2, 1.0f, true}, {3, 1.0f, true},   {4, 1.0f, false},
               {1, 0.05f, false}, {1, 0.1f, true}, {1, 1.6f, true}, {1, 1.61f, false}, {2, 0.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "medium " << c.medium << " depth " << c.depth);
    // splashes() counts the whole level, so the ring of the previous case has to go first.
    clearSplashes();
    o_player_beine* p = legs(c.medium, c.depth);
    fB_macheWasserKringel(p);
    const auto made = splashes();
    ASSERT_EQ(made.size(), c.ring ? 1u : 0u);
    if (!c.ring) continue;
    EXPECT_FLOAT_EQ(made[0]->position.y, -2.0f - c.depth) << "on the surface";
    EXPECT_EQ(made[0]->position.x, 4.0f);
    EXPECT_EQ(word(made[0], 19), 0.6666667f) << "a ripple";
  }
}

TEST_F(Splashes, AtDepthOneThePlayerRipplesEveryTenthToThirdOfASecond) {
  GLrandomSeed(11);
  o_player_beine* p = legs(1, 1.0f);
  std::vector<float> times;
  for (int frame = 0; frame < 300; ++frame) {  // 10 s at 30 calls a second
    const size_t before = splashes().size();
    fB_macheWasserKringel(p);
    if (splashes().size() > before) times.push_back(levelTime());
    clearSplashes();
    clock_.advance(33);
  }
  // At 33 ms a call an interval of 0.1 to 0.3 s takes 4 to 10 calls.
  ASSERT_GE(times.size(), 30u);
  // The first call ripples at once. At 10 calls an interval 29 more follow, which gives 30; at 4
  // calls an interval there are about 300 / 4 = 75, plus one of slack.
  ASSERT_LE(times.size(), 76u);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 0.099f);
    EXPECT_LE(times[i] - times[i - 1], 0.3f + 0.034f) << "the next call after the time came";
  }
}

TEST_F(Splashes, TheNextPlayerRippleTimeIsTheDrawnInterval) {
  GLrandomSeed(4);
  // Draws the number ahead of the call; reseeding with 4 then makes the ripple function draw the
  // same one. Creating the legs in between must not use up a draw, or r would no longer match.
  const float r = float(GLrandom()) / 32767.0f;
  GLrandomSeed(4);
  o_player_beine* p = legs(2, 0.5f);
  fB_macheWasserKringel(p);
  EXPECT_FLOAT_EQ(p->wellen_zeit, levelTime() + 0.1f + 0.2f * r);
  fB_macheWasserKringel(p);
  EXPECT_EQ(splashes().size(), 1u) << "not before its time";
}

TEST_F(Splashes, TheEnemyRipplesInItsOwnDepthWindow) {
  auto* ripple = SL_getfunction<void(TXslObject*)>("macheWasserKringelEnemy");
  ASSERT_NE(ripple, nullptr);
  // This window is open at 0 and closed at 1.5, so a depth of 0.001 already ripples, where the
  // player's legs need 0.1.
  for (const auto& [depth, ring] :
       std::vector<std::pair<float, bool>>{{0.0f, false}, {0.001f, true}, {1.5f, true}, {1.51f, false}}) {
    SCOPED_TRACE(depth);
    clearSplashes();
    auto* e = enemy(depth);
    ripple(e);
    ASSERT_EQ(splashes().size(), ring ? 1u : 0u);
    if (ring) {
      EXPECT_FLOAT_EQ(splashes()[0]->position.y, -3.0f - depth);
      EXPECT_GE(e->nextSplashTime, levelTime() + 0.1f);
      EXPECT_LE(e->nextSplashTime, levelTime() + 0.3f);
    }
  }
}

TEST_F(Splashes, TheSecondEnemyFormMakesTwoRingsFromItsFourDraws) {
  auto* twoRings = SL_getfunction<void(TXslObject*)>("macheWasserKringelEnemy2");
  ASSERT_NE(twoRings, nullptr);
  GLrandomSeed(9);
  // The order of the draws matters: x and z of the first ring, then x and z of the second.
  float r[4];
  for (float& v : r) v = float(GLrandom()) / 32767.0f;
  GLrandomSeed(9);
  auto* e = enemy(0.5f);
  twoRings(e);
  const auto made = splashes();
  ASSERT_EQ(made.size(), 2u);
  const float y = -3.0f - 0.5f - 0.3f;
  const float x1 = 10 - 0.8f + 0.5f * r[0], z1 = 20 - 0.6f + 0.5f * r[1];
  EXPECT_FLOAT_EQ(made[0]->position.x, x1);
  EXPECT_FLOAT_EQ(made[0]->position.y, y);
  EXPECT_FLOAT_EQ(made[0]->position.z, z1);
  // The second ring is offset from the first, not from the enemy, so it carries the first two
  // draws as well: x lies between 10.8 and 11.8.
  EXPECT_FLOAT_EQ(made[1]->position.x, x1 + 1.6f + 0.5f * r[2]);
  EXPECT_FLOAT_EQ(made[1]->position.y, y);
  EXPECT_FLOAT_EQ(made[1]->position.z, z1 + 1.2f + 0.5f * r[3]);
  EXPECT_FLOAT_EQ(e->nextSplashTime, levelTime() + 0.3f);
  // At 5.299 s the ring is not yet due; one millisecond later the time is just reached, and that
  // is enough.
  clock_.advance(299);
  twoRings(e);
  EXPECT_EQ(splashes().size(), 2u) << "0.3 s must pass";
  clock_.advance(1);
  twoRings(e);
  EXPECT_EQ(splashes().size(), 4u);
}

}  // namespace
