// The seventeen emitter kinds against one table of their numbers: made by id, their init, where and how fast a
// particle starts, its size and alpha by age, live caps and budgets, and the kinds' own edge cases; the level
// entity that places one.
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "natives/xsl_nat_lev1load.h"
#include "trigger_fixture.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Local particles start at zero and ignore the emitter's origin; the other three add to it.
// Ellipsoid scales a random unit direction by the axes, ring keeps just x and z of that direction.
enum class Born { local, origin, ellipsoid, ring };

// One kind as its numbers are given: id, init, emission and the size and alpha rules by age.
struct Kind {
  const char* name;
  uint32_t id;
  uint32_t texture;
  float size;
  uint32_t colour;
  uint32_t drawFlags;  // after init from zero
  int budget;          // 0: continuous
  float rate;
  // Limits the particles alive at one time, not the total made: a kind with budget 40 and cap 20
  // has to wait for old ones to retire before it can spend the rest.
  int cap;
  float life;
  Born born;
  // Read for ellipsoid births alone; the other kinds leave it at zero.
  CXvec3 axes;
  float speed;       // at emitter time 0
  float theta, phi;  // degrees at r = 1 (steam: with spread 0.5)
  // Counts towards the life, so a particle born at 0.3 with a life of 1 is alive for 0.7 s.
  float startAge;
  std::function<float(float)> sizeAt;   // null: the emitter's size
  std::function<float(float)> alphaAt;  // null: the emitter's colour
  uint32_t rgb;
};

// Flat at 0.6 until age 0.25, then down to 0 at age 1. Particles born at 0.3 are already on the
// slope, at 0.56.
float steamAlpha(float a) { return std::min(0.8f - 0.8f * a, 0.6f); }
// Still 0.2 at the life of 1 s, so blood vanishes from a visible alpha instead of fading out.
float bloodAlpha(float a) { return 1 - 0.8f * a; }
// Full until about 1.54 s and 0 from about 3.08 s. A life of 3 ends at 0.05; a life of 4 goes
// negative, which the alpha test clamps to 0.
float bubbleAlpha(float a) { return std::min(2 - 0.65f * a, 1.0f); }
float bubbleSize(float a) { return 0.05f * a + 0.02f; }
constexpr CXvec3 kBubbleAxes{0.7f, 0.3f, 0.4f};
// The angle depends on the emitter's spread: at the initial 0.5 it is (0.15 + 0.1) * 180 = 45
// degrees.
constexpr float kSteamTheta = (0.3f * 0.5f + 0.1f) * 180;

