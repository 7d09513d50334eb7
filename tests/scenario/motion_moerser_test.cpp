// The launcher projectile bases under the logic pass: the bounce law (60 % kept, landing below 1.4, once only), the
// rocket that explodes at its next step after a touch or when its flight time is up. The launcher's muzzle smoke is
// tested through the held weapon (weapon_fire_test).
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/world/sl_initexit.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

// A bounce shot whose landing writes the log.
struct o_test_bounce_probe : o_moerser_bounce_shot {};

namespace {

// Counts across all probes, because the landing method is a plain function without access to the
// test; SetUp and each table case set it back to 0.
int& landings() {
  static int n = 0;
  return n;
}
void fB_bounce_probe_landing(o_test_bounce_probe*) { ++landings(); }

void registerMoerserClasses() {
  // GLslcppInit runs again for every test, so an existing class is left as it is.
  if (GLslcppClassFind(GLcrc32("test_bounce_probe"))) return;
  SLclass<o_test_bounce_probe, o_moerser_bounce_shot>("test_bounce_probe", 6)
      .method<&fB_bounce_probe_landing>(slot_quelm_rocket_mache_aufprall)
      .slots(kMoerserSlots)
      .add();
}

int countOf(const char* className) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}

class MotionMoerser : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    GLslcppInit();
    static const bool added = (GLslcppAddClassRegistrar(&registerMoerserClasses), true);
    (void)added;
    landings() = 0;
    // Without gravity a rocket created with zero velocity has nothing pulling it to the floor, so
    // a touch there cannot end its flight early.
    load(tools::lev1MotionRoom({.gravity = 0}));
  }
  o_test_bounce_probe* bouncer(float speed) {
    r_vector at{8, -4, 8}, v{0, 0, speed};
    // The argument types are spelled out so that the vectors go in as references and each nullptr
    // as a TXslObject pointer.
    return SL_new<o_test_bounce_probe, r_vector&, r_vector&, TXslObject*, TXslObject*, int>(at, v, nullptr, nullptr, 0);
  }
  o_moerser_rocket* rocket(float flightTime) {
    r_vector at{8, -4, 8}, v{0, 0, 0};
    auto* r = SL_new<o_moerser_rocket, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float>(
        at, v, nullptr, nullptr, 0, flightTime);
    r->blastDamage = 30;
    return r;
  }
};

TEST_F(MotionMoerser, TheBounceTable) {
  // 3.0 keeps 60 % = 1.8, which is above 1.4, so the shot flies on; 2.0 keeps 1.2 and lands; 0
  // lands at once.
  const struct {
    float speed;
    float after;
    int landed;
  } cases[] = {{3.0f, 1.8f, 0}, {2.0f, 1.2f, 1}, {0.0f, 0.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    landings() = 0;
    o_test_bounce_probe* b = bouncer(c.speed);
    EXPECT_EQ(b->flags & 3u, 3u) << "bounces and falls";
    SL_call(b, slot_baseshot_touchedLevel);
    EXPECT_NEAR(b->velocity.z, c.after, 1e-5f);
    EXPECT_EQ(b->landed, c.landed);
    EXPECT_EQ(landings(), c.landed);
    EXPECT_EQ(b->stateCrc == GLcrc32("death"), c.landed == 1);
    // The second touch brings the 3.0 case from 1.8 down to 1.08, so it lands now. The other two
    // landed before and must not count again, so every case ends at 1.
    SL_call(b, slot_baseshot_touchedLevel);
    EXPECT_EQ(landings(), 1) << "lands once at most";
  }
}

TEST_F(MotionMoerser, ARocketTouchingAnObjectExplodesAtItsNextStep) {
  o_moerser_rocket* r = rocket(10);
  // The rocket is gone by the end of the test, so its end is checked through the handle and not
  // the pointer.
  const uint32_t h = SL_handle(r);
  frame();
  // The touch is called directly, with null as the touched object. It only switches the state; the
  // explosion appears in the frame that follows.
  SL_call(r, slot_baseshot_touchedObject, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(r->stateCrc, GLcrc32("explode")) << "the impact's switch wins over death";
  EXPECT_EQ(countOf("Explosion"), 0);
  frame();
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_EQ(countOf("Explosion"), 1);
}

TEST_F(MotionMoerser, ARocketWithoutFlightTimeExplodesAtItsFirstFlyStepPastZero) {
  o_moerser_rocket* r = rocket(0);
  const uint32_t h = SL_handle(r);
  // The limit of 20 frames, 660 ms, stops the loop if the rocket never ends. While the handle
  // still resolves there must be no explosion, so rocket and blast are never seen together.
  for (int i = 0; i < 20 && SL_resolve(h); ++i) {
    EXPECT_EQ(countOf("Explosion"), 0);
    frame(33);
  }
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_EQ(countOf("Explosion"), 1);
}

}  // namespace
