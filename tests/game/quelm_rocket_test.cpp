// The rocket base, the muzzle flash and the impact sprites as their creators and targets see them: the rocket's
// init, slots and states; its reactions (owner spared, impact hook and kill report on an object, impact on an
// entity); the kill report reaching a creature owner only; one flash that lives 0.4 s; the sprites' lifetimes;
// particles always allowed by name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "model/xlight.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

// Test classes: a rocket whose impact hook and a creature whose kill method write the log.
struct o_test_rocket_probe : o_quelm_rocket {};
struct o_test_enemy_probe : o_enemy {};

namespace {

// The log both probe hooks write to and the tests compare. It is one list for the whole process,
// so it must be cleared before each case that checks it.
std::vector<std::string>& log() {
  static std::vector<std::string> l;
  return l;
}

void fB_probe_aufprall(o_test_rocket_probe*) { log().push_back("aufprall"); }
void fB_probe_target_killed(o_test_enemy_probe*) { log().push_back("target_killed"); }

// Registers the parent classes first, because the probes name o_quelm_rocket and o_enemy as their
// parents. The lookup by name makes a repeated call return before it would add the probes a second
// time.
void registerRocketClasses() {
  SLregisterPerson();
  SLregisterQuelmShot();
  SLregisterQuelmRocket();
  SLregisterEnemies();
  if (GLslcppClassFind(GLcrc32("test_rocket_probe"))) return;
  // Only the impact slot is replaced, so the touch reactions under test are still the rocket
  // base's own and the log shows when they call the hook.
  SLclass<o_test_rocket_probe, o_quelm_rocket>("test_rocket_probe", 1)
      .method<&fB_probe_aufprall>(slot_quelm_rocket_mache_aufprall)
      .slots(kQuelmRocketSlots)
      .add();
  SLclass<o_test_enemy_probe, o_enemy>("test_enemy_probe", 3)
      .method<&fB_probe_target_killed>(slot_enemy_target_killed)
      .add();
}

class QuelmRocket : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    // SetUp runs for each test, but the static initialiser runs once per process, so the registrar
    // is added a single time. The comma expression only gives the bool a value.
    static const bool added = (GLslcppAddClassRegistrar(&registerRocketClasses), true);
    (void)added;
    log().clear();
  }
  // Script objects are destroyed while the level fixture still stands; only then does the base
  // class take its own part down.
  void TearDown() override {
    GLslcppDestroyAllObjects();
    TriggerLevel::TearDown();
  }
  // Counts live objects of a class. The enumeration ends at the first null, and objects of
  // descendant classes count too, because the check is "is a" and not an exact class match.
  static int alive(const char* className) {
    int n = 0;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, className)) ++n;
    return n;
  }
  // Makes a probe rocket at a fixed place. The owner may be null, which the slot test and the "no
  // owner" case use.
  o_test_rocket_probe* rocket(TXslObject* owner, TXslObject* target = nullptr) {
    return SL_new<o_test_rocket_probe>(r_vector{1, -2, 3}, owner, target, int(0xA000F006u));
  }
  o_test_enemy_probe* creature() {
    r_vector at{0, 0, 0}, angles{0, 0, 0};
    return SL_new<o_test_enemy_probe, int, r_vector&, r_vector&>(0, at, angles);
  }
};

TEST_F(QuelmRocket, InitPlacesTheRocketAndTracksItsTarget) {
  o_person* owner = SL_new<o_person>(0, r_vector{0, 0, 0}, 0);
  o_person* aim = SL_new<o_person>(0, r_vector{5, 0, 0}, 0);
  auto* r = SL_new<o_quelm_rocket>(r_vector{1, -2, 3}, static_cast<TXslObject*>(owner), static_cast<TXslObject*>(aim),
                                   int(0xA000F006u));
  EXPECT_EQ(r->position, (CXvec3{1, -2, 3}));
  EXPECT_EQ(r->entry.min, r->position);
  EXPECT_EQ(r->model, int(0xA000F006u));
  EXPECT_EQ(r->scale, (CXvec3{1, 1, 1}));
  EXPECT_EQ(r->bounceFactor, 1.0f);
  EXPECT_EQ(r->owner.get(), owner);
  EXPECT_EQ(r->target.get(), aim);
  EXPECT_EQ(r->nextCrackTime, 0.0f);
  SL_die(aim);
  EXPECT_EQ(r->target.get(), nullptr) << "a tracked reference";
}