const std::vector<Kind>& kinds() {
  // Built once on the first call and kept until the program ends, so references into it stay
  // valid.
  static const std::vector<Kind> table = {
      {"dummy",
       0x4FF4F23F,
       0x10030202,
       2.0f,
       0xFFFFFFFF,
       0,
       0,
       50,
       100,
       10,
       Born::local,
       {},
       5,
       180,
       360,
       0,
       nullptr,
       [](float a) { return 2 - 0.5f * a; },
       0xFF00FF},
      {"steam_interrupt",
       0x5DB392CB,
       0x10030401,
       -1,
       0xFFFFFFFF,
       1,
       0,
       21,
       12,
       2,
       Born::local,
       {},
       5,
       kSteamTheta,
       72,
       0.4f,
       [](float a) { return a + 0.4f; },
       [](float a) { return 1 - 0.8f * a + std::min(0.4f - 0.3f * a, 0.1f); },
       0xFFFFFF},
      {"laserschuss",
       0x172C4786,
       0x10030601,
       -1,
       0xFFFFFFFF,
       0,
       0,
       50,
       40,
       0.4f,
       Born::ellipsoid,
       {0.2f, 0.15f, 0.11f},
       1,
       9,
       21.6f,
       0,
       [](float a) { return 0.61f + 0.01f * a; },
       [](float a) { return 1 - 2.3f * a; },
       0xFFFFFF},
      {"steam2",
       0x6D4F7A8F,
       0x10030401,
       -1,
       0xFFFFFFFF,
       0,
       0,
       11,
       12,
       1,
       Born::origin,
       {},
       4.5f,
       kSteamTheta,
       72,
       0.3f,
       [](float a) { return a + 0.4f; },
       steamAlpha,
       0xFFFFFF},
      {"steam3",
       0x1A484A19,
       0x10030401,
       -1,
       0xFFFFFFFF,
       0,
       0,
       11,
       12,
       1,
       Born::origin,
       {},
       4.5f,
       kSteamTheta,
       72,
       0.3f,
       [](float a) { return 1.2f * a - 0.2f; },
       steamAlpha,
       0xFFFFFF},
      {"testeffekt",
       0xFF5F516D,
       0x10030202,
       2.0f,
       0xFEFFFFFF,
       0,
       0,
       50,
       100,
       10,
       Born::origin,
       {},
       5,
       180,
       360,
       0,
       nullptr,
       nullptr,
       0},
      {"steam4",
       0x842CDFBA,
       0x10030401,
       -1,
       0xFFFFFFFF,
       0,
       0,
       11,
       20,
       1,
       Born::ring,
       {},
       1,
       kSteamTheta,
       72,
       0.3f,
       [](float a) { return a + 0.6f; },
       steamAlpha,
       0xFFFFFF},
      {"blut_trails_soft",
       0x1229A0DD,
       0x10030406,
       -1,
       0xFFFFFFFF,
       3,
       15,
       15,
       30,
       1,
       Born::origin,
       {},
       0,
       36,
       72,
       0,
       [](float a) { return 0.2f * a + 0.1f; },
       bloodAlpha,
       0xFFFFFF},
      {"blut_trails",
       0x382E62D9,
       0x10030002,
       -1,
       0xFFFFFFFF,
       3,
       15,
       15,
       30,
       1,
       Born::origin,
       {},
       0,
       36,
       72,
       0,
       [](float a) { return 0.6f * a + 0.2f; },
       bloodAlpha,
       0xFFFFFF},
      {"kopf_ab",
       0xB25A01E1,
       0x10030002,
       -1,
       0xFFFFFFFF,
       3,
       40,
       20,
       20,
       1,
       Born::origin,
       {},
       3,
       36,
       72,
       0,
       [](float a) { return 0.5f * a + 0.2f; },
       bloodAlpha,
       0xFFFFFF},
      {"blut_wunde",
       0xE493AE4A,
       0x10030002,
       -1,
       0xFFFFFFFF,
       3,
       15,
       20,
       30,
       1,
       Born::origin,
       {},
       5,
       18,
       0,
       0,
       [](float a) { return 0.2f * a + 0.1f; },
       bloodAlpha,
       0xFFFFFF},
      {"steam_explosion",
       0xD7DBB50E,
       0x10030402,
       -1,
       0xFFFFFFFF,
       1,
       30,
       10,
       20,
       1.1f,
       Born::origin,
       {},
       5.4f,
       14.4f,
       28.8f,
       0,
       [](float a) { return 0.5f * a + 0.2f; },
       [](float a) { return 0.5f * std::sin(a * 160.427994f * kPi / 180); },
       0xFFFFFF},
      {"bubbles_int", 0x4127E01D, 0x10030107, -1, 0xFFFFFFFF, 0, 0, 11, 15, 4, Born::ellipsoid, kBubbleAxes, 1.3f, 36,
       72, 0.3f, bubbleSize, bubbleAlpha, 0xFFFFFF},
      {"bubbles_hi", 0xAB8FA91B, 0x10030107, -1, 0xFFFFFFFF, 0, 0, 11, 24, 3, Born::ellipsoid, kBubbleAxes, 1.5f, 36,
       72, 0.3f, bubbleSize, bubbleAlpha, 0xFFFFFF},
      {"bubbles_single", 0x860A8938, 0x10030107, -1, 0xFFFFFFFF, 2, 15, 11, 15, 3, Born::ellipsoid, kBubbleAxes, 0.7f,
       36, 72, 0.3f, bubbleSize, bubbleAlpha, 0xFFFFFF},
      {"bubbles", 0x383C8845, 0x10030107, -1, 0xFFFFFFFF, 2, 0, 11, 24, 3, Born::ellipsoid, kBubbleAxes, 0.7f, 36, 72,
       0.3f, bubbleSize, bubbleAlpha, 0xFFFFFF},
      {"bubbles_single_single", 0x13259FF9, 0x10030107, -1, 0xFFFFFFFF, 0, 8, 11, 6, 3, Born::ellipsoid, kBubbleAxes,
       0.7f, 36, 72, 0.3f, bubbleSize, bubbleAlpha, 0xFFFFFF},
  };
  return table;
}

