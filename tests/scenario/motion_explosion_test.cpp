// Blasts, crates and debris under the motion pass: the damage by distance, the wall that spares, crates never
// traced, the attacker hit by its own blast, the blast without attacker; the push that lasts 0.3 s and never
// outlives the blast; steam once; the debris counts over seeds; crates in chains and pushed; splinters and object
// pieces on their way down.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_explobox.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/world/sl_initexit.h"
#include "level/xforcefield.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

// A person that writes every harm it takes: "<name> <damage> by <attacker>".
struct o_test_blast_target : o_person {};

namespace {

constexpr uint32_t kBlastSprite = 0xA000FD04;  // box max x 3: radius 3
constexpr uint32_t kShortSprite = 0xA000FD01;  // 5 pictures
constexpr float kFloor = tools::kLev1MotionFloor;

// A static inside the function, so the record lives on from test to test; SetUp empties it before
// each one.
std::vector<std::string>& harms() {
  static std::vector<std::string> h;
  return h;
}

// It takes the place of the person's own damage method, so a target loses no health here and can
// be hit any number of times. The damage is rounded to one decimal, 93.33 to 93.3, and a null
// attacker is written as nobody.
void fE_blast_target_inflictDamage(o_test_blast_target* self, TXslObject* attacker, float damage, int) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %.1f by %s", motiontest::nameOf(self).c_str(), double(damage),
                attacker ? motiontest::nameOf(attacker).c_str() : "nobody");
  harms().push_back(text);
}

void registerExplosionTestClasses() {
  // The registrar may be called more than once; the class is added only when it is not yet known.
  if (GLslcppClassFind(GLcrc32("test_blast_target"))) return;
  SLclass<o_test_blast_target, o_person>("test_blast_target", 1)
      .method<&fE_blast_target_inflictDamage>(slot_base_inflictDamage)
      .slots(kPersonSlots)
      .add();
}

int count(const char* className) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}

class MotionExplosion : public MotionWorld {
 protected:
  // The base fixture comes first; the host's classes and the test's registrar are added before
  // GLslcppInit, so that they are in place when it runs. The sprites and the seed follow, the same
  // for each test, whatever ran before.
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    static const bool added = (GLslcppAddClassRegistrar(&registerExplosionTestClasses), true);
    (void)added;
    GLslcppInit();
    harms().clear();
    sprite(kBlastSprite, 20, 3.0f);
    sprite(kShortSprite, 5, 2.0f);
    GLrandomSeed(54);
  }
  void sprite(uint32_t id, int pictures, float half) {
    tools::Spr3Builder m;
    m.box({-half, -half, -half}, {half, half, half});
    // Pictures are 1/30 s apart, so 20 of them start from 0 to 0.633 s and 5 from 0 to 0.133 s. A
    // blast lives as long as its sprite, which makes the picture count its length.
    for (int i = 0; i < pictures; ++i) m.frame({float(i) / 30.0f, {}});
    models_->spr3(id, m.build());
  }
  o_test_blast_target* target(const CXvec3& feet, const std::string& n) {
    auto* t = SL_new<o_test_blast_target>(int(motiontest::kBodyModel), r_vector{feet.x, feet.y, feet.z}, 0);
    motiontest::name(t, n);
    return t;
  }
  o_explobox* crate(const CXvec3& feet, const std::string& n, int pushable = 0) {
    r_vector at{feet.x, feet.y, feet.z}, angles{0, 0, 0};
    auto* c = SL_new<o_explobox, int, r_vector&, r_vector&, int, float>(int(motiontest::kCubeModel), at, angles,
                                                                        pushable, 0.0f);
    motiontest::name(c, n);
    // 10 health is so little that a single blast with an attacker, which does at least 45 here, is
    // fatal.
    c->health = 10;
    return c;
  }
  // At a point on the floor, as crates and rockets make them (the init raises it 0.2).
  o_Explosion* blast(const CXvec3& at, TXslObject* attacker, uint32_t model = kBlastSprite) {
    return GLnewExplosion(at, model, 0, 100.0f, 45.0f, attacker);
  }
  static bool has(const std::string& prefix) {
    return std::any_of(harms().begin(), harms().end(), [&](const std::string& h) { return h.rfind(prefix, 0) == 0; });
  }
};

