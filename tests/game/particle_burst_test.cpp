// Sprite particles on a manual clock of 125 ms steps (exact in binary): each burst class's records, texture, scale,
// shrinking size, ending step and one step of motion; the fading spark's colour; smoke puffs' grey, removal and the
// trail's end; the welding sparks' count and restarts.
#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "trigger_fixture.h"

namespace {

class ParticleBursts : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    // A fixed seed makes the random velocities and offsets the same in each run.
    GLrandomSeed(11);
  }
  void TearDown() override {
    // The script objects are destroyed before the base fixture takes down what its own SetUp made,
    // the reverse of the order of creation.
    GLslcppDestroyAllObjects();
    TriggerLevel::TearDown();
  }
  void step(unsigned ms = 125) {
    // The stepping call receives the absolute time, so the clock has to move on before it.
    now_ += ms;
    GLslcppStepObjects(now_, 1, 6);
  }
  unsigned now_ = 1000;
};

struct BurstCase {
  const char* name;
  int records;
  uint32_t texture;
  float scale;
  // The size shrinks as frameBase / (1 + age): this value at age 0, then 0.1 / 1.125 after one
  // step of 125 ms.
  float frameBase;
  int endStep;  // the step in which it is gone; the first step of a new object has no frame time
  // Selects which of the motion formulas in the test applies: a laser burst is moved through its
  // drag value, a fading spark stays in place, and the others take the plain rule.
  bool laser;
  bool fade;
};

// In step n the age is (n - 1) x 0.125 s. A life of 2.0 s is first exceeded in step 18 at 2.125,
// and one of 0.5 s in step 6 at 0.625. The fading sparks age five times as fast, 0.625 a step, so
// 1.2 is passed in step 3 at 1.25 and 2.6 in step 6 at 3.125.
const BurstCase kBursts[] = {
    {"particle_gelb", 10, 0x10000049, 1.5f, 0.1f, 18, false, false},  // 2.0 s in state
    {"particle_weissBlau", 10, 0x10000047, 1.0f, 0.1f, 18, false, false},
    {"particle_gelb_klein", 10, 0x10000049, 2.1f, 0.05f, 6, false, false},  // age > 0.5
    {"particle_blut_klein", 10, 0x1000004A, 1.0f, 0.1f, 6, false, false},
    {"particle_blut_gross", 10, 0x1000004A, 1.0f, 0.1f, 6, false, false},
    {"pLaserPartikelWeissBlau1", 20, 0x10000047, 4.0f, 0.1f, 6, true, false},
    {"pLaserPartikelWeissBlau2", 20, 0x10000047, 10.0f, 0.1f, 8, true, false},
    {"pLaserPartikelWeissBlau3", 20, 0x10000047, 1.0f, 0.1f, 4, true, false},
    {"particle_gelb_klein2", 1, 0x10030401, 20.0f, 0.25f, 3, false, true},  // age 5x, past life 1.2
    {"particle_gelb_klein3", 1, 0x10030401, 20.0f, 0.25f, 6, false, true},  // past life 2.6
};