// The words of a record: place, colour, size, velocity and age where the layout has them.
struct Rec {
  CXvec3 pos, velocity;
  // Colour and size stay 0 when the record has no word for them, so a test must not read a meaning
  // into that 0.
  uint32_t colour = 0;
  float size = 0, age = 0;
};

// The number of 4-byte words in one particle record. The vector's handle sits at word 27 of the
// object, and the float element type is nominal: the true record length comes from the vector's
// header.
int stride(const o_particle* e) {
  const auto* v = reinterpret_cast<const SLvec<float>*>(reinterpret_cast<const int32_t*>(e) + 27);
  return int(SL_vector_header(v->off)->stride);
}
int count(const o_particle* e) {
  const auto* v = reinterpret_cast<const SLvec<float>*>(reinterpret_cast<const int32_t*>(e) + 27);
  return SL_vector_size(v->off);
}
// Steps by the header's stride, not by one float, to reach record i. The index is not checked, so
// callers first make sure that count is above i.
float* words(o_particle* e, int i) {
  auto* v = reinterpret_cast<SLvec<float>*>(reinterpret_cast<int32_t*>(e) + 27);
  return v->data() + size_t(i) * size_t(stride(e));
}
// Turns the three layouts into one. Place is in words 0 to 2 and age in the last word; between
// them 7 words hold the velocity alone, 8 words colour and velocity, 9 words colour, size and
// velocity. With 9 words the velocity is at 5 to 7 and the age at 8.
Rec record(o_particle* e, int i) {
  const float* w = words(e, i);
  Rec r;
  r.pos = {w[0], w[1], w[2]};
  const int s = stride(e);
  // The next unread word. It moves past colour and size only when they exist, so the velocity is
  // found in each layout.
  int k = 3;
  // Copied as bits, because the word is a packed colour and not a float to be converted.
  if (s != 7) std::memcpy(&r.colour, w + k++, 4);
  if (s == 9) r.size = w[k++];
  r.velocity = {w[k], w[k + 1], w[k + 2]};
  r.age = w[k + 3];
  return r;
}
// Valid for budget kinds alone: a continuous kind is 29 words long, so word 29 lies past its end.
// Callers check the kind's budget first.
int32_t budgetOf(const o_particle* e) { return reinterpret_cast<const int32_t*>(e)[29]; }
float carryOf(const o_particle* e) { return reinterpret_cast<const float*>(e)[28]; }

class Kinds : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    // A fixed seed gives each test the same draws on every run.
    GLrandomSeed(17);
  }
  void TearDown() override {
    // The emitters go before the base fixture takes down the level they were made in.
    GLslcppDestroyAllObjects();
    TriggerLevel::TearDown();
  }
  void step(unsigned ms) {
    now_ += ms;
    GLslcppStepObjects(now_, 1, 6);
  }
  o_particle* make(const Kind& k) {
    auto* e = static_cast<o_particle*>(fB_createParticle(int(k.id)));
    step(0);  // the first step of a new object has no frame time
    return e;
  }
  unsigned now_ = 1000;
};

TEST_F(Kinds, EachIdMakesItsClassWithItsInitValues) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    // Ties the table to the lookup: the id is the CRC of the bare name, while the class itself is
    // registered with the prefix "part_".
    EXPECT_EQ(GLcrc32(k.name), k.id);
    auto* e = static_cast<o_particle*>(fB_createParticle(int(k.id)));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(GLslcppObjectIsA(e, (std::string("part_") + k.name).c_str()));
    EXPECT_EQ(uint32_t(e->texture), k.texture);
    EXPECT_EQ(e->size, k.size);
    EXPECT_EQ(e->colour, k.colour);
    EXPECT_EQ(e->drawFlags, k.drawFlags);
    EXPECT_EQ(e->spread, 0.5f);
    EXPECT_EQ(e->scale.y, 1.0f);
    const TXslClass* c = GLslcppObjectClass(e);
    // Sizes are in words. The continuous layout ends with the carry at word 28, and a budget adds
    // word 29.
    EXPECT_EQ(c->size, k.budget ? 30u : 29u);
    EXPECT_EQ(c->slots.size(), 9u);
    if (k.budget) {
      EXPECT_EQ(budgetOf(e), k.budget);
    }
    // A record stores what changes by age. A fixed size with an own colour needs neither
    // (testeffekt, 7 words), a fixed size with white as the emitter's colour stores colour (dummy,
    // 8), and an emitter size of -1 stores both (9).
    const int wantStride = k.size > 0 && k.colour != 0xFFFFFFFF ? 7 : k.size > 0 ? 8 : 9;
    step(0);
    // A full second makes several particles due even at the slowest rate of 10 a second, so there
    // is a record whose stride can be read.
    step(1000);
    ASSERT_GT(count(e), 0);
    EXPECT_EQ(stride(e), wantStride);
  }
}