TEST(ExplosionDamage, ByDistanceTable) {
  // The damage falls in a straight line from 100 at the centre to 0 at the radius: 1.5 gives 100 x
  // (1 - 1.5 / 3) = 50, and 2.0 gives 33.3, which is raised to 45. keepZero only spares a result
  // of 0, so 2.0 still gives 45 with it.
  const struct {
    float distance;
    bool keepZero;
    float expected;
  } cases[] = {
      {0, false, 100},    // at the centre
      {1.5f, false, 50},  // half way out of radius 3
      {2.0f, false, 45},  // below the least: raised
      {3.0f, false, 45},  // at the radius, a person
      {9.0f, false, 45},  // in the box beyond the radius
      {3.0f, true, 0},    // at the radius, a level entity
      {2.0f, true, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_FLOAT_EQ(GLexplosionDamage(100, 45, 3, c.distance, c.keepZero), c.expected);
  }
  EXPECT_EQ(GLexplosionDamage(0, 0, 3, 1, false), 0) << "no attacker: nothing";
}

TEST_F(MotionExplosion, DamageByDistanceTheWallSparesCratesAreNeverTraced) {
  load(tools::lev1MotionRoom({.gravity = 0, .wall = true}));  // a wall across x 12..13
  target({11.3f, kFloor, 8}, "centre");
  target({9.5f, kFloor, 8}, "near");
  // 2.5 from the blast along x and so within radius 3: without the wall it would take the least
  // damage of 45.
  target({13.8f, kFloor, 8}, "behind");
  crate({13.8f, kFloor, 9.5f}, "crate");
  o_test_blast_target* thrower = target({4, kFloor, 4}, "thrower");
  blast({11.3f, kFloor, 8}, thrower);
  frame();
  EXPECT_TRUE(has("centre 93.3 by thrower")) << "0.2 from the centre: 100 x (1 - 0.2 / 3)";
  EXPECT_TRUE(has("near 45.0 by thrower")) << "1.8 of radius 3: 40, raised to the least";
  EXPECT_FALSE(has("behind")) << "the wall between spares it";
  EXPECT_FALSE(has("thrower")) << "outside the box";
}

TEST_F(MotionExplosion, ACrateBehindTheWallIsHurtAnyway) {
  load(tools::lev1MotionRoom({.gravity = 0, .wall = true}));
  o_explobox* c = crate({13.8f, kFloor, 8}, "crate");
  blast({11.3f, kFloor, 8}, target({4, kFloor, 4}, "thrower"));
  frame();
  // At least 45 is taken from a health of 10. The crate can still be read here because it stays in
  // its death state for 0.3 s before it is gone.
  EXPECT_LT(c->health, 0) << "crates are never traced";
  EXPECT_EQ(c->stateCrc, GLcrc32("death"));
}

TEST_F(MotionExplosion, TheAttackerHitByItsOwnBlastIsNotNamedForItselfOnly) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_test_blast_target* a = target({8, kFloor, 8}, "attacker");
  target({9, kFloor, 8}, "other");
  target({7, kFloor, 8}, "third");
  blast({8, kFloor, 8}, a);
  frame();
  ASSERT_EQ(harms().size(), 3u);
  EXPECT_TRUE(has("attacker 93.3 by nobody"));
  EXPECT_TRUE(has("other")) << harms()[0];
  // Leaving out the attacker for its own hit must not carry over to the targets hit before or
  // after it, so each other record has to name it.
  for (const std::string& h : harms()) {
    if (h.rfind("attacker", 0) == 0) continue;
    EXPECT_NE(h.find("by attacker"), std::string::npos) << h;
  }
}

TEST_F(MotionExplosion, WithoutAttackerEveryTargetIsCalledWithZero) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  target({8, kFloor, 8}, "a");
  target({9, kFloor, 8}, "b");
  blast({8, kFloor, 8}, nullptr);
  frame();
  // The calls are made even though the damage is 0, and the comparison also fixes their order: the
  // targets are reached in the order they were made.
  EXPECT_EQ(harms(), (std::vector<std::string>{"a 0.0 by nobody", "b 0.0 by nobody"}));
}