TEST_F(ParticleBursts, EachBurstHasItsRecordsSizeAndEndAndMovesItsRecords) {
  for (const BurstCase& c : kBursts) {
    SCOPED_TRACE(c.name);
    r_vector at{1, 2, 3};
    auto* p = static_cast<o_particle_explosion*>(SL_newByName<r_vector&>(c.name, at));
    ASSERT_NE(p, nullptr);
    // The handle is taken while the object lives. Once the burst ends, p must not be used, and
    // resolving the handle tells whether it is gone.
    const uint32_t handle = SL_handle(p);
    EXPECT_EQ(p->particles.size(), c.records);
    EXPECT_EQ(uint32_t(p->texture), c.texture);
    EXPECT_EQ(p->scale.y, c.scale);
    EXPECT_EQ(p->position.z, 3.0f);
    for (int i = 0; i < p->particles.size(); ++i) {
      EXPECT_EQ(p->particles[i].offset.x, 0.0f);
      if (!c.fade) {
        // Each component may reach 1 in either direction, so the longest possible velocity is the
        // square root of 3; the small addition allows for float rounding.
        EXPECT_LE(p->particles[i].velocity.length(), std::sqrt(3.0f) + 1e-5f);
      }
    }
    step();
    EXPECT_FLOAT_EQ(p->size, c.frameBase) << "first step: no time has passed";
    // A copy, not a reference, because the next step changes the record in place.
    const r_spark before = p->particles[0];
    // Read before the second step, since that step lowers the drag and the check needs the value
    // it started from.
    const float drag = c.laser ? static_cast<o_pLaserPartikelWeissBlau1*>(static_cast<TXslObject*>(p))->drag : 0;
    step();
    // For a fading spark the age after one step is 5 x 0.125, hence 1.625 instead of 1.125.
    EXPECT_FLOAT_EQ(p->size, c.frameBase / (c.fade ? 1.625f : 1.125f));
    const r_spark& after = p->particles[0];
    if (c.fade) {
      EXPECT_EQ(after.offset.y, 0.0f) << "the fading spark stays";
    } else if (c.laser) {
      // The step first lowers the drag by 0.1 a second and then divides by the lowered value, so a
      // record moves by its velocity times 0.125 / d.
      const float d = drag - 0.1f * 0.125f;
      EXPECT_FLOAT_EQ(after.offset.x, before.velocity.x * (0.125f / d));
      EXPECT_FLOAT_EQ(after.velocity.y, before.velocity.y + 0.5f * 0.125f);
    } else {
      // The offset grows by the velocity times half the frame time, using the velocity from before
      // the step. The 0.5 is added to the vertical velocity afterwards and is not scaled by time,
      // unlike the laser's.
      EXPECT_FLOAT_EQ(after.offset.x, before.velocity.x * 0.0625f);
      EXPECT_FLOAT_EQ(after.offset.y, before.velocity.y * 0.0625f);
      EXPECT_FLOAT_EQ(after.velocity.y, before.velocity.y + 0.5f);
    }
    int gone = 0;
    // Two steps have already run, so counting goes on at 3. The bound of 40 ends the loop for a
    // burst that never dies, which leaves gone at 0 and fails the check.
    for (int n = 3; n <= 40 && !gone; ++n) {
      step();
      if (!SL_resolve(handle)) gone = n;
    }
    EXPECT_EQ(gone, c.endStep);
  }
}

TEST_F(ParticleBursts, ExplosionSparksHaveLengthsWithinOneAndBloodOnlySmallBloodSetsDrawFlagZero) {
  r_vector at{0, 0, 0};
  auto* p = static_cast<o_particle_explosion*>(SL_newByName<r_vector&>("particle_gelb", at));
  for (int i = 0; i < p->particles.size(); ++i) EXPECT_LE(p->particles[i].velocity.length(), 1.0f + 1e-5f);
  EXPECT_EQ(p->colour, 0xFEFFFFFFu);
  // The two blood bursts have identical rows in kBursts; bit 0 of the draw flags is what this test
  // finds different between them.
  EXPECT_EQ(static_cast<o_particle*>(SL_newByName<r_vector&>("particle_blut_klein", at))->drawFlags & 1, 1u);
  EXPECT_EQ(static_cast<o_particle*>(SL_newByName<r_vector&>("particle_blut_gross", at))->drawFlags & 1, 0u);
}

TEST_F(ParticleBursts, TheFadingSparkTurnsFromOrangeTowardWhiteAndDark) {
  r_vector at{0, 0, 0};
  auto* p = static_cast<o_particle_gelb_klein2*>(SL_newByName<r_vector&>("particle_gelb_klein2", at));
  EXPECT_EQ(p->colour, 0xFF000000u);
  step();
  // Full orange at age 0; (1.2 x 255) / 1.2 in float falls just short of 255.
  EXPECT_EQ(p->colour, 0xFEFE8010u);
  step();
  // age 0.625: green and blue crossed 255 and stay there; rest 0.575 of 1.2 of 255 is 122.
  EXPECT_EQ(p->green, 255.0f);
  EXPECT_EQ(p->blue, 255.0f);
  // All three channels are scaled by the remaining life, so with equal full channels the spark is
  // grey: 122 is 0x7A.
  EXPECT_EQ(p->colour, 0xFE7A7A7Au);
}