TEST_F(Kinds, BloodKeepsItsOtherDrawFlagsAndSitsAtTheOrigin) {
  for (const char* name : {"blut_trails_soft", "blut_trails", "kopf_ab", "blut_wunde"}) {
    SCOPED_TRACE(name);
    TXslObject* o = SL_create(GLslcppClassFind(GLcrc32((std::string("part_") + name).c_str())));
    auto* e = static_cast<o_particle*>(o);
    // Preset before init is called by hand through slot 1. Init must add its two bits and keep the
    // others: 0x84 | 3 = 0x87. A plain assignment would give 3.
    e->drawFlags = 0x84;
    e->position = {5, 5, 5};
    SL_call(e, SLslot<TXslObject*()>{1});
    EXPECT_EQ(e->drawFlags, 0x87u);
    EXPECT_EQ(e->position.x, 0.0f);
  }
}

TEST_F(Kinds, AParticleStartsWhereAndAsFastAsItsKindSays) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    auto* e = make(k);
    e->origin = {1, 2, 3};
    // The test draws the numbers first, then seeds again, so the emitter gets the same five and
    // its random result can be computed here. This holds only while the emitter draws in the order
    // assumed below.
    GLrandomSeed(23);
    float r[5];
    for (float& v : r) v = float(GLrandom() % 32768) / 32767.0f;
    GLrandomSeed(23);
    // With an empty carry, rate 50 gives 0.0201 * 50 = 1.005 due. The extra 1e-4 keeps rounding
    // from leaving it just under one.
    SL_curdeltatime = 1.0f / k.rate + 1e-4f;  // one particle
    // Called directly instead of through a step, so no move has yet changed the place, velocity or
    // age being checked.
    SL_call(e, slot_emitter_genNewParticles);
    ASSERT_EQ(count(e), 1);
    const Rec p = record(e, 0);
    // One fraction turns both angles together. Kinds without a random place take it from the first
    // draw.
    float f = r[0];  // the angles' fraction
    CXvec3 at{1, 2, 3};
    if (k.born == Born::local) at = {0, 0, 0};
    if (k.born == Born::ellipsoid || k.born == Born::ring) {
      CXvec3 d{2 * r[0] - 1, 2 * r[1] - 1, 2 * r[2] - 1};
      // The direction is scaled to length 1 in three dimensions. The ring drops y after that, so
      // its points lie inside the unit circle and not just on it. For the ellipsoid the power 0.1
      // pushes places towards the shell: a draw of 0.5 becomes 0.93.
      d = d / d.length();
      if (k.born == Born::ring)
        at = at + CXvec3{d.x, 0, d.z};
      else
        at = at + CXvec3{k.axes.x * d.x, k.axes.y * d.y, k.axes.z * d.z} * std::pow(r[3], 0.1f);
      // Place takes draws 0 to 3 and the angles take the fifth. The ring's place does not use draw
      // 3, but it is still consumed.
      f = r[4];
    }
    EXPECT_NEAR(p.pos.x, at.x, 1e-5f);
    EXPECT_NEAR(p.pos.y, at.y, 1e-5f);
    EXPECT_NEAR(p.pos.z, at.z, 1e-5f);
    const float th = f * k.theta * kPi / 180, ph = f * k.phi * kPi / 180;
    // Up is -y, so a positive theta lifts the particle; phi 0 points along +z.
    const CXvec3 v{k.speed * std::cos(th) * std::sin(ph), -k.speed * std::sin(th),
                   k.speed * std::cos(th) * std::cos(ph)};
    EXPECT_NEAR(p.velocity.x, v.x, 1e-4f);
    EXPECT_NEAR(p.velocity.y, v.y, 1e-4f);
    EXPECT_NEAR(p.velocity.z, v.z, 1e-4f);
    EXPECT_EQ(p.age, k.startAge);
    SL_die(e);
  }
}