TEST_F(MotionExplosion, ThePushLastsPointThreeSecondsAndNeverOutlivesTheBlast) {
  const struct {
    const char* what;
    uint32_t model;
    uint32_t ms;
    bool endLevel;
  } cases[] = {
      {"a long blast at 20 ms", kBlastSprite, 20, false},
      {"a 5-picture blast at 60 steps a second", kShortSprite, 16, false},
      {"the level ends at once", kBlastSprite, 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(tools::lev1MotionRoom({.gravity = 0}));
    o_Explosion* e = blast({8, kFloor, 8}, nullptr, c.model);
    // The blast destroys itself, so it is followed by handle: SL_resolve gives null once it is
    // gone, and e must not be read after that.
    const uint32_t h = SL_handle(e);
    const CXvec3 inside{8, kFloor - 0.2f, 8};  // the blast itself: 1.01 above the field's centre
    frame(c.ms);
    ASSERT_NE(SL_resolve(h), nullptr);
    ASSERT_GE(e->forceFieldSlot, 0) << e->radius;
    ASSERT_GE(GLforcefieldFind(inside), 0) << "the push starts with the first step";
    if (c.endLevel) {
      GLslcppDestroyAllObjects();
      SL_collect();
      EXPECT_LT(GLforcefieldFind(inside), 0);
      continue;
    }
    // t starts after the first frame. The limit leaves two frames for the steps at both ends: 0.34
    // s at 20 ms. The 5-picture blast may stay well below it, as its push ends with the blast.
    float t = 0;
    while (GLforcefieldFind(inside) >= 0 && t < 2) frame(c.ms), t += float(c.ms) * 0.001f;
    EXPECT_LE(t, 0.3f + 2 * float(c.ms) * 0.001f);
    for (int i = 0; i < 200 && SL_resolve(h); ++i) frame(c.ms);
    EXPECT_EQ(SL_resolve(h), nullptr) << "the blast ends with its sprite";
    EXPECT_LT(GLforcefieldFind(inside), 0);
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

TEST_F(MotionExplosion, SteamOnceAtOneSecondOrAtTheEnd) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  blast({8, kFloor, 8}, nullptr, kShortSprite);  // over after 5 pictures, before a second
  blast({4, kFloor, 4}, nullptr, kBlastSprite);  // 20 pictures: 0.67 s
  sprite(0xA000FD07, 90, 3.0f);
  blast({12, kFloor, 12}, nullptr, kBlastSprite);
  // No frame has run since the blasts were made, so no steam of theirs is counted yet. 120 frames
  // are 2.4 s, longer than each of them lasts.
  const int before = count("part_steam_explosion");
  frames(120);
  EXPECT_EQ(count("part_steam_explosion") - before, 3) << "one for each, made at its end";
}

// The steam of a blast and of a fire fountain rises: half a second after the emitter starts, every record, placed
// in the world the way the drawing places it (translation, then yaw, pitch, roll of the emitter's angles), lies above
// the emitter, and their middle lies within the kind's narrow cone about the vertical.
TEST_F(MotionExplosion, TheSteamOfABlastAndOfAFountainRisesWithinItsCone) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  for (const char* row : {"Explosion", "firebouncer"}) {
    SCOPED_TRACE(row);
    // What exists before the row starts is remembered, so that steam left by the first row is not
    // taken for the second's.
    std::set<TXslObject*> earlier;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) earlier.insert(o);
    if (std::string(row) == "Explosion") {
      blast({8, kFloor, 8}, nullptr, kShortSprite);
    } else {
      r_vector at{8, kFloor - 0.2f, 8}, unused{0, 0, 0};
      fD_createFirebouncer(at, unused, nullptr);
    }
    const o_part_steam_explosion* steam = nullptr;
    for (int f = 0; f < 200 && !steam; ++f) {
      frame();
      for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
        if (!earlier.count(o) && GLslcppObjectIsA(o, "part_steam_explosion"))
          steam = static_cast<const o_part_steam_explosion*>(o);
    }
    ASSERT_NE(steam, nullptr);
    const uint32_t handle = SL_handle(steam);
    frames(25);  // half a second
    ASSERT_NE(SL_resolve(handle), nullptr);
    const CXvec3 a = steam->angles * 0.017453292f;
    // Read from the right: roll about z first, then pitch about x, then yaw about y. In another
    // order an emitter with several angles set would be turned differently than when it is drawn.
    const CXmat4 turn = CXmat4::Ry(a.y) * (CXmat4::Rx(a.x) * CXmat4::Rz(a.z));
    ASSERT_GT(steam->particles.size(), 2);
    CXvec3 sum{0, 0, 0};
    for (int i = 0; i < steam->particles.size(); ++i) {
      const CXvec3 d = turn * steam->particles[i].pos;  // from the emitter, in the world
      EXPECT_LT(d.y, 0.0f) << "record " << i << " above the emitter";
      sum += d;
    }
    const CXvec3 mean = sum * (1.0f / float(steam->particles.size()));
    EXPECT_LT(mean.y, -0.5f) << "risen";
    // Up is negative y, hence -mean.y. The tangent of 20 degrees is 0.364, so a middle 1.0 above
    // the emitter may lie at most 0.364 to the side.
    EXPECT_LE(std::hypot(mean.x, mean.z), -mean.y * std::tan(20.0f * 0.017453292f)) << "within the cone";
  }
}