// Values a saved game can hold that once made the colour's conversion undefined: a red beyond any int, a red that
// is no number, a life of almost nothing. The channel stays in 0..255.
TEST_F(ParticleBursts, AFadeOfHugeOrBrokenValuesKeepsItsChannelsInRange) {
  // Green and blue are set far too high in each row and must come out as 255. A red that is
  // negative or no number comes out as 0. The last row's colour is not compared, because its life
  // is below 1.
  const struct {
    const char* what;
    float red, life;
    uint32_t colour;
  } cases[] = {
      {"red 1e30", 1e30f, 1.2f, 0xFEFFFFFFu},
      {"red -1e30", -1e30f, 1.2f, 0xFE00FFFFu},
      {"red no number", std::nanf(""), 1.2f, 0xFE00FFFFu},
      {"red 1e30 over a life of 1e-30", 1e30f, 1e-30f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    r_vector at{0, 0, 0};
    auto* p = static_cast<o_particle_gelb_klein2*>(SL_newByName<r_vector&>("particle_gelb_klein2", at));
    const uint32_t handle = SL_handle(p);
    // The values go in before the first step, which computes the colour at age 0, so no fading
    // mixes with the limits.
    p->red = c.red;
    p->green = p->blue = 1e30f;
    p->life = c.life;
    step();
    // With a tiny life the spark may already have ended, so p is read only while its handle still
    // resolves.
    if (SL_resolve(handle)) {
      EXPECT_EQ(p->colour & 0xFF000000u, 0xFE000000u);
      if (c.life > 1) {
        EXPECT_EQ(p->colour, c.colour);
      }
    }
    if (TXslObject* o = SL_resolve(handle)) SL_die(o);
  }
}

o_particle_rauch* smoke(TXslObject* follow, int count, float size) {
  r_vector at{0, 0, 0}, drift{0.5f, 1.0f, 0.0f};
  // The argument types are spelled out so that both vectors are passed by reference, and the
  // colour is converted because 0xFF808080 is beyond a signed int.
  return SL_new<o_particle_rauch, r_vector&, TXslObject*, int, float, r_vector&, int>(at, follow, count, size, drift,
                                                                                      int(0xFF808080u));
}

TEST_F(ParticleBursts, SmokeMakesFiveTimesItsCountOfPuffsAtFullGreyAndDropsThemAtTwiceTheirSize) {
  auto* follow = trigtest::makeUser();
  auto* s = smoke(follow, 3, 0.2f);
  EXPECT_EQ(s->particles.size(), 15);
  // A negative size and an all-ones colour go with records that carry their own, which is also how
  // emitterWith in particle_draw_test.cpp decides what to fill in.
  EXPECT_EQ(s->size, -1.0f);
  EXPECT_EQ(s->colour, 0xFFFFFFFFu);
  EXPECT_EQ(s->particles[0].colour, 0xFF808080u);
  for (const CXvec3& d : s->drift) {
    EXPECT_LE(d.x, 0.5f);
    EXPECT_GE(d.x, -0.5f);
    EXPECT_LE(d.y, 1.0f);
    EXPECT_GE(d.y, -2.0f);
  }
  step();
  EXPECT_EQ(s->particles[0].colour, 0xFFFFFFFFu) << "grey 255 at size 0.2";
  // The puffs grow by about 0.1 a second: at 1.875 s one of 0.2 has reached about 0.3875, still
  // short of 0.4, so all 15 remain.
  for (int n = 0; n < 15; ++n) step();  // 1.875 s
  EXPECT_EQ(s->particles.size(), 15);
  step();
  step();  // 2.125 s: past size 0.4, twice 0.2 (the float sum may reach it a step late)
  EXPECT_EQ(s->particles.size(), 0);
  const uint32_t handle = SL_handle(s);
  step();
  EXPECT_NE(SL_resolve(handle), nullptr) << "its followed object still lives";
  // An empty trail stays for as long as the object it follows. That object has to die and be
  // collected, and the trail then ends in the next step.
  SL_die(follow);
  SL_collect();
  step();
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

TEST_F(ParticleBursts, SmokeGreyOfLargePuffsStaysWithinItsByte) {
  auto* s = smoke(nullptr, 1, 0.5f);
  step();
  for (int i = 0; i < s->particles.size(); ++i) EXPECT_EQ(s->particles[i].colour, 0xFFFFFFFFu);
  step();
  const uint32_t c = s->particles[0].colour;
  EXPECT_EQ(c >> 24, 0xFFu);
  // A grey above 255 packed without a limit would spill into the neighbouring channel and make the
  // two lowest bytes differ.
  EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
}

TEST_F(ParticleBursts, AddParticleAppendsPuffsAndIgnoresCountsBelowOne) {
  auto* s = smoke(nullptr, 1, 0.2f);
  r_vector at{10, 0, 0};
  SL_call(s, slot_particle_rauch_addParticle, at, 4, 0.3f, int(0xFF102030u));
  // The count is used as it stands here, not times five as at creation: 5 + 4 = 9.
  EXPECT_EQ(s->particles.size(), 9);
  EXPECT_NEAR(s->particles[8].offset.x, 10.0f, 0.26f);
  EXPECT_EQ(s->particles[8].size, 0.3f);
  SL_call(s, slot_particle_rauch_addParticle, at, 0, 0.3f, 0);
  SL_call(s, slot_particle_rauch_addParticle, at, -3, 0.3f, 0);
  EXPECT_EQ(s->particles.size(), 9);
}

TEST_F(ParticleBursts, SmokeWithoutAFollowedObjectEndsOnceItsPuffsAreGone) {
  auto* s = smoke(nullptr, 2, 0.1f);
  const uint32_t handle = SL_handle(s);
  int gone = 0;
  for (int n = 1; n <= 40 && !gone; ++n) {
    step();
    if (!SL_resolve(handle)) gone = n;
  }
  EXPECT_NEAR(gone, 10, 1) << "puffs leave at about 1.0 s (step 9), the trail at the next step";
}

o_partikel_schweiss* weld(int count, int shortFlag, int direction, const char* name = "funken") {
  r_vector at{0, 0, 0};
  SLstr<64> text;
  text = SLstr<64>();
  // The length and characters are set by hand, so a name may have at most 64 characters. The
  // longest one used has 48 and reaches the object whole, where it is cut to 32.
  text.length = uint8_t(std::string(name).size());
  std::copy_n(name, text.length, text.chars);
  return static_cast<o_partikel_schweiss*>(SL_newByName<r_vector&, TXslString*, int, int, int, int>(
      "partikel_schweiss", at, text.s(), 2, count, shortFlag, direction));
}

TEST_F(ParticleBursts, WeldingSparksTakeTheirKeys) {
  // A count of zero or less gives 10 sparks, and a huge one is held at kWeldMaxCount. The short
  // flag lowers the speed limit from 8 to 2 and the gravity's strength from 2 to 1.5; direction 1
  // makes the gravity positive.
  const struct {
    int count, shortFlag, direction;
    int records;
    float maxSpeed, gravity;
  } cases[] = {
      {0, 0, 0, 10, 8.0f, -2.0f},
      {25, 0, 1, 25, 8.0f, 2.0f},
      {3, 1, 1, 3, 2.0f, 1.5f},
      {-4, 0, 0, 10, 8.0f, -2.0f},
      {1 << 30, 0, 0, kWeldMaxCount, 8.0f, -2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto* w = weld(c.count, c.shortFlag, c.direction);
    EXPECT_EQ(w->particles.size(), c.records);
    EXPECT_EQ(w->maxSpeed, c.maxSpeed);
    EXPECT_EQ(w->sparkGravity, c.gravity);
    EXPECT_EQ(uint32_t(w->texture), kWeldTexture + 2);
    for (int i = 0; i < w->particles.size(); ++i) EXPECT_LE(w->particles[i].velocity.length(), 0.1f + 1e-6f);
    SL_die(w);
  }
  auto* named = weld(1, 0, 0, "a-very-long-name-of-more-than-thirty-two-letters");
  EXPECT_EQ(named->name.length, 32);
}

TEST_F(ParticleBursts, AWeldingSparkGoneTooFarEitherWayStartsAgainNearTheEntityAtRest) {
  auto* w = weld(2, 0, 0);
  // A new object's first step has no frame time, so it is used up before the records are set by
  // hand.
  step();
  EXPECT_FLOAT_EQ(w->size, 0.05f);
  w->particles[0].offset = {0.5f, 3.5f, 0.5f}, w->particles[0].velocity = {1, 1, 1};
  w->particles[1].offset = {0.5f, -3.5f, 0.5f}, w->particles[1].velocity = {1, -1, 1};
  step();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const r_spark& s = w->particles[i];
    EXPECT_GE(s.offset.y, 0.0f);
    EXPECT_LE(s.offset.y, 1.0f);
    EXPECT_EQ(s.offset.x, 0.5f);
    EXPECT_EQ(s.velocity.x, 0.0f);
    // The restart clears the velocity and the same step then applies gravity, so -2 x 0.125 =
    // -0.25 is left rather than zero.
    EXPECT_FLOAT_EQ(s.velocity.y, -2.0f * 0.125f);
  }
}

TEST_F(ParticleBursts, AWeldingSparkFasterThanTheLimitStops) {
  auto* w = weld(1, 1, 0);
  step();
  // The short flag sets the limit to 2.0. Of these components x at 3 exceeds it and is stopped,
  // while y at -3 and z at 1 go on and move by -0.375 and 0.125.
  w->particles[0].offset = {0, 0, 0}, w->particles[0].velocity = {3, -3, 1};
  step();
  EXPECT_EQ(w->particles[0].velocity.x, 0.0f) << "above 2.0";
  EXPECT_FLOAT_EQ(w->particles[0].offset.y, -3.0f * 0.125f) << "only the positive side is tested";
  EXPECT_FLOAT_EQ(w->particles[0].offset.z, 0.125f);
}

}  // namespace