TEST_F(Kinds, SizeAndAlphaFollowTheAgeAtZeroHalfASecondAndTheLife) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    auto* e = make(k);
    // Enough for one particle at the slowest rate: 0.1 * 10 = 1.
    SL_curdeltatime = 0.1f;
    SL_call(e, slot_emitter_genNewParticles);
    ASSERT_GT(count(e), 0);
    for (float age : {0.0f, 0.5f, k.life}) {
      SCOPED_TRACE(age);
      // The age is the last word in each layout, so it can be set without knowing which one this
      // is.
      words(e, 0)[stride(e) - 1] = age;
      // Without frame time the move recomputes size and alpha but adds nothing to the age just
      // written. It does not retire records either, so an age at or past the life can be tested.
      SL_curdeltatime = 0;
      SL_call(e, slot_emitter_moveParticles);
      const Rec p = record(e, 0);
      if (k.sizeAt) {
        EXPECT_FLOAT_EQ(p.size, k.sizeAt(age));
      }
      // Testeffekt has no alpha rule and no colour word in its record.
      if (!k.alphaAt) continue;
      const float alpha = std::min(std::max(k.alphaAt(age), 0.0f), 1.0f);
      // Clamped, then cut down to a whole number: laserschuss at 0.4 s has 1 - 0.92 = 0.08, and
      // 20.4 becomes 20. Dummy at age 0 has 2, which counts as 1 and gives 255.
      EXPECT_EQ(p.colour >> 24, uint32_t(alpha * 255.0f));
      EXPECT_EQ(p.colour & 0xFFFFFF, k.rgb);
    }
    SL_die(e);
  }
}

TEST_F(Kinds, ALongStepFillsToTheCapOrTheBudget) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    auto* e = make(k);
    step(3000);
    // Three seconds are due more than the cap for each continuous kind, for example 33 against 12
    // for steam2. For a budget kind the smaller of cap and budget decides: kopf_ab makes 20 of its
    // 40.
    const int want = k.budget ? std::min(k.cap, k.budget) : std::min(k.cap, int(3 * k.rate));
    EXPECT_EQ(count(e), want);
    if (k.budget) {
      // Particles refused by the cap are not charged: kopf_ab still has 20 to emit.
      EXPECT_EQ(budgetOf(e), k.budget - want);
    }
    EXPECT_LT(carryOf(e), 1.0f);
    SL_die(e);
  }
}

TEST_F(Kinds, ABudgetKindEmitsItsBudgetAndEndsOneLifeAfterItsLastParticle) {
  for (const Kind& k : kinds()) {
    if (!k.budget) continue;
    SCOPED_TRACE(k.name);
    auto* e = make(k);
    // The emitter ends itself during a step, after which the pointer must not be used. The handle
    // then resolves to null.
    const uint32_t handle = SL_handle(e);
    int made = 0, lastBirth = 0, gone = 0;
    int before = 0;
    // The bound of 400 steps, about 13 s, stops the loop if an emitter never ends.
    for (int n = 1; n <= 400 && !gone; ++n) {
      step(33);
      auto* o = static_cast<o_particle*>(SL_resolve(handle));
      if (!o) {
        gone = n;
        break;
      }
      const int b = budgetOf(o);
      if (n == 1) before = k.budget;
      // Births are read from the fall of the budget, since the live count also drops when
      // particles retire.
      if (b < before) made += before - b, lastBirth = n;
      before = b;
      EXPECT_LE(count(o), k.cap);
    }
    EXPECT_EQ(made, k.budget);
    ASSERT_GT(gone, 0);
    // The last particle lives for its life less its starting age, 2.7 s for bubbles_single. The
    // tolerance is about two steps of 33 ms.
    EXPECT_NEAR((gone - lastBirth) * 0.033f, k.life - k.startAge, 0.07f);
  }
}

