// Effect sprites on a manual clock: a picture a step whatever the frame rate, the played stretch of
// fx_sprite_mult, the three states of the lightning sprite, the afterglow's one scorch mark, the loop's wrap and
// its owner's reference cleared when it is destroyed.
#include <optional>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "level/xlev1_decal.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_cd_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

// The only figure the fixture builds and serves. Its pictures stand at i / 30 seconds, the last at
// 11 / 30, and the step counts below follow from that.
constexpr uint32_t kTwelve = 0xA0007E0C;  // a figure of 12 pictures
constexpr uint32_t kNoPictures = 0xA0007E00;

// A sprite holder: an owner's tracked reference.
struct Holder : o_loadsaveobject {};

// Gives each test one model with twelve pictures and a clock that moves only through step().
// TearDown destroys the objects first, while the model they use is still served, then drops the
// model and then the level.
class FxSprites : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    GLspr3Init();
    models_.emplace();
    tools::Spr3Builder m;
    m.box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    for (int i = 0; i < 12; ++i) m.frame({float(i) / 30.0f, {}});
    models_->spr3(kTwelve, m.build());
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  // One logic step of `ms` milliseconds for every object.
  void step(unsigned ms) {
    now_ += ms;
    GLslcppStepObjects(now_, 1, 6);
  }
  // Steps at `ms` a step until the object is gone; the step it went in (0: still there after `limit`).
  int stepsUntilGone(TXslObject* o, unsigned ms, int limit = 200) {
    const uint32_t handle = SL_handle(o);
    for (int n = 1; n <= limit; ++n) {
      step(ms);
      if (!SL_resolve(handle)) return n;
    }
    return 0;
  }
  template <class C>
  C* sprite(const char* name, uint32_t model) {
    r_vector at{1, -1, 1};
    return static_cast<C*>(SL_newByName<int, r_vector&, float>(name, int(model), at, 1.0f));
  }
  std::optional<tools::Spr3TestEntries> models_;
  unsigned now_ = 1000;
};

TEST_F(FxSprites, ConstructionSetsTheModelPlaceScaleAndStartPicture) {
  r_vector at{1, 2, 3};
  auto* s = static_cast<o_fx_sprite*>(SL_newByName<int, r_vector&, float>("fx_sprite", int(kTwelve), at, 0.5f));
  EXPECT_EQ(uint32_t(s->model), kTwelve);
  EXPECT_EQ(s->position.y, 2.0f);
  EXPECT_EQ(s->scale.z, 0.5f);
  EXPECT_EQ(s->frameTime, 0.0f);
  EXPECT_EQ(s->frameSounds, 1);
  // The variants start at different times: the lightning at 1.0 and the afterglow at 1 / 30, one
  // picture in. The lifetimes checked further down are counted from these.
  EXPECT_EQ(sprite<o_fx_sprite_blitz>("fx_sprite_blitz", kTwelve)->frameTime, 1.0f);
  EXPECT_EQ(sprite<o_fx_sprite_blitz_gluehen>("fx_sprite_blitz_gluehen", kTwelve)->frameTime, 0.033333335f);
}

TEST_F(FxSprites, TwelvePicturesEndAtTheTwelfthStepAtAnyFrameRate) {
  for (unsigned ms : {50u, 17u, 200u}) {
    SCOPED_TRACE(ms);
    const int n = stepsUntilGone(sprite<o_fx_sprite>("fx_sprite", kTwelve), ms);
    // A step advances 1 / 30 whatever its length, so twelve pictures take 12 / 30 = 0.4, or 12
    // steps. One step either way allows for rounding in the sum.
    EXPECT_GE(n, 11);
    EXPECT_LE(n, 13);
  }
}

TEST_F(FxSprites, AModelWithoutPicturesEndsAtTheFirstStep) {
  EXPECT_EQ(stepsUntilGone(sprite<o_fx_sprite>("fx_sprite", kNoPictures), 33), 1);
  EXPECT_EQ(stepsUntilGone(sprite<o_fx_sprite>("fx_sprite", 0), 33), 1);
}

TEST_F(FxSprites, MultPlaysItsStretchInRealTime) {
  r_vector at{0, 0, 0};
  // The last three numbers are start, end and rate. At rate 2 a step of 100 ms adds 0.2, so the
  // time runs 1.0, 1.2, 1.4 and would be 1.6, past the end of 1.5. Unlike the plain sprite, this
  // one follows the clock.
  auto* s =
      SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(int(kTwelve), at, 1.0f, 1.0f, 1.5f, 2.0f);
  const uint32_t handle = SL_handle(s);
  step(100);  // the first step of a new object has no frame time: it starts at startTime
  EXPECT_FLOAT_EQ(s->frameTime, 1.0f);
  step(100);
  EXPECT_FLOAT_EQ(s->frameTime, 1.2f);
  step(100);
  EXPECT_FLOAT_EQ(s->frameTime, 1.4f);
  step(100);
  EXPECT_EQ(SL_resolve(handle), nullptr) << "1.6 >= 1.5";
}