TEST_F(MotionExplosion, DebrisCountsOverSeeds) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_Explosion* e = blast({8, kFloor, 8}, nullptr);
  // Counts below 2 are raised to 2, while 2 and 3 are met exactly; only the 10 varies with the
  // seed, and never below 6.
  const struct { int asked, least, most; } cases[] = {{10, 6, 10}, {2, 2, 2}, {3, 3, 3}, {1, 2, 2}, {0, 2, 2}};
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(std::to_string(c.asked) + " seed " + std::to_string(seed));
      GLrandomSeed(seed);
      const int before = count("new_bouncer");
      // The same blast serves each seed: no frame runs in this test, so it does not age. The
      // pieces pile up, which is why only differences are counted.
      SL_call(e, slot_Explosion_erstelleTruemmer, c.asked);
      const int made = count("new_bouncer") - before;
      EXPECT_GE(made, c.least);
      EXPECT_LE(made, c.most);
    }
  }
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    GLrandomSeed(seed);
    const int before = count("moerser_bounce_shot");
    r_vector at{8, -2, 8}, unused{0, 0, 0};
    fD_createFirebouncer(at, unused, nullptr);
    const int made = count("moerser_bounce_shot") - before;
    EXPECT_GE(made, 19);
    EXPECT_LE(made, 32);
  }
  r_vector at{8, -2, 8}, angles{0, 0, 0};
  const int before = count("broeselshot2");
  fE_dematerializeObject(int(kExploboxDebris), 0, at, angles);
  EXPECT_EQ(count("broeselshot2"), before) << "count 0 makes nothing";
  fE_dematerializeObject(int(kExploboxDebris), 9, at, angles);
  EXPECT_EQ(count("broeselshot2"), before + 9);
}

TEST_F(MotionExplosion, TheFountainsSecondRingClimbsAtOneSpeed) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  r_vector at{8, -2, 8}, unused{0, 0, 0};
  fD_createFirebouncer(at, unused, nullptr);
  std::map<float, int> climbs;  // vertical speeds of the small new_bouncers (size below 0.2)
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "new_bouncer") && static_cast<o_new_bouncer*>(o)->scale.x <= 0.2f)
      ++climbs[static_cast<o_new_bouncer*>(o)->velocity.y];
  // Exact floats as keys are meant: pieces given the same speed fall on one key. A count of 1 also
  // fails when no small piece was found.
  EXPECT_EQ(climbs.size(), 1u);
}

TEST_F(MotionExplosion, TwoCratesOneUnitApartBothExplodeEachPointThreeAfterItsFatalHit) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_explobox* first = crate({7, kFloor, 8}, "first");
  o_explobox* second = crate({9, kFloor, 8}, "second");  // boxes 1 unit apart
  const uint32_t h1 = SL_handle(first), h2 = SL_handle(second);
  frame();
  // 11 is more than the crate's health of 10, so this one hit is fatal and starts the chain: the
  // first is gone after 0.3 s, the second is hit at that time and gone after 0.6 s.
  SL_call(first, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 11.0f, 0);
  const float hitAt = float(clock_.milliseconds()) * 0.001f;
  float gone1 = -1, gone2 = -1, hit2 = -1;
  for (int i = 0; i < 100 && gone2 < 0; ++i) {
    frame();
    const float t = float(clock_.milliseconds()) * 0.001f;
    if (gone1 < 0 && !SL_resolve(h1)) gone1 = t;
    if (hit2 < 0 && SL_resolve(h2) && second->deathTime > 0) hit2 = second->deathTime;
    if (gone2 < 0 && !SL_resolve(h2)) gone2 = t;
  }
  ASSERT_GT(gone1, 0);
  ASSERT_GT(gone2, 0);
  // Times are seen only at frame ends, 20 ms apart, so 0.03 allows one frame of delay.
  EXPECT_NEAR(gone1 - hitAt, 0.3f, 0.03f);
  EXPECT_NEAR(hit2, gone1, 0.03f) << "the first blast is the second crate's fatal hit";
  EXPECT_NEAR(gone2 - hit2, 0.3f, 0.03f);
}