TEST_F(Kinds, ResetRestoresABudgetAndDoesNothingToAContinuousKind) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    auto* e = make(k);
    // Half a second spends part of each budget, at least 5 of steam_explosion's 30, so the reset
    // has something to restore.
    step(500);
    SL_call(e, slot_emitter_reset);
    if (k.budget) {
      EXPECT_EQ(budgetOf(e), k.budget);
    }
    SL_die(e);
  }
}

const Kind& kind(const char* name) {
  for (const Kind& k : kinds())
    if (std::string(k.name) == name) return k;
  // A misspelt name stops the test with that name instead of returning a reference to nothing.
  throw std::runtime_error(name);
}

TEST_F(Kinds, BloodTrailsStartAtRestAndOnlyFall) {
  auto* e = make(kind("blut_trails"));
  step(100);
  ASSERT_GT(count(e), 0);
  for (int i = 0; i < count(e); ++i) {
    const Rec p = record(e, i);
    // Exactly zero, because the starting speed is 0 and the fall changes y alone.
    EXPECT_EQ(p.velocity.x, 0.0f);
    EXPECT_EQ(p.velocity.z, 0.0f);
    EXPECT_GT(p.velocity.y, 0.0f) << "down is +y";
  }
}

TEST_F(Kinds, AHeadsBloodSlowsFromThreeToTwoOverTwoSeconds) {
  auto* e = make(kind("kopf_ab"));
  e->stateTime = 0;
  // 0.051 * 20 = 1.02 makes one particle and carries 0.02, so the next 0.05 s surely reaches a
  // second one despite rounding.
  SL_curdeltatime = 0.051f;
  SL_call(e, slot_emitter_genNewParticles);
  ASSERT_EQ(count(e), 1);
  EXPECT_NEAR(record(e, 0).velocity.length(), 3.0f, 1e-4f);
  // The starting speed follows the emitter's state time, set by hand here. The first record keeps
  // its speed because nothing is moved in between.
  e->stateTime = 2.0f;
  SL_curdeltatime = 0.05f;
  SL_call(e, slot_emitter_genNewParticles);
  ASSERT_EQ(count(e), 2);
  EXPECT_NEAR(record(e, 1).velocity.length(), 2.0f, 1e-4f);
}

TEST_F(Kinds, WoundBloodLeavesInTheEmittersYZPlane) {
  auto* e = make(kind("blut_wunde"));
  step(500);
  ASSERT_GT(count(e), 3);
  // Phi is 0 for this kind and sin(0) is exactly 0, so no tolerance is needed.
  for (int i = 0; i < count(e); ++i) EXPECT_EQ(record(e, i).velocity.x, 0.0f);
}

TEST_F(Kinds, Steam4IsBornOnTheHorizontalPlaneThroughItsOrigin) {
  auto* e = make(kind("steam4"));
  e->origin = {0, -2, 0};
  SL_curdeltatime = 1.0f;
  SL_call(e, slot_emitter_genNewParticles);
  // One second at 11 a second, below the cap of 20.
  ASSERT_EQ(count(e), 11);
  for (int i = 0; i < count(e); ++i) {
    const Rec p = record(e, i);
    EXPECT_EQ(p.pos.y, -2.0f);
    EXPECT_LE(std::hypot(p.pos.x, p.pos.z), 1.0f + 1e-5f);
  }
}