TEST_F(FxSprites, MultWithStartAtOrPastItsEndEndsAtTheFirstStepAndRateZeroNever) {
  r_vector at{0, 0, 0};
  EXPECT_EQ(stepsUntilGone(SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(int(kTwelve), at, 1.0f,
                                                                                                2.0f, 2.0f, 1.0f),
                           33),
            1);
  EXPECT_EQ(stepsUntilGone(SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(int(kTwelve), at, 1.0f,
                                                                                                3.0f, 2.0f, 1.0f),
                           33),
            1);
  auto* still =
      SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(int(kTwelve), at, 1.0f, 1.0f, 2.0f, 0.0f);
  // The helper gives 0 when the sprite is still there after 100 steps, so reading its time
  // afterwards is allowed.
  EXPECT_EQ(stepsUntilGone(still, 33, 100), 0);
  EXPECT_EQ(still->frameTime, 1.0f);
}

TEST_F(FxSprites, BlitzPassesItsThreeStatesAndEndsAfterSeventySteps) {
  auto* s = sprite<o_fx_sprite_blitz>("fx_sprite_blitz", kTwelve);
  const uint32_t handle = SL_handle(s);
  const uint32_t start = GLcrc32("start"), loop = GLcrc32("loop"), ende = GLcrc32("ende_loop");
  EXPECT_EQ(SL_statefindOf<o_fx_sprite_blitz>(start), 0);
  EXPECT_EQ(SL_statefindOf<o_fx_sprite_blitz>(loop), 6);
  EXPECT_EQ(SL_statefindOf<o_fx_sprite_blitz>(ende), 7);
  int toLoop = 0, toEnde = 0, gone = 0;
  // The object is resolved anew after each step, and each state is noted only the first time it is
  // seen. The time starts at 1 and grows by 1 / 30 a step; the middle state lasts about 30 steps
  // and the last about 29.
  for (int n = 1; n <= 100 && !gone; ++n) {
    step(33);
    TXslObject* o = SL_resolve(handle);
    if (!o) {
      gone = n;
    } else if (!toLoop && o->stateCrc == loop) {
      toLoop = n;
    } else if (!toEnde && o->stateCrc == ende) {
      toEnde = n;
    }
  }
  EXPECT_NEAR(toLoop, 11, 1) << "4/3 reached after 10 steps, entered at the next";
  EXPECT_NEAR(toEnde, 41, 1);
  EXPECT_NEAR(gone, 70, 1);
}

TEST_F(FxSprites, LoopWrapsToZeroAndNeverEndsByItself) {
  auto* s = sprite<o_fx_sprite_loop>("fx_sprite_loop", kTwelve);
  float highest = 0;
  int wraps = 0;
  for (int n = 0; n < 30; ++n) {
    const float before = s->frameTime;
    step(33);
    // The time only falls when it wraps. Thirty steps cover 1.0 and a round is 12 / 30 = 0.4, so
    // it wraps near 0.4 and 0.8, twice.
    if (s->frameTime < before) ++wraps;
    highest = std::max(highest, s->frameTime);
  }
  EXPECT_EQ(wraps, 2);
  EXPECT_LE(highest, 12.0f / 30.0f);
  auto* none = sprite<o_fx_sprite_loop>("fx_sprite_loop", kNoPictures);
  step(33);
  EXPECT_EQ(none->frameTime, 0.0f) << "without pictures it stays at 0";
}

TEST_F(FxSprites, DestroyingALoopClearsItsOwnersReference) {
  auto* owner = trigtest::makeUser();
  owner->parent = sprite<o_fx_sprite_loop>("fx_sprite_loop", kTwelve);
  ASSERT_NE(owner->parent.get(), nullptr);
  // The object is ended through the very reference that must then be empty; SL_collect runs before
  // the check.
  SL_die(owner->parent.get());
  SL_collect();
  EXPECT_EQ(owner->parent.get(), nullptr);
}

TEST_F(FxSprites, AfterglowLeavesExactlyOneScorchMarkWhenItsTimeReachesOne) {
  // A level with a floor slab: a decal needs a solid face under its point.
  constexpr uint32_t kSlabLevel = 0x00007E10;
  // The served entries must outlive the level that is loaded from them, so the unload at the end
  // comes before this object leaves scope.
  tools::Lev1TestEntries served(kSlabLevel, tools::lev1CollisionKinds().build());
  fC_lev1load(kSlabLevel, kSlabLevel + kLev1EntityIdOffset);
  // The decal table is shared by the whole program, so it is emptied before the count and again
  // afterwards.
  fA_lev1decalclear();
  GLrandomSeed(5);
  r_vector at{8, -0.505f, 8};
  auto* s = static_cast<o_fx_sprite_blitz_gluehen*>(
      SL_newByName<int, r_vector&, float>("fx_sprite_blitz_gluehen", 0xA000FE4D, at, 1.0f));
  const auto scorches = [] {
    int n = 0;
    // The mark may be any of five consecutive textures, so the range is counted. The comparison
    // adds 1 or 0 for each decal.
    for (const auto& d : GLlev1Decal) n += d.texture >= kFxScorchTexture && d.texture < kFxScorchTexture + 5;
    return n;
  };
  const int gone = stepsUntilGone(s, 33);
  // From 1 / 30 to 1.0 are 29 steps of 1 / 30.
  EXPECT_NEAR(gone, 29, 1);
  EXPECT_EQ(scorches(), 1);
  step(33);
  EXPECT_EQ(scorches(), 1);
  fA_lev1decalclear();
  fA_lev1unload();
}

}  // namespace