TEST_F(MotionExplosion, ATriggeredCrateExplodesAtItsNextStep) {
  load(tools::lev1MotionRoom({.gravity = 0}));
  o_explobox* c = crate({8, kFloor, 8}, "crate");
  const uint32_t h = SL_handle(c);
  frame();
  SL_call(c, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 0);
  // One frame is enough, unlike the 0.3 s after fatal damage. That frame leaves both the blast and
  // the crate's debris behind.
  frame();
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_EQ(count("Explosion"), 1);
  EXPECT_EQ(count("broeselshot2"), kExploboxDebrisCount);
}

TEST_F(MotionExplosion, PushingTable) {
  const struct {
    const char* what;
    int pushable;
    float pusherY;
    CXvec3 expected;
  } cases[] = {
      {"pushable, level", 1, 0, {2, 0, -1}},
      {"pushable, pusher 0.3 higher", 1, -0.3f, {0, 0, 0}},
      {"fixed", 0, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(tools::lev1MotionRoom({.gravity = 0}));
    o_explobox* box = crate({8, kFloor, 8}, "crate", c.pushable);
    o_explobox* pusher = crate({6, kFloor + c.pusherY, 8}, "pusher");
    GLbaseVelocity(pusher) = {6, 0, -3};
    // The touch is called directly, without a frame, so the result is the method's alone. The
    // crate takes a third of the pusher's speed: (6, 0, -3) becomes (2, 0, -1).
    SL_call(box, slot_base_touchedObject, static_cast<TXslObject*>(pusher));
    EXPECT_EQ(GLwordVec(box, 42), c.expected);
    EXPECT_EQ(box->pushed, c.expected.x != 0 ? 1 : 0);
    GLslcppDestroyAllObjects();
    SL_collect();
  }
}

TEST_F(MotionExplosion, SplintersFlyFromTheShooterAndShrinkAwayAfterLanding) {
  load(tools::lev1MotionRoom({.gravity = 10}));
  r_vector at{8, -3, 8}, from{8, -3, 4};
  destroy_mat(0, at, from);
  o_splitter* s = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "splitter")) s = static_cast<o_splitter*>(o);
  ASSERT_NE(s, nullptr);
  // The way from the shooter at z 4 to the hit at z 8 is +z alone, so the whole speed of 3 lies in
  // z.
  EXPECT_NEAR(s->velocity.z, 3.0f, 1e-4f) << "away from the shooter at 3";
  EXPECT_TRUE(s->flags & kShotTemporaryModel);
  const uint32_t h = SL_handle(s);
  int landedAfter = -1;
  for (int i = 0; i < 400 && SL_resolve(h); ++i) {
    frame();
    // The handle is asked first, because s points to nothing usable once the splinter has gone.
    if (landedAfter < 0 && SL_resolve(h) && s->stateCrc == GLcrc32("down")) landedAfter = i;
  }
  // A splinter that vanished in flight fails here, as does one that had not landed in 400 frames,
  // 8 s; the next check alone would pass for the first.
  ASSERT_GE(landedAfter, 0);
  EXPECT_EQ(SL_resolve(h), nullptr) << "gone within a few frames of landing";
}

TEST_F(MotionExplosion, AnObjectPieceLiesTwentyToThirtyNineSecondsAndHurtsFiveWhileFlying) {
  load(tools::lev1MotionRoom({.gravity = 10}));
  r_vector at{8, -3, 8}, v{1, 0, 0}, angles{0, 0, 0};
  const int before = count("broeselshot2");
  fE_dematerializeObj(int(kExploboxDebris), at, v, angles);
  ASSERT_EQ(count("broeselshot2"), before + 1);
  o_broeselshot2* p = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "broeselshot2")) p = static_cast<o_broeselshot2*>(o);
  EXPECT_GE(p->restTime, 20.0f);
  EXPECT_LE(p->restTime, 39.0f);
  EXPECT_EQ(SL_call(p, slot_quelm_shot_get_damage, 1), 5);
  o_test_blast_target* t = target({4, kFloor, 4}, "hit");
  // The target stands far away and no frame runs; the touch is called by hand. As
  // fE_dematerializeObj was given no attacker, the record says nobody.
  SL_call(p, slot_baseshot_touchedObject, static_cast<TXslObject*>(t));
  EXPECT_EQ(harms(), (std::vector<std::string>{"hit 5.0 by nobody"}));
}

}  // namespace