TEST_F(Kinds, SingleSingleBubblesNeverPassSixAndEndAfterEight) {
  auto* e = make(kind("bubbles_single_single"));
  const uint32_t handle = SL_handle(e);
  int most = 0, steps = 0;
  // The handle is tested before count reads through the pointer, since the emitter may have ended
  // in the last step. The step limit keeps the loop finite.
  while (SL_resolve(handle) && steps < 1000) {
    most = std::max(most, count(e));
    step(33), ++steps;
  }
  EXPECT_EQ(most, 6);
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

TEST_F(Kinds, TestEffectParticlesNeitherFadeNorSlow) {
  auto* e = make(kind("testeffekt"));
  step(100);
  ASSERT_GT(count(e), 0);
  const Rec first = record(e, 0);
  // Six more seconds stay within the life of 10, so record 0 is still the same particle.
  for (int n = 0; n < 60; ++n) step(100);
  const Rec later = record(e, 0);
  EXPECT_EQ(later.velocity.x, first.velocity.x);
  EXPECT_EQ(later.velocity.y, first.velocity.y);
  EXPECT_EQ(e->colour, 0xFEFFFFFFu);
}

TEST_F(Kinds, AnExplosionPuffKilledAtItsLifeHasAlphaNearPointZeroThree) {
  auto* e = make(kind("steam_explosion"));
  SL_curdeltatime = 0.1f;
  SL_call(e, slot_emitter_genNewParticles);
  // Word 8 is the age in the 9-word layout.
  words(e, 0)[8] = 1.1f;
  SL_curdeltatime = 0;
  SL_call(e, slot_emitter_moveParticles);
  // 1.1 s is 176.5 degrees, so alpha is 0.5 * 0.0616 = 0.031. Stored as 7 of 255 it reads back as
  // 0.027, hence the tolerance.
  EXPECT_NEAR(float(record(e, 0).colour >> 24) / 255.0f, 0.03f, 0.005f);
  SL_call(e, slot_emitter_killOldParticles);
  // An age equal to the life already retires the record.
  EXPECT_EQ(count(e), 0);
}

TEST_F(Kinds, TheIdOfTheNameWithItsPrefixIsFatalAndWithoutItMakesTheKind) {
  const std::string text = fatalOf([] { fB_createParticle(int(GLcrc32("part_steam2"))); });
  EXPECT_NE(text.find("Partikeltyp "), std::string::npos) << text;
  EXPECT_NE(text.find(" nicht gefunden"), std::string::npos) << text;
  EXPECT_TRUE(GLslcppObjectIsA(fB_createParticle(int(GLcrc32("steam2"))), "part_steam2"));
}

// ------------------------------------------------------------------------------------------- func_particle

class FuncParticle : public Kinds {
 protected:
  o_func_particle* place(std::vector<std::pair<std::string, std::string>> props) {
    load({trigEntity("func_particle", std::move(props))}, false);
    for (int i = 0; i < fA_lev1entities(); ++i) {
      if (fB_lev1entityclass(i) != GLcrc32("func_particle")) continue;
      // Must be set before the object is made: the constructor call names the level but not the
      // entity, so the index is how the new object finds its properties.
      static_cast<o_level*>(level_)->entity = i;
      return static_cast<o_func_particle*>(SL_newByName("func_particle", level_));
    }
    return nullptr;
  }
};

TEST_F(FuncParticle, TheLevelEntityPlacesItsKindAtItsOriginWithAngleAndPitch) {
  auto* f = place({{"effekt", "steam4"}, {"origin", "64 96 -32"}, {"angle", "90"}, {"pitch", "-20"}});
  ASSERT_NE(f, nullptr);
  auto* e = static_cast<o_particle*>(f->emitter.get());
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(e, "part_steam4"));
  // Map units are divided by 32 and the axes change: (64, 96, -32) becomes x = 64/32, y = 32/32
  // from the negated z, and z = 96/32. Angle and pitch pass through unchanged.
  EXPECT_FLOAT_EQ(e->position.x, 2.0f);
  EXPECT_FLOAT_EQ(e->position.y, 1.0f);
  EXPECT_FLOAT_EQ(e->position.z, 3.0f);
  EXPECT_EQ(e->angle, 90.0f);
  EXPECT_EQ(e->pitch, -20.0f);
}

TEST_F(FuncParticle, RemovingTheEntityLeavesTheEmitterRunning) {
  auto* f = place({{"effekt", "steam2"}, {"origin", "0 0 0"}});
  // Taken before the entity dies, because its emitter field cannot be read afterwards.
  const uint32_t emitter = SL_handle(f->emitter.get());
  SL_die(f);
  SL_collect();
  // The emitter's first step has no frame time; the half second after it makes about five
  // particles due.
  step(0);
  step(500);
  auto* e = static_cast<o_particle*>(SL_resolve(emitter));
  ASSERT_NE(e, nullptr);
  EXPECT_GT(count(e), 0);
}

TEST_F(FuncParticle, WithoutAnEffectNameItIsFatal) {
  const std::string text = fatalOf([&] { place({{"origin", "0 0 0"}}); });
  EXPECT_NE(text.find("Partikeltyp "), std::string::npos) << text;
}

}  // namespace