TEST_F(QuelmRocket, SlotsAndStatesWhereDescendantsFindThem) {
  const TXslClass* c = GLslcppObjectClass(rocket(nullptr));
  ASSERT_EQ(c->slots.size(), size_t(kQuelmRocketSlots));
  // statefind answers with the state's index, or -1 for a name the class does not have, as for
  // "explode" below.
  EXPECT_EQ(c->statefind(GLcrc32("fly")), 17);
  EXPECT_EQ(c->statefind(GLcrc32("start")), 0);
  EXPECT_EQ(c->statefind(GLcrc32("death")), 15);
  EXPECT_EQ(c->statefind(GLcrc32("explode")), -1);
  EXPECT_TRUE(GLslcppObjectIsA(rocket(nullptr), "quelm_shot"));
}

TEST_F(QuelmRocket, TouchReactionsTable) {
  o_person* owner = SL_new<o_person>(0, r_vector{0, 0, 0}, 0);
  o_person* other = SL_new<o_person>(0, r_vector{5, 0, 0}, 0);
  const struct {
    const char* what;
    bool entity;
    TXslObject* touched;
    std::vector<std::string> log;
    bool dying;
    int blood;
  } cases[] = {
      {"its owner: nothing", false, owner, {}, false, 0},
      {"another object: blood, impact, death", false, other, {"aufprall"}, true, 1},
      {"a level entity: impact, death", true, nullptr, {"aufprall"}, true, 0},
  };
  // Each case gets a fresh rocket, since a touch can leave it in the state "death" and that must
  // not carry over to the next row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log().clear();
    // Particles from an earlier case may still be alive, so the blood is measured as a difference
    // and not as a total.
    const int bloodBefore = alive("particle");
    o_test_rocket_probe* r = rocket(owner);
    if (c.entity)
      SL_call(r, slot_baseshot_touchedEntity, c.touched);
    else
      SL_call(r, slot_baseshot_touchedObject, c.touched);
    EXPECT_EQ(log(), c.log);
    EXPECT_EQ(r->stateCrc == GLcrc32("death"), c.dying);
    EXPECT_EQ(alive("particle") - bloodBefore, c.blood);
    SL_die(r);
  }
}

// The touched person is the same in all three cases, so the owner alone decides whether
// "target_killed" follows "aufprall". The expected list also fixes the order: impact first, then
// the report.
TEST_F(QuelmRocket, AKillIsReportedToACreatureOwnerOnly) {
  o_person* person = SL_new<o_person>(0, r_vector{9, 0, 0}, 0);
  const struct {
    const char* what;
    TXslObject* owner;
    std::vector<std::string> log;
  } cases[] = {
      {"a creature", creature(), {"aufprall", "target_killed"}},
      {"a person that is no creature", SL_new<o_person>(0, r_vector{0, 0, 0}, 0), {"aufprall"}},
      {"no owner", nullptr, {"aufprall"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log().clear();
    SL_call(rocket(c.owner), slot_baseshot_touchedObject, static_cast<TXslObject*>(person));
    EXPECT_EQ(log(), c.log);
  }
}

TEST_F(QuelmRocket, OneMuzzleFlashLivesPointFourSeconds) {
  EXPECT_FALSE(GLshotLightExists());
  r_vector at{1, 2, 3}, colour{0.5f, 0.25f, 1};
  auto* l = SL_new<o_shot_light, r_vector&, r_vector&>(at, colour);
  // The handle is kept because the pointer must not be used once the light has ended; SL_resolve
  // then gives null.
  const uint32_t h = SL_handle(l);
  EXPECT_TRUE(GLshotLightExists()) << "creators make none while this one lives";
  // The light source record starts 14 words of 32 bits into the object, that is at byte 56, and is
  // read there directly. A change to the fields before it moves the record and breaks this test.
  const auto& s = *reinterpret_cast<const TXlightSource*>(reinterpret_cast<const int32_t*>(l) + 14);
  EXPECT_EQ(s.type, kShotLightKind);
  EXPECT_EQ(s.diffuse.g, 0.25f);
  EXPECT_EQ(s.ambient.b, 1.0f);
  EXPECT_EQ(s.specular.r, 0.5f);
  EXPECT_EQ(s.attenuation[0], 0.8f);
  EXPECT_EQ(s.attenuation[1], 0.5f);
  EXPECT_EQ(s.range, 200.0f);
  EXPECT_EQ(GLwordFloat(l, 8), 2.0f) << "the light's own position words";
  EXPECT_EQ(GLslcppObjectClass(l)->id, kShotLightClassId);
  unsigned now = 1000;
  GLslcppStepObject(l, now);
  // Steps of 33 ms from 1033 up to 1396, the last one not above 1400, so the flash must still live
  // 396 ms after the first step.
  for (now += 33; now <= 1000 + 400; now += 33) {
    GLslcppStepObject(l, now);
    ASSERT_NE(SL_resolve(h), nullptr) << now;
  }
  // The loop leaves now at 1429, so this step is at 1462, 462 ms after the first and well past 0.4
  // s.
  GLslcppStepObject(l, now + 33);
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_FALSE(GLshotLightExists());
}

TEST_F(QuelmRocket, ImpactSpritesLiveTheirLifetime) {
  r_vector at{1, 2, 3};
  auto* still = SL_new<o_aufprall, r_vector&, int, float>(at, int(0xA000E01Eu), 0.15f);
  auto* anim = SL_new<o_aufprall_rakete, r_vector&, float>(at, 1.15f);
  EXPECT_EQ(still->model, int(0xA000E01Eu));
  EXPECT_EQ(anim->model, int(kAufprallRaketeSprite));
  EXPECT_EQ(anim->frameSounds, 1);
  EXPECT_EQ(still->scale, (CXvec3{1, 1, 1}));
  const uint32_t hs = SL_handle(still), ha = SL_handle(anim);
  unsigned stillGone = 0, animGone = 0;
  // Ends when both sprites are gone, or after two seconds at the latest. A sprite that never ends
  // keeps its "gone" time at 0 and fails the lower bound below.
  for (unsigned now = 1000; now < 3000 && (SL_resolve(hs) || SL_resolve(ha)); now += 50) {
    if (SL_resolve(hs)) GLslcppStepObject(still, now);
    if (SL_resolve(ha)) GLslcppStepObject(anim, now);
    if (!stillGone && !SL_resolve(hs)) stillGone = now - 1000;
    // The order of the tests matters: the else branch reads anim, so it may only run while the
    // handle still resolves.
    if (!animGone && !SL_resolve(ha)) {
      animGone = now - 1000;
    } else if (!animGone) {
      EXPECT_NEAR(anim->frameTime, float(now - 1000) * 0.001f, 1e-3f) << "the animated one plays on";
    }
  }
  // 0.15 s is exactly three steps of 50 ms, so the still sprite goes at 150, or one step later at
  // 200 if the sum of the deltas falls just short.
  EXPECT_GE(stillGone, 150u);
  EXPECT_LE(stillGone, 200u);
  EXPECT_GE(animGone, 1100u) << "1.15 s at 50 ms steps, the float sum may end a step early";
  EXPECT_LE(animGone, 1200u);
}

TEST_F(QuelmRocket, ParticlesAreAllowedByName) {
  auto* f = SL_getfunction<int()>("particlesAllowed");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f(), 1);
}

}  // namespace
